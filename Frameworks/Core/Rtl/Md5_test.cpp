/*
 * Checks the MD5 code against fixed digests, around the padding limits, and for agreement between
 * incremental and one-call hashing. The last test covers the digest appended to its input, the
 * hexadecimal output and the comparisons.
 */
#include "Frameworks/Core/Rtl/Md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Vek {
namespace {

std::string Md5Hex(const std::string& text)
{
    TVfcMd5Digest d;
    TVfcMd5Digest::Calculate(d, text.data(), uint32_t(text.size()));
    return TVfcMd5Digest::ToHex(d);
}

TEST(Md5, Rfc1321TestSuite)
{
    // The 62-character text needs a second padding block, and the 80-character one is a full block
    // plus a tail of 16.
    struct Case {
        std::string Text;
        const char* Hex;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases) EXPECT_EQ(Md5Hex(c.Text), c.Hex) << '"' << c.Text << '"';

    // A null pointer is accepted when the count is 0 and gives the same digest as the empty
    // string.
    TVfcMd5Digest empty;
    TVfcMd5Digest::Calculate(empty, nullptr, 0);
    EXPECT_EQ(TVfcMd5Digest::ToHex(empty), "D41D8CD98F00B204E9800998ECF8427E");
}

// Lengths around the padding boundaries: a tail of 55 bytes still takes the
// length in its own block, 56 needs a second one.
TEST(Md5, PaddingBoundaries)
{
    // 119 and 120 repeat the 55 and 56 cases behind one full block (64 + 55, 64 + 56). 64 leaves
    // an empty tail, so its last block is padding alone.
    struct Case {
        uint32_t Length;
        const char* Hex;
    } cases[] = {
        {55, "EF1772B6DFF9A122358552954AD0DF65"},  {56, "3B0C8AC703F828B04C6C197006D17218"},
        {63, "B06521F39153D618550606BE297466D5"},  {64, "014842D480B571495A4A0363793F7367"},
        {65, "C743A45E0D2E6A95CB859ADAE0248435"},  {119, "8A7BD0732ED6A28CE75F6DABC90E1613"},
        {120, "5F61C0CCAD4CAC44C75FF505E1F1E537"}, {1000, "CABE45DCC9AE5B66BA86600CCA6B8BA8"},
    };
    for (const auto& c : cases) EXPECT_EQ(Md5Hex(std::string(c.Length, 'a')), c.Hex) << c.Length;
}

TEST(Md5, IncrementalUseMatchesOneCall)
{
    std::vector<uint8_t> data(1000);
    // The step 7 is odd, so values repeat only after 256 bytes and neighbouring blocks differ,
    // which exposes a wrong offset.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
    TVfcMd5Digest whole;
    TVfcMd5Digest::Calculate(whole, data.data(), uint32_t(data.size()));

    // 0 and 1 hold no full block, 64 and 640 end exactly on one, 100 and 999 leave tails of 36 and
    // 39.
    for (uint32_t split : {0u, 1u, 64u, 100u, 640u, 999u}) {
        TVfcMd5Digest state;
        TVfcMd5Digest::Init(state);
        // Feed the first part in whole blocks, carry its tail into the second.
        const uint8_t* p = data.data();
        uint32_t n = split;
        TVfcMd5Digest::ProcessBlocks(state, p, n);
        EXPECT_EQ(n, split % 64);
        EXPECT_EQ(p, data.data() + split - split % 64);
        // Counted from where p stopped, not from split. For a split of 100, p stands at 64 and
        // rest is 936, so Final has 14 whole blocks to hash before its tail of 40.
        const uint32_t rest = uint32_t(data.size()) - uint32_t(p - data.data());
        TVfcMd5Digest::Final(state, p, rest, data.size());
        EXPECT_EQ(p, data.data() + data.size());
        EXPECT_TRUE(TVfcMd5Digest::Equal(state, whole)) << split;
    }
}

TEST(Md5, CalculateWithStoreAppendsTheDigestAndHexForms)
{
    std::vector<uint8_t> frame = {'a', 'b', 'c'};
    // The filler 0xEE does not occur in the expected digest, so a match proves that all 16 bytes
    // were written.
    frame.resize(3 + 16, 0xEE);
    TVfcMd5Digest d;
    TVfcMd5Digest::Calculate(d, frame.data(), 3, true);
    const uint8_t expected[] = {0x90, 0x01, 0x50, 0x98, 0x3C, 0xD2, 0x4F, 0xB0,
                                0xD6, 0x96, 0x3F, 0x7D, 0x28, 0xE1, 0x7F, 0x72};
    EXPECT_EQ(std::memcmp(frame.data() + 3, expected, 16), 0);
    EXPECT_EQ(std::memcmp(d.Bytes, expected, 16), 0);

    char buffer[34];
    // '#' is no hexadecimal digit, so finding it intact at index 32 shows that no terminator was
    // written.
    std::memset(buffer, '#', sizeof buffer);
    TVfcMd5Digest::WriteHex(d, buffer);
    EXPECT_EQ(std::string(buffer, 32), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(buffer[32], '#');

    TVfcMd5Digest other = d;
    EXPECT_TRUE(TVfcMd5Digest::Equal(d, other));
    // Changing one bit in the last byte catches a comparison that stops short of the full 16
    // bytes.
    other.Bytes[15] ^= 1;
    EXPECT_TRUE(TVfcMd5Digest::NotEqual(d, other));
    EXPECT_FALSE(d == other);
}

} // namespace
} // namespace Vek
