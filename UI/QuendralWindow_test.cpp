// A Quendral configuration in the program's window, offscreen: the settings
// card at start, the zones list with a zone's form, the communication form,
// and a configuration written to a simulated panel and read back in a new
// pane. Setting VEK_SCREENSHOT_DIR saves pictures of the forms (look at them
// under Xvfb).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QHelpEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

#include "Application/IOController.h"
#include "CaQuendral/Presentation/Pane.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "CaQuendral/Memorymap.h"
#include "Frameworks/PresentationRendering/Qt/GridModel.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Native/Conventional/Application/MemoryLayout.h"
#include "Native/Quendral/Application/Quendral.h"
#include "Native/Quendral/Presentation/So/Forms/Communication.h"
#include "Presentation/MainForm.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/SimulatedPanelLine.h"
#include "UI/MainForm.h"
#include "UI/PanelRoundTrip_test.h"
#include "UI/PanelWindow_test.h"

namespace Vek::Testing {
namespace {

class QuendralWindow : public PanelWindow {
protected:
    // A new Quendral pane from "Новый".
    TVfhSoCaDevicePane& NewQuendral() { return NewPane(265); }
};

TEST_F(QuendralWindow, NewListsTheQuendralBeforeTheCordane)
{
    std::vector<std::uint16_t> types;
    for (auto& a : Window->MainForm()->CreateActions()) types.push_back(a->Descriptor().Descriptor->GetTypeId());
    const auto quendral = std::find(types.begin(), types.end(), 265);
    const auto cordane = std::find(types.begin(), types.end(), 85);
    ASSERT_NE(quendral, types.end());
    ASSERT_NE(cordane, types.end());
    EXPECT_LT(quendral, cordane);
}

TEST_F(QuendralWindow, ANewConfigurationShowsItsSettingsZonesAndCommunication)
{
    // Room for the communication card's two columns (the window took its
    // saved placement when it started).
    Window->resize(1280, 800);
    TVfhSoCaDevicePane& pane = NewQuendral();
    TVpsForm* open = nullptr;
    EXPECT_TRUE(pane.FindOpenForm(TVfhNativeSoForm::StaticClassInfo(), open));
    EXPECT_TRUE(pane.UnitList()->GetHidden());
    Screenshot("quendral-settings");

    InPresentation([&] { pane.FolderTree()->SelectKind(12); });
    EXPECT_FALSE(pane.UnitList()->GetHidden());
    ASSERT_NE(pane.UnitList()->Grid(), nullptr);
    EXPECT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 8u);
    InPresentation([&] { pane.GetFormManager()->OpenFormFor(ById<TVfhQuendralZone>(pane, 2)); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhNativeSoForm::StaticClassInfo(), open));
    Screenshot("quendral-zones");

    InPresentation([&] { pane.FolderTree()->SelectKind(16); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhQuendralSoFormCommunication::StaticClassInfo(), open));
    EXPECT_TRUE(pane.UnitList()->GetHidden());
    Screenshot("quendral-communication");
    // Every caption of the communication card reads whole: a caption is
    // drawn from the card's edge (its padding and margin, 4 pixels each) up
    // to its value.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    TVprCardView* card = nullptr;
    for (auto* widget : Window->findChildren<QWidget*>())
        if (auto* view = dynamic_cast<TVprCardView*>(widget); view && view->isVisible() && view->DataModel() &&
            (!card || view->ValueLines().size() > card->ValueLines().size()))
            card = view;
    ASSERT_NE(card, nullptr);
    ASSERT_GT(card->ValueLines().size(), 30u) << "the communication card";
    const int edge = card->CardRect(0).left() + 8;
    for (const auto& line : card->ValueLines()) {
        const QString caption = card->DataModel()->Column(line.Column).Caption + QStringLiteral(":");
        EXPECT_GE(line.Rect.left() - edge, card->fontMetrics().horizontalAdvance(caption)) << caption.toStdString();
    }
    // The card is longer than the window: the page scrolls down to its last
    // line and to the numbers' tables below it.
    QScrollArea* page = nullptr;
    for (QWidget* w = card->parentWidget(); w && !page; w = w->parentWidget()) page = qobject_cast<QScrollArea*>(w);
    ASSERT_NE(page, nullptr);
    EXPECT_GT(page->verticalScrollBar()->maximum(), 0);
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    Screenshot("quendral-communication-end");
}

// Created, edited, written to the panel (which ends the connection), and read
// back in a new pane.
TEST_F(QuendralWindow, AnEditedConfigurationIsWrittenAndReadBackInANewPane)
{
    using namespace PanelRoundTripSteps;
    TSimulatedPanelLine line(265, 1485);
    line.Start();
    struct THostScanner {
        TVfhCaDeviceIOSerialPortsScanner* Previous = &VfhHostSerialPortsScanner();
        explicit THostScanner(TVfhCaDeviceIOSerialPortsScanner& s) { VfhSetHostSerialPortsScanner(&s); }
        ~THostScanner() { VfhSetHostSerialPortsScanner(Previous); }
    } host(*Scanner);
    Source->Plug(line.Path());
    ASSERT_TRUE(WaitUntil([&] { return Scanner->Ports()[line.PortNumber()] && Scanner->Probes().empty(); },
                          std::chrono::seconds(60)));

    TVfhSoCaDevicePane& pane = NewQuendral();
    VfcInTransaction(pane.Client(), [&] {
        TVfhQuendralZone* zone = ById<TVfhQuendralZone>(pane, 3);
        zone->Name = "Прихожая";
        pane.Client().UpdateInstance(zone);
        auto* gsm = pane.Client().AddInstance(
            TVfhNativeDeviceItem::Create<TVfhQuendralPhoneNumberGsm>(&pane.Client(), 1, pane.Device()));
        gsm->Number = "+79001112233";
        pane.Client().UpdateInstance(gsm);
    });
    // The write goes over the panel's own image, which keeps what the
    // configuration does not hold: the read below shows what it took.
    const auto before = line.Panel.Image();
    RunJob(*Window, line, pane.WriteAction(), "write");
    if (HasFatalFailure()) return;
    EXPECT_NE(line.Panel.Image(), before);
    EXPECT_FALSE(Has(pane, TVfhSoCaDevicePane::StateConnected));

    // Saved, so that a new configuration replaces it without asking.
    const std::string file = Folder.filePath("edited.dlc").toStdString();
    InPresentation([&] { pane.Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(file)); }));
    TVfhSoCaDevicePane& again = NewQuendral();
    ASSERT_NE(&again, &pane);
    RunJob(*Window, line, again.ReadAction(), "read");
    if (HasFatalFailure()) return;
    ASSERT_NE(ById<TVfhQuendralZone>(again, 3), nullptr);
    EXPECT_EQ(ById<TVfhQuendralZone>(again, 3)->Name, "Прихожая");
    ASSERT_NE(ById<TVfhQuendralPhoneNumberGsm>(again, 1), nullptr);
    EXPECT_EQ(ById<TVfhQuendralPhoneNumberGsm>(again, 1)->Number, "79001112233");

    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

// A GSM number row added on the communication page and left empty: the panel
// keeps no record without digits, so written as it is the screen would show
// two numbers and the panel hold one. The row says why in red, as a Farrin
// number does, the strip names it and "Записать" stays closed; once typed,
// both numbers reach the panel.
TEST_F(QuendralWindow, AnEmptyGsmNumberRowSaysSoAndIsNotWrittenAway)
{
    using namespace PanelRoundTripSteps;
    using namespace std::chrono_literals;
    TSimulatedPanelLine line(265, VfhQuendralImage::ImageSize);
    line.Start();
    {
        THostScanner host(*Scanner);
        PlugLine(*Scanner, *Source, line);
        ASSERT_FALSE(HasFatalFailure());
        Window->resize(1280, 800);
        TVfhSoCaDevicePane& pane = NewQuendral();
        TVpsForm* page = OpenPage(pane, 16);
        ASSERT_NE(page, nullptr);
        auto* communication = dynamic_cast<TVfhQuendralSoFormCommunication*>(page);
        ASSERT_NE(communication, nullptr);
        TVpsTooledGrid* gsm = communication->GsmNumbers();
        ASSERT_NE(gsm, nullptr);
        ASSERT_NE(gsm->AddButton(), nullptr);
        TVfcStorageAbstractClient& client = *page->Application()->DomainClient();
        const auto add = [&]() -> TVfhQuendralPhoneNumberGsm* {
            Window->Application()->PostEvent(std::make_unique<TVfpToolButtonClickEvent>(
                gsm->AddButton()->Button(), gsm->AddButton()->Button(), nullptr));
            for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
            for (TObject* o : client.GetInstances(TVfhQuendralPhoneNumberGsm::StaticClassInfo()))
                if (static_cast<TVfhQuendralPhoneNumberGsm*>(o)->Number.empty())
                    return static_cast<TVfhQuendralPhoneNumberGsm*>(o);
            return nullptr;
        };
        const auto type = [&](TVfhQuendralPhoneNumberGsm* number, const char* digits) {
            VfcInTransaction(client, [&] {
                number->Number = digits;
                client.UpdateInstance(number);
            });
            for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        };
        TVfhQuendralPhoneNumberGsm* first = add();
        ASSERT_NE(first, nullptr);
        type(first, "79001112233");
        TVfhQuendralPhoneNumberGsm* second = add();
        ASSERT_NE(second, nullptr);
        ASSERT_NE(second, first);
        const auto firstId = std::uint32_t(first->Id), secondId = std::uint32_t(second->Id);

        // The empty row is red and says why, in the words Farrin's list uses,
        // and the strip names it.
        QString said;
        for (TVprGridView* view : Window->findChildren<TVprGridView*>()) {
            TVprGridDataModel* model = view->DataModel();
            if (!view->isVisible() || !model) continue;
            for (int row = 0; row < model->rowCount(); ++row)
                for (int column = 0; column < model->ColumnCount(); ++column) {
                    if (!model->Invalid(model->RecordOfViewRow(row), column)) continue;
                    said = model->data(model->index(row, column), Qt::ToolTipRole).toString();
                    const QRect cell = view->visualRect(model->index(row, column));
                    QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
                    QApplication::sendEvent(view->viewport(), &help);
                }
        }
        EXPECT_EQ(said.toStdString(), SVfhPhoneNumberMissing);
        EXPECT_EQ(PaneValidationMessages(pane), std::string(SVfhPhoneNumberMissing) + "\n");
        Screenshot("quendral-empty-gsm-number");
        QToolTip::hideText();

        // "Записать" stays closed: the panel is not given a list short of a
        // number the screen shows.
        InPresentation([&] { pane.ConnectSerial(line.PortNumber()); });
        ASSERT_TRUE(WaitUntil([&] { return Has(pane, TVfhSoCaDevicePane::StateConnected); }, 30s));
        const int writes = line.Panel.MemoryWrites();
        WaitUntil([] { return false; }, 300ms);
        EXPECT_FALSE(pane.WriteAction()->GetEnabled()) << "written without a word";
        Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(pane.WriteAction()->Model()));
        WaitUntil([] { return false; }, 300ms);
        EXPECT_EQ(line.Panel.MemoryWrites(), writes) << "the list went to the panel short of a number";

        // Typed, the row is a number like the first, and the panel gets both.
        type(second, "79004445566");
        ASSERT_TRUE(
            WaitUntil([&] { return ById<TVfhQuendralPhoneNumberGsm>(pane, std::int32_t(secondId)) != nullptr; }));
        EXPECT_EQ(PaneValidationMessages(pane), "");
        ASSERT_TRUE(WaitUntil([&] { return pane.WriteAction()->GetEnabled(); }, 10s));
        Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(pane.WriteAction()->Model()));
        // The write ends the connection: until then the panel may hold only
        // the first of its frames (the pane shows itself busy a moment after
        // the job has begun).
        ASSERT_TRUE(WaitUntil(
            [&] {
                return line.Panel.MemoryWrites() > writes && !Has(pane, TVfhSoCaDevicePane::StateBusy) &&
                       !Has(pane, TVfhSoCaDevicePane::StateConnected);
            },
            60s));
        const auto image = line.Panel.Image();
        ASSERT_EQ(image.size(), VfhQuendralImage::ImageSize);
        const TVfhImageReader reader(image);
        using VfhQuendralImage::GsmNumbers;
        using VfhQuendralImage::Number8;
        EXPECT_EQ(reader.GetPhone(GsmNumbers.Field(firstId, Number8)), "79001112233");
        EXPECT_EQ(reader.GetPhone(GsmNumbers.Field(secondId, Number8)), "79004445566");
    }
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

} // namespace
} // namespace Vek::Testing
