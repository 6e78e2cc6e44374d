#include "Application/PanelImageIO.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Native/Conventional/Application/MemoryLayout.h"

namespace Vek {
namespace {

// The offsets of the fields a generation noted.
std::vector<std::uint32_t> OffsetsOf(const TVfhImageFieldRecorder& recorder)
{
    std::vector<std::uint32_t> offsets;
    for (const TVfhImageField& field : recorder.Fields()) offsets.push_back(field.Offset);
    return offsets;
}

// What a generation notes it wrote, the write weighs as the technician's: a
// serial it leaves as the panel holds it is the panel's, noted nowhere, or
// a module the keypad enrolled in a slot he took would lend his record its
// serial, and line his record up with another. A serial the model gives, or
// one it clears, is noted.
TEST(ModuleSerials, OnlyTheSerialsTheWriteGivesOrClearsAreNoted)
{
    const TVfhImageTable slots{0, 8, 3};
    const TVfhImageField serial = VfhImageField::Set(1, 5);
    using How = VfhPanelIO::TVfhModuleBytes;
    struct TCase {
        const char* Name;
        const char* Second;  // the model's serial of slot 2's module
        std::vector<std::uint32_t> Noted;
        std::uint8_t FirstAfter;  // slot 1's first serial byte after
    };
    const TCase cases[] = {
        {"another serial given to slot 2", "00:66:77:88:99:AA", {9}, 0x11},
        // Renumbered there: the panel's slot 1 keeps it no longer.
        {"slot 1's serial given to slot 2", "00:11:22:33:44:55", {9, 1}, 0xFF},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::uint8_t> image(slots.End(), 0);
        const std::vector<std::uint8_t> ones{0x11, 0x22, 0x33, 0x44, 0x55};
        std::copy(ones.begin(), ones.end(), image.begin() + 1);
        std::vector<std::uint8_t> before = image;
        TVfhImageFieldRecorder recorder(image);
        const TVfhImageWriter writer(image);
        // Slot 1 keeps the panel's module, slot 2 the model's, slot 3 stays
        // the panel's with no serial to keep.
        const std::vector<std::pair<std::uint32_t, How>> written{{1, How::Panels}, {2, How::Reported}, {3, How::Panels}};
        VfhPanelIO::WriteModuleSerial(writer, slots.Field(1, serial), "", How::Panels);
        VfhPanelIO::WriteModuleSerial(writer, slots.Field(2, serial), c.Second, How::Reported);
        VfhPanelIO::WriteModuleSerial(writer, slots.Field(3, serial), "", How::Panels);
        VfhPanelIO::DropSerialsGivenElsewhere(writer, slots, serial, written, before);
        EXPECT_EQ(OffsetsOf(recorder), c.Noted);
        EXPECT_EQ(image[1], c.FirstAfter);
    }
}

} // namespace
} // namespace Vek
