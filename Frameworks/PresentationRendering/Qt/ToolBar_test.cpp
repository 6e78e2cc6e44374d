/*
 * Checks the tool bar's placement, overflow, caption prefixes, screen tips and shortcut
 * registration on real widgets inside a shown window. The fixture gives each test a fresh bar 600
 * pixels wide; the test fills it through the two Add helpers and lets Relayout or a resize place
 * the controls before it reads positions. Expected caption widths come from font metrics at run
 * time, so the numbers hold for whatever font is in use. The tip test calls ShowTip itself instead
 * of waiting for the timer.
 */
#include "Frameworks/PresentationRendering/Qt/ToolBar.h"

#include "Frameworks/PresentationRendering/Qt/Hooks.h"
#include "Frameworks/PresentationRendering/Qt/Popup.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace Vek {
namespace {

class ToolBarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication(); }

    // The starting width of 10 matters: the placement test expects the button to grow to exactly
    // 10 plus the width of its caption. The item takes ownership of the button, so callers only
    // borrow both pointers.
    TVprToolItem* AddButton(const QString& caption, bool beginsGroup = false, bool placeLast = false)
    {
        auto* item = new TVprToolItem(FBar, QPixmap(), caption, QStringLiteral("Подсказка"), beginsGroup, placeLast);
        auto* button = new QPushButton;
        button->resize(10, 24);
        item->SetControl(button);
        return item;
    }

    TVprToolItem* AddEdit(const QString& caption, int width, bool placeLast = false)
    {
        auto* item = new TVprToolItem(FBar, QPixmap(), caption, QString(), false, placeLast);
        auto* edit = new QLineEdit;
        edit->resize(width, 20);
        item->SetControl(edit);
        return item;
    }

    void SetUp() override
    {
        // The window has no layout, so the bar keeps the 600 pixels set here, which the tests
        // calculate with.
        FWindow = std::make_unique<QWidget>();
        FWindow->resize(600, 100);
        FBar = new TVprToolBar(FWindow.get());
        FBar->resize(600, TVprToolBar::DefaultHeight);
        FWindow->show();
    }

    // Owns the bar through Qt's parent link; once it is reset, FBar must not be used.
    std::unique_ptr<QWidget> FWindow;
    TVprToolBar* FBar = nullptr;
};

TEST_F(ToolBarTest, PlacesLeftItemsWithGapsAndRightItemsAgainstTheEdge)
{
    TVprToolItem* a = AddButton(QStringLiteral("Добавить"));
    TVprToolItem* b = AddButton(QStringLiteral("Удалить"));
    TVprToolItem* c = AddButton(QStringLiteral("Обновить"), true);
    TVprToolItem* r = AddEdit(QString(), 100, true);
    FBar->Relayout();

    const int captionWidth = a->Control()->fontMetrics().horizontalAdvance(QStringLiteral("Добавить"));
    EXPECT_EQ(a->Control()->width(), 10 + captionWidth);
    EXPECT_EQ(a->X(), TVprToolBar::GripWidth);
    // Items of one group stand ItemGap (4) apart; c begins a group, so GroupGap (11) comes before
    // it.
    EXPECT_EQ(b->X(), a->X() + a->FullWidth() + 4);
    EXPECT_EQ(c->X(), b->X() + b->FullWidth() + 11);
    EXPECT_EQ(r->X() + r->FullWidth(), 600 - 4);
    EXPECT_EQ(FBar->LeftItemCount(), 3);
    EXPECT_FALSE(FBar->IsOverflowing());
    // Controls stand vertically centred.
    EXPECT_EQ(a->Control()->y(), TVprToolBar::DefaultHeight / 2 - 12);
}

TEST_F(ToolBarTest, NarrowingMovesTheRightmostLeftItemsIntoTheOverflowMenu)
{
    TVprToolItem* a = AddEdit(QStringLiteral("Поиск"), 150);
    TVprToolItem* b = AddEdit(QString(), 150);
    TVprToolItem* r = AddEdit(QString(), 120, true);
    FBar->Relayout();
    EXPECT_FALSE(FBar->IsOverflowing());
    EXPECT_TRUE(FBar->IsOnBar(b));

    // The left controls alone need 10 + 150 + 4 + 150 = 314 pixels, and the right one another 120,
    // so 350 cannot hold them all. No Relayout call follows: the resize itself has to trigger it.
    FBar->resize(350, TVprToolBar::DefaultHeight);
    EXPECT_TRUE(FBar->IsOverflowing());
    EXPECT_TRUE(FBar->IsOnBar(a));
    EXPECT_FALSE(FBar->IsOnBar(b));
    EXPECT_EQ(b->Control()->parentWidget(), FBar->OverflowMenu());
    // Qt hides a widget when it gets a new parent, so the move must show it again. isHidden reads
    // the control's own flag and is false even while the menu is closed, where isVisible would not
    // do.
    EXPECT_FALSE(b->Control()->isHidden());
    // The right item stays on the bar and leaves room for the overflow button.
    EXPECT_TRUE(FBar->IsOnBar(r));
    EXPECT_EQ(r->X() + r->FullWidth(), 350 - 4 - TVprToolBar::OverflowButtonWidth);

    FBar->resize(600, TVprToolBar::DefaultHeight);
    EXPECT_FALSE(FBar->IsOverflowing());
    EXPECT_TRUE(FBar->IsOnBar(b));
}

TEST_F(ToolBarTest, CaptionPrefixPrecedesControlsOtherThanButtons)
{
    TVprToolItem* edit = AddEdit(QStringLiteral("Найти"), 100);
    FBar->Relayout();
    // The caption is measured in the bar's font, not the edit's, with 8 pixels added.
    const int prefix = FBar->fontMetrics().horizontalAdvance(QStringLiteral("Найти")) + 8;
    EXPECT_EQ(edit->PrefixWidth(), prefix);
    EXPECT_EQ(edit->Control()->x(), edit->X() + prefix);
    edit->SetShowCaption(0);
    EXPECT_EQ(edit->PrefixWidth(), 0);
}

TEST_F(ToolBarTest, TipWaitsBeforeShowingAndSwitchesAtOnceWhileShown)
{
    TVprToolItem* a = AddButton(QStringLiteral("Полужирный"));
    TVprToolItem* b = AddButton(QStringLiteral("Курсив"));
    a->SetShortCut(QStringLiteral("Ctrl+B"));
    FBar->Relayout();

    // geometry() is relative to the parent, which is the bar for both buttons, so its centre is
    // already in the coordinates TrackPointer expects.
    FBar->TrackPointer(a->Control()->geometry().center());
    EXPECT_EQ(FBar->HotItem(), a);
    EXPECT_TRUE(FBar->IsTipPending());
    EXPECT_FALSE(FBar->Tip()->IsShown());
    FBar->ShowTip(); // what the 1200 ms timer does
    ASSERT_TRUE(FBar->Tip()->IsShown());
    EXPECT_EQ(FBar->Tip()->Title(), QStringLiteral("Полужирный (Ctrl+B)"));

    FBar->TrackPointer(b->Control()->geometry().center());
    EXPECT_FALSE(FBar->IsTipPending());
    EXPECT_EQ(FBar->Tip()->Title(), QStringLiteral("Курсив"));

    // Off every item: the tip goes.
    FBar->TrackPointer(QPoint(590, 2));
    EXPECT_FALSE(FBar->Tip()->IsShown());
    EXPECT_EQ(FBar->HintItem(), nullptr);
}

TEST_F(ToolBarTest, ShortcutsAreRegisteredWithTheKeyboardHookWhileTheControlLives)
{
    // Counts entries, not subscriptions, so a control registered twice gives 2.
    auto registered = [](QWidget* control) {
        int count = 0;
        for (const auto& subscription : TVprKeyboard::Instance()->Subscriptions())
            for (const auto& c : subscription->Controls)
                if (c.data() == control) ++count;
        return count;
    };
    TVprToolItem* a = AddButton(QStringLiteral("Удалить"));
    QWidget* first = a->Control();
    a->SetShortCut(QStringLiteral("Ctrl+Shift+P"));
    EXPECT_EQ(registered(first), 1);
    a->SetShortCut(QStringLiteral("Ctrl+Shift+P"));
    EXPECT_EQ(registered(first), 1);

    // A new control takes the registration over.
    auto* second = new QPushButton;
    // Frees the first button, so the pointer first is dangling from here on.
    a->SetControl(second);
    EXPECT_EQ(registered(second), 1);
    a->SetShortCut(QString());
    EXPECT_EQ(registered(second), 0);
    a->SetShortCut(QStringLiteral("Ctrl+L"));

    // A control freed elsewhere is forgotten.
    delete a->Control();
    EXPECT_EQ(a->Control(), nullptr);
    EXPECT_FALSE(FBar->HasVisibleItems());
    delete a;
    EXPECT_EQ(FBar->ItemCount(), 0);
}

TEST_F(ToolBarTest, GoesWithItsWindowWhileItemsOverflow)
{
    // The three need at least 10 + 300 + 4 + 150 + 200 = 664 pixels of the 600, which pushes b
    // into the menu.
    AddEdit(QString(), 300);
    TVprToolItem* b = AddEdit(QString(), 150);
    AddEdit(QString(), 200, true);
    FBar->Relayout();
    ASSERT_FALSE(FBar->IsOnBar(b));
    // Freeing the last item would bring b back onto the bar: not while the
    // window goes.
    FWindow.reset();
}

} // namespace
} // namespace Vek
