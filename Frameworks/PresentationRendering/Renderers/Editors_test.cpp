/*
 * These tests run the value correction, cell editor and storage conversion functions against real
 * values and real Qt widgets. Plain tests come first and pass text straight to the static
 * validators; the later fixtures add a Qt application and then a presentation store of
 * descriptors. Values follow the path they take in a grid: typed text is filtered by a mask or
 * limit, corrected against the old value, then converted to a tagged container. Widgets get
 * synthetic key events, so results depend on what each editor accepts. Words that appear after a
 * refused key are awaited, since they come once the key is handled.
 */
#include "Frameworks/PresentationRendering/Renderers/Editors.h"

#include "Frameworks/Application/Classes/Users.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Functions.h"
#include "Frameworks/Application/Classes/Registration.h"
#include "Frameworks/Presentation/Catalogue.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/PresentationServer/Registration.h"
#include "Frameworks/PresentationRendering/Qt/ApplicationHint.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QImage>
#include <QPixmap>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolTip>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace Vek {
namespace {

using V = TVfcVariant;
using U = TVfcDurationUnits;

// Pins the choice between two bounds. With 1..10 and 20..30, 15 is five away from both 10 and 20,
// and the tie goes to the lower one; 16 is six from 10 but four from 20. The smallest int lies
// 2147483649 below 1, more than a signed 32-bit difference can hold, so distances need a wider
// type.
TEST(ValuesValidator, IntegersOutsideTheIntervalsTakeTheNearestBound)
{
    const std::vector<TVprIntegerInterval> line{{1, 10}, {20, 30}};
    const struct {
        std::int32_t given, kept;
    } cases[] = {{15, 10}, {16, 20}, {5, 5}, {20, 20}, {-3, 1}, {100, 30}, {std::numeric_limits<int>::min(), 1}};
    for (const auto& c : cases) EXPECT_EQ(TVprValuesValidator::ClampInteger(c.given, line), c.kept) << c.given;
    EXPECT_EQ(TVprValuesValidator::ClampInteger(42, {}), 0);
}

// Text goes in, but an integer comes out when it parses, which is why the results are compared
// with integer variants rather than strings.
TEST(ValuesValidator, IntegerTextIsCheckedClampedAndShownCanonically)
{
    const std::vector<TVprIntegerInterval> line{{1, 10}, {20, 30}};
    const V old = V::FromInteger(7);
    V value = V::FromString("15");
    TVprValuesValidator::CorrectIntegerLine(0, line, old, value);
    EXPECT_EQ(value, V::FromInteger(10));
    // Refused text gives back the old value itself, kind included. The eleven-digit number is
    // refused and not clamped to 30: clamping applies only to text that first parsed as a 32-bit
    // number.
    for (const char* bad : {"abc", "99999999999", "", "1 2"}) {
        value = V::FromString(bad);
        TVprValuesValidator::CorrectIntegerLine(0, line, old, value);
        EXPECT_EQ(value, old) << bad;
    }

    // Hexadecimal results stay text, in upper case and without leading zeros, so "00fF" becomes
    // "FF". 1FFFF is a readable number above the bound and is clamped to FFFF, while the nine
    // digits of "123456789" exceed 32 bits and bring the old "A" back.
    const std::vector<TVprIntegerInterval> word{{0, 0xFFFF}};
    const V oldHex = V::FromString("A");
    const struct {
        const char* given;
        const char* shown;
    } hex[] = {{"ff", "FF"}, {"00fF", "FF"}, {"1FFFF", "FFFF"}, {"fg", "A"}, {"123456789", "A"}};
    for (const auto& c : hex) {
        value = V::FromString(c.given);
        TVprValuesValidator::CorrectIntegerLine(1, word, oldHex, value);
        EXPECT_EQ(value.AsString(), c.shown) << c.given;
    }
    // An unknown value type raises an exception even though "1" is readable text, so a wrong type
    // is not mistaken for a wrong entry.
    value = V::FromString("1");
    EXPECT_THROW(TVprValuesValidator::CorrectIntegerLine(3, word, oldHex, value), Exception);
}

// Hours alone and seconds alone count the whole time: 90000 s shows as 25 hours, with no wrap at
// 24. Minutes are taken within the hour, so 3660 s, which is 61 minutes, shows as "01", and 3725 s
// as minutes and seconds loses its hour and shows "02:05".
TEST(ValuesValidator, TimesParseAndShowByType)
{
    EXPECT_EQ(TVprValuesValidator::FormatTime(4, 90000), "25");
    EXPECT_EQ(TVprValuesValidator::FormatTime(6, 3660), "01");
    EXPECT_EQ(TVprValuesValidator::FormatTime(2, 3725), "01:02:05");
    EXPECT_EQ(TVprValuesValidator::FormatTime(3, 3725), "01:02");
    EXPECT_EQ(TVprValuesValidator::FormatTime(5, 3725), "02:05");
    EXPECT_EQ(TVprValuesValidator::FormatTime(7, 90000), "90000");
    EXPECT_EQ(TVprValuesValidator::FormatTime(1, 5), "");

    // The number of parts must fit the type: "10:30" as hours and minutes gives 10 * 3600 + 30 *
    // 60 = 37800, but "1:2:3" is refused there. An empty part fails as well, and so do types 0 and
    // 8, just outside the range 2 to 7.
    const struct {
        std::uint8_t type;
        const char* text;
        bool ok;
        std::int64_t seconds;
    } cases[] = {{2, "1:02:03", true, 3723}, {3, "10:30", true, 37800}, {4, "25", true, 90000},
                 {5, "2:05", true, 125},     {6, "7", true, 420},       {7, "90000", true, 90000},
                 {3, "1:2:3", false, 0},     {4, "x", false, 0},        {2, "1::3", false, 0},
                 {0, "1", false, 0},         {8, "1", false, 0}};
    for (const auto& c : cases) {
        std::int64_t seconds = -1;
        EXPECT_EQ(TVprValuesValidator::ParseTime(c.type, c.text, seconds), c.ok) << c.text;
        // The output is compared only after a successful parse; nothing is promised here about
        // what a failed one leaves in it.
        if (c.ok) {
            EXPECT_EQ(seconds, c.seconds) << c.text;
        }
    }
}

TEST(ValuesValidator, DateTimeBoundsReplaceTheValueByTheirText)
{
    // The fraction .5 is noon. An exclusive lower bound cannot be stored itself, so a value equal
    // to it moves one second up, to 12:00:01, and comes back as text.
    const double bound = 45000.5; // 15.03.2023 12:00:00
    const double upper = 45001.0;
    V value = V::FromDate(bound);
    TVprValuesValidator::CorrectDateTime(0, 1, bound, 0, 0, V(), value);
    EXPECT_EQ(value.AsString(), "15.03.2023 12:00:01");

    // A value that passes is left untouched: it is still a date variant here, not its text.
    value = V::FromDate(bound);
    TVprValuesValidator::CorrectDateTime(0, 2, bound, 0, 0, V(), value);
    EXPECT_EQ(value, V::FromDate(bound)); // an inclusive bound keeps the value

    // Midnight of 16.03 equals the exclusive upper bound 45001.0, so the result is one second
    // earlier, which falls on the previous day and still lies above the lower bound.
    value = V::FromString("16.03.2023 0:00:00");
    TVprValuesValidator::CorrectDateTime(0, 2, bound, 1, upper, V(), value);
    EXPECT_EQ(value.AsString(), "15.03.2023 23:59:59");

    // With the date-only type the text also stays as typed, with no time added to it.
    value = V::FromString("16.03.2023");
    TVprValuesValidator::CorrectDateTime(1, 0, 0, 2, upper, V(), value);
    EXPECT_EQ(value.AsString(), "16.03.2023"); // on the bound: kept

    const V old = V::FromString("01.01.2020");
    // One case for each way to fail: a day the month lacks, an hour past 23, a word, and a valid
    // date-time followed by extra text. None of them is clamped to the lower bound; the old value
    // returns.
    for (const char* bad : {"31.02.2023", "15.03.2023 25:00", "завтра", "15.03.2023 12:00:00 x"}) {
        value = V::FromString(bad);
        TVprValuesValidator::CorrectDateTime(0, 2, bound, 0, 0, old, value);
        EXPECT_EQ(value, old) << bad;
    }

    // Time types count in seconds; bounds are day fractions.
    value = V::FromString("00:30:00");
    // 1/24 of a day is 3600 s and the typed half hour is 1800 s, so the bound replaces it, written
    // in the format of the editor's type.
    TVprValuesValidator::CorrectDateTime(2, 2, 1.0 / 24, 0, 0, V(), value);
    EXPECT_EQ(value.AsString(), "01:00:00");
    value = V::FromString("02:00");
    // The exclusive bound is 2 * 3600 = 7200 s. A time just below it, such as 7199 s, shows as
    // 01:59 because this type has no seconds.
    TVprValuesValidator::CorrectDateTime(3, 0, 0, 1, 2.0 / 24, V(), value);
    EXPECT_EQ(value.AsString(), "01:59");
    value = V::FromString("1:2:3:4");
    TVprValuesValidator::CorrectDateTime(2, 0, 0, 0, 0, V::FromString("00:00:01"), value);
    EXPECT_EQ(value.AsString(), "00:00:01");
}

TEST(ValuesValidator, AddressesFollowDottedQuadRules)
{
    const struct {
        const char* text;
        bool ok;
        std::uint32_t address;
    } cases[] = {{"255.255.255.255", true, 0xFFFFFFFF},
                 {"192.168.1.2", true, 0x0201A8C0},
                 {"0.0.0.0", true, 0},
                 {"256.1.1.1", false, 0},
                 {"1.2.3", false, 0},
                 {"1.2.3.4.5", false, 0},
                 {"01.2.3.4", false, 0},
                 {" 1.2.3.4", false, 0},
                 {"1.2.3.4 ", false, 0},
                 {"1..2.3", false, 0}};
    for (const auto& c : cases) {
        std::uint32_t address = 0;
        EXPECT_EQ(TVprValuesValidator::ParseIPv4(c.text, address), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(address, c.address) << c.text;
            EXPECT_EQ(TVprValuesValidator::FormatIPv4(address), c.text);
        }
    }
    const V old = V::FromString("10.0.0.1");
    V value = V::FromString("255.255.255.255");
    TVprValuesValidator::CorrectIPAddress(old, value);
    EXPECT_EQ(value.AsString(), "255.255.255.255");
    value = V::FromString("300.0.0.1");
    TVprValuesValidator::CorrectIPAddress(old, value);
    EXPECT_EQ(value, old);
    // An empty address is kept, unlike a malformed one: clearing the field is a valid entry, and
    // the old address must not reappear.
    value = V::FromString("");
    TVprValuesValidator::CorrectIPAddress(old, value);
    EXPECT_EQ(value.AsString(), "");
}

// The empty value left by the first call is passed on to the second, so only the changed flag
// accounts for the old text coming back.
TEST(ValuesValidator, EmptyTextIsRefusedOnlyWhenTheEditorSaysSo)
{
    const V old = V::FromString("Зона 1");
    V value = V::FromString("");
    TVprValuesValidator::CorrectString(0, old, value);
    EXPECT_EQ(value.AsString(), "");
    TVprValuesValidator::CorrectString(1, old, value);
    EXPECT_EQ(value, old);
}

// Types any text, Cyrillic included, one key press per character.
void TypeText(QWidget* widget, const QString& text)
{
    // The key code is 0 and the character travels as the event's text, so no keyboard layout is
    // needed for Cyrillic. sendEvent delivers at once, which lets a caller read the widget's text
    // right after this returns.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Qt widgets cannot be created without an application object, so the suite makes sure of one
// before its first test. The validator tests above need no such fixture because they touch no
// widget.
class CellEditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication(); }
};

TEST_F(CellEditorTest, DurationBoundsAreAppliedInTheEditorsUnits)
{
    TVprDurationEdit editor;
    // The correction reads text in the editor's current units, so they are set to seconds before
    // any text is tried. The exclusive minimum of 10 s then moves "10 с" on to 11.
    editor.SetValue(MakeDuration(30, U::Seconds));
    const V old = V::FromString("30 с");
    V value = V::FromString("10 с");
    TVprValuesValidator::CorrectDuration(&editor, 1, MakeDuration(10, U::Seconds), 0, {}, old, value);
    EXPECT_EQ(value.AsString(), "11 с");

    // 3 min 0 s is 180 s against a limit of 120 s. The limit is given in minutes but is written in
    // the compound minutes-and-seconds form of the entry.
    value = V::FromString("3 мин 0 с");
    TVprValuesValidator::CorrectDuration(&editor, 0, {}, 2, MakeDuration(2, U::Minutes), old, value);
    EXPECT_EQ(value.AsString(), "2 мин 0 с");

    // A bound that does not fit the entered units stays in its own, and the
    // editor takes them.
    value = V::FromString("10 с");
    // 20 hours are 72000 s, more than the 65535 a 16-bit count can hold, so the bound cannot be
    // turned into seconds.
    TVprValuesValidator::CorrectDuration(&editor, 2, MakeDuration(20, U::Hours), 0, {}, old, value);
    EXPECT_EQ(value.AsString(), "20 ч");
    EXPECT_EQ(editor.Units(), U::Hours);

    value = V::FromString("пять");
    TVprValuesValidator::CorrectDuration(&editor, 0, {}, 0, {}, old, value);
    EXPECT_EQ(value, old);

    // The step past an exclusive bound never wraps the 16-bit count.
    editor.SetValue(MakeDuration(1, U::Seconds));
    // One step below an exclusive maximum of 0 would wrap to 65535, so the bound itself is stored
    // instead.
    value = V::FromString("0 с");
    TVprValuesValidator::CorrectDuration(&editor, 0, {}, 1, MakeDuration(0, U::Seconds), old, value);
    EXPECT_EQ(value.AsString(), "0 с");
    value = V::FromString("65535 с");
    // One step above 65535 would wrap to 0, so the count stays at the bound: 1092 * 60 + 15 =
    // 65535.
    TVprValuesValidator::CorrectDuration(&editor, 1, MakeDuration(65535, U::Seconds), 0, {}, old, value);
    EXPECT_EQ(value.AsString(), "1092 мин 15 с"); // 65535 s, in the entered value's compound form

    QLineEdit other;
    // Units are read from and written to the editor, so a widget of another class is an error and
    // is reported by an exception, even with no bounds set.
    EXPECT_THROW(TVprValuesValidator::CorrectDuration(&other, 0, {}, 0, {}, old, value), Exception);
}

TEST_F(CellEditorTest, MasksMatchTheWholeTextWithAsciiWordCharacters)
{
    // Up to 0xFFFF four digits are enough. Above that, eight digits are possible and the first of
    // them must be 0 to 7, which keeps the number within a signed 32-bit integer.
    EXPECT_EQ(IntegerLineMask(1, 0xFFFF), "(\\d|[a-f]|[A-F]){0,4}");
    EXPECT_EQ(IntegerLineMask(1, 0x10000), "[0-7]{0,1}(\\d|[a-f]|[A-F]){0,7}");
    // The digits-only type gets the eight-digit form even for a largest value of 5. The mask
    // limits the shape of the text; the range itself is the task of the integer correction.
    EXPECT_EQ(IntegerLineMask(2, 5), "[0-7]{0,1}\\d{0,7}");
    // The hours part takes two digits of any value, so 25 hours can be typed, in line with the
    // formatting of hours past 24; minutes and seconds stop at 59.
    EXPECT_EQ(TimeMask(2), "(0?\\d|\\d\\d):[0-5]\\d:[0-5]\\d");
    EXPECT_EQ(TimeMask(1), "");

    // Each refused key is dropped and typing goes on after it. In "fFg12" the g is refused but 1
    // and 2 still fit the four places; in "300" the last 0 would make a part above 255. The
    // Cyrillic letter is refused because \w takes ASCII only.
    const struct {
        QString mask;
        QString typed;
        QString kept;
    } cases[] = {
        {QString::fromLatin1(IPAddressMask), QStringLiteral("300"), QStringLiteral("30")},
        {QString::fromLatin1(IPAddressMask), QStringLiteral("10.0.0.255"), QStringLiteral("10.0.0.255")},
        {QStringLiteral("\\w+"), QStringLiteral("abЖ_1"), QStringLiteral("ab_1")},
        {QString::fromStdString(IntegerLineMask(1, 0xFFFF)), QStringLiteral("fFg12"), QStringLiteral("fF12")},
    };
    for (const auto& c : cases) {
        TVprCellEditorProperties properties;
        properties.Kind = TVprCellEditorKind::Mask;
        properties.Mask = c.mask;
        // The widget is made without a parent, so the test owns it and must delete it.
        std::unique_ptr<QWidget> editor(CreateCellEditorWidget(properties, nullptr));
        TypeText(editor.get(), c.typed);
        EXPECT_EQ(static_cast<QLineEdit*>(editor.get())->text(), c.kept) << c.typed.toStdString();
        EXPECT_EQ(GetCellEditorValue(editor.get()).AsString(), c.kept.toStdString());
    }
}

// A name that stops at its limit says so: its hint tells the limit, and a
// character refused there is told at once.
TEST_F(CellEditorTest, ATextAtItsLimitSaysSo)
{
    TVprCellEditorProperties properties;
    properties.Kind = TVprCellEditorKind::Text;
    // "Склад первый" is exactly 12 characters long, so it fills the field without a refusal and
    // the next letter is the first to be turned away.
    properties.MaxLength = 12;
    std::unique_ptr<QWidget> editor(CreateCellEditorWidget(properties, nullptr));
    auto* line = static_cast<QLineEdit*>(editor.get());
    const QString said = QStringLiteral("Длина значения поля не может превышать 12");
    EXPECT_EQ(line->toolTip(), said);
    editor->show();
    TypeText(editor.get(), QStringLiteral("Склад первый"));
    EXPECT_EQ(line->text(), QStringLiteral("Склад первый"));
    EXPECT_FALSE(QToolTip::isVisible()) << "nothing refused yet";
    TypeText(editor.get(), QStringLiteral("й"));
    EXPECT_EQ(line->text(), QStringLiteral("Склад первый"));
    // Said once the key is handled (no balloon here: a tool tip).
    QTRY_VERIFY(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), said);
    // The tool tip is shared by the whole application, so it is taken down here lest it stay
    // visible for a later check.
    QToolTip::hideText();

    // Without a limit there is nothing to tell.
    properties.MaxLength = 0;
    std::unique_ptr<QWidget> free(CreateCellEditorWidget(properties, nullptr));
    EXPECT_EQ(free->toolTip(), QString());
}

// A focused field that refuses a key or a paste says why under itself, with
// the bound, and the words stay while keys are released; the next key the
// field takes brings its own hint back.
TEST_F(CellEditorTest, ARefusedKeyOrPasteSaysWhyUnderTheField)
{
    // Builds a mask of printable ASCII plus three further letters, as alternatives inside one
    // repeated group. The %1 stays open so that each case can fill in its own length with arg().
    const QString pageOf1252 = [] {
        QString mask = QStringLiteral("(?:[ -~]");
        for (const QString& c : {QStringLiteral("é"), QStringLiteral("ü"), QStringLiteral("€")}) mask += u'|' + c;
        return mask + QStringLiteral("){0,%1}");
    }();
    auto masked = [](const QString& mask) {
        TVprCellEditorProperties p;
        p.Kind = TVprCellEditorKind::Mask;
        p.Mask = mask;
        return p;
    };
    TVprCellEditorProperties limited;
    limited.Kind = TVprCellEditorKind::Text;
    limited.MaxLength = 12;
    TVprCellEditorProperties number;
    number.Kind = TVprCellEditorKind::Spin;
    number.HasLimits = true;
    // Min and Max bound the spin box, while Intervals supply the words of the refusal. Both are
    // needed: a range of 1 to 8 alone could not tell that 3 is not admitted.
    number.Min = number.Max = 3;
    number.Intervals = {{3, 3}};
    TVprCellEditorProperties numbers = number;
    numbers.Min = 1;
    numbers.Max = 8;
    numbers.Intervals = {{1, 2}, {4, 8}};
    TVprCellEditorProperties range = number;
    range.Min = 1;
    range.Max = 16;
    range.Intervals = {{1, 16}};

    // A paste is taken whole or not at all: 20 characters are not cut to 16, and "cЖdЯЖ" does not
    // leave its c and d behind. Each refused character is named once, in order of appearance. For
    // 17 the digit 1 is accepted and the 7 refused, so "1" remains. A single range is worded "от 1
    // до 16", several intervals as a list.
    const struct {
        const char* what;
        TVprCellEditorProperties properties;
        QString typed;  // typed key by key
        QString pasted; // then pasted with Ctrl+V
        QString kept;
        QString said;
    } cases[] = {
        {"a Cyrillic letter on a 1252 name", masked(pageOf1252.arg(12)), QStringLiteral("Sklad Ж"), {},
         QStringLiteral("Sklad "), QStringLiteral("Поле не принимает символ «Ж»")},
        {"a name at its 12 characters", masked(pageOf1252.arg(12)), QStringLiteral("Sklad pervyi1"), {},
         QStringLiteral("Sklad pervyi"), QStringLiteral("Длина значения поля не может превышать 12")},
        {"a 20-character paste into a 16-character login", masked(pageOf1252.arg(16)), {},
         QStringLiteral("abcdefghij0123456789"), QString(), QStringLiteral("Длина значения поля не может превышать 16")},
        {"a paste of letters the page has not", masked(pageOf1252.arg(16)), QStringLiteral("ab"),
         QStringLiteral("cЖdЯЖ"), QStringLiteral("ab"), QStringLiteral("Поле не принимает символы «Ж», «Я»")},
        {"a plain text at its limit", limited, QStringLiteral("Склад первый!"), {}, QStringLiteral("Склад первый"),
         QStringLiteral("Длина значения поля не может превышать 12")},
        {"a number the only free one refuses", number, QStringLiteral("5"), {}, QStringLiteral("3"),
         QStringLiteral("Допустимые значения: 3")},
        {"a number past the free ones", numbers, QStringLiteral("9"), {}, QStringLiteral("1"),
         QStringLiteral("Допустимые значения: 1–2, 4–8")},
        {"a number past the range", range, QStringLiteral("17"), {}, QStringLiteral("1"),
         QStringLiteral("Допустимые значения: от 1 до 16")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(320, 200);
        // Each case has its own window and hint, so words left by one case cannot satisfy the
        // next. The hint is declared after the window and therefore goes first.
        TVprApplicationHint hint(&window);
        QWidget* editor = CreateCellEditorWidget(c.properties, &window);
        editor->setGeometry(10, 10, 200, 24);
        window.show();
        window.activateWindow();
        // Keyboard focus exists only in an active window; without this wait focusWidget() could
        // still be null.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        editor->setFocus();
        // The focus may land on a child of the editor, and the keys must go to the widget that
        // really has it. The same widget is later expected as the one the hint stands under.
        QWidget* typed = QApplication::focusWidget();
        ASSERT_TRUE(typed == editor || editor->isAncestorOf(typed));
        // With the number selected, the typed digit replaces it. Otherwise 5 would be added to the
        // 3 already there and a different text would be tested.
        if (auto* spin = qobject_cast<QSpinBox*>(editor)) spin->selectAll();
        TypeText(typed, c.typed);
        if (!c.pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(c.pasted);
            QTest::keyClick(typed, Qt::Key_V, Qt::ControlModifier);
        }
        auto text = [&] {
            if (auto* spin = qobject_cast<QSpinBox*>(editor)) return spin->text();
            return static_cast<QLineEdit*>(editor)->text();
        };
        EXPECT_EQ(text(), c.kept);
        // The refusal is said after the key event has been handled, so it is polled for rather
        // than checked once.
        QTRY_VERIFY(hint.ShowsRefusal());
        EXPECT_EQ(hint.Text(), c.said);
        EXPECT_EQ(hint.Control(), typed) << "said under the field being typed in";
        // Released keys and a moment's wait take nothing away.
        QTest::keyRelease(typed, Qt::Key_Shift);
        QCoreApplication::processEvents();
        EXPECT_TRUE(hint.ShowsRefusal());
        EXPECT_EQ(hint.Text(), c.said);

        // What the field takes next ends the words (a number with one admitted
        // value takes nothing at all: its words stay).
        if (c.properties.Kind == TVprCellEditorKind::Spin && c.properties.Min == c.properties.Max) continue;
        // The cursor goes to the end so that Backspace has a character to remove. A field left
        // empty by a refused paste has none, so it gets a letter instead; either way the field
        // accepts a change.
        QTest::keyClick(typed, Qt::Key_End);
        if (text().isEmpty()) TypeText(typed, QStringLiteral("a"));
        else QTest::keyClick(typed, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        EXPECT_FALSE(hint.ShowsRefusal());
        // Once the refusal is gone, the hint remains only for a field with a tool tip of its own,
        // such as one with a length limit.
        EXPECT_EQ(hint.Shown(), !typed->toolTip().isEmpty());
    }
}

TEST_F(CellEditorTest, SpinAndComboFollowTheirProperties)
{
    TVprCellEditorProperties spin;
    spin.Kind = TVprCellEditorKind::Spin;
    spin.HasLimits = true;
    spin.Min = 1;
    spin.Max = 30;
    std::unique_ptr<QWidget> spinEditor(CreateCellEditorWidget(spin, nullptr));
    // A value outside the limits is not an error when put into the spin box: 99 is held at the
    // upper limit and reads back as 30.
    SetCellEditorValue(spinEditor.get(), V::FromInteger(99));
    EXPECT_EQ(GetCellEditorValue(spinEditor.get()), V::FromInteger(30));
    // Widgets made elsewhere read by their own class.
    QSpinBox plain;
    plain.setValue(7);
    EXPECT_EQ(GetCellEditorValue(&plain), V::FromInteger(7));
    TVprDurationEdit duration;
    duration.setText(QStringLiteral("2 мин 30 с"));
    EXPECT_EQ(GetCellEditorValue(&duration).AsString(), "2 мин 30 с");

    TVprCellEditorProperties combo;
    combo.Kind = TVprCellEditorKind::Combo;
    combo.Items = {QStringLiteral("Шлейф"), QStringLiteral("Адрес"), QStringLiteral("Выход")};
    // "Шлейф" is listed first, so finding "Адрес" at index 0 shows that the items were sorted and
    // not merely copied.
    combo.SortItems = true;
    std::unique_ptr<QWidget> comboEditor(CreateCellEditorWidget(combo, nullptr));
    auto* box = static_cast<QComboBox*>(comboEditor.get());
    EXPECT_EQ(box->itemText(0), QStringLiteral("Адрес"));
    EXPECT_EQ(box->maxVisibleItems(), 28);
    SetCellEditorValue(box, V::FromString("Шлейф"));
    EXPECT_EQ(GetCellEditorValue(box).AsString(), "Шлейф");
}

// The check box opens over the cell's text: nothing of what lies under it
// may show through, and it says its value in words as the cell did.
TEST_F(CellEditorTest, TheCheckBoxCoversTheCellAndSaysItsValue)
{
    // The parent is painted pure red and fills its own background, so any spot the check box
    // leaves unpainted shows as a red pixel in the grabbed image. The editor has to cover the
    // whole cell rectangle for the count to mean anything.
    QWidget cell;
    QPalette red = cell.palette();
    red.setColor(QPalette::Window, Qt::red);
    cell.setPalette(red);
    cell.setAutoFillBackground(true);
    cell.resize(120, 24);
    TVprCellEditorProperties properties;
    properties.Kind = TVprCellEditorKind::Check;
    QWidget* editor = CreateCellEditorWidget(properties, &cell);
    editor->setGeometry(cell.rect());
    auto* check = static_cast<QCheckBox*>(editor);
    SetCellEditorValue(editor, V::FromBoolean(false));
    EXPECT_EQ(check->text(), QStringLiteral("Нет"));
    SetCellEditorValue(editor, V::FromBoolean(true));
    EXPECT_EQ(check->text(), QStringLiteral("Да"));
    EXPECT_EQ(GetCellEditorValue(editor), V::FromBoolean(true));
    const QImage shot = cell.grab().toImage();
    int shining = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == QColor(Qt::red)) ++shining;
    EXPECT_EQ(shining, 0) << "what lies under the editor shows through";
}

TEST_F(CellEditorTest, ColourAndButtonEditorsKeepTheirValues)
{
    TVprCellEditorProperties colour;
    colour.Kind = TVprCellEditorKind::Color;
    std::unique_ptr<QWidget> colourEditor(CreateCellEditorWidget(colour, nullptr));
    auto* box = static_cast<QComboBox*>(colourEditor.get());
    EXPECT_EQ(box->itemText(0), QStringLiteral("Цвет не задан"));
    EXPECT_EQ(GetCellEditorValue(box), V::FromInteger(NoColorValue));
    SetCellEditorValue(box, V::FromInteger(0x0000FF)); // red, red in the low byte
    EXPECT_EQ(box->currentText(), QStringLiteral("#FF0000"));
    EXPECT_EQ(GetCellEditorValue(box), V::FromInteger(0x0000FF));
    // A colour missing from the list must survive the round trip; replacing it with a listed one
    // would change the cell merely by opening its editor.
    SetCellEditorValue(box, V::FromInteger(0x123456)); // off the list
    EXPECT_EQ(GetCellEditorValue(box), V::FromInteger(0x123456));

    TVprCellEditorProperties sound;
    sound.Kind = TVprCellEditorKind::Sound;
    std::unique_ptr<QWidget> soundEditor(CreateCellEditorWidget(sound, nullptr));
    auto* buttons = static_cast<TVprEditorButtons*>(soundEditor.get());
    EXPECT_EQ(buttons->Button(3)->text(), QStringLiteral(">"));
    EXPECT_EQ(buttons->Button(3)->width(), 30);
    // The editor is not shown in this test, so isVisible() would be false for every button.
    // isHidden() tells which buttons were hidden on purpose.
    EXPECT_FALSE(buttons->Button(3)->isHidden());
    EXPECT_EQ(buttons->Button(4)->text(), QStringLiteral("Загрузить"));
    EXPECT_EQ(buttons->Button(5)->text(), QStringLiteral("Очистить"));
    EXPECT_TRUE(buttons->Button(1)->isHidden());
    int clicked = -1;
    QObject::connect(buttons, &TVprEditorButtons::ButtonClicked, [&](int index) { clicked = index; });
    buttons->Button(4)->click();
    // The signal carries the button's own index, which is what lets the owner tell loading from
    // clearing and playing.
    EXPECT_EQ(clicked, 4);
    SetCellEditorValue(buttons, V::FromBytes({1, 2, 3}));
    EXPECT_EQ(GetCellEditorValue(buttons), V::FromBytes({1, 2, 3}));

    TVprCellEditorProperties icon;
    icon.Kind = TVprCellEditorKind::Image;
    std::unique_ptr<QWidget> iconEditor(CreateCellEditorWidget(icon, nullptr));
    auto* image = static_cast<TVprEditorButtons*>(iconEditor.get());
    EXPECT_FALSE(image->Button(1)->isHidden());
    EXPECT_FALSE(image->Button(2)->isHidden());
    EXPECT_TRUE(image->Button(3)->isHidden());
    image->SetImage({0xFF, 0x00, 0x13}); // unreadable: nothing shown, bytes kept
    EXPECT_FALSE(image->HasImage());
    // HasImage() tells whether a picture is shown, Image() returns the bytes as set. The two
    // differ for unreadable data, so neither can stand in for the other.
    EXPECT_EQ(image->Image().size(), 3u);
}

TEST(StoredCellValue, EnteredValuesBecomeTaggedValuesByRule)
{
    using R = TVprStoreRule;
    EXPECT_EQ(ConvertEnteredValue(R::IPAddress, V::FromString("192.168.0.1"), {}).ToInteger(), 0x0100A8C0);
    EXPECT_EQ(ConvertEnteredValue(R::IPAddress, V::FromString("255.255.255.255"), {}).ToInteger(), -1);
    EXPECT_EQ(ConvertEnteredValue(R::IPAddress, V::FromString("1.2.3"), {}).ToInteger(), 0);
    EXPECT_EQ(ConvertEnteredValue(R::IPAddress, V::FromString("1.2.3"), {}).Kind, vfcKindOrdinal32S);

    const TVfcDataContainer digest = ConvertEnteredValue(R::Password, V::FromString("секрет"), {});
    EXPECT_EQ(digest.ToText(), TVfaUser::EncodePassword("секрет"));
    // An empty password is stored as empty text and not as the digest of an empty string, so a
    // missing password stays recognisable.
    EXPECT_EQ(ConvertEnteredValue(R::Password, V::FromString(""), {}).ToText(), "");

    // Integers keep the kind the cell holds.
    const TVfcDataContainer word = TVfcDataAccessorOrdinal16U::FromValue(5);
    EXPECT_EQ(ConvertEnteredValue(R::Integer, V::FromInteger(300), word).Kind, vfcKindOrdinal16U);
    EXPECT_EQ(ConvertEnteredValue(R::Integer, V::FromInteger(300), {}).Kind, vfcKindOrdinal32S);

    // 01:30 is 5400 s, stored as a fraction of the 86400 s day. Type 3 takes two parts only, so
    // three raise an error. A value that is already a date passes unchanged with the default type.
    const TVfcDataContainer time = ConvertEnteredValue(R::DateTime, V::FromString("01:30"), {}, 3);
    EXPECT_DOUBLE_EQ(TVfcDataAccessorDateTime::GetValue(time), 5400.0 / 86400.0);
    EXPECT_THROW(ConvertEnteredValue(R::DateTime, V::FromString("1:2:3"), {}, 3), EConvertError);
    EXPECT_DOUBLE_EQ(TVfcDataAccessorDateTime::GetValue(ConvertEnteredValue(R::DateTime, V::FromDate(45000.25), {})),
                     45000.25);

    // A duration can arrive as the integer form made by ToInteger or, further down, as the text of
    // a duration editor; both must end as a duration container.
    const TVfcDuration d = MakeDuration(90, U::Seconds, true);
    const TVfcDataContainer duration =
        ConvertEnteredValue(R::Duration, V::FromInteger(TVprDurationValueType::ToInteger(d)), {});
    EXPECT_EQ(TVfcDataAccessorDuration::GetValue(duration).Count, 90);
    EXPECT_TRUE(TVfcDataAccessorBoolean::GetValue(ConvertEnteredValue(R::Boolean, V::FromBoolean(true), {})));

    // The corrected text of a duration editor names its units.
    const TVfcDuration typed = TVfcDataAccessorDuration::GetValue(
        ConvertEnteredValue(R::Duration, V::FromString("2 мин 30 с"), {}));
    // Minutes and seconds together are counted in the smaller unit, 2 * 60 + 30 = 150, and the
    // compound flag keeps the two-part way of showing them.
    EXPECT_EQ(typed.Count, 150);
    EXPECT_EQ(typed.Units, U::Seconds);
    EXPECT_TRUE(typed.Compound);
    EXPECT_EQ(TVfcDataAccessorDuration::GetValue(ConvertEnteredValue(R::Duration, V::FromString("5 мс"), {})).Units,
              U::Milliseconds);
    // Zero is accepted without a unit name. A number with an unknown unit is an error and not a
    // zero, so the cell can keep its old value.
    EXPECT_EQ(TVfcDataAccessorDuration::GetValue(ConvertEnteredValue(R::Duration, V::FromString("0"), {})).Count, 0);
    EXPECT_THROW(ConvertEnteredValue(R::Duration, V::FromString("5 лет"), {}), EConvertError);
}

// Descriptors as the server leaves them in a presentation store.
class EditorDescriptorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Registration is done once for the suite and has to precede the fixture objects, because
        // each of them builds a presentation catalogue when it is constructed.
        EnsureTestApplication();
        VfcRegisterScriptFunctions();
        VfaRegisterApplicationClasses();
        RegisterPresentation();
    }

    template <class T>
    T* Add(std::unique_ptr<T> object)
    {
        // Ownership moves into the store within a transaction. The returned raw pointer only
        // refers to the instance, so tests use it to link descriptors and must not delete it.
        return VfcInTransaction(Client, [&] { return Client.AddInstance(std::move(object)); });
    }

    // The client is constructed from the storage, so the storage must be declared first; it is
    // then also destroyed last. Each test gets a fresh pair.
    TVfcStorage Presentation{BuildPresentationCatalogue()};
    TVfcStorageClient Client{Presentation};
};

TEST_F(EditorDescriptorTest, IntegerDescriptorsCorrectAndLimitByTheirIntervals)
{
    // The intervals are added in descending order to show that the lookup sorts them. The second
    // line has an interval of its own, so a count of two also proves that intervals are picked by
    // their owner.
    auto* line = Add(std::make_unique<TVfpEditorIntegerLine>(TVfpEditorIntegerLine::Decimal));
    Add(std::make_unique<TVfpEditorIntegerInterval>(line, 20, 30));
    Add(std::make_unique<TVfpEditorIntegerInterval>(line, 1, 10));
    auto* other = Add(std::make_unique<TVfpEditorIntegerLine>(TVfpEditorIntegerLine::Hexadecimal));
    Add(std::make_unique<TVfpEditorIntegerInterval>(other, 0, 0x1FFFF));

    const auto intervals = IntegerLineIntervals(Client, line);
    ASSERT_EQ(intervals.size(), 2u);
    EXPECT_EQ(intervals[0].Start, 1);
    V value = V::FromString("15");
    // No control is passed: among the descriptors only a duration needs its editor widget.
    CorrectValue(Client, nullptr, line, V::FromInteger(3), value);
    EXPECT_EQ(value, V::FromInteger(10));
    value = V::FromString("16");
    CorrectValue(Client, nullptr, line, V::FromInteger(3), value);
    EXPECT_EQ(value, V::FromInteger(20));

    TVprCellEditorProperties properties;
    ASSERT_TRUE(CellEditorProperties(Client, line, properties));
    EXPECT_EQ(properties.Kind, TVprCellEditorKind::Spin);
    EXPECT_TRUE(properties.HasLimits);
    // Min and Max are the outer ends of all intervals, 1 and 30, and say nothing of the gap from
    // 11 to 19. A number in the gap is dealt with by the correction above.
    EXPECT_EQ(properties.Min, 1);
    EXPECT_EQ(properties.Max, 30);
    // The same structure is filled again, so what the spin editor left in it must not leak into
    // the mask editor. The largest value 0x1FFFF is above 0xFFFF and selects the eight-digit mask.
    ASSERT_TRUE(CellEditorProperties(Client, other, properties));
    EXPECT_EQ(properties.Kind, TVprCellEditorKind::Mask);
    EXPECT_EQ(properties.Mask.toStdString(), IntegerLineMask(1, 0x1FFFF));
    EXPECT_EQ(StoreRuleOf(line), TVprStoreRule::Integer);
}

TEST_F(EditorDescriptorTest, EachDescriptorGetsItsCellEditor)
{
    auto* lookup = Add(std::make_unique<TVfpEditorLookup>(std::uint8_t{1}));
    // The captions are added neither by order number nor by alphabet, so the expected list, Выход
    // 1, Шлейф 2, Адрес 3, can only come from sorting by Order.
    for (auto [caption, order] : {std::pair{"Шлейф", 2}, std::pair{"Адрес", 3}, std::pair{"Выход", 1}}) {
        auto item = std::make_unique<TVfpEditorLookupItem>(lookup);
        item->Caption = caption;
        item->Order = order;
        Add(std::move(item));
    }
    auto* masked = Add(std::make_unique<TVfpEditorStringMasked>("[0-9]{4}", 1, 1));
    auto* password = Add(std::make_unique<TVfpEditorStringExtended>(16, TVfpEditorStringExtended::Password, 0));
    auto* memo = Add(std::make_unique<TVfpEditorStringExtended>(0, TVfpEditorStringExtended::MultiLine, 0));
    auto* time = Add(std::make_unique<TVfpEditorDateTime>(TVfpEditorDateTime::HoursMinutes));
    auto* date = Add(std::make_unique<TVfpEditorDateTime>(TVfpEditorDateTime::DateOnly));
    auto durationOwned = std::make_unique<TVfpEditorDuration>();
    // The bounds are set while the test still owns the object, before it moves into the store.
    // Only the lower one is given, so the editor must report a minimum and no maximum.
    durationOwned->MinBoundType = vfpBoundInclusive;
    durationOwned->MinValue = MakeDuration(1, U::Seconds);
    auto* duration = Add(std::move(durationOwned));
    auto* address = Add(std::make_unique<TVfpEditorIPAddress>());
    auto* colour = Add(std::make_unique<TVfpEditorColor>());
    auto* button = Add(std::make_unique<TVfpEditorButton>());

    TVprCellEditorProperties p;
    ASSERT_TRUE(CellEditorProperties(Client, lookup, p));
    EXPECT_EQ(p.Kind, TVprCellEditorKind::Combo);
    EXPECT_EQ(p.Items, QStringList({QStringLiteral("Выход"), QStringLiteral("Шлейф"), QStringLiteral("Адрес")}));
    EXPECT_FALSE(p.SortItems); // order type 1 keeps the item order
    ASSERT_TRUE(CellEditorProperties(Client, masked, p));
    EXPECT_EQ(p.Kind, TVprCellEditorKind::Mask);
    EXPECT_EQ(p.Mask, QStringLiteral("[0-9]{4}"));
    EXPECT_TRUE(p.Password);
    ASSERT_TRUE(CellEditorProperties(Client, password, p));
    EXPECT_TRUE(p.Password);
    EXPECT_EQ(p.MaxLength, 16);
    EXPECT_EQ(StoreRuleOf(password), TVprStoreRule::Password);
    ASSERT_TRUE(CellEditorProperties(Client, memo, p));
    EXPECT_EQ(p.Kind, TVprCellEditorKind::Memo);
    ASSERT_TRUE(CellEditorProperties(Client, time, p));
    EXPECT_EQ(p.Mask.toStdString(), TimeMask(3));
    ASSERT_TRUE(CellEditorProperties(Client, date, p));
    EXPECT_EQ(p.Kind, TVprCellEditorKind::Date);
    EXPECT_FALSE(p.ShowTime);
    ASSERT_TRUE(CellEditorProperties(Client, duration, p));
    EXPECT_EQ(p.Kind, TVprCellEditorKind::Duration);
    EXPECT_TRUE(p.Duration.HasMin);
    EXPECT_FALSE(p.Duration.HasMax);
    ASSERT_TRUE(CellEditorProperties(Client, address, p));
    EXPECT_EQ(p.Mask, QString::fromLatin1(IPAddressMask));
    EXPECT_EQ(StoreRuleOf(address), TVprStoreRule::IPAddress);
    ASSERT_TRUE(CellEditorProperties(Client, colour, p));
    EXPECT_EQ(p.Kind, TVprCellEditorKind::Color);
    // A button descriptor has no editor in a cell and is answered with false, just like a null
    // descriptor; neither raises an error.
    EXPECT_FALSE(CellEditorProperties(Client, button, p));
    EXPECT_FALSE(CellEditorProperties(Client, nullptr, p));

    // Address and date corrections go by their descriptors too.
    V value = V::FromString("255.255.255.255");
    CorrectValue(Client, nullptr, address, V::FromString("1.1.1.1"), value);
    EXPECT_EQ(value.AsString(), "255.255.255.255");
    // Three parts do not fit an hours-and-minutes descriptor, so the old time returns. This shows
    // that the time type is taken from the descriptor.
    value = V::FromString("1:7:5");
    CorrectValue(Client, nullptr, time, V::FromString("01:00"), value);
    EXPECT_EQ(value.AsString(), "01:00");
}

} // namespace
} // namespace Vek
