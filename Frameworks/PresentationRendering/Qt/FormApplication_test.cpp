/*
 * Tests how a form window reads its placement and mode settings when it starts, what it writes
 * back when destroyed, and how it answers a close. A test stores settings, calls Started() to
 * build a window and run the event loop until its queued start has arrived, then acts on the
 * window and checks visibility, geometry or the counters of TTestWindow. Settings are the shared
 * state, so the order matters: they have to be in place before Started(), and saved values are
 * read after the window has gone out of scope.
 */
#include "Frameworks/PresentationRendering/Qt/FormApplication.h"

#include "Frameworks/PresentationRendering/Classes/TestModal.h"
#include "Frameworks/PresentationRendering/Qt/Settings.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace Vek {
namespace {

using Testing::AnswerModal;

// Counts the calls of the three virtual hooks, so a test can tell "not yet" from "once" and from
// "twice" without looking inside the window.
class TTestWindow : public TVprFormApplication {
public:
    int Initialized = 0;
    int Exits = 0;
    int Shows = 0;

protected:
    void Initialize() override { ++Initialized; }
    void ExitRequested() override { ++Exits; }
    void FormShow() override { ++Shows; }
};

// GoogleTest builds a new fixture for each test, so each one gets its own temporary directory and
// starts with no stored settings.
class VprFormApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion: with no valid directory the path below would be useless, so the test
        // body is not run.
        ASSERT_TRUE(FSettingsDir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FSettingsDir.path());
    }

    static void Program(const char* name, const QVariant& value) { VprProgramSettings()->setValue(name, value); }
    static void Framework(const char* name, const QVariant& value) { VprFrameworkSettings()->setValue(name, value); }

    // A window whose start message has been delivered.
    static std::unique_ptr<TTestWindow> Started()
    {
        // The counter has to be 0 after construction and 1 after one pass of the event loop. A
        // window that initialized itself in its constructor would fail the first check.
        auto window = std::make_unique<TTestWindow>();
        EXPECT_EQ(window->Initialized, 0) << "making the window only queues its start";
        QCoreApplication::processEvents();
        EXPECT_EQ(window->Initialized, 1);
        return window;
    }

    QTemporaryDir FSettingsDir;
};

TEST_F(VprFormApplicationTest, StartAppliesTheSavedPlacement)
{
    // A missing state and the out-of-range 5 both expect a maximized window, while 0, 1 and 2
    // stand for normal, minimized and maximized.
    const struct { std::optional<int> State; Qt::WindowStates Expected; } cases[] = {
        {std::nullopt, Qt::WindowMaximized}, {0, Qt::WindowNoState}, {1, Qt::WindowMinimized},
        {2, Qt::WindowMaximized},            {5, Qt::WindowMaximized},
    };
    for (const auto& c : cases) {
        // The window of the previous case saved its placement when it was destroyed at the end of
        // the loop body. Without the clear, the "nothing stored" case and the default geometry
        // check would see those values.
        VprProgramSettings()->clear();
        if (c.State) Program("WindowState", *c.State);
        auto window = Started();
        EXPECT_EQ(window->windowState(), c.Expected) << (c.State ? *c.State : -1);
        // Without a stored size it takes most of the screen.
        EXPECT_EQ(window->geometry(),
                  VprWindowStartGeometry(window->screen()->availableGeometry(), nullptr, QPoint(0, 0)));
    }

    // All five names are written here, which also replaces what the last window of the loop left
    // behind.
    Program("WindowState", 0);
    Program("WindowHeight", 480);
    Program("WindowWidth", 640);
    Program("WindowLeft", 30);
    Program("WindowTop", 40);
    auto window = Started();
    EXPECT_EQ(window->size(), QSize(640, 480));
    EXPECT_EQ(window->pos(), QPoint(30, 40));

    // Values that are no 32-bit numbers keep their defaults.
    Program("WindowHeight", "высокое");
    Program("WindowWidth", -5);
    // The new window is started before the assignment destroys the old one, so what the old window
    // saves on its way out cannot replace the two bad values before they are read.
    window = Started();
    // Just the size is compared, because WindowLeft and WindowTop still hold usable numbers.
    EXPECT_EQ(window->size(), VprWindowStartGeometry(window->screen()->availableGeometry(), nullptr, {}).size());
}

// A first start fills most of the screen rather than a corner of it; a size
// the user left the window at comes back as it was.
TEST(VprWindowStartGeometry, AFirstStartFillsMostOfTheScreenAndAStoredPlaceStays)
{
    // The expected sizes are 90 percent of the available area, centred. For 1920 x 1040 that is
    // 1728 x 936, leaving margins of (1920 - 1728) / 2 = 96 and (1040 - 936) / 2 = 52. For 860 x
    // 640 it would be 774 x 576, so the 800 x 600 minimum applies and the margins are 30 and 20. A
    // stored size, or an empty available area, puts the window at the point passed in, here (7,
    // 9).
    const QSize stored(640, 480);
    const struct {
        QRect Available;
        const QSize* Stored;
        QRect Expected;
    } cases[] = {
        {QRect(0, 0, 1920, 1040), nullptr, QRect(96, 52, 1728, 936)},
        {QRect(0, 0, 1280, 800), nullptr, QRect(64, 40, 1152, 720)},
        // A second screen right of the first, below a panel.
        {QRect(1920, 30, 2560, 1410), nullptr, QRect(1920 + 128, 30 + 70, 2304, 1269)},
        // Never below 800 x 600 where there is room, never beyond the screen.
        {QRect(0, 0, 860, 640), nullptr, QRect(30, 20, 800, 600)},
        {QRect(0, 0, 640, 480), nullptr, QRect(0, 0, 640, 480)},
        {QRect(0, 0, 1920, 1040), &stored, QRect(QPoint(7, 9), stored)},
        {QRect(), nullptr, QRect(7, 9, 800, 600)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VprWindowStartGeometry(c.Available, c.Stored, QPoint(7, 9)), c.Expected) << c.Available.width();
}

// The inner scopes matter: saving happens in the destructor, so the settings are read after the
// closing brace. The second window starts from the values saved by the first and changes just the
// state, which is then stored as 2.
TEST_F(VprFormApplicationTest, DestructionSavesThePlacementUnderItsNames)
{
    Program("WindowState", 0);
    {
        auto window = Started();
        window->resize(700, 500);
        window->move(12, 34);
    }
    auto settings = VprProgramSettings();
    EXPECT_EQ(settings->value("WindowState").toInt(), 0);
    EXPECT_EQ(settings->value("WindowHeight").toInt(), 500);
    EXPECT_EQ(settings->value("WindowWidth").toInt(), 700);
    EXPECT_EQ(settings->value("WindowLeft").toInt(), 12);
    EXPECT_EQ(settings->value("WindowTop").toInt(), 34);
    {
        auto window = Started();
        window->setWindowState(Qt::WindowMaximized);
    }
    EXPECT_EQ(VprProgramSettings()->value("WindowState").toInt(), 2);
}

TEST_F(VprFormApplicationTest, ClosePromptModeOutsideItsRangeAsks)
{
    const struct { std::optional<int> Mode; bool Asks; } cases[] = {
        {std::nullopt, true}, {-1, true}, {3, true}, {1, true}, {2, true}, {0, false},
    };
    // Out-of-range modes -1 and 3 behave like a missing one and ask; 0 is the one value here that
    // closes without a prompt.
    for (const auto& c : cases) {
        VprFrameworkSettings()->clear();
        if (c.Mode) Framework("ClosePromptMode", *c.Mode);
        auto window = Started();
        window->show();
        bool asked = false;
        // The answer is registered before close(), because the prompt has to be answered while
        // close() is still running; the checks after it rely on that.
        if (c.Asks)
            AnswerModal<TVprFormClosePrompt>([&](TVprFormClosePrompt* prompt) {
                asked = true;
                EXPECT_EQ(prompt->windowTitle(), QString("Выход из приложения"));
                EXPECT_TRUE(prompt->CloseButton()->isEnabled());
                prompt->CancelButton()->click();
            });
        window->close();
        // The label -100 marks the missing mode, since -1 is a real case in this table.
        EXPECT_EQ(asked, c.Asks) << (c.Mode ? *c.Mode : -100);
        EXPECT_EQ(window->isVisible(), c.Asks) << "cancelling keeps the window";
    }
}

TEST_F(VprFormApplicationTest, ExitPostsExactlyOneExitRequestAndKeepsTheWindow)
{
    auto window = Started();
    window->show();
    EXPECT_EQ(window->Shows, 1);
    AnswerModal<TVprFormClosePrompt>([](TVprFormClosePrompt* prompt) {
        EXPECT_TRUE(prompt->ExitButton()->isDefault());
        prompt->ExitButton()->click();
    });
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Exits, 0) << "the request travels through the event loop";
    // One pass would deliver the request; the second pass gives a wrongly repeated request the
    // chance to show up in the counter.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->Exits, 1);
    // Still 1, so the exit request was not taken for another start message.
    EXPECT_EQ(window->Initialized, 1);

    AnswerModal<TVprFormClosePrompt>([](TVprFormClosePrompt* prompt) { prompt->CloseButton()->click(); });
    window->close();
    EXPECT_FALSE(window->isVisible()) << "\"Закрыть\" closes at once";
    QCoreApplication::processEvents();
    EXPECT_EQ(window->Exits, 1);
}

TEST_F(VprFormApplicationTest, DesktopModeAlwaysAsksAndCannotJustClose)
{
    // Mode 0 would close without asking in a normal window, as the mode test shows, so a prompt
    // here proves that desktop mode overrides it.
    Framework("DesktopMode", 1);
    Framework("ClosePromptMode", 0);
    Program("WindowState", 0);
    auto window = Started();
    EXPECT_TRUE(window->IsDesktopMode());
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "a fixed-size window";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    window->show();
    // Starts as true so that the test fails if the prompt never appears and the lambda does not
    // run.
    bool closeEnabled = true;
    AnswerModal<TVprFormClosePrompt>([&](TVprFormClosePrompt* prompt) {
        closeEnabled = prompt->CloseButton()->isEnabled();
        prompt->reject();
    });
    window->close();
    EXPECT_FALSE(closeEnabled);
    EXPECT_TRUE(window->isVisible());

    // The state is checked after the event loop has run, which gives the window the chance to
    // react to the change and restore itself.
    window->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized) << "minimising is undone";
}

} // namespace
} // namespace Vek
