#include "tools/terminal-api/ReceivedStore.h"

#include <gtest/gtest.h>

#include "tests/terminal-api/TempFolder.h"

namespace terminal_api {
namespace {

nlohmann::json Document(const std::string& account, const std::string& awkward) {
    return {{"Account", account},  {"AccountName", "山田 太郎"}, {"SubscriptionType", ""},
            {"Tech", awkward},     {"TechInfo", "none"},       {"Term", "2027-03-31"},
            {"TimeStamp", "1797385699"}};
}

// Values that break naive SQL or text handling must come back byte for byte.
const std::string kAwkward = std::string("a'); DROP TABLE received; --\"\\\n\t") + '\0' + "z";

TEST(ReceivedStore, KeepsDocumentsExactlyAndListsNewestFirst) {
    testing::TempFolder folder;
    const std::string file = (folder.path() / "received.sqlite3").string();
    {
        ReceivedStore store(file, ReceivedStore::Access::ReadWrite);
        EXPECT_EQ(store.Add(Document("first", kAwkward), "127.0.0.1", 200), 1);
        EXPECT_EQ(store.Add(Document("second", "x"), "::1", 503), 2);
    }
    const ReceivedStore reader(file, ReceivedStore::Access::ReadOnly);
    const auto records = reader.NewestFirst();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id, 2);
    EXPECT_EQ(records[0].peer, "::1");
    EXPECT_EQ(records[0].status, 503);
    EXPECT_EQ(records[0].document, Document("second", "x"));
    EXPECT_EQ(records[1].document, Document("first", kAwkward));
    EXPECT_EQ(records[1].document.at("Tech").get<std::string>().size(), kAwkward.size());
    // Arrival time is UTC with milliseconds: 2026-12-16T02:13:02.847Z
    EXPECT_EQ(records[1].received_at.size(), 24u);
    EXPECT_EQ(records[1].received_at.back(), 'Z');
}

TEST(ReceivedStore, ReopeningKeepsWhatWasStored) {
    testing::TempFolder folder;
    const std::string file = (folder.path() / "received.sqlite3").string();
    ReceivedStore(file, ReceivedStore::Access::ReadWrite).Add(Document("kept", "x"), "p", 200);
    ReceivedStore again(file, ReceivedStore::Access::ReadWrite);
    again.Add(Document("added", "x"), "p", 200);
    const auto records = again.NewestFirst();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].document.at("Account"), "kept");
}

TEST(ReceivedStore, ReadOnlyOpenOfAMissingFileFails) {
    testing::TempFolder folder;
    EXPECT_THROW(ReceivedStore((folder.path() / "absent").string(), ReceivedStore::Access::ReadOnly),
                 std::runtime_error);
}

}  // namespace
}  // namespace terminal_api
