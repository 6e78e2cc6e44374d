/*
 * Checks the popup menu and the screen tip by building real widgets and comparing their geometry
 * and state with sums worked out from the same font metrics. Expected sizes are thus derived at
 * run time, and only the margins and gaps are fixed numbers. The suite makes the application
 * object before its first test, since widgets cannot exist without one.
 */
#include "Frameworks/PresentationRendering/Qt/Popup.h"

#include "Frameworks/PresentationRendering/Qt/TestApplication.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace Vek {
namespace {

class PopupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication(); }
};

TEST_F(PopupTest, DisplayTextJoinsLinesAndCutsLongTexts)
{
    // The pair brackets the cut: 50 characters come back whole, while 60 come back as 49 and three
    // dots, 52 in all.
    const QString sixty(60, u'ж');
    const QString fifty(50, u'я');
    const struct {
        QString given;
        QString shown;
    } cases[] = {
        {QStringLiteral("Первая\\nвторая"), QStringLiteral("Первая вторая")},
        {QStringLiteral("в конце\\n"), QStringLiteral("в конце ")},
        {QStringLiteral("a\n\rb"), QStringLiteral("a b")},
        {QStringLiteral("a\nb\n"), QStringLiteral("a b ")},
        {QStringLiteral("a\\b"), QStringLiteral("a\\b")},
        {fifty, fifty},
        {sixty, QString(49, u'ж') + QStringLiteral("...")},
    };
    for (const auto& c : cases) EXPECT_EQ(TVprPopupMenu::DisplayText(c.given), c.shown) << c.given.toStdString();
}

TEST_F(PopupTest, MenuStacksItsButtonsAndReportsTheClickedOne)
{
    TVprPopupMenu menu;
    menu.BeginUpdate();
    QAbstractButton* a = menu.AddButton(QStringLiteral("Секунды"));
    QAbstractButton* b = menu.AddButton(QStringLiteral("Минуты, секунды"));
    menu.EndUpdate();

    const int widest = b->fontMetrics().horizontalAdvance(QStringLiteral("Минуты, секунды")) + 12;
    EXPECT_EQ(menu.WidestWidth(), widest);
    EXPECT_EQ(menu.width(), widest + 4);
    EXPECT_EQ(a->geometry().top(), 1);
    // QRect::bottom() is the last row inside the button, so the 1 steps past it and the 2 is the
    // gap.
    EXPECT_EQ(b->geometry().top(), a->geometry().bottom() + 1 + 2);
    EXPECT_EQ(a->geometry().left(), 2);
    EXPECT_EQ(menu.height(), b->geometry().bottom() + 1 + 2);

    // A hidden button takes no room.
    a->hide();
    menu.Relayout();
    EXPECT_EQ(b->geometry().top(), 1);

    int clicked = -1;
    QObject::connect(&menu, &TVprPopupMenu::ButtonClicked, [&](int index) { clicked = index; });
    menu.Popup(QRect(100, 100, 50, 20));
    EXPECT_TRUE(menu.isVisible());
    // The first button is still hidden here, yet the second reports 1: the index counts hidden
    // buttons too.
    b->click();
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(PopupTest, ScreenTipSizesItselfFromTitleAndText)
{
    TVprPopupHint tip;
    QFont bold = tip.font();
    bold.setBold(true);
    const int titleHeight = QFontMetrics(bold).height();

    tip.ShowAt(QPoint(10, 10), QStringLiteral("Да"), QString());
    ASSERT_TRUE(tip.IsShown());
    // With no text the height is one bold title line and 12 pixels of margin.
    EXPECT_EQ(tip.height(), titleHeight + 12);
    EXPECT_GE(tip.width(), 188);

    const QString longTitle(80, u'Ш');
    tip.ShowAt(QPoint(10, 10), longTitle, QStringLiteral("Применение полужирного начертания к выделенному тексту"));
    EXPECT_EQ(tip.width(), QFontMetrics(bold).boundingRect(longTitle).width() + 16 + 8);
    EXPECT_GT(tip.height(), titleHeight + 12);

    // Hidden first, so that the check below shows that an empty title and text do not bring the
    // tip up.
    tip.HideTip();
    tip.ShowAt(QPoint(10, 10), QString(), QString());
    EXPECT_FALSE(tip.IsShown());
}

TEST_F(PopupTest, ScreenTipHidesOnlyWhenItsCheckAgrees)
{
    TVprPopupHint tip;
    bool mayHide = false;
    int hidden = 0;
    tip.CanHide = [&] { return mayHide; };
    tip.OnHide = [&] { ++hidden; };
    tip.ShowAt(QPoint(0, 0), QStringLiteral("Курсив"), QStringLiteral("Текст"));
    tip.CheckHide();
    EXPECT_TRUE(tip.IsShown());
    mayHide = true;
    tip.CheckHide();
    EXPECT_FALSE(tip.IsShown());
    // One call in all: the refused check before it must not have counted.
    EXPECT_EQ(hidden, 1);
}

} // namespace
} // namespace Vek
