/*
 * Streams YAML text through libyaml's event parser and returns the scalar found under two fixed
 * keys, without building a document tree. A stack holds one Level per open collection, and
 * scalars, aliases and collection starts all pass through takeKey, which flips the innermost
 * mapping between key and value. The walk ends at the first match, the first error or the end of
 * the first document.
 */
#include "LutrisGameFile.h"

#include <memory>
#include <vector>

#include <yaml.h>

namespace tallyvane::prefix {

namespace {

// Deeper nesting than this is not a game file; stop reading it.
constexpr std::size_t kMaxDepth = 64;

struct ParserDeleter {
    // yaml_parser_delete frees what the parser holds but not the struct itself, which came from
    // new; hence both calls, in this order.
    void operator()(yaml_parser_t* parser) const {
        yaml_parser_delete(parser);
        delete parser;
    }
};

struct Event {
    yaml_event_t event{};
    Event() = default;
    ~Event() { yaml_event_delete(&event); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
};

// One open collection. In a mapping: whether a key comes next, and the last key read.
struct Level {
    bool mapping = false;
    bool isKey = false;  // the collection itself is a mapping's key (matches no name)
    bool expectKey = true;
    std::string key;
};

}  // namespace

std::optional<std::string> LutrisGamePrefix(std::string_view yaml) {
    std::unique_ptr<yaml_parser_t, ParserDeleter> parser(new yaml_parser_t{});
    if (!yaml_parser_initialize(parser.get())) return std::nullopt;
    yaml_parser_set_input_string(parser.get(), reinterpret_cast<const unsigned char*>(yaml.data()),
                                 yaml.size());
    std::vector<Level> levels;
    // Takes a key or a value of the innermost mapping; true when it was a key.
    const auto takeKey = [&levels](std::string key) {
        // At the top level and in a sequence nothing is a key, so the item counts as a value.
        if (levels.empty() || !levels.back().mapping) return false;
        Level& level = levels.back();
        level.expectKey = !level.expectKey;
        if (!level.expectKey) level.key = std::move(key);
        return !level.expectKey;
    };
    for (;;) {
        // A fresh Event each round frees the parser's memory at the end of the round, so text that
        // must outlive it is copied out.
        Event current;
        if (!yaml_parser_parse(parser.get(), &current.event)) return std::nullopt;
        const yaml_event_t& event = current.event;
        switch (event.type) {
            case YAML_MAPPING_START_EVENT:
            case YAML_SEQUENCE_START_EVENT: {
                if (levels.size() == kMaxDepth) return std::nullopt;
                // Must come before the push: the whole collection is one key or value of its
                // parent. That is also why its end event only pops.
                const bool isKey = takeKey({});
                levels.push_back({event.type == YAML_MAPPING_START_EVENT, isKey, true, {}});
                break;
            }
            case YAML_MAPPING_END_EVENT:
            case YAML_SEQUENCE_END_EVENT:
                if (!levels.empty()) levels.pop_back();
                break;
            case YAML_SCALAR_EVENT: {
                std::string text(reinterpret_cast<const char*>(event.data.scalar.value),
                                 event.data.scalar.length);
                // For "game: {prefix: /p}", "game" becomes levels[0].key, the inner mapping is
                // pushed, and "prefix" becomes levels[1].key. "/p" then arrives as a value, which
                // leaves that key in place, and is returned.
                const bool inGame = levels.size() == 2 && levels[0].mapping && !levels[1].isKey &&
                                    levels[0].key == "game" && levels[1].mapping;
                const bool isValue = !takeKey(text);
                if (inGame && isValue && levels[1].key == "prefix") {
                    if (text.empty()) return std::nullopt;
                    return text;
                }
                break;
            }
            case YAML_ALIAS_EVENT:
                // An alias is not followed, but it must be counted, or the keys and values after
                // it would swap roles.
                takeKey({});
                break;
            case YAML_DOCUMENT_END_EVENT:
            case YAML_STREAM_END_EVENT:
                return std::nullopt;
            default:
                break;
        }
    }
}

}  // namespace tallyvane::prefix
