/*
 * Checks the array sort, the unsigned division helpers, the byte reversal and the empty test for
 * error codes. The sort tests run SortArray on elements of 3, 4 and 16 bytes, with comparers made
 * from a free function or a bound method, and check the result with std::is_sorted or against a
 * second sort. Two comparers that contradict themselves check that the sort ends in an assertion.
 * Inputs come from a fixed seed or a formula, so runs are repeatable.
 */
#include "Frameworks/Core/Rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

namespace Vek {
namespace {

struct Record16 {
    std::int32_t Key;
    std::uint32_t Payload[3];
};
static_assert(sizeof(Record16) == 16);

// Both comparers read the leading 32-bit key, so they order the records and the
// plain integers the same way.
int CompareKeys(const void* a, const void* b)
{
    // The pivot arrives as a copy in a byte vector, so the keys are copied out instead of read
    // through a cast pointer. Comparing instead of subtracting cannot overflow.
    std::int32_t x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x < y ? -1 : (x > y ? 1 : 0);
}

TVfcSortComparer KeyComparer() { return TVfcSortComparer::FromFunction<&CompareKeys>(); }

TEST(SortArray, RecordsAndWordsSortToTheSameKeys)
{
    std::mt19937 rng(7);
    for (std::size_t n : {0u, 1u, 2u, 3u, 17u, 1000u}) {
        SCOPED_TRACE(n);
        std::vector<std::int32_t> words(n);
        for (auto& w : words) w = static_cast<std::int32_t>(rng() % 50) - 25;  // many equal keys
        std::vector<Record16> records(n);
        // Payload[0] keeps the index before the sort and Payload[1] its complement: index 5 gives
        // 0xFFFFFFFA.
        for (std::size_t i = 0; i < n; ++i) records[i] = {words[i], {std::uint32_t(i), std::uint32_t(~i), 0xABCD}};

        SortArray(words.data(), n, sizeof(std::int32_t), KeyComparer());
        SortArray(records.data(), n, sizeof(Record16), KeyComparer());

        EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
        std::vector<bool> seen(n);
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(records[i].Key, words[i]);
            // Records move whole: the payload still belongs to its key.
            const std::uint32_t from = records[i].Payload[0];
            ASSERT_LT(from, n);
            EXPECT_EQ(records[i].Payload[1], std::uint32_t(~std::size_t(from)));
            EXPECT_EQ(records[i].Payload[2], 0xABCDu);
            // Indexes below n with none met twice make the result a permutation: no record is lost
            // or doubled.
            EXPECT_FALSE(seen[from]);
            seen[from] = true;
        }
    }
}

TEST(SortArray, OddElementSizesAndSortedInput)
{
    struct Odd {
        char Key;
        char Tag[2];
    };
    std::vector<Odd> items;
    // 37 and 101 share no factor, so the keys cover 0 to 100, two or three times each, and fit a
    // signed char.
    for (int i = 0; i < 300; ++i) items.push_back({static_cast<char>((i * 37) % 101), {'x', static_cast<char>(i % 7)}});
    const auto byKey = [](const void* a, const void* b) {
        return static_cast<const Odd*>(a)->Key - static_cast<const Odd*>(b)->Key;
    };
    struct Holder {
        decltype(byKey) F;
        int Call(const void* a, const void* b) { return F(a, b); }
    } holder{byKey};
    SortArray(items.data(), items.size(), sizeof(Odd), TVfcSortComparer::Bind<&Holder::Call>(&holder));
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const Odd& a, const Odd& b) { return a.Key < b.Key; }));

    std::vector<std::int32_t> ascending(500), descending(500);
    std::iota(ascending.begin(), ascending.end(), 0);
    std::iota(descending.rbegin(), descending.rend(), 0);
    SortArray(ascending.data(), ascending.size(), 4, KeyComparer());
    SortArray(descending.data(), descending.size(), 4, KeyComparer());
    EXPECT_EQ(ascending, descending);
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
}

int AlwaysGreater(const void*, const void*) { return 1; }
int AlwaysLess(const void*, const void*) { return -1; }

TEST(SortArray, InconsistentComparerStaysInsideTheArrayAndEnds)
{
    // AlwaysGreater leaves i at 0 and walks j down to -1; AlwaysLess walks i up to 64 and leaves j
    // at 63. Neither swaps, so the assertion fires with the array untouched.
    std::vector<std::int32_t> v(64, 3);
    EXPECT_THROW(SortArray(v.data(), v.size(), 4, TVfcSortComparer::FromFunction<&AlwaysGreater>()), EAssertionFailed);
    EXPECT_THROW(SortArray(v.data(), v.size(), 4, TVfcSortComparer::FromFunction<&AlwaysLess>()), EAssertionFailed);
    EXPECT_EQ(v, std::vector<std::int32_t>(64, 3));
}

TEST(SysUtils, UnsignedDivision)
{
    std::uint32_t rem = 99;
    EXPECT_EQ(DivMod(17, 5, rem), 3u);
    EXPECT_EQ(rem, 2u);
    EXPECT_EQ(DivMod(0xFFFF'FFFFu, 1, rem), 0xFFFF'FFFFu);
    EXPECT_EQ(rem, 0u);
    EXPECT_EQ(DivCeil(10, 4), 3u);
    EXPECT_EQ(DivCeil(8, 4), 2u);
    EXPECT_EQ(DivCeil(0, 4), 0u);
    // The quotient 0x7FFFFFFF with remainder 1 rounds up; a + b - 1 would wrap to 0 here.
    EXPECT_EQ(DivCeil(0xFFFF'FFFFu, 2), 0x8000'0000u);
    EXPECT_EQ(DivCeil(0xFFFF'FFFFu, 0xFFFF'FFFFu), 1u);
    EXPECT_THROW(DivMod(1, 0, rem), EDivByZero);
    EXPECT_THROW(DivCeil(1, 0), EDivByZero);
}

TEST(SysUtils, ReverseBytes)
{
    for (std::size_t n = 0; n <= 19; ++n) {
        std::vector<std::uint8_t> buffer(n);
        std::iota(buffer.begin(), buffer.end(), 1);
        std::vector<std::uint8_t> expected(buffer.rbegin(), buffer.rend());
        ReverseBytes(buffer.data(), n);
        EXPECT_EQ(buffer, expected) << n << " bytes";
    }
    // A null buffer is allowed with count 0, which returns before any pointer arithmetic.
    ReverseBytes(nullptr, 0);
}

TEST(SysUtils, ErrorCodeEmptyOnlyWhenBothZero)
{
    EXPECT_TRUE(IsErrorCodeEmpty({}));
    EXPECT_FALSE(IsErrorCodeEmpty({1, 0}));
    EXPECT_FALSE(IsErrorCodeEmpty({0, 5}));
}

} // namespace
} // namespace Vek
