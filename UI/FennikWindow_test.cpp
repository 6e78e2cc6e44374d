// A Fennik configuration in the program's window, offscreen: offered by
// "Новый" among the control panels, its state, system settings, output and
// sensors list (VEK_SCREENSHOT_DIR saves pictures of each), a configuration
// edited in its forms written to a simulated panel and read back, the
// registration of radio devices ended by deleting one, a saved file opened
// with the open action, and the panel's memory map saved; the users list
// clearing an ordinary user's code.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include "CaFennik/FennikImageFixture.h"
#include "CaFennik/Memorymap.h"
#include "CaFennik/Presentation/Pane.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Fennik/Application/Fennik.h"
#include "Native/Fennik/Presentation/So/Forms/Output.h"
#include "Native/Fennik/Presentation/So/Forms/State.h"
#include "Native/Fennik/Presentation/So/Forms/User.h"
#include "Native/Fennik/Presentation/So/Forms/Zone.h"
#include "Testing/SimulatedPanelLine.h"
#include "UI/PanelRoundTrip_test.h"
#include "UI/RadioPanelWindow_test.h"

namespace Vek::Testing {
namespace {

using FennikWindow = RadioPanelWindow;

TEST_F(FennikWindow, NewOffersFennikAndShowsItsForms)
{
    TVfhDelmaroMainForm::TActionCreateDevice* create = CreateAction(144);
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->Descriptor().Kind, vfhPaneKindPanel);
    EXPECT_EQ(create->Descriptor().Order, 8);

    TVfhSoCaDevicePane& pane = NewPane(144);
    ASSERT_NE(dynamic_cast<TVfhSoCaFennikPane*>(&pane), nullptr);
    // The state's and the lists' tables have up to ten columns of the
    // widths their layouts give: they are read on a full screen.
    Window->resize(1900, 1000);
    EXPECT_EQ(pane.FolderTree()->GetSelectedKind(), 20);
    EXPECT_TRUE(pane.UnitList()->GetHidden());
    EXPECT_TRUE(Shows<TVfhFennikSoFormState>(pane));
    Screenshot("fennik-state");
    ExpectReadableColumns("state", false);

    InPresentation([&] { pane.FolderTree()->SelectKind(18); });
    EXPECT_TRUE(Shows<TVfhNativeSoForm>(pane));
    Screenshot("fennik-settings");

    // A valve sensor brings its three outputs, a generic sensor none.
    auto* panel = static_cast<TVfhFennik*>(pane.Device());
    VfcInTransaction(pane.Client(), [&] {
        auto* valve = TVfhFennikExpansion::Create<TVfhFennikExpansionSensorPentwick>(&pane.Client(), 1, panel, 140);
        valve->Serial = "00:08:8C:00:00:11";
        auto* sensor = TVfhFennikExpansion::Create<TVfhFennikExpansionSensorGeneric>(&pane.Client(), 2, panel, 58);
        sensor->Serial = "00:08:3A:00:00:12";
        pane.Client().UpdateInstance(valve);
        pane.Client().UpdateInstance(sensor);
    });
    QCoreApplication::processEvents();
    InPresentation([&] { pane.FolderTree()->SelectKind(13); });
    ASSERT_NE(pane.UnitList()->Grid(), nullptr);
    EXPECT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 3u);
    TObject* output = pane.UnitList()->Grid()->Rows()->GetItems()[0]->Instance();
    ASSERT_NE(OpenForm(pane, output), nullptr);
    EXPECT_TRUE(Shows<TVfhFennikSoFormOutput>(pane));
    Screenshot("fennik-output");

    InPresentation([&] { pane.FolderTree()->SelectKind(21); });
    EXPECT_FALSE(pane.UnitList()->GetHidden());
    ASSERT_NE(pane.UnitList()->Grid(), nullptr);
    EXPECT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 2u);
    Screenshot("fennik-sensors");
    ExpectReadableColumns("sensors", false);
}

// Edited in its forms (a zone's name, a user's code), written to the panel
// and read back into a new pane; saved, and opened with the open action.
// An ordinary user's card takes an empty code: the users list's "Очистить
// PIN код" is offered for him while he holds one, and clears it, as the
// list then shows.
TEST_F(FennikWindow, TheUsersListClearsAnOrdinaryUsersCode)
{
    TVfhSoCaDevicePane& pane = NewPane(144);
    auto* user = VfcInTransaction(pane.Client(), [&] {
        auto* made = TVfhFennikUser::Create(&pane.Client(), static_cast<TVfhFennik*>(pane.Device()), 3, "Охрана");
        made->Code = "246810";
        pane.Client().UpdateInstance(made);
        return made;
    });
    InPresentation([&] { pane.FolderTree()->SelectKind(14); });
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    const TShownRow shown = RowShowing(QStringLiteral("Охрана"));
    ASSERT_NE(shown.List, nullptr) << "no list shows the user";
    QAbstractButton* clear = ButtonShowing(QStringLiteral("Очистить PIN код"));
    ASSERT_NE(clear, nullptr);
    shown.List->selectRow(shown.Row);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(WaitUntil([&] { return clear->isEnabled(); }, std::chrono::seconds(5)))
        << "an ordinary user's code cannot be cleared";
    clear->click();
    ASSERT_TRUE(WaitUntil([&] { return user->Code.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(PaneValidationMessages(pane), "") << "the card refuses the empty code";
    EXPECT_TRUE(WaitUntil([&] { return !clear->isEnabled(); }, std::chrono::seconds(5))) << "nothing left to clear";
}

TEST_F(FennikWindow, AConfigurationEditedInItsFormsSurvivesPanelAndFile)
{
    using namespace PanelRoundTripSteps;
    TSimulatedPanelLine line(144, VfhFennikImage::ImageSize);
    {
        TFennikImageModel factory;
        line.Panel.SetImage(factory.Generate());
    }
    line.Start();
    {
        THostScanner host(*Scanner);
        PlugLine(*Scanner, *Source, line);
        ASSERT_FALSE(HasFatalFailure());

        TVfhSoCaDevicePane& edited = NewPane(144);
        InPresentation([&] { edited.FolderTree()->SelectKind(12); });
        TVpsForm* zoneForm = OpenForm(edited, ById<TVfhFennikZone>(edited, 3));
        ASSERT_NE(dynamic_cast<TVfhFennikSoFormZone*>(zoneForm), nullptr);
        EditInForm(zoneForm, "Name", "Склад");
        auto* user = VfcInTransaction(edited.Client(), [&] {
            return TVfhFennikUser::Create(&edited.Client(), static_cast<TVfhFennik*>(edited.Device()), 2);
        });
        InPresentation([&] { edited.FolderTree()->SelectKind(14); });
        TVpsForm* userForm = OpenForm(edited, user);
        ASSERT_NE(dynamic_cast<TVfhFennikSoFormUser*>(userForm), nullptr);
        EditInForm(userForm, "Code", "271828");
        EXPECT_EQ(ById<TVfhFennikZone>(edited, 3)->Name, "Склад");
        EXPECT_EQ(ById<TVfhFennikUser>(edited, 2)->Code, "271828");
        ASSERT_EQ(PaneValidationMessages(edited), "");

        // Written to the panel, then read into a fresh pane; the codes are
        // read in clear.
        const int writes = line.Panel.MemoryWrites();
        RunJob(*Window, line, edited.WriteAction(), "write");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_GT(line.Panel.MemoryWrites(), writes);
        EXPECT_TRUE(Has(edited, TVfhSoCaDevicePane::StateConnected)) << "the write keeps the connection";

        // Registering radio devices: deleting one switches registration off
        // and returns the panel to normal.
        auto* panel = static_cast<TVfhFennik*>(edited.Device());
        auto* repeater = VfcInTransaction(edited.Client(), [&] {
            return TVfhFennikExpansion::Create<TVfhFennikExpansionTavrik>(&edited.Client(), 1, panel);
        });
        StartRegistering(edited);
        ASSERT_FALSE(HasFatalFailure());
        ExpectDeletingEndsRegistration(edited, repeater);
        ASSERT_FALSE(HasFatalFailure());

        TVfhSoCaDevicePane& reader = NewPane(144);
        ASSERT_NE(&reader, &edited);
        EXPECT_NE(ById<TVfhFennikZone>(reader, 3)->Name, "Склад");
        RunJob(*Window, line, reader.ReadAction(), "read");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(ById<TVfhFennikZone>(reader, 3)->Name, "Склад");
        ASSERT_NE(ById<TVfhFennikUser>(reader, 2), nullptr);
        EXPECT_EQ(ById<TVfhFennikUser>(reader, 2)->Code, "271828");

        // The panel's memory map saved whole: 2244 bytes from address 0.
        ExpectMemoryMapSaved<TVfhSoCaFennikPane>(reader, line, 2244);
        ASSERT_FALSE(HasFatalFailure());

        // Saved, and opened as the user opens a file.
        TVfhSoCaDevicePane* saved = SaveAndOpen(reader, "read.dlc");
        ASSERT_NE(saved, nullptr);
        TVfhSoCaDevicePane& opened = *saved;
        ASSERT_NE(dynamic_cast<TVfhSoCaFennikPane*>(&opened), nullptr);
        EXPECT_EQ(ById<TVfhFennikZone>(opened, 3)->Name, "Склад");
        ASSERT_NE(ById<TVfhFennikUser>(opened, 2), nullptr);
        EXPECT_EQ(ById<TVfhFennikUser>(opened, 2)->Code, "271828");
        EXPECT_EQ(PaneValidationMessages(opened), "");
    }
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

} // namespace
} // namespace Vek::Testing
