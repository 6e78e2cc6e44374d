// A Fennik configuration in the program's window, offscreen: offered by
// "Новый" among the control panels, its state, system settings, output and
// sensors list (VEK_SCREENSHOT_DIR saves pictures of each), a configuration
// edited in its forms written to a simulated panel and read back, the
// registration of radio devices ended by deleting one, a saved file opened
// with the open action, and the panel's memory map saved.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>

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
#include "UI/PanelWindow_test.h"

namespace Vek::Testing {
namespace {

// Reaches the pane's memory-map download, which only internal builds offer
// as an action.
struct TMemoryMapOf : TVfhSoCaFennikPane {
    static TVfhCaDeviceIOControllerJob* Job(TVfhSoCaDevicePane& pane, const std::string& fileName)
    {
        return (static_cast<TVfhSoCaFennikPane&>(pane).*(&TMemoryMapOf::CreateMemoryMapDownloadJob))(fileName);
    }
};

class FennikWindow : public PanelWindow {
protected:
    // Sets an attribute in the form's own client, as its editor does.
    void EditInForm(TVpsForm* form, const char* attribute, const std::string& text)
    {
        TVfcStorageAbstractClient& client = *form->Application()->DomainClient();
        VfcInTransaction(client, [&] {
            TVfcMetadataAttribute* a = client.Catalogue().GetMetadata(form->Instance())->GetAttributeByName(attribute);
            a->SetValue(&client, form->Instance(), TVfcDataAccessorString::FromValue(text));
        });
        QCoreApplication::processEvents();
    }
    TVpsForm* OpenForm(TVfhSoCaDevicePane& pane, TObject* instance)
    {
        TVpsForm* form = nullptr;
        InPresentation([&] { form = pane.GetFormManager()->OpenFormFor(instance); });
        return form;
    }
    template <class F>
    static bool Shows(TVfhSoCaDevicePane& pane)
    {
        TVpsForm* form = nullptr;
        return pane.FindOpenForm(F::StaticClassInfo(), form);
    }
};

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
        TVfhDelmaroMainForm& form = *Window->MainForm();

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
        TVpsActionButtonBoolean* registration = edited.RegisterExpansionsAction();
        ASSERT_NE(registration, nullptr);
        auto* repeater = VfcInTransaction(edited.Client(), [&] {
            return TVfhFennikExpansion::Create<TVfhFennikExpansionTavrik>(&edited.Client(), 1, panel);
        });
        Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(registration->Model()));
        ASSERT_TRUE(WaitUntil([&] { return registration->GetChecked() && !Has(edited, TVfhSoCaDevicePane::StateBusy); },
                              std::chrono::seconds(30)));
        ASSERT_TRUE(WaitUntil([&] { return panel->HasState(VfhStateRegistering); }, std::chrono::seconds(30)));
        VfcInTransaction(edited.Client(), [&] { edited.Client().DeleteInstance(repeater); });
        QCoreApplication::processEvents();
        EXPECT_FALSE(registration->GetChecked());
        EXPECT_TRUE(WaitUntil([&] { return !panel->HasState(VfhStateRegistering); }, std::chrono::seconds(30)))
            << "the panel still registers";
        ASSERT_TRUE(WaitUntil([&] { return !Has(edited, TVfhSoCaDevicePane::StateBusy); }, std::chrono::seconds(30)));

        TVfhSoCaDevicePane& reader = NewPane(144);
        ASSERT_NE(&reader, &edited);
        EXPECT_NE(ById<TVfhFennikZone>(reader, 3)->Name, "Склад");
        RunJob(*Window, line, reader.ReadAction(), "read");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(ById<TVfhFennikZone>(reader, 3)->Name, "Склад");
        ASSERT_NE(ById<TVfhFennikUser>(reader, 2), nullptr);
        EXPECT_EQ(ById<TVfhFennikUser>(reader, 2)->Code, "271828");

        // The panel's memory map saved whole: 2244 bytes from address 0.
        const std::string map = Folder.filePath("fennik.map").toStdString();
        ASSERT_NE(TMemoryMapOf::Job(reader, map), nullptr);
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(map)); },
                              std::chrono::seconds(60)));
        QFile saved(QString::fromStdString(map));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        const std::vector<std::uint8_t> image = line.Panel.Image();
        ASSERT_EQ(bytes.size(), 2244);
        EXPECT_TRUE(std::equal(image.begin(), image.end(), reinterpret_cast<const std::uint8_t*>(bytes.data())));
        ASSERT_TRUE(WaitUntil([&] { return !Has(reader, TVfhSoCaDevicePane::StateBusy); },
                              std::chrono::seconds(30)));

        // Saved, and opened as the user opens a file.
        const std::string fileName = Folder.filePath("read.dlc").toStdString();
        InPresentation([&] { reader.Save(TVfhSoCaDevicePane::FilterConfiguration, fileName); });
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(fileName)); }));
        TVfcByteDynArray file;
        TVfhDelmaroMainForm::ReadWholeFile(fileName, file);
        InPresentation([&] { form.OpenFile(fileName, file); });
        ASSERT_NE(form.Pane(), nullptr);
        ASSERT_NE(form.Pane(), &reader);
        TVfhSoCaDevicePane& opened = *form.Pane();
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
