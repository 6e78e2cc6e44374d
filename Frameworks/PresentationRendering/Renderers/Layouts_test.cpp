// The renderers of splitters, trees, page lists and bars, driven through the
// presentation store as the server drives them.
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"

#include "Frameworks/Presentation/Bars.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Pages.h"
#include "Frameworks/Presentation/Splitters.h"
#include "Frameworks/Presentation/Trees.h"
#include "Frameworks/PresentationRendering/Qt/NavBar.h"
#include "Frameworks/PresentationRendering/Qt/PageControl.h"
#include "Frameworks/PresentationRendering/Qt/Splitter.h"
#include "Frameworks/PresentationRendering/Qt/TreeView.h"
#include "Frameworks/PresentationRendering/Renderers/Layouts.h"
#include "Frameworks/PresentationRendering/Renderers/NavBar.h"
#include "Frameworks/PresentationRendering/Renderers/Pages.h"
#include "Frameworks/PresentationRendering/Renderers/Splitters.h"
#include "Frameworks/PresentationRendering/Renderers/Trees.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace Vek {
namespace {

// Fixture for tests that work in both directions: a change to a model is checked on the Qt widget,
// and input to the widget is checked on the model. Tests call Flush between the two, since they
// expect the other side to have followed only after it.
class LayoutRenderers : public Testing::RenderingFixture {
protected:
    // Runs before each test, so the registration is repeated for each one; it has to come before
    // the first Render, which looks for a renderer by the model's class.
    void SetUp() override
    {
        RenderingFixture::SetUp();
        VprRegisterLayoutRenderers();
    }
    // Creates the renderer through the application rather than directly, so the registration is
    // exercised too. The cast gives null when the renderer is missing or of another type than R.
    // The size matters to the callers: their expected pixels are worked out from it, for example
    // 200 as a quarter of the default width of 800.
    template <class R>
    R* Render(TVfpControl* model, QSize size = QSize(800, 400))
    {
        auto* renderer = dynamic_cast<R*>(App->CreateRenderer(nullptr, model));
        if (!renderer) return nullptr;
        renderer->Control()->resize(size);
        renderer->Control()->show();
        Flush();
        return renderer;
    }

    // A splitter between two trees, as the server builds one; a position of 0
    // is the one a new splitter starts with.
    TVfpSplitter* AddSplitter(std::uint8_t orientation, std::uint8_t alignment, double position = 0)
    {
        // The two trees are added to the store before the change below makes them the splitter's
        // parts. The parts and the position are then set in one change.
        auto* splitter = Add(std::make_unique<TVfpSplitter>(orientation, alignment, true));
        auto* first = Add(std::make_unique<TVfpTree>());
        auto* second = Add(std::make_unique<TVfpTree>());
        Change(splitter, [&](TVfpSplitter& s) {
            s.SetFirstControl(Server, first);
            s.SetSecondControl(Server, second);
            s.Position = position;
        });
        return splitter;
    }

    // Drags the splitter's bar from `start` (on the bar) to `to` (on the panel).
    static void DragBar(TVprSplitterRenderer* r, QPoint start, QPoint to)
    {
        // Points on the panel are converted to the bar's own coordinates because the events are
        // delivered to the bar. QWidget::mapFrom requires the panel to be an ancestor of the bar.
        TVprSplitter* bar = r->Bar();
        QTest::mousePress(bar, Qt::LeftButton, {}, start);
        const QPoint target = bar->mapFrom(r->Panel(), to);
        // Built by hand so that the move carries the left button as held, and sent synchronously,
        // so the bar has handled it before the release position is computed.
        QMouseEvent move(QEvent::MouseMove, target, bar->mapToGlobal(target), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        // The bar has followed the pointer: the release is where it now is.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFrom(r->Panel(), to));
        Flush();
    }

    // Tree is set on nested nodes as well as on top-level ones; a null parent makes a top-level
    // node. Add takes over the node, and the plain pointer it returns is what tests use to change
    // it and to find its item.
    TVfpTreeNode* AddNode(TVfpTree* tree, const char* caption, TVfpTreeNode* parent = nullptr, int order = 0)
    {
        auto n = std::make_unique<TVfpTreeNode>();
        n->Tree = tree;
        n->Parent = parent;
        n->Caption = caption;
        n->Order = order;
        return Add(std::move(n));
    }
};

// ---------------------------------------------------------------------------
// Splitter

TEST_F(LayoutRenderers, SplitterSizesTheFixedPartFromTheSignedShare)
{
    // The sign tells which side the share is measured from. With the first part fixed, -0.25 gives
    // it a quarter of the width, 200 of 800, while 0.25 leaves a quarter to the other part, so the
    // first gets 600. Widened to 1000, the same shares give 250 and 750.
    for (const auto& [position, expected, wider] : {std::tuple{-0.25, 200, 250}, std::tuple{0.25, 600, 750}}) {
        auto* splitter = AddSplitter(TVfpSplitter::SideBySide, TVfpSplitter::FirstFixed, position);
        auto* r = Render<TVprSplitterRenderer>(splitter);
        ASSERT_NE(r, nullptr);
        QWidget* fixed = r->FixedRenderer()->Control();
        EXPECT_EQ(fixed->width(), expected);
        // The bar begins exactly where the fixed part ends, so its left edge equals that part's
        // width.
        EXPECT_EQ(r->Bar()->geometry().left(), expected);
        r->Control()->resize(1000, 400);
        EXPECT_EQ(fixed->width(), wider);
        r->Release();
        Flush();
    }
}

TEST_F(LayoutRenderers, DraggingTheBarWritesTheShareAndHidingTheFixedPartHidesTheBar)
{
    auto* splitter = AddSplitter(TVfpSplitter::SideBySide, TVfpSplitter::FirstFixed, -0.25);
    auto* r = Render<TVprSplitterRenderer>(splitter);
    TVprSplitter* bar = r->Bar();
    // The bar starts at 200 and is dropped at 400 of 800 pixels: a share of one half. It stays
    // negative, as the starting position was.
    DragBar(r, QPoint(1, 10), QPoint(400, 10));
    EXPECT_DOUBLE_EQ(splitter->Position, -0.5);

    // The cast holds because AddSplitter made a tree the first control. With the first part fixed,
    // hiding that tree leaves the bar nothing to size.
    Change(static_cast<TVfpTree*>(splitter->FirstControl), [](TVfpTree& t) { t.Hidden = true; });
    Flush();
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(LayoutRenderers, SplitterThatStartsWithoutAPositionStoresAShareWhenDragged)
{
    // No position is passed, so the splitter keeps 0. Stacked with the second part fixed, the
    // share is one of the height and is measured from the bottom.
    auto* splitter = AddSplitter(TVfpSplitter::Stacked, TVfpSplitter::SecondFixed);
    auto* r = Render<TVprSplitterRenderer>(splitter, QSize(300, 500));
    DragBar(r, QPoint(10, 1), QPoint(10, 400));
    // The second part (bottom) is 100 of 500 pixels: a share of 0.2, never 100 pixels.
    EXPECT_DOUBLE_EQ(splitter->Position, 0.2);
    // A server change makes the bar read the position again: the part keeps its size.
    Change(splitter, [](TVfpSplitter&) {});
    Flush();
    EXPECT_EQ(r->FixedRenderer()->Control()->height(), 100);
}

// ---------------------------------------------------------------------------
// Tree

struct TTreeModel {
    TVfpTree* Tree = nullptr;
    std::vector<TVfpTreeNode*> Nodes;
};

TEST_F(LayoutRenderers, TreeSortsByCaptionOrByOrderAndFollowsItsNodes)
{
    auto* tree = Add(std::make_unique<TVfpTree>());
    // Caption and order disagree on purpose: "Бета" has order 0 and "Альфа" order 1, so the two
    // ways of sorting give opposite results and the check can tell them apart.
    auto* b = AddNode(tree, "Бета", nullptr, 0);
    auto* a = AddNode(tree, "Альфа", nullptr, 1);
    auto* child = AddNode(tree, "Дочерний", b);
    auto* grandchild = AddNode(tree, "Внук", child);
    auto* r = Render<TVprTreeRenderer>(tree);
    ASSERT_NE(r, nullptr);
    TVprTreeWidget* w = r->TreeControl();
    ASSERT_EQ(w->topLevelItemCount(), 2);
    EXPECT_EQ(w->topLevelItem(0)->text(0), QStringLiteral("Альфа"));
    // The item is remembered so that its address can be compared after sorting; a rebuilt tree
    // would have a new item for the same node.
    QTreeWidgetItem* before = r->ItemOf(a);
    Change(tree, [](TVfpTree& t) { t.Ordered = true; });
    Flush();
    EXPECT_EQ(w->topLevelItem(0)->text(0), QStringLiteral("Бета"));
    EXPECT_EQ(r->ItemOf(a), before); // no rebuild

    // Re-parenting moves the whole subtree.
    Change(child, [&](TVfpTreeNode& n) { n.Parent = a; });
    Flush();
    EXPECT_EQ(r->ItemOf(child)->parent(), r->ItemOf(a));
    EXPECT_EQ(r->ItemOf(grandchild)->parent(), r->ItemOf(child));

    // Deleting a node takes its subtree and leaves no mapping behind.
    Delete(a);
    Flush();
    // Only "Бета" is left at the top level. Its former child had been moved under the deleted
    // node, so that child and the grandchild go too.
    EXPECT_EQ(w->topLevelItemCount(), 1);
    EXPECT_EQ(r->ItemOf(a), nullptr);
    EXPECT_EQ(r->ItemOf(child), nullptr);
    EXPECT_EQ(r->ItemOf(grandchild), nullptr);
}

TEST_F(LayoutRenderers, TreeWritesTheUsersSelectionAndExpandingButNotTheServersOwn)
{
    auto* tree = Add(std::make_unique<TVfpTree>());
    auto* root = AddNode(tree, "Корень");
    auto* leaf = AddNode(tree, "Лист", root);
    auto* r = Render<TVprTreeRenderer>(tree);
    TVprTreeWidget* w = r->TreeControl();
    // Expanding and selecting through the widget stand in for the user's actions, and each is
    // expected to reach the model: Expanded on the node, SelectedNode on the tree.
    w->expandItem(r->ItemOf(root));
    Flush();
    EXPECT_TRUE(root->Expanded);
    w->setCurrentItem(r->ItemOf(leaf));
    Flush();
    EXPECT_EQ(tree->SelectedNode, leaf);

    // The server selects the root: the tree follows and writes nothing back.
    Change(tree, [&](TVfpTree& t) { t.SelectedNode = root; });
    Flush();
    EXPECT_EQ(w->currentItem(), r->ItemOf(root));
    EXPECT_EQ(tree->SelectedNode, root);
    // A changed caption keeps the focus where the model has it.
    Change(leaf, [](TVfpTreeNode& n) { n.Caption = "Лист 2"; });
    Flush();
    EXPECT_EQ(w->currentItem(), r->ItemOf(root));
}

// ---------------------------------------------------------------------------
// Page list

TEST_F(LayoutRenderers, PageListOrdersTabsBlinksBackgroundHighlightsAndWritesTheActivePage)
{
    auto* list = Add(std::make_unique<TVfpPageList>());
    auto page = [&](const char* caption, int order) {
        auto p = std::make_unique<TVfpPage>();
        p->Parent = list;
        p->Caption = caption;
        p->Order = order;
        return Add(std::move(p));
    };
    // The page with the higher order is created first, so the tabs can come out right only if they
    // are placed by Order and not by creation.
    auto* second = page("Второй", 1);
    auto* first = page("Первый", 0);
    Change(list, [&](TVfpPageList& l) { l.ActivePage = first; });
    auto* r = Render<TVprPageListRenderer>(list);
    ASSERT_NE(r, nullptr);
    TVprPageControl* control = r->PageControl();
    ASSERT_EQ(control->count(), 2);
    EXPECT_EQ(control->tabText(0), QStringLiteral("Первый"));
    EXPECT_EQ(control->currentIndex(), 0);

    // The second page is in the background while the first is active, so highlighting it makes the
    // tab at index 1 blink.
    Change(second, [](TVfpPage& p) { p.Highlighted = true; });
    Flush();
    EXPECT_TRUE(control->TabBlinking(1));
    // The user picks the second tab: the model hears of it; once active it stops blinking.
    QTest::mouseClick(control->tabBar(), Qt::LeftButton, {}, control->tabBar()->tabRect(1).center());
    Flush();
    EXPECT_EQ(list->ActivePage, second);
    Change(second, [](TVfpPage& p) { p.Highlighted = false; });
    Flush();
    EXPECT_FALSE(control->TabBlinking(1));

    // Hiding the active page hides its tab.
    Change(second, [](TVfpPage& p) { p.Hidden = true; });
    Flush();
    // A hidden page keeps its tab and its index in the control; only the tab's visibility changes,
    // which is why index 1 is still asked for.
    EXPECT_FALSE(control->isTabVisible(1));
}

TEST_F(LayoutRenderers, CaptionlessPagesHave56PixelTabsAndMiddleClickAsksToClose)
{
    auto* list = Add(std::make_unique<TVfpPageList>());
    Change(list, [](TVfpPageList& l) { l.AllowPagesReorder = true; });
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<TVfpPage>();
        p->Parent = list;
        p->Order = i;
        Add(std::move(p));
    }
    auto* r = Render<TVprPageListRenderer>(list);
    TVprPageControl* control = r->PageControl();
    EXPECT_EQ(control->TabWidth(), 56);
    QTest::mouseClick(control->tabBar(), Qt::MiddleButton, {}, control->tabBar()->tabRect(1).center());
    Flush();
    // The request to close shows up in the store as an event object. There must be exactly one,
    // and its sender must be the page behind the clicked tab, found back from the tab's sheet.
    const auto asked = Instances<TVfpCloseQueryEvent>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->Sender, r->PageOfSheet(control->widget(1)));
}

// ---------------------------------------------------------------------------
// Bars

TEST_F(LayoutRenderers, ExplorerBarDraggingTheThirdGroupToTheTopRewritesOnlyMovedOrders)
{
    auto* bar = Add(std::make_unique<TVfpExplorerBar>());
    std::vector<TVfpExplorerBarItem*> items;
    for (int i = 0; i < 3; ++i) {
        auto item = std::make_unique<TVfpExplorerBarItem>();
        item->Parent = bar;
        item->Caption = "Группа " + std::to_string(i);
        item->Order = i;
        items.push_back(Add(std::move(item)));
    }
    // The middle group is the one made not collapsable; the last group stays collapsable, as the
    // click at the end relies on it.
    Change(items[1], [](TVfpExplorerBarItem& i) { i.Collapsable = false; });
    auto* r = Render<TVprExplorerBarRenderer>(bar);
    ASSERT_NE(r, nullptr);
    TVprNavBar* w = r->Bar();
    ASSERT_EQ(w->GroupCount(), 3);
    EXPECT_FALSE(w->Group(1)->Expandable());
    QWidget* from = w->Group(2)->Header();
    QWidget* to = w->Group(0)->Header();
    QTest::mousePress(from, Qt::LeftButton, {}, QPoint(10, 10));
    // The release is sent to the header that was pressed, since Qt keeps delivering mouse events
    // to the pressed widget during a drag. Its position, though, lies over the first group's
    // header, expressed in the pressed header's coordinates.
    QMouseEvent release(QEvent::MouseButtonRelease, from->mapFromGlobal(to->mapToGlobal(QPoint(10, 10))),
                        to->mapToGlobal(QPoint(10, 10)), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(from, &release);
    Flush();
    // The dragged item goes from 2 to 0 and pushes the others down by one: 0 becomes 1 and 1
    // becomes 2.
    EXPECT_EQ(items[2]->Order, 0);
    EXPECT_EQ(items[0]->Order, 1);
    EXPECT_EQ(items[1]->Order, 2);

    // Collapsing a group writes it.
    QTest::mouseClick(w->Group(0)->Header(), Qt::LeftButton, {}, QPoint(10, 10));
    Flush();
    // Group 0 is now the dragged item, so the click on its header collapses items[2] and not
    // items[0].
    EXPECT_TRUE(items[2]->Collapsed);
}

TEST_F(LayoutRenderers, CompactNavigationPaneShowsNoGroupButtonsAndWritesTheChosenItem)
{
    for (const std::uint8_t behaviour : {TVfpNavigationBar::BehaviourDefault, TVfpNavigationBar::BehaviourCompact}) {
        auto* bar = Add(std::make_unique<TVfpNavigationBar>());
        Change(bar, [&](TVfpNavigationBar& b) { b.Behaviour = behaviour; });
        std::vector<TVfpNavigationBarItem*> items;
        for (int i = 0; i < 2; ++i) {
            auto item = std::make_unique<TVfpNavigationBarItem>();
            item->Parent = bar;
            item->Caption = "Страница " + std::to_string(i);
            item->Order = i;
            items.push_back(Add(std::move(item)));
        }
        // The selection is set in a second change because the items name the bar as their parent
        // and so are created after it. The second item is chosen so that a pane that merely opened
        // its first group would fail.
        Change(bar, [&](TVfpNavigationBar& b) { b.SelectedItem = items[1]; });
        auto* r = Render<TVprNavigationBarRenderer>(bar);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->ItemOfGroup(r->Bar()->ActiveGroup()), items[1]);
        EXPECT_EQ(r->Bar()->ShowGroupCaptions(), behaviour != TVfpNavigationBar::BehaviourCompact);
        // The click is tried only in the default behaviour, as the compact pane shows no group
        // captions to press.
        if (behaviour == TVfpNavigationBar::BehaviourDefault) {
            QToolButton* first = nullptr;
            // The button is found by its caption, and hidden buttons are passed over so that the
            // click lands on one the user could press.
            for (auto* b : r->Bar()->findChildren<QToolButton*>())
                if (b->isVisible() && b->text() == QStringLiteral("Страница 0")) first = b;
            ASSERT_NE(first, nullptr);
            QTest::mouseClick(first, Qt::LeftButton);
            Flush();
            EXPECT_EQ(bar->SelectedItem, items[0]);
        }
        // Released before the next round builds another bar and renderer for the other behaviour.
        r->Release();
        Flush();
    }
}

} // namespace
} // namespace Vek
