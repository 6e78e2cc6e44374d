/*
 * Checks the duration text parser, the integer form of a duration and the duration line editor,
 * the last through key and focus events sent to a widget that is not shown. The typing tests start
 * from a helper that stores a value, puts its own-units text into the line and places the caret,
 * so that a key acts at a known character. Two readings of one value run through the checks: the
 * text at rest, in whatever units read best, and the editing text, in the units the value is kept
 * in. Whatever the line shows, the value and its units must survive.
 */
#include "Frameworks/PresentationRendering/Qt/DurationEditor.h"

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/PresentationRendering/Qt/Popup.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace Vek {
namespace {

using U = TVfcDurationUnits;

// Googletest makes a new fixture object for each test, so limits, units and text left in the
// editor by one test do not reach the next.
class DurationEditorTest : public ::testing::Test {
protected:
    // A widget cannot be built before the application object exists. Suite set-up runs ahead of
    // the first fixture object, and so ahead of its editor member.
    static void SetUpTestSuite() { EnsureTestApplication(); }

    // Puts the value's text into the editor with the caret at the position.
    void Show(TVfcDuration value, int caret)
    {
        FEdit.SetValue(value);
        // Storing the value leaves the at-rest text in the unfocused editor, so the own-units text
        // is put over it here. The caret comes last because setText moves it to the end.
        FEdit.setText(TVprDurationEdit::TextOf(value));
        FEdit.setCursorPosition(caret);
    }

    TVprDurationEdit FEdit;
};

TEST(DurationText, ParsesInTheEditorsUnits)
{
    // In "2 мин 30 с" the first count is scaled by 60: 2 * 60 + 30 = 150. With microseconds the
    // ratio is 1000, so "1 мс 500 мкс" gives 1500. An empty text is a valid zero, not a failure.
    // 1092 * 60 + 59 = 65579 exceeds 65535 and would wrap to 43, so it must be refused.
    const struct {
        const char* text;
        U units;
        bool ok;
        TVfcDuration value;
    } cases[] = {
        {"2 мин 30 с", U::Seconds, true, MakeDuration(150, U::Seconds, true)},
        {"", U::Minutes, true, MakeDuration(0, U::Minutes)},
        {"45 мс", U::Milliseconds, true, MakeDuration(45, U::Milliseconds)},
        {"1 мс 500 мкс", U::Microseconds, true, MakeDuration(1500, U::Microseconds, true)},
        {"5 ч", U::Minutes, true, MakeDuration(5, U::Minutes)}, // the unit name is not read
        {"7000 с", U::Seconds, true, MakeDuration(7000, U::Seconds, true)}, // kept as typed, not rounded to minutes
        {"1092 мин 59 с", U::Seconds, false, {}},                // would wrap past 65535
        {"70000 с", U::Seconds, false, {}},
        {"abc", U::Seconds, false, {}},
        {"1 мин x с", U::Seconds, false, {}},
    };
    for (const auto& c : cases) {
        // Seven days matches no expected result, so a parser that writes its output before it
        // finds the text bad is caught by the count check.
        TVfcDuration value = MakeDuration(7, U::Days);
        EXPECT_EQ(ParseDurationText(QString::fromUtf8(c.text), c.units, value), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(value.Count, 7) << c.text;
            continue;
        }
        // Fields are compared one by one because a comparison by span would accept 1 minute in
        // place of 60 seconds.
        EXPECT_EQ(value.Count, c.value.Count) << c.text;
        EXPECT_EQ(value.Units, c.value.Units) << c.text;
        EXPECT_EQ(value.Compound, c.value.Compound) << c.text;
    }
}

TEST_F(DurationEditorTest, MinimumAndMaximumHideMenuEntries)
{
    // Five units have a plain and a compound entry and days have a plain one: 5 * 2 + 1 = 11.
    EXPECT_EQ(FEdit.MenuEntryCount(), 11);
    TVprDurationEditProperties limits;
    limits.HasMin = true;
    limits.Min = MakeDuration(1, U::Seconds);
    FEdit.SetProperties(limits);
    EXPECT_FALSE(FEdit.IsMenuEntryShown(U::Microseconds, false));
    EXPECT_FALSE(FEdit.IsMenuEntryShown(U::Microseconds, true));
    EXPECT_FALSE(FEdit.IsMenuEntryShown(U::Milliseconds, false));
    EXPECT_FALSE(FEdit.IsMenuEntryShown(U::Milliseconds, true));
    EXPECT_TRUE(FEdit.IsMenuEntryShown(U::Seconds, false));
    EXPECT_TRUE(FEdit.IsMenuEntryShown(U::Days, false));
    // Buttons follow the entry order, so the index is twice the unit's number, plus one for
    // compound: plain microseconds is 0 and plain seconds is 2 * 2 = 4. Hidden entries keep their
    // index.
    EXPECT_TRUE(FEdit.UnitsMenu()->Button(0)->isHidden());
    EXPECT_EQ(FEdit.UnitsMenu()->Button(4)->text(), QStringLiteral("Секунды"));
    EXPECT_FALSE(FEdit.UnitsMenu()->Button(4)->isHidden());

    // The struct still carries the minimum, so both limits now apply. The maximum's own units stay
    // on offer and the larger ones go.
    limits.HasMax = true;
    limits.Max = MakeDuration(10, U::Minutes, true);
    FEdit.SetProperties(limits);
    EXPECT_TRUE(FEdit.IsMenuEntryShown(U::Minutes, true));
    EXPECT_FALSE(FEdit.IsMenuEntryShown(U::Hours, false));
}

TEST_F(DurationEditorTest, ZeroBelowTheMinimumsUnitsTakesThem)
{
    TVprDurationEditProperties limits;
    limits.HasMin = true;
    limits.Min = MakeDuration(1, U::Minutes, true);
    FEdit.SetProperties(limits);
    FEdit.SetValue(MakeDuration(0, U::Seconds));
    EXPECT_EQ(FEdit.Value().Units, U::Minutes);
    EXPECT_TRUE(FEdit.Value().Compound);
    EXPECT_EQ(FEdit.text(), QStringLiteral("0 с")); // at rest a zero reads as every zero duration does
    // Five seconds is also below the one-minute minimum, yet it keeps its units: a non-zero value
    // is neither converted nor raised.
    FEdit.SetValue(MakeDuration(5, U::Seconds));
    EXPECT_EQ(FEdit.Value().Units, U::Seconds);
}

TEST_F(DurationEditorTest, DigitsStayWithinTheLargestFirstNumber)
{
    Show(MakeDuration(6553, U::Seconds), 4);
    // 65537 would pass the 16-bit limit, so the 7 is refused, while the 5 makes exactly 65535.
    QTest::keyClick(&FEdit, Qt::Key_7);
    EXPECT_EQ(FEdit.text(), QStringLiteral("6553 с"));
    QTest::keyClick(&FEdit, Qt::Key_5);
    EXPECT_EQ(FEdit.text(), QStringLiteral("65535 с"));
    // Nothing behind a number as long as the largest.
    QTest::keyClick(&FEdit, Qt::Key_0);
    EXPECT_EQ(FEdit.text(), QStringLiteral("65535 с"));
    // Short numbers take any digit; letters and unit names take nothing.
    Show(MakeDuration(12, U::Seconds), 2);
    QTest::keyClicks(&FEdit, QStringLiteral("9x"));
    EXPECT_EQ(FEdit.text(), QStringLiteral("129 с"));
    // Position 5 is the end of "129 с", behind the unit name, where no number takes the digit.
    FEdit.setCursorPosition(5);
    QTest::keyClick(&FEdit, Qt::Key_1);
    EXPECT_EQ(FEdit.text(), QStringLiteral("129 с"));
    // A lone first digit with the caret before it is overwritten.
    Show(MakeDuration(0, U::Seconds), 0);
    QTest::keyClick(&FEdit, Qt::Key_4);
    EXPECT_EQ(FEdit.text(), QStringLiteral("4 с"));
}

TEST_F(DurationEditorTest, RemainderDigitsOverwriteWithinTheirLimit)
{
    Show(MakeDuration(150, U::Seconds, true), 6); // "2 мин 30 с", caret before 3
    ASSERT_EQ(FEdit.text(), QStringLiteral("2 мин 30 с"));
    QTest::keyClick(&FEdit, Qt::Key_7); // beyond 5 in the tens of seconds
    EXPECT_EQ(FEdit.text(), QStringLiteral("2 мин 30 с"));
    // The caret moves on after an overwrite, so 4 replaces the 3 and the following 9 replaces the
    // 0. The text then reads as 2 * 60 + 49 = 169 seconds.
    QTest::keyClick(&FEdit, Qt::Key_4);
    EXPECT_EQ(FEdit.text(), QStringLiteral("2 мин 40 с"));
    QTest::keyClick(&FEdit, Qt::Key_9);
    EXPECT_EQ(FEdit.text(), QStringLiteral("2 мин 49 с"));
    EXPECT_EQ(FEdit.EditValue().Count, 169);
}

TEST_F(DurationEditorTest, UpAndDownStepTheNumberAtTheCaret)
{
    Show(MakeDuration(150, U::Seconds, true), 0);
    QTest::keyClick(&FEdit, Qt::Key_Up);
    EXPECT_EQ(FEdit.text(), QStringLiteral("3 мин 30 с"));
    EXPECT_EQ(FEdit.selectedText(), QStringLiteral("3"));
    // Position 7 lies between the digits of "30", so this step changes the remainder and leaves
    // the minutes alone.
    FEdit.setCursorPosition(7);
    QTest::keyClick(&FEdit, Qt::Key_Down);
    EXPECT_EQ(FEdit.text(), QStringLiteral("3 мин 29 с"));

    // Stepping stops at both ends of the count and does not wrap from 65535 to 0 or back.
    Show(MakeDuration(65535, U::Seconds), 0);
    QTest::keyClick(&FEdit, Qt::Key_Up);
    EXPECT_EQ(FEdit.text(), QStringLiteral("65535 с"));
    Show(MakeDuration(0, U::Seconds), 0);
    QTest::keyClick(&FEdit, Qt::Key_Down);
    EXPECT_EQ(FEdit.text(), QStringLiteral("0 с"));
}

TEST_F(DurationEditorTest, DeletingKeepsANumberInEachPlace)
{
    Show(MakeDuration(125, U::Seconds), 3);
    QTest::keyClick(&FEdit, Qt::Key_Backspace);
    EXPECT_EQ(FEdit.text(), QStringLiteral("12 с"));
    // Removing the last digit leaves a 0, so the text still has a number to read.
    Show(MakeDuration(7, U::Seconds), 1);
    QTest::keyClick(&FEdit, Qt::Key_Backspace);
    EXPECT_EQ(FEdit.text(), QStringLiteral("0 с"));
    Show(MakeDuration(150, U::Seconds, true), 6);
    // In the remainder a deleted digit does not close up: "30" becomes "00" and keeps its two
    // places.
    QTest::keyClick(&FEdit, Qt::Key_Delete);
    EXPECT_EQ(FEdit.text(), QStringLiteral("2 мин 00 с"));
    // Inside a unit name nothing is deleted; Backspace at a number's start stays put.
    Show(MakeDuration(150, U::Seconds, true), 4);
    QTest::keyClick(&FEdit, Qt::Key_Delete);
    QTest::keyClick(&FEdit, Qt::Key_Backspace);
    EXPECT_EQ(FEdit.text(), QStringLiteral("2 мин 30 с"));
}

TEST_F(DurationEditorTest, CaretSkipsUnitNames)
{
    Show(MakeDuration(150, U::Seconds, true), 1); // after "2"
    QTest::keyClick(&FEdit, Qt::Key_Right);
    EXPECT_EQ(FEdit.cursorPosition(), 6);
    QTest::keyClick(&FEdit, Qt::Key_Left);
    EXPECT_EQ(FEdit.cursorPosition(), 1);
    QTest::keyClick(&FEdit, Qt::Key_End);
    // End stops behind the last digit at 8, not at the text's end at 10, since the unit name
    // cannot be edited.
    EXPECT_EQ(FEdit.cursorPosition(), 8);
    QTest::keyClick(&FEdit, Qt::Key_Home);
    EXPECT_EQ(FEdit.cursorPosition(), 0);
}

TEST_F(DurationEditorTest, MenuChoiceConvertsTheValueOrRefusesAnOverflow)
{
    FEdit.SetValue(MakeDuration(150, U::Seconds));
    // 150 seconds are two and a half minutes; the count holds whole units, so 2 remains.
    FEdit.ChooseUnits(U::Minutes, true);
    EXPECT_EQ(FEdit.Value().Count, 2);
    EXPECT_EQ(FEdit.text(), QStringLiteral("0 ч 2 мин"));
    EXPECT_TRUE(FEdit.isModified());

    FEdit.SetValue(MakeDuration(65535, U::Seconds));
    // 65535 seconds would need a count of 65,535,000 milliseconds. The refusal must come before
    // anything is stored, as the checks after it show.
    EXPECT_THROW(FEdit.ChooseUnits(U::Milliseconds, false), Exception);
    EXPECT_EQ(FEdit.Value().Count, 65535);
    EXPECT_EQ(FEdit.Value().Units, U::Seconds);
}

TEST_F(DurationEditorTest, EnteringSelectsTheFirstNumberAndLeavingShowsZeroAsZero)
{
    FEdit.SetValue(MakeDuration(150, U::Seconds, true));
    // The event is sent straight to the widget, so its focus handler runs without an active
    // window.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&FEdit, &in);
    EXPECT_EQ(FEdit.selectedText(), QStringLiteral("2"));

    FEdit.SetValue(MakeDuration(0, U::Minutes));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&FEdit, &out);
    EXPECT_EQ(FEdit.text(), QStringLiteral("0 с"));
}

// At rest the editor reads as the cells do, whatever units the value is kept
// in; what it answers is still the value in its own units, and entering it
// shows those units to type in.
TEST_F(DurationEditorTest, AtRestItReadsAsTheCellsAndAnswersItsOwnUnits)
{
    // 3600 seconds rest as "1 ч" but are edited as 3600 / 60 = 60 minutes and 0 seconds, because
    // the first number counts the next larger unit and no further.
    const struct {
        TVfcDuration Value;
        const char* AtRest;
        const char* Editing;
    } cases[] = {
        {MakeDuration(3600, U::Seconds, true), "1 ч", "60 мин 0 с"},
        {MakeDuration(60, U::Minutes, true), "1 ч", "1 ч 0 мин"},
        {MakeDuration(90, U::Seconds, true), "1 мин 30 с", "1 мин 30 с"},
        {MakeDuration(15, U::Minutes), "15 мин", "15 мин"},
        {MakeDuration(2500, U::Milliseconds), "2 с 500 мс", "2500 мс"},
        // Nothing kept in the finest units is typed in seconds.
        {TVfcDuration{}, "0 с", "0 с"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.AtRest);
        FEdit.SetValue(c.Value);
        EXPECT_EQ(FEdit.text(), QString::fromUtf8(c.AtRest));
        EXPECT_EQ(FEdit.EditText(), QString::fromUtf8(c.Editing));
        // The line shows the at-rest text here. Reading "1 ч" as seconds would give 1 instead of
        // 3600, so both calls must work from the value's own text.
        EXPECT_EQ(FEdit.EditValue(), c.Value);
        FEdit.PostEditValue();
        EXPECT_EQ(FEdit.Value(), c.Value);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&FEdit, &in);
        EXPECT_EQ(FEdit.text(), QString::fromUtf8(c.Editing));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&FEdit, &out);
        EXPECT_EQ(FEdit.text(), QString::fromUtf8(c.AtRest));
        // Entering and leaving without typing must not convert the value to the units shown at
        // rest.
        EXPECT_EQ(FEdit.Value(), c.Value);
    }
}

TEST(DurationValueType, KeepsTheFourBytesOfADuration)
{
    const TVfcDuration d = MakeDuration(90, U::Seconds, true);
    const TVfcDuration back = TVprDurationValueType::FromInteger(TVprDurationValueType::ToInteger(d));
    EXPECT_EQ(back.Count, 90);
    EXPECT_EQ(back.Units, U::Seconds);
    EXPECT_TRUE(back.Compound);
    EXPECT_EQ(TVprDurationValueType::FromInteger(0x00FF0001).Count, 0); // no such unit: empty
    // Units differ but the spans are the same, so the comparison answers equal.
    EXPECT_EQ(TVprDurationValueType::Compare(MakeDuration(1, U::Minutes), MakeDuration(60, U::Seconds)), 0);
}

} // namespace
} // namespace Vek
