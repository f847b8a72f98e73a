// The documents the server accepted, kept in an SQLite file with arrival time and peer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace terminal_api {

struct ReceivedRecord {
    std::int64_t id = 0;
    std::string received_at;  // UTC, ISO 8601 with milliseconds
    std::string peer;         // the client's address
    int status = 0;           // what the server answered
    nlohmann::json document;  // the seven members
};

class ReceivedStore {
public:
    enum class Access { ReadWrite, ReadOnly };

    // Opens (for ReadWrite: creates) the database; throws std::runtime_error on failure.
    ReceivedStore(const std::string& path, Access access);
    ~ReceivedStore();
    ReceivedStore(const ReceivedStore&) = delete;
    ReceivedStore& operator=(const ReceivedStore&) = delete;

    // Stores an accepted document (the seven string members); returns its row id.
    // Safe to call from several threads: SQLite serializes the shared connection.
    std::int64_t Add(const nlohmann::json& document, const std::string& peer, int status);

    std::vector<ReceivedRecord> NewestFirst() const;

private:
    struct CloseDatabase {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, CloseDatabase> m_db;
};

}  // namespace terminal_api
