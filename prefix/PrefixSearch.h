// Finds the Wine prefix whose per-user registry holds a key, among the well-known places
// under a home directory. Only reads; remembers what each file held for as long as the file
// stays the same, so that a search repeated for every value costs a few directory listings.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <FileIdentity.h>
#include <PageAlignedBuffer.h>
#include <ProductRegistry.h>
#include <sys/types.h>

#include "WinePrefixPlaces.h"

namespace tallyvane::prefix {

class PrefixSearch {
public:
    explicit PrefixSearch(std::u16string_view key);

    // The user.reg, by its real path, of the candidate whose sections of the key were written
    // last (on a tie, the one found first); nothing when no candidate holds the key.
    // Candidates that are not readable regular files, and anything whose real path lies in
    // /proc, /dev or /sys, are skipped.
    std::optional<std::string> Find(const std::string& home,
                                    std::span<const PrefixPlace> places = WellKnownPrefixPlaces());

    // How many files the last Find read (those not seen unchanged before).
    std::size_t FilesReadByLastFind() const { return m_filesRead; }

    // The folders that the last Find looked in, by their real paths, and the places it looked
    // for that do not exist, as named: a change in one of them (a user.reg replaced, a prefix
    // or a game file added, a place made) may change the answer.
    const std::vector<std::string>& FoldersOfLastFind() const { return m_folders; }

    // The candidates of the last Find that are there but could not be read as a registry, in
    // the order found, each with the reason.
    using Unreadable = UnreadableUserReg;
    const std::vector<Unreadable>& UnreadableOfLastFind() const { return m_unreadable; }

private:
    struct ProbedFile {
        FileIdentity stamp;
        std::optional<std::uint64_t> writeTime;
        std::string problem;  // why it could not be read as a registry; empty when it could
    };
    struct GameFile {
        FileIdentity stamp;
        std::optional<std::string> prefix;
    };
    struct Candidates;

    void AddPrefix(const std::string& directory, Candidates& found);
    void AddLutrisGame(const std::string& home, const std::string& file, Candidates& found);
    std::optional<std::uint64_t> ProbeUserReg(const std::string& path, FileIdentity& stamp,
                                              std::string& problem);

    std::u16string m_key;
    std::map<std::string, ProbedFile> m_probed;
    std::map<std::string, GameFile> m_games;
    std::vector<std::string> m_folders;
    std::vector<Unreadable> m_unreadable;
    registry::PageAlignedBuffer m_buffer;
    std::size_t m_filesRead = 0;
};

}  // namespace tallyvane::prefix
