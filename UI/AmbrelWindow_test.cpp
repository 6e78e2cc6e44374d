// An Ambrel configuration in the program's window, offscreen: offered by
// "Новый" right after Cordane, its settings card, zones list, output, user
// and phone-number pages (VEK_SCREENSHOT_DIR saves pictures of each), a panel
// read, saved, opened and written back, and a configuration edited in its
// pages saved, opened, written to a simulated panel and read back.
#include <gtest/gtest.h>

#include <algorithm>

#include "CaAmbrel/AmbrelImageFixture.h"
#include "CaAmbrel/AmbrelSample.h"
#include "CaAmbrel/Memorymap.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Ambrel/Application/Ambrel.h"
#include "Native/Ambrel/Presentation/So/Pages.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Testing/SimulatedPanelLine.h"
#include "UI/PanelRoundTrip_test.h"
#include "UI/PanelWindow_test.h"

namespace Vek::Testing {
namespace {

class AmbrelWindow : public PanelWindow {
protected:
    // The users' codes are write-only: read back hidden, never written
    // again. The modules' firmware versions are what the modules report.
    static bool NotCarried(std::size_t at)
    {
        using VfhAmbrelImage::Map;
        const auto inRecord = [at](const TVfhImageTable& table, std::uint32_t first, std::uint32_t last) {
            return at >= table.Offset && at < table.End() && (at - table.Offset) % table.RecordSize >= first &&
                   (at - table.Offset) % table.RecordSize <= last;
        };
        return inRecord(Map.Users, 5, 7) || inRecord(Map.Modules, 7, 8);
    }
    // Sets an attribute as its editor on a page does.
    void Set(TVfhSoCaDevicePane& pane, TObject* instance, const char* name, const TVfcDataContainer& value)
    {
        TVfcStorageAbstractClient& client = pane.Client();
        VfcInTransaction(client, [&] {
            client.Catalogue().GetMetadata(instance)->GetAttributeByName(name)->SetValue(&client, instance, value);
        });
        QCoreApplication::processEvents();
    }
};

TEST_F(AmbrelWindow, NewOffersAmbrelAfterCordaneAndShowsItsPages)
{
    TVfhDelmaroMainForm& form = *Window->MainForm();
    const auto& actions = form.CreateActions();
    const auto at = [&](std::uint16_t type) {
        return std::find_if(actions.begin(), actions.end(),
                            [&](auto& a) { return a->Descriptor().Descriptor->GetTypeId() == type; });
    };
    ASSERT_NE(at(97), actions.end());
    EXPECT_EQ((*at(97))->Descriptor().Kind, vfhPaneKindPanel);
    EXPECT_EQ((*at(97))->Descriptor().Order, 2);

    TVfhSoCaDevicePane& pane = NewPane(97);
    EXPECT_EQ(pane.FolderTree()->GetSelectedKind(), 18);
    EXPECT_TRUE(pane.UnitList()->GetHidden());
    TVpsForm* open = nullptr;
    EXPECT_TRUE(pane.FindOpenForm(TVfhAmbrelSoFormSettings::StaticClassInfo(), open));
    Screenshot("ambrel-settings");

    InPresentation([&] { pane.FolderTree()->SelectKind(12); });
    EXPECT_FALSE(pane.UnitList()->GetHidden());
    ASSERT_NE(pane.UnitList()->Grid(), nullptr);
    EXPECT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 2u);
    Screenshot("ambrel-zones");

    InPresentation([&] { pane.FolderTree()->SelectKind(13); });
    InPresentation([&] { pane.GetFormManager()->OpenFormFor(ById<TVfhAmbrelOutput>(pane, 1)); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhAmbrelSoFormOutput::StaticClassInfo(), open));
    Screenshot("ambrel-output");

    InPresentation([&] { pane.FolderTree()->SelectKind(14); });
    InPresentation([&] { pane.GetFormManager()->OpenFormFor(ById<TVfhAmbrelUser>(pane, 17)); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhNativeSoForm::StaticClassInfo(), open));
    Screenshot("ambrel-admin");
    auto* user = VfcInTransaction(pane.Client(), [&] {
        auto* u = TVfhAmbrelUser::Create(&pane.Client(), pane.Device(), 5);
        u->Code = "314159";
        pane.Client().UpdateInstance(u);
        return u;
    });
    InPresentation([&] { pane.GetFormManager()->OpenFormFor(user); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhAmbrelSoFormUser::StaticClassInfo(), open));
    Screenshot("ambrel-user");

    InPresentation([&] { pane.FolderTree()->SelectKind(15); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhAmbrelSoFormPhoneNumbers::StaticClassInfo(), open));
    Screenshot("ambrel-phones");
}

// A fully used panel read, saved to a configuration file, opened again and
// written back: the panel ends with the image it started with.
TEST_F(AmbrelWindow, AConfigurationReadFromThePanelGoesThroughAFileAndBackUnchanged)
{
    TAmbrelImageModel sample;
    sample.M.InTransaction([&] { AmbrelSample::Fill(sample.M.Client, sample.Panel); });
    PanelRoundTripOnANewLine(Window, *Scanner, *Source, 97, VfhAmbrelImage::ImageSize, sample.Generate(),
                             Folder.filePath("panel.dlc").toStdString(), &NotCarried);
}

// Edited in its pages (a zone's name, a user's code, an output's reaction),
// saved, opened in a new pane, written to the panel and read back into
// another: the edits are there each time.
TEST_F(AmbrelWindow, AConfigurationEditedInItsPagesSurvivesFileAndPanel)
{
    using namespace PanelRoundTripSteps;
    TSimulatedPanelLine line(97, VfhAmbrelImage::ImageSize);
    line.Panel.SetImage(TAmbrelImageModel::Factory());
    line.Start();
    {
        THostScanner host(*Scanner);
        PlugLine(*Scanner, *Source, line);
        ASSERT_FALSE(HasFatalFailure());
        TVfhSoCaDevicePane& edited = NewPane(97);
        auto* user = VfcInTransaction(edited.Client(), [&] {
            return TVfhAmbrelUser::Create(&edited.Client(), edited.Device(), 1);
        });
        Set(edited, ById<TVfhAmbrelZone>(edited, 2), "Name", TVfcDataAccessorString::FromValue("Склад"));
        Set(edited, user, "Code", TVfcDataAccessorString::FromValue("271828"));
        Set(edited, ById<TVfhAmbrelOutput>(edited, 2), "ReactionType", TVfcDataAccessorOrdinal32S::FromValue(1));
        ASSERT_EQ(PaneValidationMessages(edited), "");
        auto intact = [&](TVfhSoCaDevicePane& pane, bool withCode) {
            EXPECT_EQ(ById<TVfhAmbrelZone>(pane, 2)->Name, "Склад");
            ASSERT_NE(ById<TVfhAmbrelUser>(pane, 1), nullptr);
            if (withCode) {
                EXPECT_EQ(ById<TVfhAmbrelUser>(pane, 1)->Code, "271828");
            }
            EXPECT_EQ(ById<TVfhAmbrelOutput>(pane, 2)->ReactionType, 1);
        };

        // Saved and opened in a new pane.
        TVfhSoCaDevicePane* opened = SaveAndOpen(*Window, edited, Folder.filePath("edited.dlc").toStdString());
        ASSERT_NE(opened, nullptr);
        intact(*opened, true);

        // Written to the panel, then read into a fresh pane.
        WriteToPanel(*Window, line, *opened);
        ASSERT_FALSE(HasFatalFailure());
        const std::uint32_t code = VfhAmbrelImage::Map.Users.Record(1) + 5;
        const std::vector<std::uint8_t> image = line.Panel.Image();
        EXPECT_EQ(std::vector<std::uint8_t>(image.begin() + code, image.begin() + code + 3),
                  (std::vector<std::uint8_t>{0x27, 0x18, 0x28}));
        TVfhSoCaDevicePane& reader = NewPane(97);
        ASSERT_NE(&reader, opened);
        RunJob(*Window, line, reader.ReadAction(), "read");
        ASSERT_FALSE(HasFatalFailure());
        intact(reader, false);
        EXPECT_EQ(ById<TVfhAmbrelUser>(reader, 1)->Code, "******");
    }
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

} // namespace
} // namespace Vek::Testing
