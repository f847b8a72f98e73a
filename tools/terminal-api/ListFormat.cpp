#include "ListFormat.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cwchar>

#include <locale.h>

#include "RequestJudge.h"

namespace terminal_api {
namespace {

// Makes the calling thread use a UTF-8 character type while it lives, whatever the
// process locale is, so that wcwidth knows wide characters.
class Utf8CharacterTypes {
public:
    Utf8CharacterTypes() : m_locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
        if (m_locale) {
            m_previous = uselocale(m_locale);
        }
    }
    ~Utf8CharacterTypes() {
        if (m_locale) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }
    Utf8CharacterTypes(const Utf8CharacterTypes&) = delete;
    Utf8CharacterTypes& operator=(const Utf8CharacterTypes&) = delete;

private:
    locale_t m_locale;
    locale_t m_previous = static_cast<locale_t>(0);
};

std::string EscapeControls(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

std::size_t DisplayWidth(const std::string& text) {
    std::mbstate_t state{};
    std::size_t width = 0;
    const char* cursor = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        wchar_t character;
        const std::size_t used = std::mbrtowc(&character, cursor, left, &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            ++width;  // stored values are UTF-8; count a stray byte as one column
            ++cursor, --left;
            state = {};
            continue;
        }
        const int columns = wcwidth(character);
        width += columns > 0 ? static_cast<std::size_t>(columns) : 0;
        const std::size_t step = used == 0 ? 1 : used;
        cursor += step, left -= step;
    }
    return width;
}

}  // namespace

std::string FormatTable(const std::vector<ReceivedRecord>& records) {
    Utf8CharacterTypes utf8;
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"id", "received_at", "peer", "status"});
    for (const char* name : kDocumentMembers) {
        rows.front().push_back(name);
    }
    for (const auto& record : records) {
        std::vector<std::string> row = {std::to_string(record.id), record.received_at, record.peer,
                                        std::to_string(record.status)};
        for (const char* name : kDocumentMembers) {
            row.push_back(EscapeControls(record.document.at(name).get<std::string>()));
        }
        rows.push_back(std::move(row));
    }

    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            widths[column] = std::max(widths[column], DisplayWidth(row[column]));
        }
    }
    std::string table;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < row.size(); ++column) {
            line += row[column];
            if (column + 1 < row.size()) {
                line.append(widths[column] - DisplayWidth(row[column]) + 2, ' ');
            }
        }
        table += line + "\n";
    }
    return table;
}

std::string FormatJson(const std::vector<ReceivedRecord>& records) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& record : records) {
        list.push_back({{"id", record.id},
                        {"received_at", record.received_at},
                        {"peer", record.peer},
                        {"status", record.status},
                        {"document", record.document}});
    }
    return list.dump(2) + "\n";
}

}  // namespace terminal_api
