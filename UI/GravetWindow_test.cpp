// A Gravet configuration in the program's window, offscreen: offered by
// "Новый" among the control panels, its state, communication, output and
// keypad forms (VEK_SCREENSHOT_DIR saves pictures of each), a configuration
// edited in its forms written to a simulated panel and read back, a saved
// file opened with the open action, the panel's memory map saved, and a
// radio sensor the registering panel announces; the users list's delete
// asking about a user by his name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include <memory>

#include "CaGravet/GravetImageFixture.h"
#include "CaGravet/Memorymap.h"
#include "CaGravet/Presentation/Pane.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Gravet/Application/Gravet.h"
#include "Native/Gravet/Presentation/So/Forms/Communication.h"
#include "Native/Gravet/Presentation/So/Forms/Group.h"
#include "Native/Gravet/Presentation/So/Forms/Keyboard.h"
#include "Native/Gravet/Presentation/So/Forms/Output.h"
#include "Native/Gravet/Presentation/So/Forms/State.h"
#include "Native/Gravet/Presentation/So/Forms/User.h"
#include "Native/Gravet/Presentation/So/Forms/Zone.h"
#include "Testing/SimulatedPanelLine.h"
#include "UI/PanelRoundTrip_test.h"
#include "UI/RadioPanelWindow_test.h"

namespace Vek::Testing {
namespace {

using GravetWindow = RadioPanelWindow;

TEST_F(GravetWindow, NewOffersGravetAndShowsItsForms)
{
    TVfhDelmaroMainForm::TActionCreateDevice* create = CreateAction(148);
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->Descriptor().Kind, vfhPaneKindPanel);
    EXPECT_EQ(create->Descriptor().Order, 9);

    TVfhSoCaDevicePane& pane = NewPane(148);
    ASSERT_NE(dynamic_cast<TVfhSoCaGravetPane*>(&pane), nullptr);
    // The state's and the lists' tables have up to ten columns of the
    // widths their layouts give: they are read on a full screen.
    Window->resize(1900, 1000);
    EXPECT_EQ(pane.FolderTree()->GetSelectedKind(), 20);
    EXPECT_TRUE(pane.UnitList()->GetHidden());
    EXPECT_TRUE(Shows<TVfhGravetSoFormState>(pane));
    Screenshot("gravet-state");
    ExpectReadableColumns("state", false);

    InPresentation([&] { pane.FolderTree()->SelectKind(16); });
    EXPECT_TRUE(pane.UnitList()->GetHidden());
    EXPECT_TRUE(Shows<TVfhGravetSoFormCommunication>(pane));
    Screenshot("gravet-communication");

    // A valve sensor brings its three outputs; a keypad assigned to listed
    // groups shows its groups page.
    auto* panel = static_cast<TVfhGravet*>(pane.Device());
    auto* keypad = VfcInTransaction(pane.Client(), [&] {
        auto* valve = TVfhGravetExpansion::Create<TVfhGravetExpansionSensorPentwick>(&pane.Client(), 1, panel, 140);
        valve->Serial = "00:08:8C:00:00:11";
        pane.Client().UpdateInstance(valve);
        auto* corvand = TVfhGravetExpansion::Create<TVfhGravetExpansionKeyboardCorvand>(&pane.Client(), 1, panel);
        corvand->Serial = "00:09:92:00:00:21";
        corvand->GroupsAssignmentType = 1;
        pane.Client().UpdateInstance(corvand);
        return corvand;
    });
    QCoreApplication::processEvents();
    InPresentation([&] { pane.FolderTree()->SelectKind(13); });
    ASSERT_NE(pane.UnitList()->Grid(), nullptr);
    ASSERT_GE(pane.UnitList()->Grid()->Rows()->Count(), 3u);
    TObject* output = pane.UnitList()->Grid()->Rows()->GetItems()[0]->Instance();
    ASSERT_NE(OpenForm(pane, output), nullptr);
    EXPECT_TRUE(Shows<TVfhGravetSoFormOutput>(pane));
    Screenshot("gravet-output");

    InPresentation([&] { pane.FolderTree()->SelectKind(23); });
    EXPECT_FALSE(pane.UnitList()->GetHidden());
    ASSERT_NE(OpenForm(pane, keypad), nullptr);
    EXPECT_TRUE(Shows<TVfhGravetSoFormKeyboard>(pane));
    Screenshot("gravet-keypad");
}

// Edited in its forms (a zone's name, a user's code), written to the panel
// and read back into a new pane; saved, and opened with the open action.
// The users list shows a user by his name; its delete asks about the user
// by that name, not by the caption his number makes ("Хозорган 1"), and
// "Нет" keeps him.
TEST_F(GravetWindow, TheUsersListsDeleteAsksAboutTheUserByTheNameTheRowShows)
{
    TVfhSoCaDevicePane& pane = NewPane(148);
    auto* user = VfcInTransaction(pane.Client(), [&] {
        return TVfhGravetUser::Create(&pane.Client(), static_cast<TVfhGravet*>(pane.Device()), 1, "Польз. 1");
    });
    InPresentation([&] { pane.FolderTree()->SelectKind(14); });
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    // The row the list draws with the name.
    const TShownRow shown = RowShowing(QStringLiteral("Польз. 1"));
    ASSERT_NE(shown.List, nullptr) << "no list shows \"Польз. 1\"";
    shown.List->selectRow(shown.Row);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(pane.UnitList()->GetSelectedInstance(), user);
    QAbstractButton* remove = nullptr;
    for (auto* button : Window->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled() && button->text() == QStringLiteral("Удалить")) remove = button;
    ASSERT_NE(remove, nullptr);

    auto asked = std::make_shared<QString>();
    AnswerModal<QMessageBox>([asked](QMessageBox* box) {
        *asked = box->text();
        box->button(QMessageBox::No)->click();
    });
    remove->click();
    ASSERT_TRUE(WaitUntil([&] { return !asked->isEmpty(); }));
    EXPECT_TRUE(asked->endsWith(QStringLiteral(" «Польз. 1»?"))) << asked->toStdString();
    EXPECT_FALSE(asked->contains(QStringLiteral("Хозорган"))) << asked->toStdString();
    EXPECT_TRUE(pane.Client().ContainsInstance(user)) << "\"Нет\" deleted the user";
}

TEST_F(GravetWindow, AConfigurationEditedInItsFormsSurvivesPanelAndFile)
{
    using namespace PanelRoundTripSteps;
    TSimulatedPanelLine line(148, VfhGravetImage::ImageSize);
    {
        TGravetImageModel factory;
        line.Panel.SetImage(factory.Generate());
    }
    line.Start();
    {
        THostScanner host(*Scanner);
        PlugLine(*Scanner, *Source, line);
        ASSERT_FALSE(HasFatalFailure());

        TVfhSoCaDevicePane& edited = NewPane(148);
        // A new panel's group 1 has no account, which writing refuses.
        InPresentation([&] { edited.FolderTree()->SelectKind(11); });
        TVpsForm* groupForm = OpenForm(edited, ById<TVfhGravetGroup>(edited, 1));
        ASSERT_NE(dynamic_cast<TVfhGravetSoFormGroup*>(groupForm), nullptr);
        EditNumberInForm(groupForm, "Account", 4321);
        InPresentation([&] { edited.FolderTree()->SelectKind(12); });
        TVpsForm* zoneForm = OpenForm(edited, ById<TVfhGravetZone>(edited, 3));
        ASSERT_NE(dynamic_cast<TVfhGravetSoFormZone*>(zoneForm), nullptr);
        EditInForm(zoneForm, "Name", "Склад");
        auto* user = VfcInTransaction(edited.Client(), [&] {
            return TVfhGravetUser::Create(&edited.Client(), static_cast<TVfhGravet*>(edited.Device()), 2);
        });
        InPresentation([&] { edited.FolderTree()->SelectKind(14); });
        TVpsForm* userForm = OpenForm(edited, user);
        ASSERT_NE(dynamic_cast<TVfhGravetSoFormUser*>(userForm), nullptr);
        EditInForm(userForm, "Code", "271828");
        EXPECT_EQ(ById<TVfhGravetZone>(edited, 3)->Name, "Склад");
        EXPECT_EQ(ById<TVfhGravetUser>(edited, 2)->Code, "271828");
        ASSERT_EQ(PaneValidationMessages(edited), "");

        // Written to the panel, then read into a fresh pane; the codes are
        // read in clear.
        const int writes = line.Panel.MemoryWrites();
        RunJob(*Window, line, edited.WriteAction(), "write");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_GT(line.Panel.MemoryWrites(), writes);
        TVfhSoCaDevicePane& reader = NewPane(148);
        ASSERT_NE(&reader, &edited);
        EXPECT_NE(ById<TVfhGravetZone>(reader, 3)->Name, "Склад");
        RunJob(*Window, line, reader.ReadAction(), "read");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(ById<TVfhGravetZone>(reader, 3)->Name, "Склад");
        EXPECT_EQ(ById<TVfhGravetGroup>(reader, 1)->Account, 4321);
        ASSERT_NE(ById<TVfhGravetUser>(reader, 2), nullptr);
        EXPECT_EQ(ById<TVfhGravetUser>(reader, 2)->Code, "271828");

        // The panel's memory map saved whole: 3685 bytes from address 0.
        ExpectMemoryMapSaved<TVfhSoCaGravetPane>(reader, line, 3685);
        ASSERT_FALSE(HasFatalFailure());

        // Saved, and opened as the user opens a file.
        TVfhSoCaDevicePane* saved = SaveAndOpen(reader, "read.dlc");
        ASSERT_NE(saved, nullptr);
        TVfhSoCaDevicePane& opened = *saved;
        ASSERT_NE(dynamic_cast<TVfhSoCaGravetPane*>(&opened), nullptr);
        EXPECT_EQ(ById<TVfhGravetZone>(opened, 3)->Name, "Склад");
        ASSERT_NE(ById<TVfhGravetUser>(opened, 2), nullptr);
        EXPECT_EQ(ById<TVfhGravetUser>(opened, 2)->Code, "271828");
        EXPECT_EQ(PaneValidationMessages(opened), "");
    }
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

// The panel registers radio devices: a sensor it announces shows among the
// sensors, and deleting it ends the registration.
TEST_F(GravetWindow, ASensorAnnouncedWhileRegisteringJoinsTheSensors)
{
    using namespace std::chrono_literals;
    using namespace PanelRoundTripSteps;
    TSimulatedPanelLine line(148, VfhGravetImage::ImageSize);
    {
        TGravetImageModel factory;
        line.Panel.SetImage(factory.Generate());
    }
    line.Start();
    {
        THostScanner host(*Scanner);
        PlugLine(*Scanner, *Source, line);
        ASSERT_FALSE(HasFatalFailure());
        TVfhSoCaDevicePane& pane = NewPane(148);
        InPresentation([&] { pane.ConnectSerial(line.PortNumber()); });
        ASSERT_TRUE(WaitUntil([&] { return Has(pane, TVfhSoCaDevicePane::StateConnected); }, 30s));
        ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateBusy); }, 30s));
        InPresentation([&] { pane.FolderTree()->SelectKind(21); });
        EXPECT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 0u);

        StartRegistering(pane);
        ASSERT_FALSE(HasFatalFailure());

        // A valve sensor (type code 140 in its address).
        line.Announce({0x00, 0x08, 0x8C, 0x00, 0x00, 0x31});
        auto sensors = [&] { return pane.Client().GetInstances(TVfhGravetExpansionSensorPentwick::StaticClassInfo()); };
        ASSERT_TRUE(WaitUntil([&] { return sensors().size() == 1; }, 30s)) << "the announced sensor was not added";
        auto* sensor = static_cast<TVfhGravetExpansionSensorPentwick*>(sensors().front());
        EXPECT_EQ(sensor->Serial, "00:08:8C:00:00:31");
        QCoreApplication::processEvents();
        ASSERT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 1u);
        EXPECT_EQ(pane.UnitList()->Grid()->Rows()->GetItems()[0]->Instance(), sensor);

        ExpectDeletingEndsRegistration(pane, sensor);
    }
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

} // namespace
} // namespace Vek::Testing
