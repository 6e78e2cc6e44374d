// The panel image of an Elvost configuration opened from its file is the
// image of the configuration that was saved, byte for byte. Apart from the
// block tests: the image's field table and the file's field records share
// names.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Application/Files/Template.h"
#include "CaElvost/ElvostImageFixture.h"

namespace Vek {
void RegisterElvostFileBlocks();

namespace {

struct TOpenedPane : Testing::TElvostImageModel {
    TOpenedPane() : Testing::TElvostImageModel(false), Context(*M.Client, *Panel) { RegisterElvostFileBlocks(); }
    TVfhCaFileBytes Save()
    {
        TVfhCaFileBytes file;
        TVfhCaFileWriter::WriteToBytes(Context, file);
        return file;
    }
    void Open(const TVfhCaFileBytes& file) { TVfhCaFileReader(file).ReadInto(Context); }
    TVfhCaFileModelContext Context;
};

// The sensors' test-period delay of 0 once came back 5 min, and a byte of
// the image with it.
TEST(ElvostOpenedImage, IsTheImageOfTheSavedConfiguration)
{
    TOpenedPane source;
    source.EditBroadly();
    source.M.InTransaction([&] {
        source.Panel->SensorTroublesSendDelay = MakeDuration(0, TVfcDurationUnits::Seconds);
        source.M.Client->UpdateInstance(source.Panel);
        // The modules report their firmware; no file carries it.
        for (TObject* o : source.M.Client->GetInstances(TVfhElvostExpansion::StaticClassInfo())) {
            static_cast<TVfhElvostExpansion*>(o)->FirmwareVersion = 0;
            source.M.Client->UpdateInstance(o);
        }
        return 0;
    });
    const std::vector<std::uint8_t> before = source.Generate();
    TOpenedPane target;
    target.Open(source.Save());
    const std::vector<std::uint8_t> after = target.Generate();
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) ASSERT_EQ(before[i], after[i]) << "offset " << i;
}

} // namespace
} // namespace Vek
