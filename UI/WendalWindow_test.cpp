// A Wendal configuration in the program's window, offscreen: offered by
// "Новый" first among the control panels, its settings card, zones and
// outputs lists and an output form (VEK_SCREENSHOT_DIR saves pictures of
// each), and a panel read, saved to a configuration file, opened and written
// back.
#include <gtest/gtest.h>

#include <algorithm>

#include "CaWendal/Memorymap.h"
#include "CaWendal/WendalImageFixture.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Native/Wendal/Presentation/So/Forms/Output.h"
#include "Testing/SimulatedPanelLine.h"
#include "UI/PanelRoundTrip_test.h"
#include "UI/PanelWindow_test.h"

namespace Vek::Testing {
namespace {

class WendalWindow : public PanelWindow {
protected:
    // The users' codes are write-only: read back hidden, never written
    // again. The modules' firmware versions are what the modules report.
    static bool NotCarried(std::size_t at)
    {
        using VfhWendalImage::Map;
        const auto inRecord = [at](const TVfhImageTable& table, std::uint32_t first, std::uint32_t last) {
            return at >= table.Offset && at < table.End() && (at - table.Offset) % table.RecordSize >= first &&
                   (at - table.Offset) % table.RecordSize <= last;
        };
        return inRecord(Map.Users, 5, 7) || inRecord(Map.Modules, 7, 8);
    }
};

TEST_F(WendalWindow, NewOffersWendalFirstAmongThePanelsAndShowsItsSettingsZonesAndOutputs)
{
    TVfhDelmaroMainForm& form = *Window->MainForm();
    const auto& actions = form.CreateActions();
    const auto firstPanel = std::find_if(actions.begin(), actions.end(), [](auto& a) {
        return a->Descriptor().Kind == vfhPaneKindPanel;
    });
    ASSERT_NE(firstPanel, actions.end());
    std::string offered;
    for (auto& a : actions)
        offered += std::to_string(a->Descriptor().Descriptor->GetTypeId()) + "/" +
                   std::to_string(a->Descriptor().Kind) + "/" + std::to_string(a->Descriptor().Order) + " ";
    EXPECT_EQ((*firstPanel)->Descriptor().Descriptor->GetTypeId(), 262) << offered;
    EXPECT_EQ((*firstPanel)->Descriptor().Order, 1) << offered;

    Window->resize(1920, 1080);
    TVfhSoCaDevicePane& pane = NewPane(262);
    EXPECT_EQ(pane.FolderTree()->GetSelectedKind(), 18);
    EXPECT_TRUE(pane.UnitList()->GetHidden());
    TVpsForm* open = nullptr;
    EXPECT_TRUE(pane.FindOpenForm(TVfhNativeSoForm::StaticClassInfo(), open));
    Screenshot("wendal-settings");

    InPresentation([&] { pane.FolderTree()->SelectKind(12); });
    EXPECT_FALSE(pane.UnitList()->GetHidden());
    ASSERT_NE(pane.UnitList()->Grid(), nullptr);
    EXPECT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 2u);
    ExpectReadableColumns("zones", true);
    Screenshot("wendal-zones");

    InPresentation([&] { pane.FolderTree()->SelectKind(13); });
    ASSERT_NE(pane.UnitList()->Grid(), nullptr);
    EXPECT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 3u);
    ExpectReadableColumns("outputs", true);
    Screenshot("wendal-outputs");
    InPresentation([&] { pane.GetFormManager()->OpenFormFor(ById<TVfhWendalOutput>(pane, 1)); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhWendalSoFormOutput::StaticClassInfo(), open));
    Screenshot("wendal-output-form");
}

// A populated panel read, saved to a configuration file, opened again and
// written back: the panel ends with the image it started with, and no step
// leaves a validation message.
TEST_F(WendalWindow, AConfigurationReadFromThePanelGoesThroughAFileAndBackUnchanged)
{
    TWendalModel sample;
    sample.M.InTransaction([&] {
        TVfcStorageAbstractClient& c = *sample.M.Client;
        TVfhWendalZone::Create(&c, 9, 3, "Подвал", sample.Panel);
        TVfhWendalExpansion::Create<TVfhWendalExpansionNorvath>(&c, sample.Panel, 2);
        TVfhWendalExpansion::Create<TVfhWendalExpansionKalvet>(&c, sample.Panel, 1);
        sample.Panel->Account = 0x0777;
        sample.Panel->PowerCheckMode = 1;
        c.UpdateInstance(sample.Panel);
        auto* output = sample.M.ById<TVfhWendalOutput>(2);
        output->SetReactionType(&c, vfhWendalReactionZones);
        output->SetReactionZonesType(&c, vfhListOnlyListed);
        c.AddInstance(std::make_unique<TVfhWendalOutputReactionZone>(output, sample.M.ById<TVfhWendalZone>(3)));
    });
    PanelRoundTripOnANewLine(Window, *Scanner, *Source, 262, VfhWendalImage::ImageSize, sample.Generate(),
                             Folder.filePath("panel.dlc").toStdString(), &NotCarried);
}

} // namespace
} // namespace Vek::Testing
