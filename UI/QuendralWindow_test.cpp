// A Quendral configuration in the program's window, offscreen: the settings
// card at start, the zones list with a zone's form, the communication form,
// and a configuration written to a simulated panel and read back in a new
// pane. Setting VEK_SCREENSHOT_DIR saves pictures of the forms (look at them
// under Xvfb).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>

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
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Trees.h"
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
    TVfcByteDynArray expected;
    static_cast<TVfhSoCaQuendralPane&>(pane).GenerateMemoryImage(expected);
    RunJob(*Window, line, pane.WriteAction(), "write");
    if (HasFatalFailure()) return;
    EXPECT_EQ(line.Panel.Image(), expected);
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

} // namespace
} // namespace Vek::Testing
