// The own controls of the renderers, driven as a user would (offscreen).
#include "Frameworks/PresentationRendering/Qt/NavBar.h"
#include "Frameworks/PresentationRendering/Qt/PageControl.h"
#include "Frameworks/PresentationRendering/Qt/Ribbon.h"
#include "Frameworks/PresentationRendering/Qt/Splitter.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QTest>

namespace Vek {
namespace {

// ---------------------------------------------------------------------------
// Splitter

struct TSplitCase {
    // The edge of the panel that the fixed part sits at.
    TVprSplitSide Side;
    // Signed share of the panel, where the sign tells whose share it is; 0 means that no position
    // is set.
    double Position;
    // Size of the panel along the split: its width for Left and Right, its height for Top and
    // Bottom.
    int Extent;
    // Size in pixels the fixed part should get along the same direction.
    int Expected;
};

// Holds no state of its own; each row of the table below becomes a separate test.
class SplitterSizes : public ::testing::TestWithParam<TSplitCase> {};

// For Left and Top a negative share belongs to the fixed part: -0.25 of 800 is 200. A positive one
// belongs to the other side, so 0.25 leaves the fixed part 800 - 200 = 600. For Right and Bottom
// the signs swap. The bar's own thickness is not taken off, or the second case would come out
// below 600.
TEST_P(SplitterSizes, ProportionOfTheSideThatOwnsIt)
{
    const auto& c = GetParam();
    TVprSplitPanel panel;
    auto* fixed = new QWidget;
    panel.SetFixed(fixed, c.Side);
    panel.SetFill(new QWidget);
    auto* bar = new TVprSplitter(&panel);
    bar->SetPosition(c.Position);
    // A zero position is passed as not proportional, which is the row that expects the minimum of
    // 1 pixel.
    bar->SetProportional(c.Position != 0);
    panel.SetBar(bar);
    const bool horizontal = c.Side == TVprSplitSide::Left || c.Side == TVprSplitSide::Right;
    // Only the direction of the split gets the tested extent; 300 across it is arbitrary and plays
    // no part in the result.
    panel.resize(horizontal ? c.Extent : 300, horizontal ? 300 : c.Extent);
    panel.show();
    EXPECT_EQ(horizontal ? fixed->width() : fixed->height(), c.Expected);
}

// Test names may hold letters and digits but no sign or decimal point, so the sign is spelled out
// and the share given in thousandths: Left, -0.25, 800 becomes "LeftMinus250In800". The names must
// differ between rows. The array is indexed by the enumerator's value, so its order has to match
// TVprSplitSide.
std::string SplitCaseName(const ::testing::TestParamInfo<TSplitCase>& info)
{
    static const char* sides[] = {"Left", "Right", "Top", "Bottom"};
    const int permille = static_cast<int>(info.param.Position * 1000);
    return std::string(sides[static_cast<int>(info.param.Side)]) + (permille < 0 ? "Minus" : "Plus") +
           std::to_string(permille < 0 ? -permille : permille) + "In" + std::to_string(info.param.Extent);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitterSizes,
    ::testing::Values(TSplitCase{TVprSplitSide::Left, -0.25, 800, 200}, TSplitCase{TVprSplitSide::Left, 0.25, 800, 600},
                      TSplitCase{TVprSplitSide::Right, 0.25, 800, 200}, TSplitCase{TVprSplitSide::Right, -0.25, 800, 600},
                      TSplitCase{TVprSplitSide::Top, -0.4, 500, 200}, TSplitCase{TVprSplitSide::Bottom, 0.1, 500, 50},
                      // No proportion yet: the fixed part keeps its minimum.
                      TSplitCase{TVprSplitSide::Left, 0, 800, 1}),
    SplitCaseName);

// Traces one left split through two sizes. At 800 the fixed part gets 200, the bar starts at 200
// and takes 4 pixels, and the fill starts at 204. At 1000 the same share gives 250 and leaves 1000
// - 254 = 746 for the fill.
TEST(Splitter, FollowsTheContainerAndPlacesTheBarBesideTheFixedPart)
{
    TVprSplitPanel panel;
    auto* fixed = new QWidget;
    auto* fill = new QWidget;
    panel.SetFixed(fixed, TVprSplitSide::Left);
    panel.SetFill(fill);
    auto* bar = new TVprSplitter(&panel);
    bar->SetPosition(-0.25);
    bar->SetProportional(true);
    panel.SetBar(bar);
    panel.resize(800, 400);
    panel.show();
    EXPECT_EQ(fixed->width(), 200);
    EXPECT_EQ(bar->geometry().left(), 200);
    EXPECT_EQ(fill->geometry().left(), 204);
    panel.resize(1000, 400);
    EXPECT_EQ(fixed->width(), 250);
    EXPECT_EQ(fill->width(), 1000 - 254);

    // A disabled bar leaves the size alone.
    bar->SetEnabled(false);
    // A quarter of 600 would be 150; the disabled bar keeps the 250 from before.
    panel.resize(600, 400);
    EXPECT_EQ(fixed->width(), 250);
    EXPECT_EQ(bar->cursor().shape(), Qt::ArrowCursor);
    bar->SetEnabled(true);
    // Enabling the bar again brings back the cursor that shows it can be dragged.
    EXPECT_EQ(bar->cursor().shape(), Qt::SplitHCursor);
}

// Runs the same drag on both sides because the stored sign differs. 320 of 800 is 0.4, kept as
// -0.4 for Left and as 0.4 for Right, where the drag ends at 480 from the left edge.
TEST(Splitter, DraggingStoresAShareEvenForABarThatStartedInPixels)
{
    for (const auto side : {TVprSplitSide::Left, TVprSplitSide::Right}) {
        TVprSplitPanel panel;
        auto* fixed = new QWidget;
        panel.SetFixed(fixed, side);
        panel.SetFill(new QWidget);
        auto* bar = new TVprSplitter(&panel);
        bar->SetPosition(0); // no position yet
        bar->SetProportional(false);
        panel.SetBar(bar);
        panel.resize(800, 300);
        panel.show();
        int moved = 0;
        bar->OnMoved = [&] { ++moved; };
        // Drag the bar so that the fixed part becomes 320 pixels.
        const int target = side == TVprSplitSide::Left ? 320 : 800 - 320;
        // Press, move and release all go to the bar, so the target is mapped from the panel's
        // coordinates into the bar's. The move is built by hand to carry the held left button.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, 10));
        QMouseEvent move(QEvent::MouseMove, bar->mapFrom(&panel, QPoint(target, 10)), bar->mapToGlobal(bar->mapFrom(&panel, QPoint(target, 10))),
                         Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFrom(&panel, QPoint(target, 10)));
        // The whole gesture is reported once. ASSERT ends the test here, as the checks below mean
        // nothing without a finished drag.
        ASSERT_EQ(moved, 1);
        EXPECT_EQ(fixed->width(), 320);
        EXPECT_TRUE(bar->Proportional());
        EXPECT_DOUBLE_EQ(bar->Position(), side == TVprSplitSide::Left ? -0.4 : 0.4);
        // Read back as a proportion, the same place comes out at any size.
        panel.resize(1000, 300);
        // The share and not the 320 pixels was stored, so 1000 gives 0.4 * 1000 = 400.
        EXPECT_EQ(fixed->width(), 400);
    }
}

// ---------------------------------------------------------------------------
// Page control

TEST(PageControl, HighlightedBackgroundTabBlinksEvery400MsAndStopsWhenAsked)
{
    TVprPageControl pages;
    pages.addTab(new QLabel(QStringLiteral("1")), QStringLiteral("Зоны"));
    pages.addTab(new QLabel(QStringLiteral("2")), QStringLiteral("Разделы"));
    pages.resize(400, 300);
    pages.show();
    // Tab 1 lies in the background, since the first tab added is the current one.
    pages.SetTabBlinking(1, true);
    ASSERT_TRUE(pages.TabBlinking(1));
    // Count the toggles over a bounded wait: each takes 400 ms.
    bool state = pages.TabHighlighted(1);
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> toggles;
    // Three toggles take about 1.2 seconds; the 5 second limit keeps a control that does not blink
    // from hanging the test. qWait runs the event loop, without which no timer would fire.
    while (toggles.size() < 3 && clock.elapsed() < 5000) {
        QTest::qWait(10);
        if (pages.TabHighlighted(1) != state) {
            state = !state;
            toggles.push_back(clock.elapsed());
        }
    }
    ASSERT_EQ(toggles.size(), 3u);
    // Starts with the second toggle, because only the gaps between toggles are measured. The
    // bounds around 400 ms are wide to allow for the 10 ms polling and a busy machine.
    for (size_t i = 1; i < toggles.size(); ++i) {
        EXPECT_GE(toggles[i] - toggles[i - 1], 300);
        EXPECT_LE(toggles[i] - toggles[i - 1], 1200);
    }
    // Stopping must also clear the highlight, whichever half of the blink it was in.
    pages.SetTabBlinking(1, false);
    EXPECT_FALSE(pages.TabBlinking(1));
    EXPECT_FALSE(pages.TabHighlighted(1));
}

// Goes through both width rules: 56 pixels when no tab has a caption, and, for tabs at the side,
// the widest caption plus 32. A captioned tab at the top gives 0, which leaves the width
// automatic.
TEST(PageControl, CaptionlessTabsAre56WideSideTabsFitTheWidestCaption)
{
    TVprPageControl pages;
    pages.addTab(new QWidget, QString());
    pages.addTab(new QWidget, QString());
    // ComputeTabWidth only works out a value; it takes SetTabWidth to make the tabs use it.
    pages.SetTabWidth(pages.ComputeTabWidth());
    EXPECT_EQ(pages.TabWidth(), 56);
    EXPECT_EQ(pages.TabBar()->tabSizeHint(0).width(), 56);
    EXPECT_GE(pages.TabBar()->tabSizeHint(0).height(), TVprPageControl::TabHeight);

    pages.setTabText(1, QStringLiteral("Настройки"));
    EXPECT_EQ(pages.ComputeTabWidth(), 0); // top: automatic
    pages.SetPagesPosition(2);
    QFont bold = pages.TabBar()->font();
    // The expected width is measured in bold, so a caption drawn bold still fits its tab.
    bold.setBold(true);
    EXPECT_EQ(pages.ComputeTabWidth(), QFontMetrics(bold).horizontalAdvance(QStringLiteral("Настройки")) + 32);
}

// Closing is left to the handler: the control passes the tab's index to OnCloseRequest and keeps
// the tab, so the count is still 2 afterwards.
TEST(PageControl, MiddleClickAndCloseButtonAskToCloseWithoutClosing)
{
    TVprPageControl pages;
    pages.addTab(new QWidget, QStringLiteral("Первая"));
    pages.addTab(new QWidget, QStringLiteral("Вторая"));
    pages.SetCloseButtonVisible(true);
    pages.resize(400, 200);
    pages.show();
    std::vector<int> asked;
    pages.OnCloseRequest = [&](int i) { asked.push_back(i); };
    QTest::mouseClick(pages.TabBar(), Qt::MiddleButton, {}, pages.TabBar()->tabRect(1).center());
    EXPECT_EQ(asked, (std::vector<int>{1}));
    EXPECT_EQ(pages.count(), 2);

    // The user picking a tab is reported; the program setting one is too, and the
    // renderer tells the two apart by whether input is being handled.
    std::vector<int> active;
    // Set only now, so the list holds nothing from adding the tabs or from the middle click.
    pages.OnActiveChanged = [&](int i) { active.push_back(i); };
    QTest::mouseClick(pages.TabBar(), Qt::LeftButton, {}, pages.TabBar()->tabRect(1).center());
    EXPECT_EQ(active, (std::vector<int>{1}));
}

// Peeking shows a page without choosing it: currentIndex and PeekTab become 1 while
// OnActiveChanged stays silent. A click inside the page then turns the peek into a choice, which
// resets PeekTab to -1 and reports the tab.
TEST(PageControl, RestingOnABackgroundTabPeeksAtItAndAClickInThePageKeepsIt)
{
    TVprPageControl pages;
    auto* first = new QLabel(QStringLiteral("1"));
    auto* second = new QLabel(QStringLiteral("2"));
    pages.addTab(first, QStringLiteral("Зоны"));
    pages.addTab(second, QStringLiteral("Разделы"));
    pages.SetAutoActivate(true);
    pages.resize(400, 300);
    pages.show();
    std::vector<int> active;
    pages.OnActiveChanged = [&](int i) { active.push_back(i); };
    const QPoint over = pages.TabBar()->tabRect(1).center();
    // A move with no button held, which is what resting the pointer on a tab looks like to the tab
    // bar.
    QMouseEvent move(QEvent::MouseMove, over, pages.TabBar()->mapToGlobal(over), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(pages.TabBar(), &move);
    QElapsedTimer clock;
    clock.start();
    while (pages.currentIndex() != 1 && clock.elapsed() < 5000) QTest::qWait(20);
    ASSERT_EQ(pages.currentIndex(), 1);
    // The lower bound makes sure the peek waits and does not come as soon as the pointer crosses
    // the tab.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(pages.PeekTab(), 1);
    EXPECT_TRUE(active.empty()); // shown, not chosen
    // The click goes to the page's label and not to the page control, which must notice it all the
    // same.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(pages.PeekTab(), -1);
    EXPECT_EQ(active, (std::vector<int>{1}));
}

// ---------------------------------------------------------------------------
// Ribbon

std::unique_ptr<TVprRibbonButton> Button(const QString& caption, int32_t order)
{
    auto b = std::make_unique<TVprRibbonButton>();
    b->SetCaption(caption);
    // The key ArrangeAll sorts by within a bar; smaller keys come first.
    b->Order = order;
    return b;
}

// The keys are 512, 261 and 768, so sorting swaps the first two buttons and leaves the third at
// the end. The separator wish of the third becomes BeginGroup on its link.
TEST(Ribbon, ArrangingSortsByKeyHidesEmptyBarsAndSeparatesVisibleItems)
{
    TVprRibbon ribbon;
    const int tab = ribbon.AddTab(QStringLiteral("Главная"));
    // With a single tab there is nothing to choose, so no headers show; the second tab added below
    // brings them up.
    EXPECT_FALSE(ribbon.TabHeadersVisible());
    auto* bar = ribbon.AddBar(QStringLiteral("Файл"));
    ribbon.PlaceBar(bar, tab);
    bar->Append(Button(QStringLiteral("Второе"), 2 * 256 + 0)); // key 512
    bar->Append(Button(QStringLiteral("Первое"), 1 * 256 + 5)); // key 261
    auto third = Button(QStringLiteral("Третье"), 3 * 256);
    third->Separated = true;
    bar->Append(std::move(third));
    ribbon.ArrangeAll();
    auto links = bar->Links();
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].Item->Caption(), QStringLiteral("Первое"));
    EXPECT_EQ(links[1].Item->Caption(), QStringLiteral("Второе"));
    EXPECT_FALSE(links[0].BeginGroup);
    EXPECT_TRUE(links[2].BeginGroup);
    EXPECT_TRUE(ribbon.GroupsVisible());

    // Setting Visible changes nothing on the bar until ArrangeAll runs again. With no visible item
    // left, the bar hides, and with no visible bar the whole group area does too.
    for (auto& l : links) l.Item->Visible = false;
    ribbon.ArrangeAll();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(ribbon.GroupsVisible());

    ribbon.AddTab(QStringLiteral("Вид"));
    EXPECT_TRUE(ribbon.TabHeadersVisible());
    // Tab 0 does not count as empty although its only bar is hidden; what matters is that a bar is
    // placed there.
    EXPECT_EQ(ribbon.FirstEmptyTab(), 1);
}

// A caption of several words takes two lines under its icon, broken where the
// longer line is shortest, so that a row of buttons fits a 1280 pixel screen;
// in a drop-down's list the entry keeps one line.
TEST(Ribbon, ACaptionOfSeveralWordsTakesTwoLinesOnTheBarAndOneInAList)
{
    // Counted in letters, the first caption can break into 11 and 18, 19 and 10, or 21 and 8, and
    // the first has the shortest longer line. A single & is doubled because Qt would take it for a
    // shortcut mark. One word stays whole, and a caption that already has a line break is left as
    // it is.
    const struct {
        const char* Caption;
        const char* Shown;
    } cases[] = {
        {"Регистрация модулей и датчиков", "Регистрация\nмодулей и датчиков"},
        {"Заводские настройки", "Заводские\nнастройки"},
        {"Сохранить шаблон", "Сохранить\nшаблон"},
        {"Обновить ПО", "Обновить\nПО"},
        {"Соединиться", "Соединиться"},
        {"Печать & экспорт", "Печать &&\nэкспорт"},
        {"Уже\nразбито", "Уже\nразбито"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VprRibbonButtonText(QString::fromUtf8(c.Caption)), QString::fromUtf8(c.Shown)) << c.Caption;

    auto wide = Button(QStringLiteral("Регистрация модулей и датчиков"), 0);
    auto* button = static_cast<QToolButton*>(wide->Widget());
    EXPECT_EQ(button->text(), QStringLiteral("Регистрация\nмодулей и датчиков"));
    const QFontMetrics metrics(button->font());
    // The hint lies between the longer of the two lines and the whole caption, which shows that
    // the break really saves width.
    EXPECT_LT(button->sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("Регистрация модулей и датчиков")));
    EXPECT_GE(button->sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("модулей и датчиков")));
    TVprRibbonDropDown drop;
    // The same item moves from standing alone into the drop-down, whose menu must list the caption
    // without the line break.
    drop.Add(std::move(wide));
    EXPECT_EQ(drop.Menu()->actions()[0]->text(), QStringLiteral("Регистрация модулей и датчиков"));
}

// A large button is as wide as its longer caption line with a narrow margin,
// narrower than a tool button pads itself, so that a receiver's connected
// ribbon fits 1280 pixels; the caption still shows whole, and a toggle keeps
// the width of its longer caption in either state.
TEST(Ribbon, AButtonIsAsWideAsItsLongerCaptionLineAndAMargin)
{
    auto plain = Button(QStringLiteral("Перезапуск"), 0);
    auto* button = static_cast<QToolButton*>(plain->Widget());
    const QFontMetrics metrics(button->font());
    const int text = metrics.horizontalAdvance(QStringLiteral("Перезапуск"));
    // The button is set narrower than its own size hint, which includes the style's wider padding.
    EXPECT_LT(button->width(), button->sizeHint().width());
    // Equal limits fix the width, so a layout can neither squeeze nor stretch the button.
    EXPECT_EQ(button->minimumWidth(), button->maximumWidth());
    // The margin has a floor and a ceiling: at least the frame on both sides, so the text is not
    // cut, and at most 8 pixels in all.
    EXPECT_GE(button->width(), text + 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    EXPECT_LE(button->width(), text + 8);

    auto toggle = Button(QStringLiteral("Соединиться"), 0);
    // Names the longer caption in advance, so the width fits it while the shorter one is still
    // showing.
    toggle->ReserveCaption(QStringLiteral("Разъединиться"));
    auto* connect = static_cast<QToolButton*>(toggle->Widget());
    const int reserved = connect->width();
    EXPECT_GE(reserved, metrics.horizontalAdvance(QStringLiteral("Разъединиться")));
    toggle->SetCaption(QStringLiteral("Разъединиться"));
    EXPECT_EQ(connect->width(), reserved);
    toggle->SetCaption(QStringLiteral("Соединиться"));
    EXPECT_EQ(connect->width(), reserved);

    // A short caption keeps the button's least width.
    auto small = Button(QStringLiteral("a"), 0);
    // One letter alone would make a very narrow button; 56 pixels is the floor.
    EXPECT_GE(small->Widget()->width(), 56);
}

// A drop-down stands on the bar as one item summed up from its entries. From 700 and 300 it takes
// the key 300, and it is visible because b is, even though a is hidden. The image and the
// separator come from b, the only entry here that sets them.
TEST(Ribbon, DropDownTakesTheSmallestKeyFirstImageAndAnyVisibility)
{
    TVprRibbonDropDown drop;
    auto a = Button(QStringLiteral("a"), 700);
    a->Visible = false;
    auto b = Button(QStringLiteral("b"), 300);
    b->ImageIndex = 4;
    b->Separated = true;
    drop.Add(std::move(a));
    drop.Add(std::move(b));
    const auto r = VprBarOrderItem(&drop);
    EXPECT_EQ(r.Order, 300);
    EXPECT_EQ(r.ImageIndex, 4);
    EXPECT_TRUE(r.Visible);
    EXPECT_TRUE(r.Separated);
    // Only visible entries are listed.
    ASSERT_EQ(drop.Menu()->actions().size(), 1);
    EXPECT_EQ(drop.Menu()->actions()[0]->text(), QStringLiteral("b"));
}

// Placing a bar a second time moves it, so the first tab becomes empty again. The click needs the
// bar's tab to be current, since a button on another tab is not on show.
TEST(Ribbon, BarsMoveBetweenTabsAndTheirButtonsClick)
{
    TVprRibbon ribbon;
    const int home = ribbon.AddTab(QStringLiteral("Главная"));
    const int view = ribbon.AddTab(QStringLiteral("Вид"));
    auto* bar = ribbon.AddBar(QStringLiteral("Соединение"));
    ribbon.PlaceBar(bar, home);
    ribbon.PlaceBar(bar, view);
    EXPECT_EQ(ribbon.TabOfBar(bar), view);
    EXPECT_EQ(ribbon.FirstEmptyTab(), home);
    auto button = std::make_unique<TVprRibbonButton>(true);
    // The bar takes over the button, so a plain pointer is kept for the checks that follow.
    auto* raw = button.get();
    int clicks = 0;
    raw->OnClick = [&] { ++clicks; };
    bar->Append(std::move(button));
    ribbon.ArrangeAll();
    ribbon.SetCurrentTab(view);
    ribbon.resize(600, 130);
    ribbon.show();
    QTest::mouseClick(raw->Widget(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // The button was made with true, which lets it stay down after a click.
    EXPECT_TRUE(raw->Down());
    raw->SetEnabled(false);
    // Sent to the disabled button to show that the count stays at 1.
    QTest::mouseClick(raw->Widget(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    ribbon.RemoveBar(bar);
    EXPECT_EQ(ribbon.FindBar(QStringLiteral("Соединение")), nullptr);
}

TEST(Ribbon, ConnectingMovesNoButtonTheToggleWidensNorTheDeviceGroupAppearing)
{
    TVprRibbon ribbon;
    const int tab = ribbon.AddTab(QStringLiteral("Главная"));
    // The device's group is placed first but shows only while connected.
    auto* info = ribbon.AddBar(QStringLiteral("Информация"));
    auto* link = ribbon.AddBar(QStringLiteral("Соединение"));
    auto* file = ribbon.AddBar(QStringLiteral("Файл"));
    // This order is the placing order, with the device's group first, where its appearing could
    // push the others aside.
    for (auto* bar : {info, link, file}) ribbon.PlaceBar(bar, tab);
    auto device = Button(QStringLiteral("Об устройстве"), 0);
    device->Visible = false;
    auto* deviceRaw = device.get();
    info->Append(std::move(device));
    auto toggle = std::make_unique<TVprRibbonButton>(true);
    auto* toggleRaw = toggle.get();
    // Reserved before the first arranging, so the toggle has its final width from the start.
    toggle->ReserveCaption(QStringLiteral("Разъединиться"));
    toggle->SetCaption(QStringLiteral("Соединиться"));
    link->Append(std::move(toggle));
    auto open = Button(QStringLiteral("Открыть"), 0);
    auto* openRaw = open.get();
    file->Append(std::move(open));
    ribbon.ArrangeAll();
    ribbon.resize(800, 130);
    ribbon.show();
    QApplication::processEvents();
    // Gives an item's rectangle in the ribbon's coordinates. The layouts are activated first
    // because Qt otherwise puts off laying out until later events, and a stale position would be
    // compared.
    auto place = [&](TVprRibbonItem* item) {
        for (auto* bar : {info, link, file}) {
            if (auto* page = bar->parentWidget(); page && page->layout()) page->layout()->activate();
            if (bar->layout()) bar->layout()->activate();
        }
        QApplication::processEvents();
        QWidget* w = item->Widget();
        return QRect(w->mapTo(&ribbon, QPoint(0, 0)), w->size());
    };
    // Both reference positions are taken while the device group is hidden, and the loop below
    // compares each state with them.
    const QRect toggleAt = place(toggleRaw);
    const QRect openAt = place(openRaw);

    // Plays a change of connection: the caption and the visibility change together, followed by
    // one ArrangeAll.
    auto connect = [&](bool connected) {
        toggleRaw->SetCaption(connected ? QStringLiteral("Разъединиться") : QStringLiteral("Соединиться"));
        deviceRaw->Visible = connected;
        ribbon.ArrangeAll();
        QApplication::processEvents();
    };
    // Goes there, back and there again, so that a shift left behind by an earlier round would show
    // as well.
    for (bool connected : {true, false, true}) {
        SCOPED_TRACE(connected);
        connect(connected);
        EXPECT_EQ(place(toggleRaw), toggleAt);
        EXPECT_EQ(place(openRaw), openAt);
        // Makes sure the group really comes and goes; otherwise the unchanged positions would
        // prove nothing.
        EXPECT_EQ(info->isVisible(), connected);
    }
    // The longer caption fits the width kept from the start, within the frame.
    QWidget* shown = toggleRaw->Widget();
    EXPECT_GE(toggleAt.width(), QFontMetrics(shown->font()).horizontalAdvance(QStringLiteral("Разъединиться")) +
                                    2 * shown->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
}

// Compares a wide and a narrow ribbon with the same 16 buttons. In both no two buttons may overlap
// and none may shrink below its minimum width; only the height may change, by the scroll bar.
TEST(Ribbon, ANarrowWindowScrollsTheGroupsInsteadOfPilingButtonsOnEachOther)
{
    // The window's layout gives the ribbon the window's width, however
    // narrow, so it is placed here as the window places it.
    QWidget window;
    TVprRibbon ribbon(&window);
    const int tab = ribbon.AddTab(QStringLiteral("Главная"));
    std::vector<TVprRibbonItem*> buttons;
    for (const char* group : {"Файл", "Соединение", "Работа с устройством", "Дополнительно"}) {
        auto* bar = ribbon.AddBar(QString::fromUtf8(group));
        ribbon.PlaceBar(bar, tab);
        for (const char* caption : {"Вычитать", "Записать", "Обновить", "Заводские настройки"}) {
            // The running count serves as the key, so sorting keeps the buttons in the order they
            // were added.
            auto b = Button(QString::fromUtf8(caption), static_cast<int32_t>(buttons.size()));
            buttons.push_back(b.get());
            bar->Append(std::move(b));
        }
    }
    ribbon.ArrangeAll();
    window.resize(3000, 300);
    window.show();
    // Sets the geometry twice: the new width can bring in or remove the scroll bar, which changes
    // the height hint, and the second call applies the hint that results.
    auto lay = [&](int width) {
        ribbon.setGeometry(0, 0, width, ribbon.sizeHint().height());
        QApplication::processEvents();
        ribbon.setGeometry(0, 0, width, ribbon.sizeHint().height());
        QApplication::processEvents();
    };
    lay(3000);
    // Height of the row without a scroll bar, the reference for the checks below.
    const int rowHeight = ribbon.sizeHint().height();
    for (int width : {3000, 500}) {
        SCOPED_TRACE(width);
        lay(width);
        std::vector<QRect> placed;
        for (auto* item : buttons) {
            QWidget* w = item->Widget();
            // Mapped to the window, since positions inside different bars cannot be compared with
            // each other.
            placed.emplace_back(w->mapTo(&window, QPoint(0, 0)), w->size());
            EXPECT_GE(w->width(), w->minimumWidth());
        }
        // Takes each pair once, which for 16 buttons makes 120 comparisons.
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE(placed[i].intersects(placed[j])) << i << " overlaps " << j;
        // The scroll bar adds to the row rather than covering the buttons.
        if (width < 1000) EXPECT_GT(ribbon.sizeHint().height(), rowHeight);
        else EXPECT_EQ(ribbon.sizeHint().height(), rowHeight);
    }
    // Widening again must give back the height that the scroll bar took.
    lay(3000);
    EXPECT_EQ(ribbon.sizeHint().height(), rowHeight);
}

// ---------------------------------------------------------------------------
// Navigation and explorer bars

TEST(NavBar, DroppingAHeaderOnAnotherMovesTheGroupThere)
{
    TVprNavBar bar(TVprNavBar::ExplorerBar);
    std::vector<TVprNavBarGroup*> groups;
    for (const char* caption : {"Первая", "Вторая", "Третья"}) {
        auto* g = bar.AddGroup();
        g->SetCaption(QString::fromUtf8(caption));
        g->SetContentHeight(40);
        groups.push_back(g);
    }
    bar.resize(300, 400);
    bar.show();
    QApplication::processEvents();
    int reordered = 0;
    bar.OnGroupsReordered = [&] { ++reordered; };
    QWidget* from = groups[2]->Header();
    QWidget* to = groups[0]->Header();
    // The gesture starts on the third header and ends on the first, so the third group should move
    // to the front.
    QTest::mousePress(from, Qt::LeftButton, {}, QPoint(10, 10));
    // Sent to the header that was pressed, as Qt does while a button is held. Its local position
    // is therefore the drop point on the first header, expressed in the pressed header's
    // coordinates.
    QMouseEvent release(QEvent::MouseButtonRelease, from->mapFromGlobal(to->mapToGlobal(QPoint(10, 10))),
                        to->mapToGlobal(QPoint(10, 10)), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(from, &release);
    EXPECT_EQ(reordered, 1);
    // The order 0, 1, 2 becomes 2, 0, 1: the dropped group takes the target's place and the other
    // two move down by one.
    EXPECT_EQ(bar.IndexOf(groups[2]), 0);
    EXPECT_EQ(bar.IndexOf(groups[0]), 1);
    EXPECT_EQ(bar.IndexOf(groups[1]), 2);
}

// A group that is not expandable stays open for a click and for SetExpanded(false) alike. Both
// groups report into one list, so the single false at the end also shows that the fixed group
// reported nothing.
TEST(NavBar, NonExpandableGroupCannotCollapseAndClicksToggleTheOthers)
{
    TVprNavBar bar(TVprNavBar::ExplorerBar);
    auto* fixed = bar.AddGroup();
    fixed->SetExpandable(false);
    auto* open = bar.AddGroup();
    bar.resize(300, 400);
    bar.show();
    std::vector<bool> reported;
    open->OnExpandedChanged = [&](bool e) { reported.push_back(e); };
    fixed->OnExpandedChanged = [&](bool e) { reported.push_back(e); };
    QTest::mouseClick(fixed->Header(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(fixed->Expanded());
    fixed->SetExpanded(false);
    EXPECT_TRUE(fixed->Expanded());
    QTest::mouseClick(open->Header(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(open->Expanded());
    // Collapsing hides the content, while the header that was clicked is what opens it again.
    EXPECT_FALSE(open->Control()->isVisible());
    EXPECT_EQ(reported, (std::vector<bool>{false}));
}

TEST(NavBar, AGroupFreedByItsOwnerLeavesTheBar)
{
    TVprNavBar bar(TVprNavBar::NavigationPane);
    auto* a = bar.AddGroup();
    auto* b = bar.AddGroup();
    bar.SetActiveGroup(a);
    // Deletes the active group directly, without telling the bar, which must drop it and make the
    // remaining group active.
    delete a;
    EXPECT_EQ(bar.GroupCount(), 1);
    EXPECT_EQ(bar.ActiveGroup(), b);
}

TEST(NavBar, RestSpaceGroupFillsTheBar)
{
    TVprNavBar bar(TVprNavBar::ExplorerBar);
    auto* top = bar.AddGroup();
    top->SetContentHeight(50);
    auto* rest = bar.AddGroup();
    // A height of -1 asks for whatever the other groups leave over.
    rest->SetContentHeight(-1);
    bar.resize(300, 500);
    bar.show();
    QApplication::processEvents();
    EXPECT_EQ(top->Control()->height(), 50);
    // Of 500 pixels, 50 go to the first group and some to the headers, whose height depends on the
    // style, so only a lower bound is checked.
    EXPECT_GT(rest->Control()->height(), 300);
}

// Three sizes that share the width 200 make one call, and a later change of height alone makes
// none. Only the step to 250 brings the second. Counts are read after processEvents, so it does
// not matter whether the handler runs at once or from the event loop.
TEST(NavBar, WidthHandlerRunsOncePerWidthChange)
{
    TVprBarGroupControl control;
    int calls = 0;
    control.OnWidthChanged = [&] { ++calls; };
    control.show();
    control.resize(200, 50);
    control.resize(200, 80);
    control.resize(200, 90);
    QApplication::processEvents();
    EXPECT_EQ(calls, 1);
    control.resize(200, 100);
    QApplication::processEvents();
    EXPECT_EQ(calls, 1);
    control.resize(250, 100);
    QApplication::processEvents();
    EXPECT_EQ(calls, 2);
}

TEST(NavBar, PaneShowsTheActiveGroupAndReportsTheUsersChoice)
{
    TVprNavBar bar(TVprNavBar::NavigationPane);
    auto* a = bar.AddGroup();
    a->SetCaption(QStringLiteral("Устройства"));
    auto* b = bar.AddGroup();
    b->SetCaption(QStringLiteral("Журнал"));
    bar.resize(250, 500);
    bar.show();
    // No group was made active by the program; the first one added is active by itself.
    EXPECT_EQ(bar.ActiveGroup(), a);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    TVprNavBarGroup* reported = nullptr;
    bar.OnActiveGroupChanged = [&](TVprNavBarGroup* g) { reported = g; };
    auto buttons = bar.findChildren<QToolButton*>();
    QToolButton* journal = nullptr;
    // The pane's buttons are reached only through their text. Hidden ones are skipped, as a click
    // must go to a button the user could see.
    for (auto* btn : buttons)
        if (btn->isVisible() && btn->text() == QStringLiteral("Журнал")) journal = btn;
    ASSERT_NE(journal, nullptr);
    QTest::mouseClick(journal, Qt::LeftButton);
    // The click both reports the group and shows it.
    EXPECT_EQ(reported, b);
    EXPECT_TRUE(b->isVisible());
    QApplication::processEvents(); // old buttons go after the click has been handled

    // Without group captions there are no buttons to pick from.
    bar.SetShowGroupCaptions(false);
    QApplication::processEvents();
    // Searches again instead of using the earlier list, because the buttons in it may have been
    // deleted by now.
    for (auto* btn : bar.findChildren<QToolButton*>()) {
        if (btn->isVisible()) {
            EXPECT_NE(btn->text(), QStringLiteral("Журнал"));
        }
    }

    bar.SetCollapsible(true);
    // Collapsing is allowed first and then done; the maximum width then holds the bar at its
    // collapsed size.
    bar.SetCollapsed(true);
    EXPECT_EQ(bar.maximumWidth(), TVprNavBar::CollapsedWidth);
}

} // namespace
} // namespace Vek
