#include "Frameworks/Presentation/Icons.h"

#include <gtest/gtest.h>

#include "Frameworks/Presentation/IconFiles_test.h"

namespace Vek {
namespace {

using Testing::FirstPixel;
using Testing::MakeIconFile;

TEST(ModelIcon, FindImageTakesTheDeepestImageOfTheSizeClassAndNothingFromOtherFiles)
{
    const auto icon = MakeIconFile({{16, 8, 1}, {16, 32, 2}, {32, 32, 3}, {48, 24, 4}});
    TVfpIconDirectoryEntry entry;
    ASSERT_TRUE(TVfpIcon::FindImage(icon, vfpIconSizeOther, entry));
    EXPECT_EQ(entry.Width, 16);
    EXPECT_EQ(entry.BitsPerPixel, 32);
    ASSERT_TRUE(TVfpIcon::FindImage(icon, vfpIconSize32, entry));
    EXPECT_EQ(entry.Width, 32);
    // No 24 x 24 image: an icon the renderers cannot put in all three lists.
    EXPECT_FALSE(TVfpIcon::FindImage(icon, vfpIconSize24, entry));

    const struct {
        const char* What;
        std::vector<std::uint8_t> Bytes;
    } refused[] = {
        {"cursor file", MakeIconFile({{24, 32, 1}}, 2)},
        {"empty", {}},
        {"header only", {0, 0, 1, 0, 1, 0}},
    };
    for (const auto& c : refused) EXPECT_FALSE(TVfpIcon::FindImage(c.Bytes, vfpIconSize24, entry)) << c.What;

    // An entry whose image lies beyond the end of the bytes counts as missing.
    auto truncated = MakeIconFile({{24, 32, 1}});
    truncated.resize(truncated.size() - 1);
    EXPECT_FALSE(TVfpIcon::FindImage(truncated, vfpIconSize24, entry));
}

TEST(ModelIcon, ExtractImageMakesASingleImageIconFile)
{
    const auto icon = MakeIconFile({{16, 32, 1}, {24, 32, 0x00ABCDEF}});
    TVfcByteDynArray single;
    ASSERT_TRUE(TVfpIcon::ExtractImage(icon, vfpIconSize24, single));
    TVfpIconDirectoryEntry entry;
    ASSERT_TRUE(TVfpIcon::FindImage(single, vfpIconSize24, entry));
    EXPECT_EQ(entry.ImageOffset, 22u);
    EXPECT_EQ(LoadLE16(&single[4]), 1);
    EXPECT_EQ(single.size(), 22u + entry.ImageSize);
    EXPECT_EQ(FirstPixel(single, 0), 0x00ABCDEFu);
    EXPECT_FALSE(TVfpIcon::ExtractImage(icon, vfpIconSize32, single));
}

TEST(ModelIcon, OverlayDrawsNonZeroPixelsClassByClassUntilTheFirstMismatch)
{
    // The other icon's 24-pixel image has 8 bits per pixel: the 16-pixel
    // class is drawn over, the 24 and 32-pixel classes are not.
    TVfpIcon icon(MakeIconFile({{16, 32, 0x11}, {24, 32, 0x22}, {32, 32, 0x33}}));
    const TVfpIcon overlay(MakeIconFile({{16, 32, 0xFF000000}, {24, 8, 0x7F}, {32, 32, 0xFF}}));
    icon.Overlay(overlay);
    EXPECT_EQ(FirstPixel(icon.Data, 0), 0xFF000000u);
    EXPECT_EQ(FirstPixel(icon.Data, 1), 0x22u);
    EXPECT_EQ(FirstPixel(icon.Data, 2), 0x33u);

    // Zero pixels of the overlay leave the icon's own.
    TVfpIcon kept(MakeIconFile({{16, 32, 0x11}}));
    kept.Overlay(TVfpIcon(MakeIconFile({{16, 32, 0}})));
    EXPECT_EQ(FirstPixel(kept.Data, 0), 0x11u);

    // An overlay whose image is smaller than its header claims is drawn only
    // as far as its pixels go, never past its end.
    auto shortOverlay = MakeIconFile({{16, 32, 0xAA}});
    StoreLE32(&shortOverlay[22 + 4], 64);
    StoreLE32(&shortOverlay[22 + 8], 128);
    TVfpIcon bounded(MakeIconFile({{16, 32, 0x11}}));
    bounded.Overlay(TVfpIcon(shortOverlay));
    EXPECT_EQ(FirstPixel(bounded.Data, 0), 0x11u);
}

} // namespace
} // namespace Vek
