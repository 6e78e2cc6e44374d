// A wired panel straight from the factory, read as a user reads it: a new
// pane of the panel's type, in the program's window (offscreen), connects to
// a simulated panel holding the program's own factory image and reads it.
// The read succeeds and the validation strip stays empty, so Write and Save
// are open to the user at once; Write pressed at once gives the panel back
// the image it held. The Quendral has no factory image of its own here: its
// panel holds what a new configuration writes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Native/Conventional/Application/MemoryLayout.h"
#include "CaAmbrel/Memorymap.h"
#include "CaCordane/Memorymap.h"
#include "CaDelvan/Memorymap.h"
#include "CaElvost/Memorymap.h"
#include "CaFarrin/Memorymap.h"
#include "CaQuendral/Memorymap.h"
#include "CaQuendral/Presentation/Pane.h"
#include "CaWendal/Memorymap.h"
#include "Testing/SimulatedPanelLine.h"
#include "UI/PanelRoundTrip_test.h"
#include "UI/PanelWindow_test.h"

namespace Vek::Testing {
namespace {

using TImage = std::vector<std::uint8_t>;

struct TWiredFamily {
    const char* Name;
    std::uint16_t TypeId;
    std::uint32_t ImageSize;
    std::string_view Resource;  // empty: the image a new configuration writes
    // Clears in an image the bits the program writes whatever the panel
    // held, which a write back leaves out of the comparison; nil: none.
    void (*Rewritten)(TImage&) = nullptr;
};

// The Farrin's zone type bytes: the program writes their three high bits 0,
// so that the panel takes the type code as written; the factory's are not.
void FarrinZoneTypeHighBits(TImage& image)
{
    for (std::uint32_t n = 1; n <= VfhFarrinImage::Zones.Count; ++n) image[VfhFarrinImage::Zones.Record(n)] &= 0x1F;
}

void PrintTo(const TWiredFamily& family, std::ostream* os) { *os << family.Name; }

class WiredFactoryRead : public PanelWindow, public ::testing::WithParamInterface<TWiredFamily> {
protected:
    TImage FactoryImage()
    {
        const TWiredFamily& family = GetParam();
        if (!family.Resource.empty()) {
            const auto bytes = VfhMemoryMapResource(family.Resource);
            return TImage(bytes.begin(), bytes.end());
        }
        TVfcByteDynArray image;
        static_cast<TVfhSoCaQuendralPane&>(NewPane(family.TypeId)).GenerateMemoryImage(image);
        return TImage(image.begin(), image.end());
    }
};

TEST_P(WiredFactoryRead, APanelFromTheFactoryReadsWithNoValidationMessageAndWritesBackAsItWas)
{
    using namespace PanelRoundTripSteps;
    const TWiredFamily& family = GetParam();
    const TImage factory = FactoryImage();
    ASSERT_EQ(factory.size(), family.ImageSize);

    TSimulatedPanelLine line(family.TypeId, family.ImageSize);
    line.Panel.SetImage(factory);
    line.Start();
    {
        THostScanner host(*Scanner);
        PlugLine(*Scanner, *Source, line);
        if (!HasFatalFailure()) {
            TVfhSoCaDevicePane& pane = NewPane(family.TypeId);
            RunJob(*Window, line, pane.ReadAction(), "read");
            EXPECT_EQ(PaneValidationMessages(pane), "");
            EXPECT_TRUE(pane.WriteAction() && pane.WriteAction()->GetEnabled()) << "Write stays closed";
            EXPECT_EQ(line.Panel.Image(), factory) << "a read changed the panel";

            // Written back at once, the panel holds what it held.
            WriteToPanel(*Window, line, pane);
            if (!HasFatalFailure()) {
                TImage before = factory;
                TImage after = line.Panel.Image();
                if (family.Rewritten) {
                    family.Rewritten(before);
                    family.Rewritten(after);
                }
                EXPECT_EQ(ImageDifferences(before, after, {}), "") << "a write back changed the panel";
            }
        }
    }
    // The window lets go of the line before the line goes.
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Families, WiredFactoryRead,
    ::testing::Values(TWiredFamily{"Cordane", 85, VfhCordaneImage::ImageSize, VfhCordaneImage::ResourceName},
                      TWiredFamily{"Delvan", 84, VfhDelvanImage::ImageSize, VfhDelvanImage::ResourceName},
                      TWiredFamily{"Wendal", 262, VfhWendalImage::ImageSize, VfhWendalImage::ResourceName},
                      TWiredFamily{"Ambrel", 97, VfhAmbrelImage::ImageSize, VfhAmbrelImage::ResourceName},
                      TWiredFamily{"Elvost", 48, VfhElvostImage::ImageSize, VfhElvostImage::ResourceName},
                      TWiredFamily{"Farrin", 81, VfhFarrinImage::ImageSize, VfhFarrinImage::ResourceName,
                                   &FarrinZoneTypeHighBits},
                      TWiredFamily{"Quendral", 265, VfhQuendralImage::ImageSize, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace Vek::Testing
