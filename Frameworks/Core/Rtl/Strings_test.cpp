/*
 * Checks the string helpers on literal inputs, mostly through tables of cases, with Cyrillic text
 * wherever byte offsets and character boundaries could disagree. Output arguments are filled with
 * leftover values beforehand, so a helper that fails to overwrite them, or writes when it should
 * not, is noticed. The tests share no state.
 */
#include "Frameworks/Core/Rtl/Strings.h"

#include <gtest/gtest.h>

#include <array>

namespace Vek {
namespace {

using Parts = std::vector<std::string>;

TEST(Strings, JoiningSkipsEmptyParts)
{
    EXPECT_EQ(JoinNonEmpty(std::array<std::string, 4>{"a", "", "b", ""}, ", "), "a, b");
    // With nothing but empty parts, no separator may appear either.
    EXPECT_EQ(JoinNonEmpty(std::array<std::string, 3>{"", "", ""}, ", "), "");
    EXPECT_EQ(JoinNonEmpty(std::array<std::string, 3>{"", "x", "y"}, "; "), "x; y");
    EXPECT_EQ(JoinNonEmpty({}, ", "), "");

    std::string text;
    AppendWithSeparator(text, " - ", "");
    EXPECT_EQ(text, "");
    AppendWithSeparator(text, " - ", "один");
    EXPECT_EQ(text, "один");
    AppendWithSeparator(text, " - ", "");
    AppendWithSeparator(text, " - ", "два");
    EXPECT_EQ(text, "один - два");
}

TEST(Strings, ExtractTokenCutsAtTheFirstSeparator)
{
    struct Case {
        const char* Text;
        const char* Separator;
        const char* Token;
        const char* Rest;
    };
    // "A=b" with separator "a" shows that the search is case-sensitive: nothing is found and the
    // whole text becomes the token.
    const Case cases[] = {
        {"a=b=c", "=", "a", "b=c"},
        {"abc", "=", "abc", ""},
        {"=x", "=", "", "x"},
        {"x=", "=", "x", ""},
        {"key::value::more", "::", "key", "value::more"},
        {"Ключ=значение", "=", "Ключ", "значение"},
        {"A=b", "a", "A=b", ""},
        {"abc", "", "abc", ""},
        {"", "=", "", ""},
    };
    for (const Case& c : cases) {
        // Names the failing row by its text, since the expectations are the same lines for each
        // row.
        SCOPED_TRACE(c.Text);
        std::string text = c.Text;
        // The old content must vanish even when the new token is empty, as in "=x".
        std::string token = "stale";
        ExtractToken(text, c.Separator, token);
        EXPECT_EQ(token, c.Token);
        EXPECT_EQ(text, c.Rest);
    }
}

TEST(Strings, ReplaceAllIsCaseSensitiveAndTheOtherFoldsAscii)
{
    EXPECT_EQ(ReplaceAll("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(ReplaceAll("Aa aA", "a", "x"), "Ax xA");
    // Replaced text is not scanned again.
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceAll("aaaa", "aa", "b"), "bb");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("", "a", "x"), "");

    EXPECT_EQ(ReplaceAllIgnoreCase("Aa aA", "a", "x"), "xx xx");
    EXPECT_EQ(ReplaceAllIgnoreCase("%NAME% and %name%", "%Name%", "N"), "N and N");
    // A pattern longer than the text must end the search at once rather than read past the end.
    EXPECT_EQ(ReplaceAllIgnoreCase("ab", "abc", "x"), "ab");
    // Only ASCII letters fold.
    EXPECT_EQ(ReplaceAllIgnoreCase("Привет привет", "привет", "hi"), "Привет hi");
}

TEST(Strings, SplitByDelimitersKeepsEmptyParts)
{
    struct Case {
        const char* Text;
        const char* Delimiters;
        Parts Expected;
    };
    // In "x\xC3;y" the byte 0xC3 announces a two-byte character that never comes. Stepping by
    // bytes still finds the ';' behind it, where skipping two would miss it.
    const Case cases[] = {
        {"", ";", {}},
        {";a;", ";", {"", "a", ""}},
        {"a", ";", {"a"}},
        {";", ";", {"", ""}},
        {"a,b;c", ",;", {"a", "b", "c"}},
        {"a;;b", ";", {"a", "", "b"}},
        {"a;b", "", {"a;b"}},
        {"раз；два；", "；", {"раз", "два", ""}},
        {"x\xC3;y", ";", {"x\xC3", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(SplitByDelimiters(c.Text, c.Delimiters), c.Expected);
    }
}

TEST(Strings, HexTextOfBytesAndHexDigits)
{
    const std::uint8_t bytes[] = {0x0A, 0xFF, 0x00, 0x5c};
    std::string text = "stale";
    EXPECT_EQ(BytesToHexString(bytes, 2, text), bytes + 2);
    EXPECT_EQ(text, "0AFF");
    EXPECT_EQ(BytesToHexString(bytes), "0AFF005C");
    // With a count of 0 the returned address is the start of the data, and the earlier "0AFF" has
    // to be cleared.
    EXPECT_EQ(BytesToHexString(bytes, 0, text), bytes);
    EXPECT_EQ(text, "");

    std::uint8_t value = 99;
    const std::pair<char32_t, int> digits[] = {{U'0', 0}, {U'9', 9}, {U'A', 10}, {U'f', 15}, {U'F', 15}};
    for (auto [c, v] : digits) {
        EXPECT_TRUE(HexCharToValue(c, value));
        EXPECT_EQ(value, v);
    }
    value = 99;
    // '/' and ':' enclose the digits, '@' and '`' sit just before the letters, and the last two
    // are a Cyrillic letter and a full-width zero that merely look valid.
    for (char32_t c : {U'G', U'g', U'/', U':', U'@', U'`', U' ', U'А', char32_t(0xFF10)}) EXPECT_FALSE(HexCharToValue(c, value));
    // 99 lies outside 0..15, so its survival proves that rejected characters leave the output
    // alone.
    EXPECT_EQ(value, 99);
}

TEST(Strings, TextFromRange)
{
    const std::string s = "Привет, мир";
    // The six Cyrillic letters take two bytes each, hence 12.
    EXPECT_EQ(TextFromRange(s.data(), s.data() + 12), "Привет");
    // Equal pointers and reversed ones both count as an empty range.
    EXPECT_EQ(TextFromRange(s.data() + 3, s.data() + 3), "");
    EXPECT_EQ(TextFromRange(s.data() + 4, s.data() + 3), "");
}

TEST(Strings, VersionToText)
{
    // A zero release is left out even though a build follows.
    EXPECT_EQ(VersionToText(2, 5, 0, 117), "2.5 (Build 117)");
    EXPECT_EQ(VersionToText(1, 2, 3, 0), "1.2.3");
    EXPECT_EQ(VersionToText(4, 0, 0, 0), "4.0");
    EXPECT_EQ(VersionToText(3, 130, 0, 5870), "3.130 (Build 5870)");
    // The largest 16-bit values give the longest text the function can produce.
    EXPECT_EQ(VersionToText(65535, 65535, 65535, 65535), "65535.65535.65535 (Build 65535)");
}

} // namespace
} // namespace Vek
