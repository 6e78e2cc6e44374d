// An Elvost configuration in the program's window, offscreen: its place among
// the new panels, the settings at start, the zones list, the channel, output
// and user pages (VEK_SCREENSHOT_DIR saves pictures of each; look at them
// under Xvfb), a full panel read, saved, opened and written back, and a
// configuration edited in its pages saved, opened, written to a simulated
// panel and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "CaElvost/ElvostImageFixture.h"
#include "CaElvost/ElvostSample.h"
#include "CaElvost/Memorymap.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Native/Elvost/Presentation/So/Forms.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/MainForm.h"
#include "UI/PanelRoundTrip_test.h"
#include "UI/PanelWindow_test.h"
#include "UI/Registration.h"

namespace Vek::Testing {
namespace {

class ElvostWindow : public PanelWindow {
protected:
    // The users' codes are write-only: read back hidden, never written again.
    static bool NotCarried(std::size_t at)
    {
        using VfhElvostImage::Users;
        const std::uint32_t inRecord = (at - Users.Offset) % Users.RecordSize;
        return at >= Users.Offset && at < Users.End() && inRecord >= VfhPanelImage::UserRecord::Code.Offset &&
               inRecord < VfhPanelImage::UserRecord::Code.End();
    }
};

TEST_F(ElvostWindow, ANewElvostShowsItsSettingsZonesChannelsOutputsAndUsers)
{
    // Among the new panels, by their order: Cordane and Delvan before Elvost.
    std::vector<std::uint16_t> panels;
    for (auto& a : Window->MainForm()->CreateActions())
        if (a->Descriptor().Kind == vfhPaneKindPanel) panels.push_back(a->Descriptor().Descriptor->GetTypeId());
    const auto at = [&](std::uint16_t type) { return std::find(panels.begin(), panels.end(), type) - panels.begin(); };
    ASSERT_LT(at(48), std::ptrdiff_t(panels.size()));
    EXPECT_LT(at(85), at(48));

    TVfhSoCaDevicePane& pane = NewPane(48);
    TVpsForm* open = nullptr;
    EXPECT_TRUE(pane.FindOpenForm(TVfhElvostSoFormSettings::StaticClassInfo(), open));
    EXPECT_TRUE(pane.UnitList()->GetHidden());
    Screenshot("elvost-settings");

    InPresentation([&] { pane.FolderTree()->SelectKind(12); });
    ASSERT_NE(pane.UnitList()->Grid(), nullptr);
    EXPECT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 8u);
    Screenshot("elvost-zones");

    InPresentation([&] { pane.FolderTree()->SelectKind(17); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhElvostSoFormCommunication::StaticClassInfo(), open));
    Screenshot("elvost-channels");

    InPresentation([&] { pane.FolderTree()->SelectKind(13); });
    InPresentation([&] { pane.GetFormManager()->OpenFormFor(ById<TVfhElvostOutput>(pane, 1)); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhElvostSoFormOutput::StaticClassInfo(), open));
    Screenshot("elvost-output");

    auto* user = VfcInTransaction(pane.Client(), [&] {
        return TVfhElvostUser::Create(&pane.Client(), static_cast<TVfhElvost*>(pane.Device()), 1);
    });
    InPresentation([&] { pane.FolderTree()->SelectKind(14); });
    InPresentation([&] { pane.GetFormManager()->OpenFormFor(user); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhElvostSoFormUser::StaticClassInfo(), open));
    Screenshot("elvost-user");
}

// A fully used panel read, saved to a configuration file, opened again and
// written back: the panel ends with the image it started with, and no step
// leaves a validation message.
TEST_F(ElvostWindow, AFullPanelReadGoesThroughAFileAndBackUnchanged)
{
    TElvostImageModel sample;
    sample.M.InTransaction([&] { ElvostSample::Fill(sample.M.Client, sample.Panel); });
    PanelRoundTripOnANewLine(Window, *Scanner, *Source, 48, VfhElvostImage::ImageSize, sample.Generate(),
                             Folder.filePath("panel.dlc").toStdString(), &NotCarried);
}

// Edited in its pages, saved, opened in a new pane (validation on), written
// to a panel and read back into a fresh pane: every edit arrives.
TEST_F(ElvostWindow, AConfigurationEditedInItsPagesIsSavedOpenedWrittenAndReadBack)
{
    using namespace PanelRoundTripSteps;
    TSimulatedPanelLine line(48, VfhElvostImage::ImageSize);
    line.Panel.SetImage(TElvostImageModel::Factory());
    line.Start();
    {
        THostScanner host(*Scanner);
        PlugLine(*Scanner, *Source, line);
        ASSERT_FALSE(HasFatalFailure());
        TVfhSoCaDevicePane& edited = NewPane(48);
        TVfcStorageAbstractClient& client = edited.Client();
        // Each object's page open while its value changes, as the user edits it.
        const auto edit = [&](TObject* instance, const std::function<void()>& change) {
            ASSERT_NE(instance, nullptr);
            InPresentation([&] { edited.GetFormManager()->OpenFormFor(instance); });
            TVpsForm* open = nullptr;
            ASSERT_TRUE(edited.FindOpenForm(TVpsForm::StaticClassInfo(), open));
            EXPECT_EQ(open->Instance(), instance);
            VfcInTransaction(client, [&] {
                change();
                client.UpdateInstance(instance);
            });
            QCoreApplication::processEvents();
        };
        auto* panel = static_cast<TVfhElvost*>(edited.Device());
        auto* zone = ById<TVfhElvostZone>(edited, 3);
        edit(zone, [&] { zone->SetZoneType(&client, 11); });
        auto* output = ById<TVfhElvostOutput>(edited, 1);
        edit(output, [&] { output->SetReactionType(&client, 2); });
        auto* group = ById<TVfhElvostGroup>(edited, 1);
        edit(group, [&] {
            client.AddInstance(std::make_unique<TVfhElvostGroupsLinkage>(ById<TVfhElvostGroup>(edited, 2), group));
        });
        auto* user = VfcInTransaction(client, [&] { return TVfhElvostUser::Create(&client, panel, 1); });
        edit(user, [&] { user->Code = "271828"; });
        InPresentation([&] { edited.FolderTree()->SelectKind(17); });
        VfcInTransaction(client, [&] {
            panel->Line->TestPeriod = MakeDuration(24, TVfcDurationUnits::Hours);
            client.UpdateInstance(panel->Line);
        });
        // The edits are compared with the kept configuration in the next pass.
        QCoreApplication::processEvents();
        ASSERT_TRUE(Has(edited, TVfhSoCaDevicePane::StateModified));
        EXPECT_EQ(PaneValidationMessages(edited), "");

        // Saved, and opened as the user opens it.
        TVfhSoCaDevicePane* opened = SaveAndOpen(*Window, edited, Folder.filePath("edited.dlc").toStdString());
        ASSERT_NE(opened, nullptr);
        WriteToPanel(*Window, line, *opened);
        ASSERT_FALSE(HasFatalFailure());

        // Read into a fresh pane.
        TVfhSoCaDevicePane& reader = NewPane(48);
        ASSERT_NE(&reader, opened);
        RunJob(*Window, line, reader.ReadAction(), "read");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(ById<TVfhElvostZone>(reader, 3)->ZoneType, 11);
        EXPECT_EQ(ById<TVfhElvostOutput>(reader, 1)->ReactionType, 2);
        std::vector<std::pair<std::int32_t, std::int32_t>> links;
        for (TObject* o : reader.Client().GetInstances(TVfhElvostGroupsLinkage::StaticClassInfo())) {
            auto* link = static_cast<TVfhElvostGroupsLinkage*>(o);
            links.emplace_back(link->Master->Id, link->Slave->Id);
        }
        EXPECT_EQ(links, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1}}));
        ASSERT_NE(ById<TVfhElvostUser>(reader, 1), nullptr);
        EXPECT_EQ(static_cast<TVfhElvost*>(reader.Device())->Line->TestPeriod,
                  MakeDuration(24, TVfcDurationUnits::Hours));
        // The code went out: the panel holds it where the user's record is.
        const std::vector<std::uint8_t> image = line.Panel.Image();
        const std::vector<std::uint8_t> factory = TElvostImageModel::Factory();
        const std::uint32_t code = VfhElvostImage::Users.Offset + VfhPanelImage::UserRecord::Code.Offset;
        EXPECT_FALSE(std::equal(image.begin() + code, image.begin() + code + 3, factory.begin() + code));
    }
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

// The panel's settings, channel and phone-number pages edit, then apply:
// "Применить" is offered once a page holds a change, the configuration (and
// its unsaved mark) changes only when it is pressed, and what was applied on
// each page is in the file saved and opened again.
TEST_F(ElvostWindow, ThePanelsPagesApplyTheirEditsAndTheFileKeepsThem)
{
    using namespace PanelRoundTripSteps;
    TVfhSoCaDevicePane& pane = NewPane(48);
    auto* panel = static_cast<TVfhElvost*>(pane.Device());
    ASSERT_FALSE(Has(pane, TVfhSoCaDevicePane::StateModified));
    const auto open = [&](std::uint8_t kind) { return OpenPage(pane, kind); };
    const auto offered = &ApplyOffered;
    // Changes the page's copy of the panel as its editors do, then applies it.
    const auto editAndApply = [&](std::uint8_t kind, const std::function<void(TVfcStorageAbstractClient&, TVfhElvost&)>& change,
                                  const std::function<bool()>& applied) {
        SCOPED_TRACE(int(kind));
        TVpsForm* form = open(kind);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Mode(), TVpsForm::ModeEdit);
        EXPECT_FALSE(offered(form)) << "nothing to apply on opening";
        TVfcStorageAbstractClient& client = *form->Application()->DomainClient();
        QCoreApplication::processEvents();
        const bool unsaved = Has(pane, TVfhSoCaDevicePane::StateModified);
        VfcInTransaction(client, [&] { change(client, *static_cast<TVfhElvost*>(form->Instance())); });
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        EXPECT_TRUE(offered(form)) << "the page holds a change";
        EXPECT_FALSE(applied()) << "not applied yet";
        EXPECT_EQ(Has(pane, TVfhSoCaDevicePane::StateModified), unsaved) << "the unsaved mark waits for the apply";
        Window->Application()->PostEvent(std::make_unique<TVfpToolButtonClickEvent>(
            form->ApplyButton()->Button(), form->ApplyButton()->Button(), nullptr));
        EXPECT_TRUE(WaitUntil([&] { return applied(); }));
        EXPECT_TRUE(WaitUntil([&] { return Has(pane, TVfhSoCaDevicePane::StateModified); }));
        EXPECT_FALSE(offered(form)) << "nothing left to apply";
    };
    editAndApply(
        18,
        [](TVfcStorageAbstractClient& client, TVfhElvost& copy) {
            copy.Account = 0x2468;
            client.UpdateInstance(&copy);
        },
        [&] { return panel->Account == 0x2468; });
    editAndApply(
        17,
        [](TVfcStorageAbstractClient& client, TVfhElvost& copy) {
            copy.Line->TestPeriod = MakeDuration(12, TVfcDurationUnits::Hours);
            client.UpdateInstance(copy.Line);
        },
        [&] { return panel->Line->TestPeriod == MakeDuration(12, TVfcDurationUnits::Hours); });
    editAndApply(
        15,
        [](TVfcStorageAbstractClient& client, TVfhElvost& copy) {
            auto number = TVfhNativeDeviceItem::Create<TVfhElvostPhoneNumberGsm>(&client, 3, &copy);
            number->Number = "+79161234567";
            client.AddInstance(std::move(number));
        },
        [&] {
            auto* number = ById<TVfhElvostPhoneNumberGsm>(pane, 3);
            return number && number->Number == "+79161234567";
        });
    EXPECT_EQ(PaneValidationMessages(pane), "");

    TVfhSoCaDevicePane* opened = SaveAndOpen(*Window, pane, Folder.filePath("pages.dlc").toStdString());
    ASSERT_NE(opened, nullptr);
    auto* back = static_cast<TVfhElvost*>(opened->Device());
    EXPECT_EQ(back->Account, 0x2468);
    EXPECT_EQ(back->Line->TestPeriod, MakeDuration(12, TVfcDurationUnits::Hours));
    auto* number = ById<TVfhElvostPhoneNumberGsm>(*opened, 3);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->Number, "+79161234567");
}

// What the pages show is what leaves the pane: "Записать" and a save take
// the edits a page has not applied; while a page holds a value it refused
// nothing is written and the user hears why; leaving the pane with a page's
// edits asks first.
TEST_F(ElvostWindow, WritingSavingAndLeavingTakeThePagesUnappliedEdits)
{
    using namespace PanelRoundTripSteps;
    TSimulatedPanelLine line(48, VfhElvostImage::ImageSize);
    line.Panel.SetImage(TElvostImageModel::Factory());
    line.Start();
    {
        THostScanner host(*Scanner);
        PlugLine(*Scanner, *Source, line);
        ASSERT_FALSE(HasFatalFailure());
        TVfhSoCaDevicePane* connected = ConnectedPane(48, line.PortNumber());
        ASSERT_NE(connected, nullptr);
        TVfhSoCaDevicePane& pane = *connected;
        auto* panel = static_cast<TVfhElvost*>(pane.Device());
        // Changes the page's copy of the panel as its editors do.
        const auto type = [&](TVpsForm* form, const std::function<void(TVfcStorageAbstractClient&, TVfhElvost&)>& change) {
            TVfcStorageAbstractClient& client = *form->Application()->DomainClient();
            VfcInTransaction(client, [&] { change(client, *static_cast<TVfhElvost*>(form->Instance())); });
            for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        };
        const auto typeAccount = [&](std::uint16_t account) {
            TVpsForm* settings = OpenPage(pane, 18);
            EXPECT_NE(settings, nullptr);
            if (!settings) return settings;
            type(settings, [account](TVfcStorageAbstractClient& client, TVfhElvost& copy) {
                copy.Account = account;
                client.UpdateInstance(&copy);
            });
            EXPECT_TRUE(WaitUntil([&] { return ApplyOffered(settings); })) << "the page offers its edit " << account;
            return settings;
        };
        const auto typeTestPeriod = [&](TVpsForm* channels, std::int32_t hours) {
            type(channels, [hours](TVfcStorageAbstractClient& client, TVfhElvost& copy) {
                copy.Line->TestPeriod = MakeDuration(hours, TVfcDurationUnits::Hours);
                client.UpdateInstance(copy.Line);
            });
        };
        const auto write = [&] {
            Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(pane.WriteAction()->Model()));
        };
        TVpsForm* settings = typeAccount(0x2580);
        ASSERT_NE(settings, nullptr);
        TVpsForm* channels = OpenPage(pane, 17);
        ASSERT_NE(channels, nullptr);
        // A test period the panel cannot take.
        typeTestPeriod(channels, 256);
        ASSERT_TRUE(WaitUntil([&] { return channels->EditState() == TVpsForm::Invalid; })) << "the page refuses it";

        const int writes = line.Panel.MemoryWrites();
        auto said = std::make_shared<QString>();
        AnswerModal<QMessageBox>([said](QMessageBox* box) {
            *said = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        write();
        ASSERT_TRUE(WaitUntil([&] { return !said->isEmpty(); }, std::chrono::seconds(10))) << "written without a word";
        EXPECT_EQ(*said, QString("Не удалось записать настройки в устройство.\nНа открытой странице есть некорректные "
                                 "данные. Исправьте их или отмените изменения на странице."));
        WaitUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_EQ(line.Panel.MemoryWrites(), writes) << "a refused value went to the panel";

        // Mended on its page, not applied: the write takes both pages.
        typeTestPeriod(channels, 12);
        ASSERT_TRUE(WaitUntil([&] { return ApplyOffered(channels); })) << "the page offers its edit";
        write();
        // The write ends the connection: the pages are the user's again once
        // it has ended.
        ASSERT_TRUE(WaitUntil([&] { return line.Panel.MemoryWrites() > writes && !Has(pane, TVfhSoCaDevicePane::StateBusy) &&
                                           !Has(pane, TVfhSoCaDevicePane::StateConnected); },
                              std::chrono::seconds(60)));
        EXPECT_TRUE(WaitUntil([&] { return !ApplyOffered(channels); })) << "the write took the page's edit";
        EXPECT_EQ(panel->Account, 0x2580);
        TElvostImageModel written;
        written.Parse(line.Panel.Image());
        EXPECT_EQ(written.Panel->Account, 0x2580) << "the panel holds what the page showed";
        EXPECT_EQ(written.Panel->Line->TestPeriod, MakeDuration(12, TVfcDurationUnits::Hours));

        // A save takes what the page shows.
        ASSERT_NE(typeAccount(0x1111), nullptr);
        const std::string file = Folder.filePath("typed.dlc").toStdString();
        InPresentation([&] { pane.Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(file)); })) << "nothing saved";

        // Leaving the pane with a page's edits asks; "Отмена" stays.
        ASSERT_NE(typeAccount(0x2222), nullptr);
        EXPECT_TRUE(Window->MainForm()->Modified());
        auto asked = std::make_shared<QString>();
        AnswerModal<QMessageBox>([asked](QMessageBox* box) {
            *asked = box->text();
            box->button(QMessageBox::Cancel)->click();
        });
        Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(CreateAction(48)->Model()));
        ASSERT_TRUE(WaitUntil([&] { return !asked->isEmpty(); })) << "left without a question";
        EXPECT_EQ(*asked, QString("Конфигурация не сохранена.\nСохранить изменения?"));
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(Window->MainForm()->Pane(), &pane);

        TVfcByteDynArray bytes;
        TVfhDelmaroMainForm::ReadWholeFile(file, bytes);
        InPresentation([&] { Window->MainForm()->OpenFile(file, bytes); });
        ASSERT_TRUE(WaitUntil([&] { return Window->MainForm()->Pane() != &pane; }));
        EXPECT_EQ(Window->MainForm()->Pane()->Device()->Account, 0x1111);
    }
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

// A value still in its card editor when "Записать" is pressed on the ribbon
// (whose buttons take no focus, so the editor has not stored it yet) is
// written: the panel holds what the screen showed.
TEST_F(ElvostWindow, AValueStillInItsEditorIsWhatTheRibbonsWriteSends)
{
    using namespace PanelRoundTripSteps;
    TSimulatedPanelLine line(48, VfhElvostImage::ImageSize);
    line.Panel.SetImage(TElvostImageModel::Factory());
    line.Start();
    {
        THostScanner host(*Scanner);
        PlugLine(*Scanner, *Source, line);
        ASSERT_FALSE(HasFatalFailure());
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        TVfhSoCaDevicePane* connected = ConnectedPane(48, line.PortNumber());
        ASSERT_NE(connected, nullptr);
        TVfhSoCaDevicePane& pane = *connected;
        ASSERT_NE(OpenPage(pane, 18), nullptr);
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        TVprCardView* cards = nullptr;
        TVprCardView::TValueAt account;
        for (auto* widget : Window->findChildren<QWidget*>())
            if (auto* view = dynamic_cast<TVprCardView*>(widget); view && view->isVisible() && view->DataModel())
                for (const auto& value : view->ValueLines())
                    if (view->DataModel()->Column(value.Column).Caption == QStringLiteral("Пультовой номер (аккаунт)")) {
                        cards = view;
                        account = value;
                    }
        ASSERT_NE(cards, nullptr);
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, account.Rect.center());
        ASSERT_TRUE(cards->Editing());
        QTest::keyClicks(QApplication::focusWidget(), "2580");
        QToolButton* write = nullptr;
        for (auto* button : Window->findChildren<QToolButton*>())
            if (button->isVisible() && button->text() == QStringLiteral("Записать")) write = button;
        ASSERT_NE(write, nullptr);
        ASSERT_TRUE(write->isEnabled());
        const int writes = line.Panel.MemoryWrites();
        QTest::mouseClick(write, Qt::LeftButton);
        // The write ends the connection: the pages are the user's again once
        // it has ended.
        ASSERT_TRUE(WaitUntil([&] { return line.Panel.MemoryWrites() > writes && !Has(pane, TVfhSoCaDevicePane::StateBusy) &&
                                           !Has(pane, TVfhSoCaDevicePane::StateConnected); },
                              std::chrono::seconds(60)));
        TElvostImageModel written;
        written.Parse(line.Panel.Image());
        EXPECT_EQ(written.Panel->Account, 0x2580) << "the panel holds what the screen showed";
    }
    line.Stop();
}

} // namespace
} // namespace Vek::Testing
