#include "Frameworks/Core/Rtl/Unicode.h"

#include <gtest/gtest.h>

namespace Vek {
namespace {

TEST(Unicode, RoundTripsEveryPlaneAndCountsUtf16Units)
{
    const std::string text = "A\u00E9\u0416\u20AC\U0001F600z"; // 1, 2, 2, 3, 4, 1 bytes
    const std::u16string units = Utf8ToUtf16(text);
    EXPECT_EQ(units.size(), 7u); // the emoji takes a surrogate pair
    EXPECT_EQ(Utf16Length(text), 7u);
    EXPECT_EQ(Utf16ToUtf8(units), text);
}

TEST(Unicode, MalformedInputNeverSwallowsTheTextAfterIt)
{
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"a\xFF" "b", "a\uFFFD" "b"},
        {"a\xC3", "a\uFFFD"},                  // truncated at the end
        {"\xC0\xAF" "x", "\uFFFD\uFFFD" "x"},  // overlong
        {"\xED\xA0\x80" "y", "\uFFFD\uFFFD\uFFFD" "y"}, // encoded surrogate
        {"\xE2\x82" "z", "\uFFFD\uFFFD" "z"},  // cut sequence before a valid byte
    };
    for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(c.in)), c.out) << c.in;

    // Raw mode keeps different broken texts different.
    TUtf16UnitReader a("\xFE", true), b("\xFF", true);
    char16_t ua, ub;
    ASSERT_TRUE(a.Next(ua) && b.Next(ub));
    EXPECT_NE(ua, ub);
}

TEST(Unicode, LoneSurrogatesAndPiecewiseInput)
{
    EXPECT_EQ(Utf16ToUtf8(u"a\xD800" "b"), "a\uFFFD" "b");
    EXPECT_EQ(Utf16ToUtf8(u"\xDC00"), "\uFFFD");
    // A pair split between two pieces is joined.
    const std::u16string pair = u"\U0001F600";
    std::string out;
    char16_t pending = 0;
    AppendUtf16ToUtf8(out, pair.substr(0, 1), pending);
    AppendUtf16ToUtf8(out, pair.substr(1), pending);
    FinishUtf16ToUtf8(out, pending);
    EXPECT_EQ(out, "\U0001F600");
    AppendUtf16ToUtf8(out, u"\xD83D", pending);
    FinishUtf16ToUtf8(out, pending);
    EXPECT_EQ(out, "\U0001F600\uFFFD");
}

} // namespace
} // namespace Vek
