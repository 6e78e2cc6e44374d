/*
 * Checks the compiled-in drawings, their registration for the domain layer, and the rules by which
 * the manager gives out indices and bitmaps. IconFile builds icon files in memory, so the tests
 * can choose sizes and colours and then damage single bytes. Each manager test makes its own
 * manager instead of using Instance, so indices start at 0 and counts do not depend on other
 * tests.
 */
#include "Frameworks/PresentationRendering/Media/Icons.h"

#include "Frameworks/Application/Classes/Objects.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace Vek {
namespace {

// Low byte first, as icon files store numbers: 32 becomes the bytes 0x20, 0x00.
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    // Low byte first again, which also puts a colour in the bitmap's order of blue, green, red,
    // alpha: 0xFF3366CC is stored as CC 66 33 FF.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// An icon file in the classic layout (bitmap header, 32-bit colour bitmap,
// mask) with one opaque square image of each given size and colour.
std::vector<std::uint8_t> IconFile(const std::vector<std::pair<int, std::uint32_t>>& images)
{
    // The image bodies are built first because the directory in front of them needs their lengths
    // and offsets.
    std::vector<std::vector<std::uint8_t>> bodies;
    for (auto [size, argb] : images) {
        std::vector<std::uint8_t> body;
        Put32(body, 40);
        Put32(body, static_cast<std::uint32_t>(size));
        // The header gives twice the height because it counts the colour rows and the mask rows
        // together.
        Put32(body, static_cast<std::uint32_t>(size * 2));
        Put16(body, 1);
        Put16(body, 32);
        for (int i = 0; i < 6; ++i) Put32(body, 0);
        // One colour throughout, so the bottom-up row order of bitmaps makes no difference.
        for (int i = 0; i < size * size; ++i) Put32(body, argb);
        // The mask has one bit per pixel with rows padded to four bytes: widths 16, 24 and 32 all
        // give 4 bytes. Its zero bits leave the pixels opaque.
        const int maskRow = ((size + 31) / 32) * 4;
        body.insert(body.end(), static_cast<std::size_t>(maskRow * size), 0);
        bodies.push_back(std::move(body));
    }
    std::vector<std::uint8_t> file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, static_cast<std::uint16_t>(images.size()));
    // The first body follows the 6-byte header and the 16-byte entries. With three images that is
    // offset 54; a 16 pixel body takes 40 + 1024 + 64 = 1128 bytes, so the second starts at 1182.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // Width and height are one byte each, so sizes must stay below 256.
        file.push_back(static_cast<std::uint8_t>(images[i].first));
        file.push_back(static_cast<std::uint8_t>(images[i].first));
        file.push_back(0);
        file.push_back(0);
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, static_cast<std::uint32_t>(bodies[i].size()));
        Put32(file, offset);
        offset += static_cast<std::uint32_t>(bodies[i].size());
    }
    for (const auto& body : bodies) file.insert(file.end(), body.begin(), body.end());
    return file;
}

// Pixels that are not fully transparent.
int InkedPixels(const QImage& image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) ++inked;
    return inked;
}

TEST(VprIconResources, EveryIdTheProgramUsesIsDrawnAtAllThreeSizes)
{
    // A sample of ids from every area: actions, classes, states, signal
    // levels, tree folders, tools and notes.
    const char* ids[] = {
        "Vek.Hardware.Presentation.Action.Save", "Vek.Hardware.Presentation.Action.Connect",
        "Vek.Hardware.Presentation.Action.Download.Debug", "Vek.Hardware.Presentation.Common.ModuleWirelessZones",
        "Vek.Hardware.Presentation.Common.ScheduleHoliday", "Vek.Hardware.Presentation.Forms.Events",
        "Vek.Hardware.Application.Device", "Vek.Hardware.Application.Communicator",
        "Vek.Hardware.Application.State.InputDoubleResistance", "Vek.Hardware.Application.SignalLevel.Top",
        "Vek.Application.ShortCutList", "Vek.PresentationServer.Common.Modified",
        "Vek.PresentationServer.Forms.Common.ToolButtonRemoveAlt", "STATICTEXT.ERROR", "TOOLEDGRID.TEXTUNDERLINED",
    };
    for (const char* id : ids) {
        std::span<const std::uint8_t> bytes;
        // Must hold before going on, since bytes would otherwise stay empty for the renderings
        // below.
        ASSERT_TRUE(VprFindIconResource(id, bytes)) << id;
        for (int c = 0; c < VprIconSizeClassCount; ++c) {
            QImage image = TVprIconsManager::Render(bytes, c);
            ASSERT_FALSE(image.isNull()) << id;
            EXPECT_EQ(image.width(), VprIconSize(c));
            // A drawing that parses but paints nothing still gives a valid image, so painted
            // pixels are counted too.
            EXPECT_GT(InkedPixels(image), 0) << id << " at " << VprIconSize(c);
        }
    }
    EXPECT_GE(VprIconResourceIds().size(), 130u);
    // The sample above proves that certain ids exist; this loop proves that every listed drawing
    // can be used.
    for (const std::string& id : VprIconResourceIds()) {
        std::span<const std::uint8_t> bytes;
        ASSERT_TRUE(VprFindIconResource(id, bytes));
        EXPECT_TRUE(TVprIconsManager::IsUsable(bytes)) << id;
    }
}

TEST(VprIconResources, RegisteredForTheDomainLayerWhateverTheLetterCase)
{
    VprRegisterIconResources();
    std::span<const std::uint8_t> data;
    ASSERT_TRUE(TVfaResources::TryLoad(nullptr, "VEK.HARDWARE.PRESENTATION.ACTION.SAVE", data));
    std::span<const std::uint8_t> own;
    ASSERT_TRUE(VprFindIconResource("vek.hardware.presentation.action.save", own));
    // Equal addresses show that both layers look at the same loaded bytes and not at copies.
    EXPECT_EQ(data.data(), own.data());
    EXPECT_FALSE(TVfaResources::TryLoad(nullptr, "Vek.No.Such.Icon", data));
}

TEST(VprIconsManager, IdsAreFoundWithoutRegardToCaseAndUnknownIdsGetTheGenericIcon)
{
    TVprIconsManager icons;
    const int save = icons.GetImageIndex("Vek.Hardware.Presentation.Action.Save");
    EXPECT_EQ(save, 0);
    EXPECT_EQ(icons.GetImageIndex("VEK.HARDWARE.PRESENTATION.ACTION.SAVE"), save);
    EXPECT_EQ(icons.GetImageIndex("vek.hardware.presentation.action.save"), save);

    const int unknown = icons.GetImageIndex("Vek.Something.Else");
    // The generic icon takes the next index when first needed and is then found by its bytes for
    // every other unknown id.
    EXPECT_EQ(unknown, 1);
    EXPECT_EQ(icons.GetImageIndex("Another.Unknown"), unknown) << "one generic icon, one index";
    EXPECT_NE(icons.GetBitmap(1, "Another.Unknown"), nullptr);
    // The bitmap request above added no entry: one for the save icon and one for the generic icon
    // make two.
    for (int c = 0; c < VprIconSizeClassCount; ++c) EXPECT_EQ(icons.GetImageList(c).size(), 2u);
    EXPECT_EQ(icons.GetIcon(save).availableSizes().size(), 3);
}

TEST(VprIconsManager, IdenticalIconsShareOneIndexAndOneBitmap)
{
    TVprIconsManager icons;
    // The open action and the editors' load button are the same drawing.
    const int open = icons.GetImageIndex("Vek.Hardware.Presentation.Action.Open");
    EXPECT_EQ(icons.GetImageIndex("EDITORS.LOAD"), open);
    EXPECT_EQ(icons.Count(), 1);

    const QPixmap* a = icons.GetBitmap(1, "STATICTEXT.WARNING");
    const QPixmap* b = icons.GetBitmap(1, "Vek.Hardware.Application.State.Trouble");
    ASSERT_NE(a, nullptr);
    // Holds whether the two ids have the same bytes or only the same pixels, as ShareBitmap
    // compares the drawn images.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->width(), 24);
    // The 32 pixel image differs from the 24 pixel one, so it must have a bitmap of its own.
    EXPECT_NE(icons.GetBitmap(2, "STATICTEXT.WARNING"), a);

    auto file = IconFile({{16, 0xFF3366CC}, {24, 0xFF3366CC}, {32, 0xFF3366CC}});
    // Same contents at another address, so a match can only come from comparing the bytes.
    auto copy = file;
    const int first = icons.GetImageIndexOfBytes(file);
    EXPECT_GE(first, 0);
    EXPECT_EQ(icons.GetImageIndexOfBytes(copy), first);

    icons.Clear();
    EXPECT_EQ(icons.Count(), 0);
    EXPECT_TRUE(icons.GetImageList(0).empty());
}

TEST(VprIconsManager, IconFilesNeedAllThreeSizes)
{
    TVprIconsManager icons;
    // A colour for each size tells which image a list received; one scaled from a neighbour would
    // show the wrong colour.
    auto complete = IconFile({{16, 0xFFFF0000}, {24, 0xFF00FF00}, {32, 0xFF0000FF}});
    const int index = icons.GetImageIndexOfBytes(complete);
    ASSERT_GE(index, 0);
    // Each list holds the file's own image of that size.
    EXPECT_EQ(icons.GetImageList(0)[static_cast<std::size_t>(index)].toImage().pixel(8, 8), 0xFFFF0000u);
    EXPECT_EQ(icons.GetImageList(1)[static_cast<std::size_t>(index)].toImage().pixel(8, 8), 0xFF00FF00u);
    EXPECT_EQ(icons.GetImageList(2)[static_cast<std::size_t>(index)].toImage().pixel(8, 8), 0xFF0000FFu);

    auto noMedium = IconFile({{16, 0xFFFF0000}, {32, 0xFF0000FF}});
    // A missing 24 pixel image refuses the whole file, although the other two sizes are there; the
    // count below shows that nothing was kept of it.
    EXPECT_EQ(icons.GetImageIndexOfBytes(noMedium), -1);
    EXPECT_EQ(icons.Count(), 1);
}

TEST(VprIconsManager, DamagedOrForeignBytesAreRefused)
{
    TVprIconsManager icons;
    auto file = IconFile({{16, 0xFFFF0000}, {24, 0xFF00FF00}, {32, 0xFF0000FF}});
    std::vector<std::vector<std::uint8_t>> bad;
    bad.push_back({});
    // Header and two entries take 38 bytes, so 40 bytes break off inside the third entry.
    bad.push_back(std::vector<std::uint8_t>(file.begin(), file.begin() + 40));      // directory cut short
    // The last body ends with a mask of 128 bytes, so only part of that mask is lost.
    bad.push_back(std::vector<std::uint8_t>(file.begin(), file.end() - 100));       // last image cut short
    auto cursor = file;
    cursor[2] = 2;                                                                  // a cursor file
    bad.push_back(cursor);
    auto manyEntries = file;
    // The count becomes 65535, whose directory alone would need 1048566 bytes.
    manyEntries[4] = 0xFF;                                                          // more entries than bytes
    manyEntries[5] = 0xFF;
    bad.push_back(manyEntries);
    std::string png = "\x89PNG\r\n\x1a\n";
    bad.push_back(std::vector<std::uint8_t>(png.begin(), png.end()));
    // This one passes the look for "<svg", so it is the renderer that has to refuse it.
    std::string brokenSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect";
    bad.push_back(std::vector<std::uint8_t>(brokenSvg.begin(), brokenSvg.end()));
    for (std::size_t i = 0; i < bad.size(); ++i) {
        EXPECT_EQ(icons.GetImageIndexOfBytes(bad[i]), -1) << i;
    }
    EXPECT_EQ(icons.Count(), 0);
}

} // namespace
} // namespace Vek
