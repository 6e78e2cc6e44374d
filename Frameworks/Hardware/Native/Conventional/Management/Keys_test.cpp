/*
 * Guards the program's fixed cipher material: the shape of the substitution table, the
 * distinctness of the three keys, and the result of enciphering one block with the file cipher.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/Keys.h"

#include <gtest/gtest.h>

#include <set>

namespace Vek {
namespace {

TEST(Keys, RowFormIsTheTableAndEveryRowIsAPermutation)
{
    const TVfcGostSBoxes rows = VfhGostSBoxRows();
    for (size_t r = 0; r < 8; ++r) {
        std::set<uint8_t> values(rows[r].begin(), rows[r].end());
        EXPECT_EQ(values.size(), 16u) << "row " << r;
        // Sixteen distinct values below 16 mean that each of 0 to 15 occurs once; the set is
        // sorted, so its last element is the largest.
        EXPECT_LT(*values.rbegin(), 16) << "row " << r;
        for (size_t i = 0; i < 16; ++i) EXPECT_EQ(rows[r][i], VfhGostSBox[r * 16 + i]);
    }
}

TEST(Keys, TheThreeKeysDiffer)
{
    EXPECT_NE(VfhGostKeyFiles, VfhGostKeyT54);
    EXPECT_NE(VfhGostKeyFiles, VfhGostKeyTE1);
    EXPECT_NE(VfhGostKeyT54, VfhGostKeyTE1);
}

// Saved files stay readable only while the key and table stay the same: a
// known answer pins both.
TEST(Keys, FileCipherKnownAnswer)
{
    uint8_t block[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // Works in place, so the same buffer then serves for the way back.
    VfhFileCipher().EncryptEcb(block, sizeof block);
    const uint8_t expected[8] = {0xEC, 0x5C, 0x81, 0xF4, 0x44, 0x62, 0x75, 0xE5};
    EXPECT_EQ(std::vector<uint8_t>(block, block + 8), std::vector<uint8_t>(expected, expected + 8));
    VfhFileCipher().DecryptEcb(block, sizeof block);
    EXPECT_EQ(block[7], 7);
}

} // namespace
} // namespace Vek
