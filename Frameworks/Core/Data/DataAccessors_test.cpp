/*
 * Checks the tagged value container and its per-kind accessors, then the version text parser. Most
 * tests build a container with an accessor's FromValue and drive it through Convert, Compare,
 * ToText, ToInteger or a variant round trip. Convert rewrites its container in place, so a test
 * that still needs the old value copies it first. Failures come in two forms: Convert returns a
 * result code for range and unsupported cases, while misuse throws EAssertionFailed and unreadable
 * input throws EConvertError.
 */
#include "Frameworks/Core/Data/DataAccessors.h"

#include <gtest/gtest.h>

namespace Vek {
namespace {

// The value must fit the requested kind, because it starts as a signed 64-bit ordinal and is
// narrowed by Convert.
TVfcDataContainer Ordinal(std::uint8_t kind, std::int64_t value)
{
    // Build through the accessor so the stored bits are the kind's own.
    TVfcDataContainer c = TVfcDataAccessorOrdinal64S::FromValue(value);
    // EXPECT does not stop the helper: if the conversion is refused, the caller still gets a
    // container, left as Ordinal64S, and its later checks run on the wrong kind.
    EXPECT_EQ(c.Convert(kind), vfcConverted);
    return c;
}

TVfcDataContainer StrValue(const char* s) { return TVfcDataAccessorString::FromValue(s); }

TEST(DataContainer, EmptyRecordBehavesAsNothing)
{
    TVfcDataContainer a, b;
    // With no value set, every reader here gives a neutral answer instead of asserting, so callers
    // need no emptiness check before these calls.
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(a.IsNil());
    EXPECT_EQ(a.ToText(), "");
    EXPECT_TRUE(a.ToVariant().IsNull());
    EXPECT_EQ(a.ToInteger(), 0);
    EXPECT_TRUE(a.Equals(b));
    // Being nil is not enough for equality: an empty record and a typed zero are both nil, yet
    // they differ.
    EXPECT_FALSE(a.Equals(TVfcDataAccessorOrdinal32S::FromValue(0)));
}

TEST(DataContainer, IsNilTestsTheWholeValue)
{
    TObject obj;
    // A 64-bit value whose low 32 bits are zero is not nil.
    EXPECT_FALSE(TVfcDataAccessorOrdinal64U::FromValue(0x100000000ull).IsNil());
    EXPECT_TRUE(TVfcDataAccessorOrdinal64U::FromValue(0).IsNil());
    EXPECT_FALSE(TVfcDataAccessorInstance::FromValue(&obj).IsNil());
    EXPECT_TRUE(TVfcDataAccessorInstance::FromValue(nullptr).IsNil());
    // For strings nil means zero length, so an empty string counts as nil although its container
    // has a kind.
    EXPECT_TRUE(StrValue("").IsNil());
    EXPECT_FALSE(StrValue("x").IsNil());
    EXPECT_TRUE(TVfcDataAccessorBoolean::FromValue(false).IsNil());
    EXPECT_FALSE(TVfcDataAccessorDouble::FromValue(0.5).IsNil());
}

TEST(DataAccessor, OrdinalConversionsReportRange)
{
    // The result tells which side of the target range was missed: 200 is over the signed 8-bit
    // limit of 127, and -1 is under an unsigned minimum of 0. Boolean accepts just 0 and 1. A
    // target such as Double is unsupported whatever the value, even a small 7.
    struct Case {
        std::uint8_t from;
        std::int64_t value;
        std::uint8_t to;
        std::uint8_t result;
    } cases[] = {
        {vfcKindOrdinal8U, 200, vfcKindOrdinal8S, vfcConvertAboveRange},
        {vfcKindOrdinal32S, -1, vfcKindOrdinal32U, vfcConvertBelowRange},
        {vfcKindOrdinal32S, 1, vfcKindBoolean, vfcConverted},
        {vfcKindOrdinal32S, 2, vfcKindBoolean, vfcConvertAboveRange},
        {vfcKindOrdinal32S, -1, vfcKindBoolean, vfcConvertBelowRange},
        {vfcKindOrdinal8S, -128, vfcKindOrdinal64S, vfcConverted},
        {vfcKindOrdinal16U, 65535, vfcKindOrdinal16S, vfcConvertAboveRange},
        {vfcKindOrdinal64S, -1, vfcKindOrdinal64U, vfcConvertBelowRange},
        {vfcKindOrdinal32S, 7, vfcKindByteDynArray, vfcConvertUnsupported},
        {vfcKindOrdinal32S, 7, vfcKindDouble, vfcConvertUnsupported},
        {vfcKindOrdinal8S, 7, vfcKindInstance, vfcConvertUnsupported},
    };
    for (const Case& k : cases) {
        TVfcDataContainer c = Ordinal(k.from, k.value);
        // Taken before Convert so that the failing rows can prove a refused conversion leaves kind
        // and value as they were.
        TVfcDataContainer before = c;
        EXPECT_EQ(c.Convert(k.to), k.result) << int(k.from) << "->" << int(k.to) << " " << k.value;
        if (k.result == vfcConverted) {
            EXPECT_EQ(c.Kind, k.to);
            EXPECT_EQ(c.Accessor, TVfcDataAccessor::ForKind(k.to));
            // The number must read the same after the change of kind; for the Boolean row this
            // means the default text is "1", not a word.
            EXPECT_EQ(c.ToText(), std::to_string(k.value));
        } else {
            EXPECT_EQ(c.Kind, before.Kind);
            EXPECT_TRUE(c.Equals(before));
        }
    }
}

TEST(DataAccessor, SignedValuesWidenBySign)
{
    // -2 in 8 bits has the same bit pattern as 254 unsigned. Widening must therefore follow the
    // source kind: the signed source gives -2 and the unsigned one below gives 254.
    TVfcDataContainer c = TVfcDataAccessorOrdinal8S::FromValue(-2);
    ASSERT_EQ(c.Convert(vfcKindOrdinal64S), vfcConverted);
    EXPECT_EQ(TVfcDataAccessorOrdinal64S::GetValue(c), -2);
    TVfcDataContainer u = TVfcDataAccessorOrdinal8U::FromValue(254);
    ASSERT_EQ(u.Convert(vfcKindOrdinal32S), vfcConverted);
    EXPECT_EQ(TVfcDataAccessorOrdinal32S::GetValue(u), 254);
    TVfcDataContainer big = TVfcDataAccessorOrdinal64U::FromValue(0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(big.ToText(), "18446744073709551615");
    EXPECT_EQ(big.ToInteger(), -1);  // low 32 bits
    // The text must come from the unsigned reading of all 64 bits; a signed reading would give
    // "-1".
    ASSERT_EQ(big.Convert(vfcKindString), vfcConverted);
    EXPECT_EQ(TVfcDataAccessorString::GetValue(big), "18446744073709551615");
}

TEST(DataAccessor, OrdinalToDateTimeAndDuration)
{
    TVfcDataContainer c = TVfcDataAccessorOrdinal16S::FromValue(-3);
    // An integer becomes a whole number of days, and negative counts are kept.
    ASSERT_EQ(c.Convert(vfcKindDateTime), vfcConverted);
    EXPECT_EQ(TVfcDataAccessorDateTime::GetValue(c), -3.0);
}

TEST(DataAccessor, DurationKind)
{
    const TVfcDuration zero = MakeDuration(0, TVfcDurationUnits::Seconds);
    for (std::uint8_t k = 1; k < vfcKindCount; ++k) {
        // Rebuilt on each pass, since a successful Convert would leave the next pass starting from
        // another kind.
        TVfcDataContainer c = TVfcDataAccessorDuration::FromValue(zero);
        bool allowed = k == vfcKindDateTime || k == vfcKindString || k == vfcKindDuration;
        EXPECT_EQ(c.Convert(k), allowed ? vfcConverted : vfcConvertUnsupported) << int(k);
    }
    // Zero is the integer shown to cross into a duration, and it arrives as raw 0; a plain 5 is
    // refused even though it is a small positive number.
    TVfcDataContainer z = TVfcDataAccessorOrdinal32S::FromValue(0);
    ASSERT_EQ(z.Convert(vfcKindDuration), vfcConverted);
    EXPECT_EQ(TVfcDataAccessorDuration::ToRaw(TVfcDataAccessorDuration::GetValue(z)), 0u);
    TVfcDataContainer five = TVfcDataAccessorOrdinal32S::FromValue(5);
    EXPECT_EQ(five.Convert(vfcKindDuration), vfcConvertUnsupported);

    TVfcDataContainer ninety = TVfcDataAccessorDuration::FromValue(MakeDuration(90, TVfcDurationUnits::Seconds, true));
    EXPECT_EQ(ninety.ToText(vfcTextDisplay), "1 мин 30 с");
    // The raw form packs the count from bit 0, the unit from bit 16 and the flag at bit 24. Here
    // 90, unit 2 and flag 1 give 90 + 131072 + 16777216 = 16908378, which ToInteger and the script
    // text both expose.
    const std::int32_t raw = 90 | (2 << 16) | (1 << 24);
    EXPECT_EQ(ninety.ToInteger(), raw);
    EXPECT_EQ(ninety.ToText(vfcTextScript), std::to_string(raw));
    TVfcDataContainer back = TVfcDataAccessorDuration::Class()->MakeFromVariant(ninety.ToVariant());
    EXPECT_TRUE(back.Equals(ninety));
    // Units may differ: 1 min equals 60 s.
    EXPECT_TRUE(TVfcDataAccessorDuration::FromValue(MakeDuration(1, TVfcDurationUnits::Minutes))
                    .Equals(TVfcDataAccessorDuration::FromValue(MakeDuration(60, TVfcDurationUnits::Seconds))));
    // Works on a copy because the conversion replaces the duration with a day count: 90 seconds of
    // an 86400-second day.
    TVfcDataContainer days = ninety;
    ASSERT_EQ(days.Convert(vfcKindDateTime), vfcConverted);
    EXPECT_DOUBLE_EQ(TVfcDataAccessorDateTime::GetValue(days), 90.0 / 86400.0);
    // A null variant yields a nil duration and does not throw, unlike the bad raw value below.
    EXPECT_TRUE(TVfcDataAccessorDuration::Class()->MakeFromVariant(TVfcVariant::Null()).IsNil());
    // A raw value naming no unit is refused, not stored.
    EXPECT_THROW(TVfcDataAccessorDuration::Class()->MakeFromVariant(TVfcVariant::FromInteger(7 << 16)), EConvertError);
}

TEST(DataContainer, CompareOpAcrossKinds)
{
    // The right side is unsigned 8-bit, so 300 and -5 do not fit its kind and must still order by
    // their true values. Cutting -5 down to 8 bits would give 251 and make it greater than 10.
    TVfcDataContainer small = TVfcDataAccessorOrdinal8U::FromValue(10);
    struct Case {
        std::int64_t left;
        std::uint8_t op;
        bool expected;
    } cases[] = {
        {300, vfcOpGreater, true},   {300, vfcOpEqual, false},      {300, vfcOpNotEqual, true},
        {300, vfcOpGreaterOrEqual, true}, {300, vfcOpLess, false},  {-5, vfcOpLess, true},
        {-5, vfcOpLessOrEqual, true}, {-5, vfcOpGreater, false},    {-5, vfcOpEqual, false},
        {10, vfcOpEqual, true},      {10, vfcOpLessOrEqual, true},  {10, vfcOpNotEqual, false},
        {9, vfcOpLess, true},        {11, vfcOpGreaterOrEqual, true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(TVfcDataContainer::CompareOp(TVfcDataAccessorOrdinal32S::FromValue(std::int32_t(k.left)), small, k.op),
                  k.expected)
            << k.left << " op " << int(k.op);
    // A conversion that is not supported answers False for every operator.
    EXPECT_FALSE(TVfcDataContainer::CompareOp(StrValue("10"), small, vfcOpNotEqual));
    // Operators run from 0 to 5. An unknown one asserts, so it cannot be mistaken for a comparison
    // that is false.
    EXPECT_THROW(TVfcDataContainer::CompareOp(small, small, 6), EAssertionFailed);
}

TEST(DataAccessor, OperatorMaskOnEveryRelation)
{
    // Rows: operator; columns: equal, less, greater.
    const bool table[6][3] = {{true, false, false}, {false, true, false}, {true, true, false},
                              {false, false, true}, {true, false, true}, {false, true, true}};
    // Same order as the table's columns. Each table row matches the bits of op + 1, with bit 0 for
    // equal, bit 1 for less and bit 2 for greater: operator 4 gives 5, binary 101, which is equal
    // or greater.
    const std::int8_t relations[3] = {0, -1, 1};
    for (std::uint8_t op = 0; op < 6; ++op)
        for (int r = 0; r < 3; ++r) EXPECT_EQ(TVfcDataAccessor::ApplyOperator(relations[r], op), table[op][r]);
}

TEST(DataAccessor, StringComparisonFoldsLatinOnly)
{
    // Case is ignored for Latin letters, but the Cyrillic pair below stays different, so Equals is
    // not a general case-insensitive match.
    EXPECT_TRUE(StrValue("abc").Equals(StrValue("ABC")));
    EXPECT_FALSE(StrValue("привет").Equals(StrValue("ПРИВЕТ")));
    EXPECT_EQ(StrValue("ab").Compare(StrValue("ABC")), -1);  // a proper prefix first
    EXPECT_EQ(StrValue("b").Compare(StrValue("A")), 1);
    // By UTF-16 code unit: U+FF21 sorts after a supplementary character
    // (a surrogate pair starting with 0xD83D), although its UTF-8 bytes sort first.
    EXPECT_EQ(StrValue("\xEF\xBC\xA1").Compare(StrValue("\xF0\x9F\x98\x80")), 1);
    // Broken UTF-8 still orders without reading past the text.
    EXPECT_EQ(StrValue("\xE0\x80").Compare(StrValue("\xE0")), 1);
    // One unit for "a", one for the two-byte Cyrillic letter and two for the four-byte character,
    // which needs a surrogate pair: 4 units from 7 bytes.
    EXPECT_EQ(TVfcDataAccessorString::Utf16Length("a\xD0\xAF\xF0\x9F\x98\x80"), 4u);
}

TEST(DataAccessor, TextsByStyle)
{
    // Script text is quoted and doubles any inner quote; display text returns the characters
    // untouched.
    EXPECT_EQ(StrValue("it's").ToText(vfcTextScript), "'it''s'");
    EXPECT_EQ(StrValue("it's").ToText(vfcTextDisplay), "it's");

    // 2024-03-05 14:07:09.045 as a day count.
    double dt = 45356.0 + (14 * 3600 + 7 * 60 + 9.045) / 86400.0;
    TVfcDataContainer d = TVfcDataAccessorDateTime::FromValue(dt);
    // Script form keeps milliseconds and always the same layout, while display form drops them.
    EXPECT_EQ(d.ToText(vfcTextScript), "'2024-03-05T14:07:09.045'");
    EXPECT_EQ(d.ToText(vfcTextDisplay), "05.03.2024 14:07:09");
    // A whole day count displays as a date alone, but the script form below still writes the
    // midnight time.
    EXPECT_EQ(TVfcDataAccessorDateTime::FromValue(45356.0).ToText(vfcTextDisplay), "05.03.2024");
    // Day 0 is 30 December 1899, the origin of the day counts used in this test.
    EXPECT_EQ(TVfcDataAccessorDateTime::FromValue(0.0).ToText(vfcTextScript), "'1899-12-30T00:00:00.000'");
    EXPECT_EQ(d.ToInteger(), 45356);
    // The fraction is cut toward zero: -1.5 gives -1, where rounding down would give -2.
    EXPECT_EQ(TVfcDataAccessorDateTime::FromValue(-1.5).ToInteger(), -1);

    TVfcDataContainer bytes = TVfcDataAccessorByteDynArray::FromValue({0x0A, 0xFF});
    EXPECT_EQ(bytes.ToText(vfcTextDisplay), "0AFF");
    EXPECT_EQ(bytes.ToText(vfcTextScript), "0x0AFF");

    TVfcDataContainer x = TVfcDataAccessorDouble::FromValue(1.5);
    EXPECT_EQ(x.ToText(vfcTextScript), "1.5");
    // Display uses a decimal comma and script a point, so display text should not be fed to code
    // that expects the script form.
    EXPECT_EQ(x.ToText(vfcTextDisplay), "1,5");
    // The exponent has a capital E, no plus sign and no padding zeros.
    EXPECT_EQ(TVfcDataAccessorDouble::FromValue(1e20).ToText(vfcTextScript), "1E20");
    EXPECT_EQ(TVfcDataAccessorDouble::FromValue(-2.5e-7).ToText(vfcTextScript), "-2.5E-7");

    EXPECT_EQ(TVfcDataAccessorInstance::FromValue(nullptr).ToText(vfcTextDiagnostic), "nil");
    // A nil class shows as empty text in display style, whereas the nil instance above reads "nil"
    // in diagnostic style.
    EXPECT_EQ(TVfcDataAccessorInstanceClass::FromValue(nullptr).ToText(vfcTextDisplay), "");
    EXPECT_EQ(TVfcDataAccessorInstanceClass::FromValue(&TObject::StaticClassInfo()).ToText(vfcTextDiagnostic),
              "TObject");
}

TEST(DataAccessor, InstanceTextsNameTheWholePointer)
{
    TObject obj;
    std::string text = TVfcDataAccessorInstance::FromValue(&obj).ToText(vfcTextDiagnostic);
    // Searching backwards from position 0 can match only there, so this is a prefix test. It is an
    // ASSERT because the length check below means little without it.
    ASSERT_EQ(text.rfind("TObject[$", 0), 0u);
    // Sixteen hexadecimal digits cover a full 64-bit address, making 10 + 16 = 26 characters; a
    // pointer cut to 32 bits would not fill them with its own digits.
    EXPECT_EQ(text.size(), std::string("TObject[$]").size() + 16);
    EXPECT_EQ(TVfcDataAccessorInstance::FromValue(&obj).ToText(vfcTextDisplay), "TObject");
    // An object has no script form, so the result is empty text and not an error.
    EXPECT_EQ(TVfcDataAccessorInstance::FromValue(&obj).ToText(vfcTextScript), "");
}

TEST(DataAccessor, PointersAndThirtyTwoBitIntegersDoNotMix)
{
    TObject obj;
    TVfcDataContainer inst = TVfcDataAccessorInstance::FromValue(&obj);
    // Mixing a pointer with a 32-bit integer asserts instead of returning vfcConvertUnsupported,
    // and does so even for the zero integer below. The 8-bit to instance row of the ordinal table,
    // by contrast, gets the result code.
    EXPECT_THROW(inst.Convert(vfcKindOrdinal32U), EAssertionFailed);
    EXPECT_THROW(inst.ToInteger(), EAssertionFailed);
    TVfcDataContainer n = TVfcDataAccessorOrdinal32U::FromValue(0);
    EXPECT_THROW(n.Convert(vfcKindInstance), EAssertionFailed);
    EXPECT_THROW(n.Convert(vfcKindInstanceClass), EAssertionFailed);
    EXPECT_THROW(TVfcDataContainer::CompareOp(inst, n, vfcOpEqual), EAssertionFailed);

    // Instances convert to their class; a class only to a nil instance.
    ASSERT_EQ(inst.Convert(vfcKindInstanceClass), vfcConverted);
    EXPECT_EQ(TVfcDataAccessorInstanceClass::GetValue(inst), &TObject::StaticClassInfo());
    // By now inst holds a class, converted in place just above. It is not nil, so there is no
    // instance it could turn into.
    EXPECT_EQ(inst.Convert(vfcKindInstance), vfcConvertUnsupported);
    TVfcDataContainer nilClass = TVfcDataAccessorInstanceClass::FromValue(nullptr);
    ASSERT_EQ(nilClass.Convert(vfcKindInstance), vfcConverted);
    EXPECT_EQ(TVfcDataAccessorInstance::GetValue(nilClass), nullptr);
}

TEST(DataAccessor, NonOrdinalKindsConvertOnlyToThemselves)
{
    TVfcDataContainer values[] = {TVfcDataAccessorDateTime::FromValue(1.0), StrValue("5"),
                                  TVfcDataAccessorByteDynArray::FromValue({1}),
                                  TVfcDataAccessorContainerDynArray::FromValue(std::vector<TVfcDataContainer>{StrValue("a")}),
                                  TVfcDataAccessorDouble::FromValue(2.0)};
    for (TVfcDataContainer& v : values) {
        for (std::uint8_t k = 1; k < vfcKindCount; ++k) {
            // The sweep leaves out both pointer kinds, so this test says nothing about converting
            // to them.
            if (k == vfcKindInstance || k == vfcKindInstanceClass) continue;
            TVfcDataContainer c = v;
            std::uint8_t expected = k == v.Kind ? vfcConverted : vfcConvertUnsupported;
            EXPECT_EQ(c.Convert(k), expected) << int(v.Kind) << "->" << int(k);
            // Holds after both outcomes: converting to the same kind changes nothing, and a
            // refusal leaves the value intact. Even the string "5" is not parsed by Convert;
            // ToInteger is the call that reads digits.
            EXPECT_TRUE(c.Equals(v));
        }
    }
}

TEST(DataAccessor, EmptyValueConvertsToAZeroOfAnyKind)
{
    TVfcDataContainer c;
    // An empty container has no kind to convert from, so it takes on the target's accessor and
    // that kind's zero value.
    ASSERT_EQ(c.Convert(vfcKindString), vfcConverted);
    EXPECT_EQ(c.Accessor, TVfcDataAccessorString::Class());
    EXPECT_EQ(TVfcDataAccessorString::GetValue(c), "");
    TVfcDataContainer d;
    ASSERT_EQ(d.Convert(vfcKindOrdinal16S), vfcConverted);
    EXPECT_EQ(TVfcDataAccessorOrdinal16S::GetValue(d), 0);
}

TEST(DataAccessor, ByteArraysAndContainerArraysOrder)
{
    auto bytes = [](std::initializer_list<std::uint8_t> b) { return TVfcDataAccessorByteDynArray::FromValue(b); };
    EXPECT_EQ(bytes({1, 2}).Compare(bytes({1, 2, 0})), -1);
    // Bytes compare as unsigned and the first difference outweighs length. Read as signed, 0xFF
    // would be -1 and sort first.
    EXPECT_EQ(bytes({0xFF}).Compare(bytes({1, 2})), 1);
    EXPECT_EQ(bytes({}).Compare(bytes({})), 0);

    auto arr = [](std::vector<TVfcDataContainer> items) {
        return TVfcDataAccessorContainerDynArray::FromValue(std::move(items));
    };
    TVfcDataContainer a = arr({StrValue("a"), TVfcDataAccessorOrdinal8U::FromValue(1)});
    TVfcDataContainer same = a;
    EXPECT_EQ(a.Compare(same), 0);
    // Elements are compared by their own kind's rules, so the Latin case folding of strings
    // carries into arrays.
    EXPECT_EQ(a.Compare(arr({StrValue("A"), TVfcDataAccessorOrdinal8U::FromValue(1)})), 0);
    EXPECT_EQ(a.Compare(arr({StrValue("a")})), 1);
    EXPECT_EQ(a.Compare(arr({StrValue("a"), TVfcDataAccessorOrdinal8U::FromValue(2)})), -1);
    // Elements of different kinds order by kind, not by assertion.
    EXPECT_EQ(arr({TVfcDataAccessorOrdinal8U::FromValue(9)}).Compare(arr({StrValue("0")})), -1);
    // An empty element sorts before an empty string, although both are nil.
    EXPECT_EQ(arr({TVfcDataContainer()}).Compare(arr({StrValue("")})), -1);
    // Length still counts when the extra element is empty: no elements come before one empty
    // element.
    EXPECT_EQ(arr({}).Compare(arr({TVfcDataContainer()})), -1);
}

TEST(DataAccessor, ContainerAccessorFromVariant)
{
    // This accessor has no fixed kind of its own; it picks the kind from the variant's type, and
    // the loop checks that the value returns to an equal variant.
    const TVfcDataAccessor* acc = TVfcDataAccessorContainer::Class();
    struct Case {
        TVfcVariant v;
        std::uint8_t kind;
    } cases[] = {
        {TVfcVariant::FromSmallInt(-3), vfcKindOrdinal16S}, {TVfcVariant::FromInteger(7), vfcKindOrdinal32S},
        {TVfcVariant::FromDate(1.25), vfcKindDateTime},     {TVfcVariant::FromBoolean(true), vfcKindBoolean},
        {TVfcVariant::FromShortInt(-1), vfcKindOrdinal8S},  {TVfcVariant::FromByte(255), vfcKindOrdinal8U},
        {TVfcVariant::FromWord(65535), vfcKindOrdinal16U},  {TVfcVariant::FromLongWord(4000000000u), vfcKindOrdinal32U},
        {TVfcVariant::FromInt64(-1), vfcKindOrdinal64S},    {TVfcVariant::FromString("abc"), vfcKindString},
    };
    for (const Case& k : cases) {
        TVfcDataContainer c = acc->MakeFromVariant(k.v);
        EXPECT_EQ(c.Kind, k.kind);
        EXPECT_EQ(c.ToVariant(), k.v) << int(k.kind);
    }
    EXPECT_TRUE(acc->MakeFromVariant(TVfcVariant::Null()).IsEmpty());
    try {
        // A floating-point variant is refused here even though a Double kind exists; the Double
        // accessor has to be asked directly.
        acc->MakeFromVariant(TVfcVariant::FromDouble(1.5));
        FAIL();
    } catch (const EAssertionFailed& e) {
        // Just the start of the message is fixed, so the details after it may change without
        // breaking this test.
        EXPECT_EQ(e.Message().rfind("Invalid variant type", 0), 0u) << e.Message();
    }
}

TEST(DataAccessor, ContainerAccessorRefusesItself)
{
    const TVfcDataAccessor* acc = TVfcDataAccessorContainer::Class();
    TVfcDataContainer bad;
    // Set by hand to force a container whose accessor stands for no concrete kind; reading through
    // it must assert.
    bad.Accessor = acc;
    EXPECT_THROW(acc->ToText(bad, 0), EAssertionFailed);
    EXPECT_THROW(acc->ToInteger(bad), EAssertionFailed);
    TVfcDataContainer v = StrValue("x");
    // Starts with another kind and value to show that GetValue replaces both.
    TVfcDataContainer dst = TVfcDataAccessorOrdinal8U::FromValue(3);
    TVfcDataAccessorContainer::GetValue(v, dst);
    EXPECT_TRUE(dst.Equals(v));
    // Source and destination are the same object, so the copy must not clear the destination
    // before reading the source.
    TVfcDataAccessorContainer::GetValue(dst, dst);
    EXPECT_TRUE(dst.Equals(v));
}

TEST(DataAccessor, FromVariantPerKind)
{
    // Making a value from a variant keeps the low bits and reports nothing: 0x1FFFFFFFF loses bit
    // 32 and becomes 0xFFFFFFFF. Convert would return a range code for such a value.
    TVfcDataContainer u32 = TVfcDataAccessorOrdinal32U::Class()->MakeFromVariant(TVfcVariant::FromInt64(0x1FFFFFFFFll));
    EXPECT_EQ(TVfcDataAccessorOrdinal32U::GetValue(u32), 0xFFFFFFFFu);
    TVfcDataContainer d = TVfcDataAccessorDouble::Class()->MakeFromVariant(TVfcVariant::FromString("2.75"));
    EXPECT_EQ(TVfcDataAccessorDouble::GetValue(d), 2.75);
    TVfcDataContainer s = TVfcDataAccessorString::Class()->MakeFromVariant(TVfcVariant::FromInteger(-12));
    EXPECT_EQ(TVfcDataAccessorString::GetValue(s), "-12");
    TVfcDataContainer b = TVfcDataAccessorBoolean::Class()->MakeFromVariant(TVfcVariant::FromString("true"));
    EXPECT_TRUE(TVfcDataAccessorBoolean::GetValue(b));
    EXPECT_THROW(TVfcDataAccessorOrdinal32S::Class()->MakeFromVariant(TVfcVariant::FromString("x1")), EConvertError);
}

TEST(DataAccessor, StringToIntegerIsStrictDecimal)
{
    EXPECT_EQ(StrValue("-2147483648").ToInteger(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(StrValue("+42").ToInteger(), 42);
    // The whole text must be an optional sign and decimal digits within 32 bits. 2147483648 is one
    // over the maximum, while its negative above is exactly the minimum.
    for (const char* bad : {"", "-", "2147483648", "12a", " 1", "0x10"})
        EXPECT_THROW(StrValue(bad).ToInteger(), EConvertError) << bad;
}

TEST(DataAccessor, ReadingSlotsCheckTheAccessor)
{
    TVfcDataContainer c = TVfcDataAccessorOrdinal8U::FromValue(1);
    // The value 1 would fit both kinds, but the accessor must be the container's own; there is no
    // silent reinterpretation.
    EXPECT_THROW(TVfcDataAccessorOrdinal8S::Class()->ToInteger(c), EAssertionFailed);
    EXPECT_THROW(TVfcDataAccessorString::GetValue(c), EAssertionFailed);
    EXPECT_THROW(TVfcDataAccessorByteDynArray::Class()->ToInteger(TVfcDataAccessorByteDynArray::FromValue({})),
                 EAssertionFailed);
}

TEST(DataAccessor, OrdinalClassBySize)
{
    EXPECT_EQ(TVfcDataAccessor::GetOrdinalClass(1, false), TVfcDataAccessorOrdinal8U::Class());
    EXPECT_EQ(TVfcDataAccessor::GetOrdinalClass(2, true), TVfcDataAccessorOrdinal16S::Class());
    EXPECT_EQ(TVfcDataAccessor::GetOrdinalClass(4, false), TVfcDataAccessorOrdinal32U::Class());
    EXPECT_EQ(TVfcDataAccessor::GetOrdinalClass(8, true), TVfcDataAccessorOrdinal64S::Class());
    // Sizes outside 1, 2, 4 and 8 are not all refused: 6 yields the unsigned 16-bit accessor,
    // while 16 yields null, which callers must check for.
    EXPECT_EQ(TVfcDataAccessor::GetOrdinalClass(6, false), TVfcDataAccessorOrdinal16U::Class());
    EXPECT_EQ(TVfcDataAccessor::GetOrdinalClass(16, false), nullptr);
    // The instance accessor descends from the unsigned 32-bit one, so an InheritsFrom test alone
    // cannot tell a pointer kind from an integer kind.
    EXPECT_TRUE(TVfcDataAccessorInstance::Class()->InheritsFrom(TVfcDataAccessorOrdinal32U::StaticClassInfo()));
    EXPECT_STREQ(TVfcDataAccessorBoolean::Class()->ClassName(), "TVfcDataAccessorBoolean");
}

TEST(Version, ParsesOneToThreeNumbers)
{
    // Each part is an unsigned 32-bit decimal: 4294967295 passes and 4294967296 does not. Leading
    // zeros are dropped, so "025" is 25, and empty parts, signs, spaces or a fourth number reject
    // the whole text.
    struct Case {
        const char* text;
        bool ok;
        TVfcVersion v;
    } cases[] = {
        {"1.2", true, {1, 2, 0}},
        {"3.025.5074", true, {3, 25, 5074}},
        {"7", true, {7, 0, 0}},
        {"4294967295.0.1", true, {4294967295u, 0, 1}},
        {"4294967296", false, {}},
        {"1.2.3.4", false, {}},
        {"1..2", false, {}},
        {" 1.2", false, {}},
        {"1.2a", false, {}},
        {"1.2.", false, {}},
        {".1", false, {}},
        {"-1", false, {}},
        {"", false, {}},
    };
    for (const Case& k : cases) {
        // Filled with nines so that "7" passes only if the parser itself writes the two missing
        // parts as 0. After a failure the contents are not checked.
        TVfcVersion v{9, 9, 9};
        EXPECT_EQ(TryTextToVersion(k.text, v), k.ok) << k.text;
        if (k.ok) {
            EXPECT_EQ(v, k.v) << k.text;
        }
    }
    EXPECT_EQ(TextToVersion("1.2"), (TVfcVersion{1, 2, 0}));
    try {
        TextToVersion("1.x");
        // Reached only if nothing was thrown; without it a parser that accepted "1.x" would pass
        // unnoticed.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Неверный формат версии");
    }
}

} // namespace
} // namespace Vek
