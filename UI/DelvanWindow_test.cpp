// A Delvan configuration in the program's window, offscreen: offered by
// "Новый" after Cordane, its settings card, zones list, an output form and
// the GSM module card (VEK_SCREENSHOT_DIR saves pictures of each), a panel
// read, saved, opened and written back, and a configuration edited here
// written to a simulated panel and read into a fresh pane.
#include <gtest/gtest.h>

#include <algorithm>

#include "CaDelvan/DelvanImageFixture.h"
#include "CaDelvan/DelvanSample.h"
#include "CaDelvan/Memorymap.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Delvan/Presentation/So/Forms.h"
#include "Native/Delvan/Presentation/So/Forms/Output.h"
#include "Testing/SimulatedPanelLine.h"
#include "UI/PanelRoundTrip_test.h"
#include "UI/PanelWindow_test.h"

namespace Vek::Testing {
namespace {

class DelvanWindow : public PanelWindow {
protected:
    template <class T>
    static T* Of(TVfhSoCaDevicePane& pane, std::int32_t id)
    {
        return static_cast<T*>(ById<T>(pane, id));
    }
    // The users' codes are write-only: read back hidden, never written
    // again. The modules' firmware versions are what the modules report.
    static bool NotCarried(std::size_t at)
    {
        using VfhDelvanImage::Map;
        const auto inRecord = [at](const TVfhImageTable& table, std::uint32_t first, std::uint32_t last) {
            return at >= table.Offset && at < table.End() && (at - table.Offset) % table.RecordSize >= first &&
                   (at - table.Offset) % table.RecordSize <= last;
        };
        return inRecord(Map.Users, 5, 7) || inRecord(Map.Modules, 7, 8);
    }
};

TEST_F(DelvanWindow, NewOffersDelvanAfterCordaneAndShowsItsSettingsZonesOutputsAndGsmModule)
{
    TVfhDelmaroMainForm& form = *Window->MainForm();
    const auto& actions = form.CreateActions();
    const auto at = [&](std::uint16_t type) {
        return std::find_if(actions.begin(), actions.end(),
                            [&](auto& a) { return a->Descriptor().Descriptor->GetTypeId() == type; });
    };
    ASSERT_NE(at(84), actions.end());
    ASSERT_NE(at(85), actions.end());
    // Families of orders between theirs may stand between them.
    EXPECT_LT(at(85), at(84)) << "Delvan follows Cordane";
    EXPECT_EQ((*at(84))->Descriptor().Kind, vfhPaneKindPanel);
    EXPECT_EQ((*at(84))->Descriptor().Order, 7);
    EXPECT_FALSE((*at(84))->Button()->Separated);

    TVfhSoCaDevicePane& pane = NewPane(84);
    EXPECT_EQ(pane.FolderTree()->GetSelectedKind(), 18);
    EXPECT_TRUE(pane.UnitList()->GetHidden());
    TVpsForm* open = nullptr;
    EXPECT_TRUE(pane.FindOpenForm(TVfhNativeSoForm::StaticClassInfo(), open));
    Screenshot("delvan-settings");

    InPresentation([&] { pane.FolderTree()->SelectKind(12); });
    EXPECT_FALSE(pane.UnitList()->GetHidden());
    ASSERT_NE(pane.UnitList()->Grid(), nullptr);
    EXPECT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 4u);
    Screenshot("delvan-zones");

    InPresentation([&] { pane.FolderTree()->SelectKind(13); });
    InPresentation([&] { pane.GetFormManager()->OpenFormFor(ById<TVfhDelvanOutput>(pane, 2)); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhDelvanSoFormOutput::StaticClassInfo(), open));
    Screenshot("delvan-output-form");

    InPresentation([&] { pane.FolderTree()->SelectKind(10); });
    InPresentation([&] { pane.GetFormManager()->OpenFormFor(ById<TVfhDelvanExpansionNorvath>(pane, 1)); });
    ASSERT_TRUE(pane.FindOpenForm(TVfhNativeSoForm::StaticClassInfo(), open));
    EXPECT_EQ(open->Instance(), ById<TVfhDelvanExpansionNorvath>(pane, 1));
    Screenshot("delvan-gsm-module");
}

// A fully used panel read, saved to a configuration file, opened again and
// written back: the panel ends with the image it started with, and no step
// leaves a validation message.
TEST_F(DelvanWindow, AConfigurationReadFromThePanelGoesThroughAFileAndBackUnchanged)
{
    TDelvanImageModel sample;
    sample.M.InTransaction([&] { DelvanSample::Fill(sample.M.Client, sample.Panel); });
    PanelRoundTripOnANewLine(Window, *Scanner, *Source, 84, VfhDelvanImage::ImageSize, sample.Generate(),
                             Folder.filePath("panel.dlc").toStdString(), &NotCarried);
}

// Made here, a zone renamed and a user given a code, written to the panel;
// connecting keeps the edits of a changed pane, and a fresh pane takes the
// panel's image as soon as it connects.
TEST_F(DelvanWindow, AConfigurationEditedHereIsWrittenToThePanelAndReadIntoAFreshPane)
{
    using namespace PanelRoundTripSteps;
    TSimulatedPanelLine line(84, VfhDelvanImage::ImageSize);
    line.Panel.SetImage(TDelvanImageModel::Factory());
    line.Start();
    {
        THostScanner host(*Scanner);
        PlugLine(*Scanner, *Source, line);
        ASSERT_FALSE(HasFatalFailure());

        TVfhSoCaDevicePane& edited = NewPane(84);
        TVfcStorageAbstractClient& client = edited.Client();
        VfcInTransaction(client, [&] {
            auto* zone = Of<TVfhDelvanZone>(edited, 2);
            zone->Name = "Склад";
            client.UpdateInstance(zone);
            auto* user = TVfhDelvanUser::Create(&client, edited.Device(), 1);
            user->Code = "271828";
            client.UpdateInstance(user);
        });
        QCoreApplication::processEvents();
        ASSERT_TRUE(Has(edited, TVfhSoCaDevicePane::StateModified));
        const int writes = line.Panel.MemoryWrites();
        RunJob(*Window, line, edited.WriteAction(), "write");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_GT(line.Panel.MemoryWrites(), writes);
        // Connecting did not put the panel's factory image over the edits.
        EXPECT_EQ(Of<TVfhDelvanZone>(edited, 2)->Name, "Склад");
        EXPECT_EQ(Of<TVfhDelvanUser>(edited, 1)->Code, "271828");

        // Read into a new pane on request.
        TVfhSoCaDevicePane& reader = NewPane(84);
        ASSERT_NE(&reader, &edited);
        EXPECT_NE(Of<TVfhDelvanZone>(reader, 2)->Name, "Склад");
        RunJob(*Window, line, reader.ReadAction(), "read");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Of<TVfhDelvanZone>(reader, 2)->Name, "Склад");
        EXPECT_NE(Of<TVfhDelvanUser>(reader, 1), nullptr);

        // A fresh pane takes the image as soon as it connects.
        TVfhSoCaDevicePane& fresh = NewPane(84);
        ASSERT_NE(&fresh, &reader);
        EXPECT_NE(Of<TVfhDelvanZone>(fresh, 2)->Name, "Склад");
        InPresentation([&] { fresh.ConnectSerial(line.PortNumber()); });
        EXPECT_TRUE(WaitUntil([&] { return Of<TVfhDelvanZone>(fresh, 2)->Name == "Склад"; },
                              std::chrono::seconds(30)));
    }
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

// A zone deleted from its pinned page: that page says so, and the page of
// another zone open beside it stays, as nothing else was chosen.
TEST_F(DelvanWindow, DeletingThePinnedPagesZoneLeavesTheOtherPageOpen)
{
    TVfhSoCaDevicePane& pane = NewPane(84);
    InPresentation([&] { pane.FolderTree()->SelectKind(12); });
    ASSERT_NE(pane.UnitList()->Grid(), nullptr);
    auto* first = Of<TVfhDelvanZone>(pane, 1);
    auto* second = Of<TVfhDelvanZone>(pane, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const auto formOf = [&](TObject* zone) -> TVpsForm* {
        for (TVpsForm* form : pane.GetFormManager()->Forms())
            if (form->Instance() == zone || form->WatchedOriginal() == zone) return form;
        return nullptr;
    };
    // Chosen in the list as the user clicks its row.
    InPresentation([&] { pane.UnitList()->SelectInstance(first); });
    TVpsForm* pinned = formOf(first);
    ASSERT_NE(pinned, nullptr);
    InPresentation([&] { pinned->PinToggle()->SetChecked(true); });
    InPresentation([&] { pane.UnitList()->SelectInstance(second); });
    TVpsForm* other = formOf(second);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(formOf(first), pinned) << "the pinned page went";
    InPresentation([&] { pinned->Activate(); });
    ASSERT_NE(pinned->DeleteButton(), nullptr);
    if (pinned->DeleteButton()->Confirmation())
        AnswerModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); }, 3000);
    Window->Application()->PostEvent(std::make_unique<TVfpToolButtonClickEvent>(
        pinned->DeleteButton()->Button(), pinned->DeleteButton()->Button(), nullptr));
    ASSERT_TRUE(WaitUntil([&] { return pinned->Instance() == nullptr; }));
    if (pinned->ApplyButton() && !pinned->ApplyButton()->Button()->Disabled)
        Window->Application()->PostEvent(std::make_unique<TVfpToolButtonClickEvent>(
            pinned->ApplyButton()->Button(), pinned->ApplyButton()->Button(), nullptr));
    ASSERT_TRUE(WaitUntil([&] { return Of<TVfhDelvanZone>(pane, 1) == nullptr; }));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    const std::vector<TVpsForm*> open = pane.GetFormManager()->Forms();
    EXPECT_NE(std::find(open.begin(), open.end(), pinned), open.end()) << "the pinned page went";
    EXPECT_NE(std::find(open.begin(), open.end(), other), open.end()) << "the other zone's page went with it";
}

} // namespace
} // namespace Vek::Testing
