// A pane at work in the program's window, offscreen, against simulated panels
// on pseudo-terminals: nothing can be typed while the settings are written,
// the connect toggle breaks a write off, a write cut off tells how much the
// panel confirmed and goes on saying so when the line goes, "Нет" to the
// read's question gives up what the pages hold unapplied, and work that
// fails validation is unsaved work all the same. Setting VEK_SCREENSHOT_DIR
// saves pictures of the moments that matter (look at them under Xvfb).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>

#include <functional>
#include <memory>

#include "CaCordane/Memorymap.h"
#include "Frameworks/PresentationRendering/Classes/Renderers.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Native/Conventional/Application/MemoryLayout.h"
#include "Native/Elvost/Application/Elvost.h"
#include "CaElvost/ElvostImageFixture.h"
#include "CaElvost/Memorymap.h"
#include "Testing/SimulatedPanelLine.h"
#include "UI/PanelRoundTrip_test.h"
#include "UI/PanelWindow_test.h"

namespace Vek::Testing {
namespace {

using namespace PanelRoundTripSteps;

class BusyPaneWindow : public PanelWindow {
protected:
    void TearDown() override
    {
        // A box still awaited (one that should never come) is no business
        // of the next test's.
        *Awaiting = false;
        PanelWindow::TearDown();
        Host.reset();
        if (Line) Line->Stop();
    }
    // A panel of the type on a line of its own, holding the image, plugged in
    // and probed.
    void StartLine(std::uint16_t type, std::size_t size, const std::vector<std::uint8_t>& image)
    {
        Line = std::make_unique<TSimulatedPanelLine>(type, size);
        if (!image.empty()) Line->Panel.SetImage(image);
        Line->Start();
        Host = std::make_unique<THostScanner>(*Scanner);
        PlugLine(*Scanner, *Source, *Line);
    }
    void StartCordane()
    {
        const auto factory = VfhMemoryMapResource(VfhCordaneImage::ResourceName);
        StartLine(85, 6882, std::vector<std::uint8_t>(factory.begin(), factory.end()));
    }
    TVfhDelmaroMainForm& Form() const { return *Window->MainForm(); }
    std::string StatusBar() const
    {
        return Form().StatusTextItem() ? Form().StatusTextItem()->Value.ToText(vfcTextDisplay) : std::string();
    }
    void Press(TVpsAction& action)
    {
        Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(action.Model()));
        QCoreApplication::processEvents();
    }
    // The account as the user types it: into the model the open page edits.
    static void TypeAccount(TVfhSoCaDevicePane& pane, TVpsForm* page, std::uint16_t account)
    {
        TVfcStorageAbstractClient& client = page ? *page->Application()->DomainClient() : pane.Client();
        TObject* device = page ? page->Instance() : pane.Device();
        VfcInTransaction(client, [&] {
            static_cast<TVfhNativeDevice*>(device)->Account = account;
            client.UpdateInstance(device);
        });
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    // The next message box's text, answered with the button; empty until it came.
    std::shared_ptr<bool> Awaiting = std::make_shared<bool>(true);
    std::shared_ptr<QString> Answer(QMessageBox::StandardButton button, int attempts = 3000)
    {
        auto text = std::make_shared<QString>();
        AnswerModal<QMessageBox>(
            [text, button, awaiting = Awaiting](QMessageBox* box) {
                if (!*awaiting) return;
                *text = box->text();
                QAbstractButton* answer = box->button(button);
                EXPECT_NE(answer, nullptr) << box->text().toStdString();
                if (answer) answer->click();
                else box->reject();
            },
            attempts);
        return text;
    }
    // The input widgets on view in the pane's working area (tree, lists,
    // pages), and how many of them take input.
    std::pair<int, int> WorkingAreaInputs(TVfhSoCaDevicePane& pane)
    {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        TVprAbstractRenderer* renderer = nullptr;
        if (!Window->Application()->InstanceMapper().TryGetTarget(pane.FolderTreeSplitter()->Model(), renderer) ||
            !renderer->Control())
            return {0, 0};
        int shown = 0, open = 0;
        for (QWidget* w : renderer->Control()->findChildren<QWidget*>()) {
            const bool input = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                               qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w);
            if (!input || !w->isVisible()) continue;
            ++shown;
            open += w->isEnabled() ? 1 : 0;
        }
        return {shown, open};
    }

    std::unique_ptr<TSimulatedPanelLine> Line;
    std::unique_ptr<THostScanner> Host;
};

// While the settings are written nothing can be typed that the write, whose
// image is made already, would never send; the connect toggle breaks the
// write off and the user hears that the panel may hold part of it.
TEST_F(BusyPaneWindow, AWriteLocksEditingAndTheConnectToggleBreaksItOff)
{
    StartCordane();
    ASSERT_FALSE(HasFatalFailure());
    TVfhSoCaDevicePane* connected = ConnectedPane(85, Line->PortNumber());
    ASSERT_NE(connected, nullptr);
    TVfhSoCaDevicePane& pane = *connected;
    ASSERT_GT(WorkingAreaInputs(pane).first, 0) << "nothing on view to type into";
    EXPECT_EQ(WorkingAreaInputs(pane).second, WorkingAreaInputs(pane).first);
    TypeAccount(pane, nullptr, 0x7777);

    // A slow line: the write takes seconds.
    Line->BytesPerSecond = 4000;
    Press(*pane.WriteAction());
    // A second chunk came: the first one's answer is the program's.
    ASSERT_TRUE(WaitUntil([&] { return Has(pane, TVfhSoCaDevicePane::StateBusy) && Line->Panel.MemoryWrites() > 1; },
                          std::chrono::seconds(30)));
    EXPECT_EQ(StatusBar(), "Запись настроек в устройство...");
    EXPECT_EQ(WorkingAreaInputs(pane).second, 0) << "editing is open while the write runs";
    EXPECT_TRUE(pane.ConnectAction()->GetEnabled()) << "nothing breaks the write off";
    Screenshot("write-running-locked");

    auto said = Answer(QMessageBox::Ok);
    Press(*pane.ConnectAction());
    ASSERT_TRUE(WaitUntil([&] { return !said->isEmpty(); }, std::chrono::seconds(20))) << StatusBar();
    // How far the panel got, in the words a cut line's failure uses.
    const QRegularExpressionMatch share =
        QRegularExpression("^Запись настроек прервана\\.\nЗапись прервана на (\\d+) %\\. В устройстве может "
                           "остаться частично записанная конфигурация: запишите настройки еще раз\\.$")
            .match(*said);
    ASSERT_TRUE(share.hasMatch()) << said->toStdString();
    EXPECT_GT(share.captured(1).toInt(), 0);
    EXPECT_LT(share.captured(1).toInt(), 100);
    ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateConnected); }, std::chrono::seconds(20)));
    EXPECT_FALSE(Has(pane, TVfhSoCaDevicePane::StateBusy));
    EXPECT_EQ(StatusBar(), "Запись настроек прервана");
    EXPECT_EQ(Form().ProgressItem(), nullptr);
    EXPECT_EQ(WorkingAreaInputs(pane).second, WorkingAreaInputs(pane).first) << "editing stays locked";
    // What was not written is still the user's to keep.
    EXPECT_EQ(pane.Device()->Account, 0x7777);
    EXPECT_TRUE(Form().Modified());
}

// A write whose last chunk the panel never confirms tells the share it did
// confirm, never 100 %; when the line then stops answering altogether, the
// failed write stays what the status bar says.
TEST_F(BusyPaneWindow, AWriteCutOffAtItsLastChunkTellsWhatThePanelConfirmedAndKeepsSayingIt)
{
    StartCordane();
    ASSERT_FALSE(HasFatalFailure());
    TVfhSoCaDevicePane* connected = ConnectedPane(85, Line->PortNumber());
    ASSERT_NE(connected, nullptr);
    TVfhSoCaDevicePane& pane = *connected;

    // A whole write, to learn how many chunks one takes.
    TypeAccount(pane, nullptr, 0x1357);
    Press(*pane.WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateBusy) &&
                                       !Has(pane, TVfhSoCaDevicePane::StateConnected); },
                          std::chrono::seconds(60)))
        << StatusBar();
    const int chunks = Line->Panel.MemoryWrites();
    ASSERT_GT(chunks, 2);

    InPresentation([&] { pane.ConnectSerial(Line->PortNumber()); });
    ASSERT_TRUE(WaitUntil([&] { return Has(pane, TVfhSoCaDevicePane::StateConnected) &&
                                       !Has(pane, TVfhSoCaDevicePane::StateBusy); },
                          std::chrono::seconds(30)));
    TypeAccount(pane, nullptr, 0x2468);
    // The panel counts its writes over its life: all but the last chunk of this one go through.
    Line->Panel.FaultAfter = 2 * chunks - 1;
    Line->Panel.Mode = TSimulatedGildoran::Fault::SilentMidWrite;
    auto said = Answer(QMessageBox::Ok, 6000);
    Press(*pane.WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return !said->isEmpty(); }, std::chrono::seconds(60))) << StatusBar();
    const QRegularExpressionMatch share = QRegularExpression("Запись прервана на (\\d+) %").match(*said);
    ASSERT_TRUE(share.hasMatch()) << said->toStdString();
    EXPECT_LT(share.captured(1).toInt(), 100) << said->toStdString();
    EXPECT_GE(share.captured(1).toInt(), 50) << said->toStdString();
    EXPECT_TRUE(said->startsWith("Не удалось записать настройки в устройство.")) << said->toStdString();
    EXPECT_EQ(StatusBar(), "Не удалось записать настройки в устройство");
    Screenshot("write-cut-at-last-chunk");

    // The line stops answering: the connection goes, the failure stays told,
    // and no second box comes.
    auto again = Answer(QMessageBox::Ok, 6000);
    Line->Panel.Mode = TSimulatedGildoran::Fault::Silent;
    ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateConnected); }, std::chrono::seconds(30)));
    WaitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(StatusBar(), "Не удалось записать настройки в устройство");
    EXPECT_TRUE(again->isEmpty()) << again->toStdString();
    Screenshot("write-cut-line-gone");
}

// "Вычитать" over a page's unapplied edit, answered "Нет": the read ends,
// the page shows what was read and the next "Записать" does not send the
// edit given up.
TEST_F(BusyPaneWindow, NoToTheReadsQuestionGivesUpThePagesUnappliedEdits)
{
    StartLine(48, VfhElvostImage::ImageSize, TElvostImageModel::Factory());
    ASSERT_FALSE(HasFatalFailure());
    TVfhSoCaDevicePane* connected = ConnectedPane(48, Line->PortNumber());
    ASSERT_NE(connected, nullptr);
    TVfhSoCaDevicePane& pane = *connected;
    const std::uint16_t held = pane.Device()->Account;
    ASSERT_NE(held, 0x3333);

    TVpsForm* settings = OpenPage(pane, 18);
    ASSERT_NE(settings, nullptr);
    TypeAccount(pane, settings, 0x3333);
    ASSERT_TRUE(ApplyOffered(settings));

    auto asked = Answer(QMessageBox::No);
    Press(*pane.ReadAction());
    ASSERT_TRUE(WaitUntil([&] { return !asked->isEmpty(); }));
    EXPECT_EQ(*asked, QString("Конфигурация не сохранена.\nСохранить изменения?"));
    ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateBusy) &&
                                       StatusBar() == "Настройки вычитаны из устройства"; },
                          std::chrono::seconds(60)))
        << StatusBar();
    EXPECT_FALSE(pane.HoldsUnappliedEdits());
    EXPECT_FALSE(Form().Modified());
    TVpsForm* shown = OpenPage(pane, 18);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(static_cast<TVfhNativeDevice*>(shown->Instance())->Account, held) << "the page keeps the edit given up";

    Press(*pane.WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateBusy) &&
                                       !Has(pane, TVfhSoCaDevicePane::StateConnected); },
                          std::chrono::seconds(60)))
        << StatusBar();
    TElvostImageModel written;
    written.Parse(Line->Panel.Image());
    EXPECT_EQ(written.Panel->Account, held) << "the write sent the edit given up";
}

// A Quendral read from a blank panel holds values that fail validation; an
// account typed over them is unsaved work all the same: "Новый" asks, and
// "Отмена" keeps it.
TEST_F(BusyPaneWindow, WorkThatFailsValidationIsAskedAboutBeforeItIsReplaced)
{
    StartLine(265, 1485, {});
    ASSERT_FALSE(HasFatalFailure());
    TVfhSoCaDevicePane& pane = NewPane(265);
    InPresentation([&] { pane.ConnectSerial(Line->PortNumber()); });
    ASSERT_TRUE(WaitUntil([&] { return Has(pane, TVfhSoCaDevicePane::StateConnected) &&
                                       !Has(pane, TVfhSoCaDevicePane::StateBusy); },
                          std::chrono::seconds(30)));
    if (pane.Device()->Default) {
        Press(*pane.ReadAction());
        ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateBusy) && !pane.Device()->Default; },
                              std::chrono::seconds(60)))
            << StatusBar();
    }
    ASSERT_FALSE(pane.ValidationMessages().empty()) << "a blank panel's values all pass";
    EXPECT_FALSE(Form().Modified()) << "just read";

    TVpsForm* settings = nullptr;
    pane.FindOpenForm(TVpsForm::StaticClassInfo(), settings);
    TypeAccount(pane, settings && settings->Instance() == pane.Device() ? settings : nullptr, 0x1234);

    auto asked = Answer(QMessageBox::Cancel);
    Press(*CreateAction(265));
    ASSERT_TRUE(WaitUntil([&] { return !asked->isEmpty() || Form().Pane() != &pane; }));
    // Failing values cannot be saved: the question says so, and offers no save.
    EXPECT_EQ(*asked, QString("Конфигурация не сохранена.\nКонфигурация содержит ошибки и не может быть сохранена. "
                              "Исправьте их или откажитесь от сохранения.\nПродолжить без сохранения?"))
        << "replaced without a question";
    ASSERT_EQ(Form().Pane(), &pane);
    EXPECT_EQ(pane.Device()->Account, 0x1234);
    InPresentation([&] { pane.ToggleConnection(); });
}

} // namespace
} // namespace Vek::Testing
