/*
 * Walks a path component by component, so that RealPath can test each step against the forbidden
 * trees before a system call touches it. Components still to walk form a stack, and a link's
 * target is pushed on top of the rest. RealPath and Lstat share the results cached by Look,
 * failures included, so an answer shows a path as it was when first looked at.
 */
#include "PathResolver.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace tallyvane::prefix {

namespace {

constexpr std::string_view kForbiddenTrees[] = {"/proc", "/dev", "/sys"};
constexpr int kMaxLinks = 40;  // as the kernel allows

// Whether `path` is `tree` or lies below it.
bool IsInside(std::string_view path, std::string_view tree) {
    // The slash test keeps "/devices" out of "/dev".
    return path.starts_with(tree) && (path.size() == tree.size() || path[tree.size()] == '/');
}

}  // namespace

PathResolver::Entry& PathResolver::Look(const std::string& path) {
    const auto [at, added] = m_seen.try_emplace(path);
    if (added && lstat(path.c_str(), &at->second.info) != 0) at->second.error = errno;
    return at->second;
}

// The pointer aims into m_seen. Map nodes stay put when others are added and none is erased here,
// so it stays good while the resolver lives.
const struct stat* PathResolver::Lstat(const std::string& path, int& error) {
    const Entry& entry = Look(path);
    error = entry.error;
    return entry.error == 0 ? &entry.info : nullptr;
}

std::optional<std::string> PathResolver::RealPath(const std::string& path) {
    if (!path.starts_with('/')) return std::nullopt;
    std::vector<std::string_view> pending;  // components still to walk, the next one last
    std::vector<std::string> targets;       // the link texts that `pending` points into
    // At most kMaxLinks texts are added, so the vector never reallocates. Moving the strings could
    // leave views in `pending` dangling, since a short string may keep its text inside itself.
    targets.reserve(kMaxLinks + 1);
    const auto pushComponents = [&pending](std::string_view text) {
        const std::size_t before = pending.size();
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t slash = std::min(text.find('/', start), text.size());
            if (slash > start) pending.push_back(text.substr(start, slash - start));
            start = slash + 1;
        }
        // Reversed so that the first component is at the back: "/a//b/" leaves "b", "a", and "a"
        // is popped first.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(before), pending.end());
    };
    pushComponents(path);
    std::string resolved;  // "" is the root
    int links = 0;
    while (!pending.empty()) {
        const std::string_view part = pending.back();
        pending.pop_back();
        if (part == ".") continue;
        if (part == "..") {
            // `resolved` holds no links, so cutting its last name is the true parent: "/a/b"
            // becomes "/a". At the root rfind finds nothing and the erase does nothing.
            resolved.erase(std::min(resolved.rfind('/'), resolved.size()));
            continue;
        }
        std::string next = resolved;
        next.append(1, '/').append(part);
        for (const std::string_view tree : kForbiddenTrees) {
            if (IsInside(next, tree)) return std::nullopt;
        }
        Entry& entry = Look(next);
        if (entry.error != 0) return std::nullopt;
        if (!S_ISLNK(entry.info.st_mode)) {
            resolved = std::move(next);
            continue;
        }
        // Counted over the whole walk, which is what ends a loop: a link to itself is refused at
        // the 41st step.
        if (++links > kMaxLinks) return std::nullopt;
        if (!entry.link) {
            std::string target(PATH_MAX, '\0');
            const ssize_t length = readlink(next.c_str(), target.data(), target.size());
            // A target that fills the buffer may have been cut short, so it is refused.
            if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
                return std::nullopt;
            }
            target.resize(static_cast<std::size_t>(length));
            entry.link = std::move(target);
        }
        // Kept alive for the views that pushComponents leaves in `pending`.
        targets.push_back(*entry.link);
        // A relative target goes on from the link's folder, as `resolved` has not taken the link's
        // name: "/a/l" pointing to "../b" gives "/b".
        if (targets.back().starts_with('/')) resolved.clear();
        pushComponents(targets.back());
    }
    return resolved.empty() ? "/" : resolved;
}

}  // namespace tallyvane::prefix
