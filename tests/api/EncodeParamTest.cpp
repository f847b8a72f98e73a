#include <gtest/gtest.h>

#include <string>

#include "ApiHelper.h"

namespace {

TEST(EncodeParam, WorkedExamples) {
    CApiHelper api;
    EXPECT_EQ(api.EncodeParam(R"({"Account":"abc"})"), "%7B%22Account%22:%22abc%22%7D");

    const std::string all_none =
        R"({"Account":"none","AccountName":"none","SubscriptionType":"none","Tech":"none",)"
        R"("TechInfo":"none","Term":"none","TimeStamp":"none"})";
    ASSERT_EQ(all_none.size(), 130u);
    const std::string encoded = api.EncodeParam(all_none);
    EXPECT_EQ(encoded,
              "%7B%22Account%22:%22none%22,%22AccountName%22:%22none%22,"
              "%22SubscriptionType%22:%22none%22,%22Tech%22:%22none%22,%22TechInfo%22:%22none%22,"
              "%22Term%22:%22none%22,%22TimeStamp%22:%22none%22%7D");
    EXPECT_EQ(encoded.size(), 190u);

    EXPECT_EQ(api.EncodeParam("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"),  // テスト
              "%E3%83%86%E3%82%B9%E3%83%88");
}

TEST(EncodeParam, EmptyAndPassingTextsAreUnchanged) {
    CApiHelper api;
    EXPECT_EQ(api.EncodeParam(""), "");
    const std::string passing =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=";
    EXPECT_EQ(api.EncodeParam(passing), passing);
}

// Every byte value by itself: RFC 3986 unreserved and reserved characters pass, every other
// byte becomes %XX in upper case.
TEST(EncodeParam, EveryByteValue) {
    const std::string passing =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=";
    CApiHelper api;
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        static constexpr char kHex[] = "0123456789ABCDEF";
        const std::string expected = passing.find(byte) != std::string::npos
                                         ? std::string(1, byte)
                                         : std::string{'%', kHex[value / 16], kHex[value % 16]};
        EXPECT_EQ(api.EncodeParam(std::string(1, byte)), expected) << "byte " << value;
    }
    // A few that are easy to get wrong by hand, spelled out.
    EXPECT_EQ(api.EncodeParam(std::string("\0 \"%{}<>\\^`|\x7F\x80\xFF", 15)),
              "%00%20%22%25%7B%7D%3C%3E%5C%5E%60%7C%7F%80%FF");
}

}  // namespace
