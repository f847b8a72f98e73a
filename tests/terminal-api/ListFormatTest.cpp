#include "tools/terminal-api/ListFormat.h"

#include <gtest/gtest.h>

namespace terminal_api {
namespace {

nlohmann::json Document(const std::string& account, const std::string& awkward) {
    return {{"Account", account},  {"AccountName", "山田 太郎"}, {"SubscriptionType", ""},
            {"Tech", awkward},     {"TechInfo", "none"},       {"Term", "2027-03-31"},
            {"TimeStamp", "1797385699"}};
}

// Values that break naive SQL or text handling must come back byte for byte.
const std::string kAwkward = std::string("a'); DROP TABLE received; --\"\\\n\t") + '\0' + "z";

ReceivedRecord Record(std::int64_t id, const nlohmann::json& document) {
    return ReceivedRecord{id, "2026-12-16T02:13:02.847Z", "127.0.0.1", 200, document};
}

TEST(ListFormat, TableAlignsWideCharactersAndEscapesControls) {
    const std::string table =
        FormatTable({Record(2, Document("B", "x")), Record(1, Document("A", "two\nlines"))});
    const std::string expected =
        "id  received_at               peer       status  Account  AccountName  SubscriptionType  Tech        TechInfo  Term        TimeStamp\n"
        "2   2026-12-16T02:13:02.847Z  127.0.0.1  200     B        山田 太郎                      x           none      2027-03-31  1797385699\n"
        "1   2026-12-16T02:13:02.847Z  127.0.0.1  200     A        山田 太郎                      two\\nlines  none      2027-03-31  1797385699\n";
    EXPECT_EQ(table, expected);
}

TEST(ListFormat, EmptyListIsTheHeaderOrAnEmptyArray) {
    EXPECT_EQ(FormatTable({}).find('\n'), FormatTable({}).size() - 1);
    EXPECT_EQ(nlohmann::json::parse(FormatJson({})), nlohmann::json::array());
}

TEST(ListFormat, JsonKeepsExactValues) {
    const auto parsed =
        nlohmann::json::parse(FormatJson({Record(7, Document("A", kAwkward))}));
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0]["id"], 7);
    EXPECT_EQ(parsed[0]["peer"], "127.0.0.1");
    EXPECT_EQ(parsed[0]["status"], 200);
    EXPECT_EQ(parsed[0]["received_at"], "2026-12-16T02:13:02.847Z");
    EXPECT_EQ(parsed[0]["document"], Document("A", kAwkward));
}

}  // namespace
}  // namespace terminal_api
