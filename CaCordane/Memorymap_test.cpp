/*
 * Pins the factory image and the code tables to literal values. The image test registers the
 * panel's resources, fetches the image and compares slices at absolute offsets written out by
 * hand, so a shifted region shows up even if the region tables agree among themselves. The other
 * tests run the conversion functions, mostly in both directions, and check what values outside the
 * tables fall back to.
 */
#include "CaCordane/Memorymap.h"

#include <gtest/gtest.h>

#include "Application/IO.h"
#include "CaCordane/CordaneImageFixture.h"

namespace Vek {
namespace {

using namespace VfhCordaneImage;
using Testing::TImage;

TImage Slice(std::span<const std::uint8_t> image, std::uint32_t offset, std::uint32_t size)
{
    return TImage(image.begin() + offset, image.begin() + offset + size);
}

TEST(CordaneMemorymap, TheFactoryImageIsTheResourceAndFollowsTheFactoryTable)
{
    RegisterCordaneIO();
    const auto image = FactoryImage();
    // ASSERT rather than EXPECT: a wrong size ends the test here, before Slice, which checks no
    // bounds, could run past the end.
    ASSERT_EQ(image.size(), 6882u);
    // Equal data pointers show that both lookups reach the same storage, and that this mixed-case
    // spelling finds the resource too.
    EXPECT_EQ(VfhMemoryMapResource("Vek.Hardware.Application.MemoryMaps.Cordane").data(), image.data());

    EXPECT_EQ(Slice(image, 4132, 9), (TImage{0x01, 0x01, 0x0A, 0x37, 0x00, 0x01, 0xFF, 0x03, 0x11}));
    EXPECT_EQ(Slice(image, 0, 17), (TImage{0x13, 0x0E, 0x00, 0x00, 0x06, 0x02, 0x02, 0x0F, 0x12, 0x1E, 0x00, 0x05,
                                           0x18, 0x00, 0x21, 0x30, 0x46}));
    EXPECT_EQ(Slice(image, 17, 12), (TImage{0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x5A, 0x3E, 0x07, 0x05, 0x00, 0x01, 0x0A}));
    EXPECT_EQ(Slice(image, 40, 15), (TImage{0x81, 0x3F, 0, 0xA3, 0x3F, 0, 0x82, 0x3F, 0, 0x87, 0x3F, 0, 0x02, 0x3F, 0}));
    // Output 3 and output 7; users 1, 61 and 63.
    EXPECT_EQ(Slice(image, 256 + 22, 11), (TImage{0x26, 0x78, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
    // Offsets are the table's start plus record size times n - 1: outputs take 11 bytes, so output
    // 7 is at 256 + 66; users take 18, so user 61 is at 762 + 1080.
    EXPECT_EQ(Slice(image, 256 + 66, 5), (TImage{0x00, 0x78, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Slice(image, 762 + 8, 10), (TImage{0x00, 0x33, 0x07, 0x01, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Slice(image, 762 + 18 * 60 + 8, 2), (TImage{0x02, 0x7F}));
    EXPECT_EQ(Slice(image, 762 + 18 * 62 + 8, 2), (TImage{0x03, 0x00}));
    // Names in code page 1251 with the factory's trailing bytes.
    EXPECT_EQ(Slice(image, 1932 + 12 * 9, 12),
              (TImage{0xC7, 0xEE, 0xED, 0xE0, 0x20, '1', '0', ' ', 0x00, 0x20, 0x00, 0xFF}));
    EXPECT_EQ(ReadText(Slice(image, 2700, 12)), "Раздел 1  ");
    EXPECT_EQ(ReadText(Slice(image, 2748 + 12 * 45, 12)), "Выход 46 ");
    EXPECT_EQ(ReadText(Slice(image, 3300 + 12 * 64, 12)), "Польз. 65 ");
    // Holidays 8 and 9, both communicator blocks, the Ethernet block and the tail.
    EXPECT_EQ(Slice(image, 4100 + 14, 4), (TImage{0, 0, 0xFF, 0xFF}));
    for (std::uint32_t block : {5815u, 6233u}) {
        EXPECT_EQ(Slice(image, block + 126, 12), (TImage{0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}));
        EXPECT_EQ(Slice(image, block + 136, 6), (TImage{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
        EXPECT_EQ(Slice(image, block + 172, 8), (TImage{0, 0, 0x30, 0, 0x30, 0, 0x03, 0}));
        EXPECT_EQ(Slice(image, block + 196, 3), (TImage{0, 0x3C, 0}));
        EXPECT_EQ(Slice(image, block + 326, 2), (TImage{0xDC, 0xD6}));
        EXPECT_EQ(Slice(image, block + 364, 2), (TImage{0xDC, 0xD6}));
        EXPECT_EQ(Slice(image, block + 402, 3), (TImage{0x5A, 0x0A, 0}));
    }
    EXPECT_EQ(Slice(image, 6651 + 27, 8), (TImage{0, 0xDC, 0xD6, 0xDC, 0xD6, 0x1E, 0x0A, 0}));
    // Byte 6750 closes the Ethernet block, 6751 is the unused byte left at zero, and the 0xFF tail
    // begins at 6752.
    EXPECT_EQ(Slice(image, 6750, 3), (TImage{0x00, 0x00, 0xFF}));
    EXPECT_EQ(image.back(), 0xFF);

    Testing::ExpectSampleImage("factory.bin", TImage(image.begin(), image.end()));
}

TEST(CordaneMemorymap, ZoneTypesAndImageCodesFollowTheTableBothWays)
{
    struct TCase {
        std::uint8_t Value, Code;
    };
    // Values 0 to 21 map one to one onto codes 0 to 22 without 16, so each row can be checked both
    // ways.
    const TCase table[] = {{0, 17}, {1, 9},  {2, 10},  {3, 18},  {4, 7},  {5, 12},  {6, 13},  {7, 15},
                           {8, 11}, {9, 14}, {10, 1},  {11, 6},  {12, 2}, {13, 19}, {14, 20}, {15, 3},
                           {16, 0}, {17, 4}, {18, 5},  {19, 8},  {20, 21}, {21, 22}};
    for (const TCase& c : table) {
        EXPECT_EQ(ZoneTypeToCode(c.Value), c.Code) << int(c.Value);
        EXPECT_EQ(ZoneTypeFromCode(c.Code), c.Value) << int(c.Code);
    }
    // Value 22 has no code of its own; unknown codes read as "Без задержки".
    EXPECT_EQ(ZoneTypeToCode(22), 0);
    for (std::uint8_t code : {16, 23, 24, 31}) EXPECT_EQ(ZoneTypeFromCode(code), 12) << int(code);
}

TEST(CordaneMemorymap, ReactionTypesAndImageCodesFollowTheTableBothWays)
{
    struct TCase {
        std::uint8_t Value, Code;
    };
    const TCase table[] = {{0, 13}, {1, 0}, {2, 1}, {3, 2},  {4, 3},   {5, 4},   {6, 5},
                           {7, 6},  {8, 7}, {9, 8}, {10, 9}, {11, 11}, {12, 10}, {13, 12}};
    for (const TCase& c : table) {
        EXPECT_EQ(ReactionToCode(c.Value), c.Code) << int(c.Value);
        EXPECT_EQ(ReactionFromCode(c.Code), c.Value) << int(c.Code);
    }
    // Here the two fallbacks agree: 14 is written as code 0, which reads as 1, the value unknown
    // codes give as well.
    EXPECT_EQ(ReactionToCode(14), 0);
    for (std::uint8_t code : {14, 20, 31}) EXPECT_EQ(ReactionFromCode(code), 1) << int(code);
}

TEST(CordaneMemorymap, SmallCodeTablesReadOddValuesAsTheirDefaults)
{
    EXPECT_EQ(CallTypeToCode(0), 2);
    EXPECT_EQ(CallTypeToCode(7), 0);
    // Indexed by code. Codes 4 and 5 read as 0, as code 2 does; value 7 above is written as code 0
    // and so would read back as 1.
    const std::uint8_t back[] = {1, 2, 0, 3, 0, 0};
    for (std::uint8_t code = 0; code < 6; ++code) EXPECT_EQ(CallTypeFromCode(code), back[code]) << int(code);
    for (std::uint8_t action = 0; action < 14; ++action) {
        const bool stored = action <= 7 || action == 10 || action == 11;
        EXPECT_EQ(KeyActionStored(action), stored) << int(action);
        EXPECT_EQ(KeyActionFromCode(action), stored ? action : 0) << int(action);
    }
    // Two bits give four patterns for three modes. Pattern 3 reads as 1, so the round trip starts
    // from the modes, not the bits.
    const std::uint8_t modes[] = {0, 1, 2, 1};
    for (std::uint8_t bits = 0; bits < 4; ++bits) EXPECT_EQ(PowerCheckModeFromBits(bits), modes[bits]);
    for (std::uint8_t mode = 0; mode < 3; ++mode) EXPECT_EQ(PowerCheckModeFromBits(PowerCheckModeToBits(mode)), mode);
    // Tens of minutes, halves to even.
    const std::pair<int, int> tens[] = {{0, 0}, {14, 1}, {15, 2}, {25, 2}, {26, 3}, {180, 18}, {2550, 255}};
    // 14 gives 1.4 and so 1; 15 and 25 are both halves and both go to 2; 2550 gives 255, the most
    // one byte holds.
    for (auto [minutes, expected] : tens) EXPECT_EQ(TensOfMinutes(minutes), expected) << minutes;
}

} // namespace
} // namespace Vek
