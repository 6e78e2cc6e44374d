// A Cordane configuration in the program's window, offscreen: the settings
// card at start, the zones list and a zone's and an output's forms. Setting
// VEK_SCREENSHOT_DIR saves pictures of each (look at them under Xvfb).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTabBar>

#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <iterator>

#include "Application/IOController.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Qt/ApplicationHint.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationRendering/Qt/StaticText.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Classes.h"
#include "Native/Conventional/Presentation/So/Forms/EventsLog.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "CaCordane/Memorymap.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Presentation/So/Forms/Settings.h"
#include "Native/Cordane/Presentation/So/Forms/Zone.h"
#include "Presentation/MainForm.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/PaneImage.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/MainForm.h"
#include "UI/PanelRoundTrip_test.h"
#include "UI/PanelWindow_test.h"
#include "UI/Registration.h"

namespace Vek::Testing {
namespace {

class CordaneWindow : public PanelWindow {
protected:
    TVfhSoCaDevicePane& NewCordane() { return NewPane(85); }
};

TEST_F(CordaneWindow, ANewConfigurationShowsItsSettingsZonesAndForms)
{
    TVfhDelmaroMainForm& form = *Window->MainForm();
    TVpsAction* create = nullptr;
    for (auto& a : form.CreateActions())
        if (a->Descriptor().Descriptor->GetTypeId() == 85) create = a.get();
    ASSERT_NE(create, nullptr);
    Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(create->Model()));
    ASSERT_TRUE(WaitUntil([&] { return form.Pane() != nullptr; }));
    TVfhSoCaDevicePane& pane = *form.Pane();
    TVpsForm* open = nullptr;
    EXPECT_TRUE(pane.FindOpenForm(TVfhCordaneSoFormSettings::StaticClassInfo(), open));
    EXPECT_TRUE(pane.UnitList()->GetHidden());
    Screenshot("cordane-settings");

    InPresentation([&] { pane.FolderTree()->SelectKind(12); });
    EXPECT_FALSE(pane.UnitList()->GetHidden());
    ASSERT_NE(pane.UnitList()->Grid(), nullptr);
    EXPECT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 4u);
    Screenshot("cordane-zones");

    InPresentation([&] { pane.GetFormManager()->OpenFormFor(ById<TVfhCordaneZone>(pane, 2)); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhCordaneSoFormZone::StaticClassInfo(), open));
    Screenshot("cordane-zone-form");

    InPresentation([&] { pane.FolderTree()->SelectKind(13); });
    InPresentation([&] { pane.GetFormManager()->OpenFormFor(ById<TVfhCordaneOutput>(pane, 2)); });
    Screenshot("cordane-output-form");
}

// A fully used panel read, saved to a configuration file, opened again and
// written back: the panel ends with the image it started with, and no step
// leaves a validation message (phone numbers read from a file keep their
// names).
TEST_F(CordaneWindow, AConfigurationReadFromThePanelGoesThroughAFileAndBackUnchanged)
{
    TSimulatedPanelLine line;
    std::ifstream sample(std::string(VEK_TEST_DATA_DIR) + "/cordane/edited-model.bin", std::ios::binary);
    line.Panel.SetImage(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(sample), {}));
    ASSERT_EQ(line.Panel.Image().size(), 6882u);
    line.Start();
    // Written back over the panel it was read from, the opened file leaves
    // the users' write-only codes and the versions the modules reported
    // (keypad 1 says 2.4) as the panel holds them.
    PanelRoundTrip(*Window, *Scanner, *Source, line, 85, Folder.filePath("panel.dlc").toStdString());
    // The window lets go of the line before the line goes.
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

// The phone-number tables, a user whose PIN is too short and the event log, at
// a large and a small window: columns keep their captions, the validation strip
// hides the PIN, and the form's tab names its form.
TEST_F(CordaneWindow, TablesAFailingPinAndTheEventLogStayReadable)
{
    TVfhSoCaDevicePane& pane = NewCordane();
    // The master user, whose PIN the panel requires.
    auto* user = static_cast<TVfhCordaneUser*>(ById<TVfhCordaneUser>(pane, 61));
    ASSERT_NE(user, nullptr);
    VfcInTransaction(pane.Client(), [&] {
        user->Code = "1234";
        pane.Client().UpdateInstance(user);
    });
    QCoreApplication::processEvents();
    // The event log as the panel's records fill it: a few columns only.
    TVfhSoFormEventsLog* log = nullptr;
    InPresentation([&] {
        // Pinned, as the pane opens it, so that other forms leave it open.
        log = new TVfhSoFormEventsLog(*pane.GetFormManager(), *TVfhCaDeviceIOManager::Instance());
        log->PinToggle()->SetChecked(true);
        log->Open();
        for (std::uint32_t i = 0; i < 6; ++i) {
            TVfhNativeMcLogRecord record;
            // Contact ID codes, as the panel's log reader marks them.
            record.Code = 0x03001130 + i;
            record.Time = 46000.5 + i / 24.0;
            record.Value40 = 100 + i;
            record.Flags = TVfhNativeMcLogRecord::HasValue1 | TVfhNativeMcLogRecord::HasValue1000;
            record.Value1 = 0x1234;
            record.Value1000 = static_cast<std::uint16_t>(i + 1);
            log->Grid()->AddRecord(record);
        }
    });

    for (const QSize size : {QSize(1920, 1080), QSize(1024, 700)}) {
        Window->resize(size);
        const QString suffix = QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
        const bool roomy = size.width() >= 1900;

        InPresentation([&] { pane.FolderTree()->SelectKind(15); });
        Screenshot("phone-numbers" + suffix);
        ExpectReadableColumns("phone numbers" + suffix, roomy);

        InPresentation([&] { pane.FolderTree()->SelectKind(14); });
        InPresentation([&] { pane.GetFormManager()->OpenFormFor(user); });
        Screenshot("user-failing-pin" + suffix);
        // The pane's strip: readable on its band, the PIN hidden.
        const TVprStaticText* strip = nullptr;
        for (auto* widget : Window->findChildren<QWidget*>())
            if (auto* text = dynamic_cast<TVprStaticText*>(widget); text && text->isVisible() && text->Text().contains("PIN"))
                strip = text;
        ASSERT_NE(strip, nullptr);
        EXPECT_FALSE(strip->Text().contains("1234")) << strip->Text().toStdString();
        EXPECT_TRUE(strip->Text().contains(QStringLiteral(": •••• — "))) << strip->Text().toStdString();
        EXPECT_EQ(strip->TextColor(), QColor(Qt::black));
        EXPECT_EQ(strip->ColorTop(), QColor(252, 235, 162));
        // The form marks the failing field.
        bool marked = false;
        for (auto* widget : Window->findChildren<QWidget*>()) {
            auto* cards = dynamic_cast<TVprCardView*>(widget);
            if (!cards || !cards->isVisible() || !cards->DataModel()) continue;
            for (const auto& line : cards->ValueLines())
                marked = marked || cards->DataModel()->Invalid(line.Record, line.Column);
        }
        EXPECT_TRUE(marked);
        // The form's tab says what it holds.
        int tabs = 0;
        for (auto* bar : Window->findChildren<QTabBar*>()) {
            for (int i = 0; i < bar->count(); ++i) {
                // Every tab names its object, beside its icon.
                if (bar->isVisible() && bar->isTabVisible(i)) {
                    ++tabs;
                    EXPECT_FALSE(bar->tabText(i).isEmpty()) << i;
                    EXPECT_FALSE(bar->tabToolTip(i).isEmpty()) << i;
                }
            }
        }
        EXPECT_GT(tabs, 0);

        InPresentation([&] { log->Activate(); });
        Screenshot("event-log" + suffix);
        ExpectReadableColumns("event log" + suffix, roomy);
    }
}

// A code the panel holds for its system user, set at a keypad or by another
// program, seen and revoked in the window: the user list shows the user
// holding one ("••••••", though the user opens no form), the list's
// "Очистить PIN код" clears it, and the write leaves the panel without it and
// with every other code as it was.
TEST_F(CordaneWindow, ACodeTheSystemUserHoldsIsSeenAndRevokedInTheUserList)
{
    TVfhSoCaDevicePane& made = NewCordane();
    InPresentation([&] {
        VfcInTransaction(made.Client(), [&] {
            for (const auto& [id, code] : {std::pair{1, "135790"}, std::pair{int(TVfhCordaneUser::System), "246802"}}) {
                TObject* user = ById<TVfhCordaneUser>(made, id);
                if (!user) user = TVfhCordaneUser::Create(&made.Client(), made.Device(), id);
                made.Client().Catalogue().GetMetadata(user)->GetAttributeByName("Code")->SetValue(
                    &made.Client(), user, TVfcDataAccessorString::FromValue(code));
            }
        });
    });
    const TVfcByteDynArray held = TPaneImage::Of(made);
    TSimulatedPanelLine line;
    line.Panel.SetImage({held.begin(), held.end()});
    line.AnswerProbes = true;
    line.Start();
    PanelRoundTripSteps::THostScanner host(*Scanner);
    PanelRoundTripSteps::PlugLine(*Scanner, *Source, line);
    ASSERT_FALSE(HasFatalFailure());
    const auto holds = [&](std::initializer_list<std::uint8_t> code) {
        const std::vector<std::uint8_t> image = line.Panel.Image();
        return std::search(image.begin(), image.end(), code.begin(), code.end()) != image.end();
    };

    // The line found, "Новый" connects at once, and the new pane reads the panel.
    TVfhSoCaDevicePane* pane = &NewCordane();
    ASSERT_TRUE(WaitUntil([&] { return pane->StatusText() == "Настройки вычитаны из устройства" &&
                                       !(pane->StateFlags() & TVfhSoCaDevicePane::StateBusy); },
                          std::chrono::seconds(30)))
        << pane->StatusText();
    InPresentation([&] { pane->FolderTree()->SelectKind(14); });
    // The list's row of the system user and its code as the list shows it.
    TVprGridView* list = nullptr;
    int row = -1, codeColumn = -1;
    for (auto* view : Window->findChildren<TVprGridView*>()) {
        if (!view->isVisible() || !view->model()) continue;
        QAbstractItemModel* model = view->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("PIN Код")) codeColumn = c;
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->index(r, c).data().toString() == QStringLiteral("Система")) row = r;
        if (row >= 0 && codeColumn >= 0) {
            list = view;
            break;
        }
    }
    ASSERT_NE(list, nullptr) << "no user list with the system user and a code column";
    const auto shownCode = [&] { return list->model()->index(row, codeColumn).data().toString(); };
    EXPECT_FALSE(shownCode().isEmpty()) << "the list shows the code the panel holds";
    QAbstractButton* clear = nullptr;
    for (auto* button : Window->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text().contains(QStringLiteral("Очистить PIN код"))) clear = button;
    ASSERT_NE(clear, nullptr);
    list->selectRow(row);
    QCoreApplication::processEvents();
    Screenshot("system-user-code-held");
    ASSERT_TRUE(WaitUntil([&] { return clear->isEnabled(); }, std::chrono::seconds(5)));
    clear->click();
    ASSERT_TRUE(WaitUntil([&] { return shownCode().isEmpty(); }, std::chrono::seconds(5)));
    Screenshot("system-user-code-cleared");

    PanelRoundTripSteps::RunJob(*Window, line, pane->WriteAction(), "write");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(holds({0x24, 0x68, 0x02})) << "the system user's code stayed on the panel";
    EXPECT_TRUE(holds({0x13, 0x57, 0x90})) << "user 1's code went";
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

// A zone's card filled from the keyboard in the program's window: a lookup's
// list opens, a choice is taken and stored, and the focus stays in the card.
TEST_F(CordaneWindow, AZoneCardIsFilledFromTheKeyboard)
{
    TVfhSoCaDevicePane& pane = NewCordane();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    InPresentation([&] { pane.FolderTree()->SelectKind(12); });
    InPresentation([&] { pane.GetFormManager()->OpenFormFor(ById<TVfhCordaneZone>(pane, 2)); });
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    auto settle = [] {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    };
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->focusWidget()
                                                           : QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k, modifiers);
        settle();
    };
    // The first card with a lookup line.
    TVprCardView* cards = nullptr;
    int lookupLine = -1;
    for (auto* widget : Window->findChildren<QWidget*>()) {
        auto* view = dynamic_cast<TVprCardView*>(widget);
        if (!view || !view->isVisible()) continue;
        const auto lines = view->ValueLines();
        for (size_t i = 0; i < lines.size() && lookupLine < 0; ++i) {
            if (!view->EditValue(lines[i])) continue;
            if (qobject_cast<QComboBox*>(view->Editor())) {
                cards = view;
                lookupLine = static_cast<int>(i);
            }
            view->CloseEditor(false);
        }
        if (cards) break;
    }
    ASSERT_NE(cards, nullptr);
    settle();
    const auto line = cards->ValueLines()[static_cast<size_t>(lookupLine)];
    const QString before = cards->DataModel()->Value(line.Record, line.Column).toString();
    ASSERT_TRUE(cards->SetCurrentLine(line.Record, line.Column));
    cards->setFocus();
    settle();
    key(Qt::Key_F2);
    auto* lookup = qobject_cast<QComboBox*>(cards->Editor());
    ASSERT_NE(lookup, nullptr);
    ASSERT_GT(lookup->count(), 1);
    key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(cards->Editor(), lookup);
    ASSERT_TRUE(lookup->view()->isVisible());
    const int chosen = (lookup->currentIndex() + 1) % lookup->count();
    const QString choice = lookup->itemText(chosen);
    if (chosen == 0) key(Qt::Key_Home);
    else key(Qt::Key_Down);
    key(Qt::Key_Return);
    ASSERT_EQ(cards->Editor(), lookup);
    key(Qt::Key_Return);
    settle();
    EXPECT_FALSE(cards->Editing());
    EXPECT_TRUE(cards->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    // No ribbon field took the focus, so no hint balloon hangs over the ribbon.
    if (const auto* hint = TVprApplicationHint::Current()) {
        EXPECT_FALSE(hint->Shown()) << hint->Text().toStdString();
    }
    EXPECT_NE(choice, before);
    EXPECT_EQ(cards->DataModel()->Value(line.Record, line.Column).toString(), choice);
    Screenshot("zone-card-keyboard");
}

} // namespace
} // namespace Vek::Testing
