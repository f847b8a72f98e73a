// ReadStoredValue on values that exist: how each stored form becomes the returned text.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <CurrentUserRegistry.h>
#include <afx.h>
#include <oleauto.h>
#include <winreg.h>

#include "OleAllocationFailure.h"
#include "StoredValueReader.h"
#include "WinePrefix.h"

namespace {

using tallyvane::testing::kLicenseKey;
using tallyvane::testing::UserRegText;
using tallyvane::testing::WinePrefix;

// The length counts UTF-16 units. 511 units and the closing zero unit take 1024 bytes, which just
// fit the first offer, while 512 take 1026. In the same way 1023 units take 2048 bytes and fill
// the buffer, and 1024 go past it.
std::u16string Repeat(std::u16string_view unit, std::size_t times) {
    std::u16string text;
    for (std::size_t i = 0; i < times; ++i) text += unit;
    return text;
}

// Here `times` counts characters, not bytes: 1023 times the three bytes of U+5C71 gives 3069 bytes
// of expected text.
std::string RepeatUtf8(std::string_view unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += unit;
    return text;
}

// `store` is a plain function pointer, so the lambdas given for it can capture nothing; each
// writes its value through the argument alone.
struct ReadCase {
    const char* what;
    void (*store)(UserRegText&);  // writes the value "V" into the license key's section
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. It makes a failing case print its description.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.what; }

class ReadStoredValueOf : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadStoredValueOf, ReturnsItsText) {
    WinePrefix prefix;
    UserRegText text;
    // The section has to be opened first, because `store` adds only the value line and relies on
    // the license key's section being the current one.
    text.Section(kLicenseKey);
    GetParam().store(text);
    prefix.WriteUserReg(text);
    EXPECT_EQ(ReadStoredValue(u"V"), GetParam().expected);
}

// Numbers are read as their little-endian bytes, taken as 16-bit units up to the first zero unit.
// 65 is stored as 41 00 00 00, which gives "A"; 0x00410000 is stored as 00 00 41 00, so its first
// unit is already zero and the text is empty. Literals with a zero unit inside are passed with
// their length, since a view made from the bare pointer would end at that zero.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReadStoredValueOf,
    testing::Values(
        ReadCase{"string", [](UserRegText& t) { t.String(u"V", u"A-1234"); }, "A-1234"},
        ReadCase{"empty string is empty, not none", [](UserRegText& t) { t.String(u"V", u""); },
                 ""},
        ReadCase{"stored text none", [](UserRegText& t) { t.String(u"V", u"none"); }, "none"},
        ReadCase{"Japanese text",
                 [](UserRegText& t) { t.String(u"V", u"\u5c71\u7530 \u592a\u90ce"); },
                 "\xe5\xb1\xb1\xe7\x94\xb0 \xe5\xa4\xaa\xe9\x83\x8e"},
        ReadCase{"unpaired surrogate becomes U+FFFD",
                 [](UserRegText& t) { t.String(u"V", u"a\xd800z\xdc00"); },
                 "a\xef\xbf\xbdz\xef\xbf\xbd"},
        ReadCase{"pair beyond the BMP", [](UserRegText& t) { t.String(u"V", u"\U0001F600"); },
                 "\xf0\x9f\x98\x80"},
        ReadCase{"zero unit inside a string ends the text",
                 [](UserRegText& t) { t.String(u"V", std::u16string_view(u"ab\0cd", 5)); }, "ab"},
        ReadCase{
            "multi-string gives its first string",
            [](UserRegText& t) { t.MultiString(u"V", std::u16string_view(u"alpha\0beta\0", 11)); },
            "alpha"},
        ReadCase{"expandable string is expanded",
                 [](UserRegText& t) { t.ExpandString(u"V", u"%TV_READER_TEST_VAR%\\tech"); },
                 "/opt/\xe5\xb1\xb1\\tech"},
        ReadCase{"number 65 is A", [](UserRegText& t) { t.Dword(u"V", 65); }, "A"},
        ReadCase{"number with two zero low bytes is empty",
                 [](UserRegText& t) { t.Dword(u"V", 0x00410000); }, ""},
        ReadCase{"64-bit number as code units",
                 [](UserRegText& t) {
                     // The units are 0041, 3042, 0000 and 0043. The text ends at the zero unit, so
                     // the last one is not in the result.
                     t.Bytes(u"V", REG_QWORD, {0x41, 0x00, 0x42, 0x30, 0x00, 0x00, 0x43, 0x00});
                 },
                 "A\xe3\x81\x82"},
        ReadCase{"binary with an odd last byte",
                 [](UserRegText& t) {
                     // The last byte has no partner; the expected "B" is the unit 0042, as if a
                     // zero high byte followed.
                     t.Bytes(u"V", REG_BINARY, {0x41, 0x00, 0x42});
                 },
                 "AB"},
        ReadCase{"no type",
                 [](UserRegText& t) {
                     // One unit, 005A, with no zero unit after it: the stored size alone ends the
                     // text.
                     t.Bytes(u"V", REG_NONE, {0x5a, 0x00});
                 },
                 "Z"},
        ReadCase{"string stored without its zero unit",
                 [](UserRegText& t) {
                     t.Bytes(u"V", REG_SZ, {0x41, 0x00, 0x42, 0x00});
                 },
                 "AB"},
        ReadCase{"name found without regard to case",
                 [](UserRegText& t) { t.String(u"v", u"lower"); }, "lower"}));

// Sizes around the 1024 bytes first offered and the 2048-byte buffer.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ReadStoredValueOf,
    testing::Values(ReadCase{"511 units fit the first offer",
                             [](UserRegText& t) { t.String(u"V", Repeat(u"a", 511)); },
                             std::string(511, 'a')},
                    ReadCase{"512 units are read whole on the second attempt",
                             [](UserRegText& t) { t.String(u"V", Repeat(u"b", 512)); },
                             std::string(512, 'b')},
                    ReadCase{"1023 units fill the buffer",
                             [](UserRegText& t) { t.String(u"V", Repeat(u"\u5c71", 1023)); },
                             RepeatUtf8("\xe5\xb1\xb1", 1023)},
                    ReadCase{"1024 units need more than the buffer and are read whole",
                             [](UserRegText& t) { t.String(u"V", Repeat(u"c", 1024)); },
                             std::string(1024, 'c')},
                    ReadCase{"a long value is read whole",
                             [](UserRegText& t) { t.String(u"V", Repeat(u"\u90ce", 40000)); },
                             RepeatUtf8("\xe9\x83\x8e", 40000)},
                    ReadCase{"a long odd binary value keeps its last byte",
                             [](UserRegText& t) {
                                 std::vector<BYTE> bytes;
                                 // 1500 units of two bytes and the single byte after them make
                                 // 3001 bytes, so the value is odd in length and also larger than
                                 // the 2048-byte buffer.
                                 for (int i = 0; i < 1500; ++i)
                                     bytes.insert(bytes.end(), {0x78, 0x00});
                                 bytes.push_back(0x79);
                                 t.Bytes(u"V", REG_BINARY, bytes);
                             },
                             std::string(1500, 'x') + "y"}));

class ReadStoredValueEnvironment : public testing::Environment {
public:
    // The expandable string case expects this very value in its result, so the two have to change
    // together. The last argument replaces a variable already set outside.
    void SetUp() override { setenv("TV_READER_TEST_VAR", "/opt/\xe5\xb1\xb1", 1); }
};

// The constant exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest takes ownership of the environment and deletes it.
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new ReadStoredValueEnvironment);

// The same value name is read from a file rewritten in between, so a result kept from the first
// call would show up as "first" again.
TEST(ReadStoredValue, ReadsEachCallAfresh) {
    WinePrefix prefix;
    prefix.WriteLicenseValues({{u"Account", u"first"}});
    EXPECT_EQ(ReadStoredValue(u"Account"), "first");
    prefix.WriteLicenseValues({{u"Account", u"second"}});
    EXPECT_EQ(ReadStoredValue(u"Account"), "second");
}

TEST(ReadStoredValue, RaisesMemoryExceptionWhenTheOleCopyCannotBeMade) {
    WinePrefix prefix;
    prefix.WriteLicenseValues({{u"Account", u"A-1234"}});
    tallyvane::testing::SetOleAllocationFailure(true);
    // EXPECT_THROW rather than ASSERT_THROW: the test goes on after a mismatch, so the failure
    // switch is turned off again below.
    EXPECT_THROW(ReadStoredValue(u"Account"), CMemoryException);
    tallyvane::testing::SetOleAllocationFailure(false);
    EXPECT_EQ(ReadStoredValue(u"Account"), "A-1234");
}

// A scope's choice made before the prefix holding the value appeared (here: a folder without
// user.reg, where the locator now names WINEPREFIX's): the watch armed after the first miss
// chooses again, so the value is read at once rather than after a wait on the old folder,
// which nothing changes and which would run its whole second.
TEST(ReadStoredValue, APrefixMadeAfterTheScopesChoiceIsReadWithoutWaiting) {
    using namespace std::chrono_literals;
    WinePrefix prefix;
    prefix.WriteLicenseValues({{u"Account", u"A-1234"}});
    const std::filesystem::path before = prefix.Directory() / "chosen-before";
    std::filesystem::create_directory(before);
    // The scope starts on a file that does not exist, and stays alive to the end so that it can be
    // asked which file was read.
    const tallyvane::CurrentUserRegistryScope run({(before / "user.reg").string(), {}});

    // Taken after the setup, so only the read is timed, on a clock that changes of the system time
    // do not move.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadStoredValue(u"Account"), "A-1234");
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.FileRead(), prefix.UserRegPath().string());
    // Half of the second that a wait on the old folder would take, which leaves room for a slow
    // machine and still tells the two apart.
    EXPECT_LT(elapsed, 500ms)
        << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms";
}

}  // namespace
