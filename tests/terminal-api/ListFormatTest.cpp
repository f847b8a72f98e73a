#include <gtest/gtest.h>

#include "ListFormat.h"
#include "SampleDocument.h"

namespace terminal_api {
namespace {

using testing::kAwkward;
using testing::SampleDocument;

ReceivedRecord Record(std::int64_t id, const nlohmann::json& document) {
    return ReceivedRecord{id, "2026-12-16T02:13:02.847Z", "127.0.0.1", 200, document};
}

TEST(ListFormat, TableAlignsWideCharactersAndEscapesControls) {
    const std::string table = FormatTable(
        {Record(2, SampleDocument("B", "x")), Record(1, SampleDocument("A", "two\nlines"))});
    const std::string expected =
        "id  received_at               peer       status  Account  AccountName  SubscriptionType  "
        "Tech        TechInfo  Term        TimeStamp\n"
        "2   2026-12-16T02:13:02.847Z  127.0.0.1  200     B        山田 太郎                      "
        "x           none      2027-03-31  1797385699\n"
        "1   2026-12-16T02:13:02.847Z  127.0.0.1  200     A        山田 太郎                      "
        "two\\nlines  none      2027-03-31  1797385699\n";
    EXPECT_EQ(table, expected);
}

TEST(ListFormat, EmptyListIsTheHeaderOrAnEmptyArray) {
    EXPECT_EQ(FormatTable({}).find('\n'), FormatTable({}).size() - 1);
    EXPECT_EQ(nlohmann::json::parse(FormatJson({})), nlohmann::json::array());
}

TEST(ListFormat, JsonKeepsExactValues) {
    const auto parsed =
        nlohmann::json::parse(FormatJson({Record(7, SampleDocument("A", kAwkward))}));
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0]["id"], 7);
    EXPECT_EQ(parsed[0]["peer"], "127.0.0.1");
    EXPECT_EQ(parsed[0]["status"], 200);
    EXPECT_EQ(parsed[0]["received_at"], "2026-12-16T02:13:02.847Z");
    EXPECT_EQ(parsed[0]["document"], SampleDocument("A", kAwkward));
}

}  // namespace
}  // namespace terminal_api
