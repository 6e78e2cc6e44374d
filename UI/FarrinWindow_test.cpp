// The Farrin panel in the program's window (offscreen, or under Xvfb for the
// screenshots): "Новый" offers it after Cordane, and a user's edits go to a
// simulated type-81 panel, come back into a new pane, and survive a file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>

#include "CaFarrin/FarrinImageFixture.h"
#include "CaFarrin/Presentation/Pane.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Classes/TestModal.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Farrin/Presentation/So/Forms.h"
#include "Presentation/MainForm.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Presentation/So/CaPanelController.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/MainForm.h"
#include "UI/PanelRoundTrip_test.h"
#include "UI/PanelWindow_test.h"
#include "UI/Registration.h"

namespace Vek::Testing {
namespace {

using namespace std::chrono_literals;

class FarrinWindow : public PanelWindow {
protected:
    TVfhSoCaDevicePane& NewFarrin() { return NewPane(81); }
    // The numbers page with a GSM number added by its add tool, not yet typed.
    TVpsForm* NumbersWithOneAdded(TVfhSoCaDevicePane& pane)
    {
        TVpsForm* numbers = OpenPage(pane, 15);
        EXPECT_NE(numbers, nullptr);
        auto* bar = numbers ? dynamic_cast<TVpsExplorerBar*>(numbers->Content()) : nullptr;
        EXPECT_NE(bar, nullptr);
        auto* gsm = bar ? dynamic_cast<TVpsTooledGrid*>(
                              bar->ItemControlByConfigurationId(TVfhFarrinSoFormPhoneNumbers::GsmItem)->Child())
                        : nullptr;
        EXPECT_NE(gsm, nullptr);
        if (!gsm) return nullptr;
        Window->Application()->PostEvent(
            std::make_unique<TVfpToolButtonClickEvent>(gsm->AddButton()->Button(), gsm->AddButton()->Button(), nullptr));
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        return numbers;
    }
};

TEST_F(FarrinWindow, NewOffersFarrinAfterCordane)
{
    std::vector<std::uint16_t> types;
    for (auto& a : Window->MainForm()->CreateActions()) types.push_back(a->Descriptor().Descriptor->GetTypeId());
    const auto cordane = std::find(types.begin(), types.end(), 85);
    const auto farrin = std::find(types.begin(), types.end(), 81);
    ASSERT_NE(farrin, types.end());
    ASSERT_NE(cordane, types.end());
    EXPECT_LT(cordane, farrin);

    TVfhSoCaDevicePane& pane = NewFarrin();
    EXPECT_NE(dynamic_cast<TVfhSoCaFarrinPane*>(&pane), nullptr);
    Screenshot("farrin-settings");
    InPresentation([&] { pane.FolderTree()->SelectKind(12); });
    Screenshot("farrin-zones");
    auto& controller = static_cast<TVfhSoCaPanelController&>(*pane.ModeController());
    InPresentation([&] { controller.Forms().OpenFormFor(ById<TVfhFarrinOutput>(pane, 2)); });
    Screenshot("farrin-output");
}

// Edits written to the panel (the connection then ends), read back into a new
// pane, saved and opened again.
TEST_F(FarrinWindow, EditsGoToThePanelAndComeBackThroughAFile)
{
    using namespace PanelRoundTripSteps;
    TSimulatedPanelLine line(81, VfhFarrinImage::ImageSize);
    line.Panel.SetImage(TFarrinModel::Factory());
    line.Start();
    THostScanner host(*Scanner);
    PlugLine(*Scanner, *Source, line);
    ASSERT_FALSE(HasFatalFailure());

    TVfhSoCaDevicePane& edited = NewFarrin();
    VfcInTransaction(edited.Client(), [&] {
        ById<TVfhFarrinZone>(edited, 3)->SetZoneType(&edited.Client(), 9);
        // A new configuration holds the ten users the panel always has.
        auto* user = ById<TVfhFarrinUser>(edited, 1);
        ASSERT_NE(user, nullptr);
        user->Code = "123456";
        edited.Client().UpdateInstance(user);
    });
    WriteToPanel(*Window, line, edited);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(WaitUntil([&] { return !Has(edited, TVfhSoCaDevicePane::StateConnected); }, 30s))
        << "a successful write ends the connection";
    const std::vector<std::uint8_t> written = line.Panel.Image();
    EXPECT_EQ(written[VfhFarrinImage::Zones.Record(3)], 0x0E);
    EXPECT_EQ(Slice(written, VfhFarrinImage::Users.Record(1) + 5, 3), (TImage{0x12, 0x34, 0x56}));

    TVfhSoCaDevicePane& read = NewFarrin();
    RunJob(*Window, line, read.ReadAction(), "read");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ById<TVfhFarrinZone>(read, 3)->ZoneType, 9);
    ASSERT_NE(ById<TVfhFarrinUser>(read, 1), nullptr);

    TVfhSoCaDevicePane* opened = SaveAndOpen(*Window, read, Folder.filePath("farrin.dlc").toStdString());
    ASSERT_NE(dynamic_cast<TVfhSoCaFarrinPane*>(opened), nullptr);
    EXPECT_EQ(ById<TVfhFarrinZone>(*opened, 3)->ZoneType, 9);
    ASSERT_NE(ById<TVfhFarrinUser>(*opened, 1), nullptr);

    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

// The phone numbers edit in a copy of their own with no apply tool: a number
// added with the page's own add tool belongs to the page's copy of the panel,
// and each change reaches the pane's panel as it is made. The settings page
// keeps each change at once too, and the file keeps both.
TEST_F(FarrinWindow, ThePhoneNumbersAndTheSettingsKeepEachChangeAndTheFileKeepsThem)
{
    using namespace PanelRoundTripSteps;
    TVfhSoCaDevicePane& pane = NewFarrin();
    auto* panel = static_cast<TVfhFarrin*>(pane.Device());
    ASSERT_FALSE(Has(pane, TVfhSoCaDevicePane::StateModified));
    const auto open = [&](std::uint8_t kind) { return OpenPage(pane, kind); };
    const auto click = [&](TVpsToolButton* button) {
        Window->Application()->PostEvent(
            std::make_unique<TVfpToolButtonClickEvent>(button->Button(), button->Button(), nullptr));
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    };
    const auto offered = &ApplyOffered;
    const auto gsmNumbers = [](TVfcStorageAbstractClient& client) {
        return client.GetInstances(TVfhFarrinPhoneNumberGsm::StaticClassInfo());
    };
    const char* const digits = "+79161234567";

    TVpsForm* numbers = open(15);
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->Mode(), TVpsForm::ModeEdit);
    EXPECT_FALSE(offered(numbers)) << "no apply tool";
    auto* bar = dynamic_cast<TVpsExplorerBar*>(numbers->Content());
    ASSERT_NE(bar, nullptr);
    auto* gsm = dynamic_cast<TVpsTooledGrid*>(
        bar->ItemControlByConfigurationId(TVfhFarrinSoFormPhoneNumbers::GsmItem)->Child());
    ASSERT_NE(gsm, nullptr);
    ASSERT_NE(gsm->AddButton(), nullptr);
    ASSERT_FALSE(gsm->AddButton()->Button()->Disabled);
    const std::size_t before = gsmNumbers(pane.Client()).size();
    click(gsm->AddButton());
    TVfcStorageAbstractClient& page = *numbers->Application()->DomainClient();
    ASSERT_EQ(gsmNumbers(page).size(), before + 1) << "the add tool adds on the page";
    TVfhFarrinPhoneNumberGsm* added = nullptr;
    for (TObject* o : gsmNumbers(page))
        if (static_cast<TVfhFarrinPhoneNumberGsm*>(o)->Number.empty()) added = static_cast<TVfhFarrinPhoneNumberGsm*>(o);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Device, numbers->Instance()) << "the new number belongs to the panel the page edits";
    const std::int32_t id = added->Id;
    VfcInTransaction(page, [&] {
        added->Number = digits;
        page.UpdateInstance(added);
    });
    EXPECT_TRUE(WaitUntil([&] {
        auto* number = ById<TVfhFarrinPhoneNumberGsm>(pane, id);
        return number && number->Number == digits;
    }));
    auto* applied = ById<TVfhFarrinPhoneNumberGsm>(pane, id);
    ASSERT_NE(applied, nullptr);
    EXPECT_EQ(applied->Device, panel);
    EXPECT_TRUE(WaitUntil([&] { return Has(pane, TVfhSoCaDevicePane::StateModified); }));
    EXPECT_FALSE(offered(numbers));

    TVpsForm* settings = open(TVfhSoCaFarrinController::SettingsKind);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(!settings->ApplyButton() || settings->ApplyButton()->GetHidden());
    TVfcStorageAbstractClient& card = *settings->Application()->DomainClient();
    auto* shown = static_cast<TVfhFarrin*>(settings->Instance());
    VfcInTransaction(card, [&] {
        shown->Account = 0x1357;
        card.UpdateInstance(shown);
    });
    EXPECT_TRUE(WaitUntil([&] { return panel->Account == 0x1357; })) << "the settings keep each change at once";
    EXPECT_EQ(PaneValidationMessages(pane), "");

    TVfhSoCaDevicePane* opened = SaveAndOpen(*Window, pane, Folder.filePath("numbers.dlc").toStdString());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(static_cast<TVfhFarrin*>(opened->Device())->Account, 0x1357);
    auto* back = ById<TVfhFarrinPhoneNumberGsm>(*opened, id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Number, digits);
}

// A number the page shows in red (refused as it is) keeps "Записать" from
// running: the user hears why and the panel gets nothing; mended, the write
// takes it.
// A number added and not yet typed is refused by the page and so not yet
// the configuration's; it is unsaved work all the same, which closing asks
// about: the title marks it from the moment it is added, and not once it is
// given up.
TEST_F(FarrinWindow, ANumberAddedOnThePageMarksTheTitleAsUnsaved)
{
    TVfhSoCaDevicePane& pane = NewFarrin();
    const QString clean = Window->windowTitle();
    ASSERT_FALSE(clean.contains(QLatin1Char('*')));
    ASSERT_NE(NumbersWithOneAdded(pane), nullptr);
    ASSERT_TRUE(pane.HoldsUnsavedWork()) << "closing would ask";
    EXPECT_TRUE(WaitUntil([&] { return Window->windowTitle().contains(QLatin1Char('*')); }, 2s))
        << Window->windowTitle().toStdString();
    EXPECT_TRUE(Window->MainForm()->Modified());

    // "Нет" to the question gives the page's edits up: nothing is unsaved.
    InPresentation([&] { pane.DiscardPageEdits(); });
    EXPECT_FALSE(pane.HoldsUnsavedWork());
    EXPECT_TRUE(WaitUntil([&] { return Window->windowTitle() == clean; }, 2s)) << Window->windowTitle().toStdString();
}

TEST_F(FarrinWindow, ANumberThePageRefusesIsNeverWritten)
{
    using namespace PanelRoundTripSteps;
    TSimulatedPanelLine line(81, VfhFarrinImage::ImageSize);
    line.Panel.SetImage(TFarrinModel::Factory());
    line.Start();
    {
        THostScanner host(*Scanner);
        PlugLine(*Scanner, *Source, line);
        ASSERT_FALSE(HasFatalFailure());
        TVfhSoCaDevicePane* connected = ConnectedPane(81, line.PortNumber());
        ASSERT_NE(connected, nullptr);
        TVfhSoCaDevicePane& pane = *connected;
        TVpsForm* numbers = NumbersWithOneAdded(pane);
        ASSERT_NE(numbers, nullptr);
        TVfcStorageAbstractClient& page = *numbers->Application()->DomainClient();
        TVfhFarrinPhoneNumberGsm* added = nullptr;
        for (TObject* o : page.GetInstances(TVfhFarrinPhoneNumberGsm::StaticClassInfo()))
            if (static_cast<TVfhFarrinPhoneNumberGsm*>(o)->Number.empty()) added = static_cast<TVfhFarrinPhoneNumberGsm*>(o);
        ASSERT_NE(added, nullptr);
        // Typed short: the page shows it in red.
        VfcInTransaction(page, [&] {
            added->Number = "+7916";
            page.UpdateInstance(added);
        });
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        ASSERT_EQ(numbers->EditState(), TVpsForm::Invalid) << "the short number is not refused";
        const std::int32_t id = added->Id;

        const int writes = line.Panel.MemoryWrites();
        auto said = std::make_shared<QString>();
        AnswerModal<QMessageBox>([said](QMessageBox* box) {
            *said = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(pane.WriteAction()->Model()));
        ASSERT_TRUE(WaitUntil([&] { return !said->isEmpty(); }, 10s)) << "written without a word";
        EXPECT_NE(said->indexOf(QString("На открытой странице есть некорректные данные")), -1) << said->toStdString();
        WaitUntil([] { return false; }, 300ms);
        EXPECT_EQ(line.Panel.MemoryWrites(), writes) << "the refused number went to the panel";

        VfcInTransaction(page, [&] {
            added->Number = "+79161234567";
            page.UpdateInstance(added);
        });
        ASSERT_TRUE(WaitUntil([&] { return ById<TVfhFarrinPhoneNumberGsm>(pane, id) != nullptr; }));
        Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(pane.WriteAction()->Model()));
        // The write ends the connection; the pane shows itself busy only a
        // moment after the first frames, so busy alone would not tell.
        EXPECT_TRUE(WaitUntil([&] { return line.Panel.MemoryWrites() > writes && !Has(pane, TVfhSoCaDevicePane::StateBusy) &&
                                           !Has(pane, TVfhSoCaDevicePane::StateConnected); },
                              60s));
    }
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

} // namespace
} // namespace Vek::Testing
