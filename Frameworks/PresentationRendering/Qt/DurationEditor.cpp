/*
 * A line edit for durations held as a 16-bit count in one unit, typed as a plain number with its
 * unit name or as a compound of two numbers. Focus decides which text is shown: with focus, the
 * units being typed in; without it, the common reading form. Key presses change only the text and
 * emit ValueEdited; FValue catches up when the text is parsed, on leaving the field or opening the
 * units menu, while stepping and choosing units set it directly. One table of units drives the
 * menu, the parsing and the digit limits.
 */
#include "Frameworks/PresentationRendering/Qt/DurationEditor.h"

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/Rtl/DurationText.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/PresentationRendering/Qt/Popup.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QToolButton>
#include <QToolTip>

#include <array>

namespace Vek {

namespace {

// Row position equals the numeric value of the units, as RowOf indexes with it unchecked. In
// compound form the remainder is counted in the row's own units and Ratio of them make one of the
// first number. The two largest numbers are kept as strings because TypeDigit compares them digit
// by digit.
struct TUnitsRow {
    const char* Plain;
    const char* Compound; // nullptr: no compound entry
    int Ratio;
    const char* LargestCompound;
    const char* LargestRemainder;
};

constexpr std::array<TUnitsRow, DurationUnitsCount> UnitsRows = {{
    {"Микросекунды", "Миллисекунды, микросекунды", 1000, "64", "999"},
    {"Миллисекунды", "Секунды, миллисекунды", 1000, "64", "999"},
    {"Секунды", "Минуты, секунды", 60, "1092", "59"},
    {"Минуты", "Часы, минуты", 60, "1092", "59"},
    {"Часы", "Сутки, часы", 24, "2849", "23"},
    {"Сутки", nullptr, 1, "65535", "0"},
}};

const TUnitsRow& RowOf(TVfcDurationUnits units) { return UnitsRows[static_cast<std::size_t>(units)]; }

// (units, compound) pairs in menu order.
int Rank(TVfcDurationUnits units, bool compound) { return static_cast<int>(units) * 2 + (compound ? 1 : 0); }

// Accepts ASCII digits only. Nine digits at most means the number cannot exceed 999999999, so
// toUInt cannot overflow; callers apply their own tighter limits.
bool ToCount(const QString& text, std::uint32_t& value)
{
    if (text.isEmpty() || text.size() > 9) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    value = text.toUInt();
    return true;
}

} // namespace

std::int32_t TVprDurationValueType::ToInteger(TVfcDuration value)
{
    // The raw value travels as a signed integer; FromInteger casts it back to unsigned before
    // decoding.
    return static_cast<std::int32_t>(TVfcDataAccessorDuration::ToRaw(value));
}

TVfcDuration TVprDurationValueType::FromInteger(std::int32_t raw)
{
    try {
        return TVfcDataAccessorDuration::FromRaw(static_cast<std::uint32_t>(raw));
    } catch (const EConvertError&) {
        // A raw number that cannot be decoded becomes a default duration, so the conversion error
        // does not reach the caller.
        return {};
    }
}

// Unit names in the text are skipped, not read: the numbers are taken in the units passed in, so
// the caller must pass the units the text was written in. On failure the value is left untouched.
bool ParseDurationText(const QString& text, TVfcDurationUnits units, TVfcDuration& value)
{
    if (text.isEmpty()) {
        value = MakeDuration(0, units);
        return true;
    }
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    std::uint32_t first = 0;
    if (parts.isEmpty() || !ToCount(parts[0], first)) return false;
    // More than two words means a compound text: number, name, number, name. With seconds and the
    // numbers 2 and 5, the count is 2 * 60 + 5 = 125. The product is formed in 64 bits, so even a
    // nine-digit first number reaches the range check intact.
    if (parts.size() > 2) {
        std::uint32_t remainder = 0;
        if (!ToCount(parts[2], remainder)) return false;
        const std::uint64_t count =
            std::uint64_t(first) * static_cast<std::uint64_t>(RowOf(units).Ratio) + remainder;
        // A count beyond 16 bits would wrap into a different duration.
        if (count > 0xFFFF) return false;
        value = MakeDuration(static_cast<std::uint16_t>(count), units, true);
        return true;
    }
    if (first > 0xFFFF) return false;
    // The count stays in the editor's units, exactly as typed.
    try {
        value = TVfcDuration::CreateFromCount(first, units, true);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

QString VprDurationDisplayText(const TVfcDuration& value)
{
    return QString::fromStdString(VfcDurationDisplayText(value));
}

// ---------------------------------------------------------------- editor

TVprDurationEdit::TVprDurationEdit(QWidget* parent) : QLineEdit(parent)
{
    FMenu = new TVprPopupMenu(this);
    FMenu->BeginUpdate();
    for (int u = 0; u < DurationUnitsCount; ++u) {
        const auto units = static_cast<TVfcDurationUnits>(u);
        const TUnitsRow& row = RowOf(units);
        FMenu->AddButton(QString::fromUtf8(row.Plain));
        // FEntries runs parallel to the menu buttons, and a click reports only the button index.
        // The index cannot be computed from the units, since a row without a compound form adds
        // one button instead of two.
        FEntries.push_back({units, false});
        if (row.Compound) {
            FMenu->AddButton(QString::fromUtf8(row.Compound));
            FEntries.push_back({units, true});
        }
    }
    FMenu->EndUpdate();
    connect(FMenu, &TVprPopupMenu::ButtonClicked, this, [this](int index) {
        const Entry entry = FEntries.at(static_cast<std::size_t>(index));
        try {
            // ChooseUnits converts a copy and stores it last, so an exception from the conversion
            // leaves FValue unchanged.
            ChooseUnits(entry.Units, entry.Compound);
        } catch (const Exception& error) {
            // The value stays as it was; the user hears why.
            QToolTip::showText(mapToGlobal(QPoint(0, height())), QString::fromStdString(error.what()), this);
        }
    });

    FButton = new QToolButton(this);
    FButton->setText(QStringLiteral("..."));
    // Clicking the button must not take focus from the editor, or focusOutEvent would swap the
    // typed text for the resting one.
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setCursor(Qt::ArrowCursor);
    connect(FButton, &QToolButton::clicked, this, &TVprDurationEdit::ShowUnitsMenu);
    setTextMargins(0, 0, FButton->sizeHint().width(), 0);
    RefreshDisplay();
}

TVprDurationEdit::~TVprDurationEdit() = default;

QString TVprDurationEdit::LargestFirstNumber(TVfcDurationUnits units, bool compound)
{
    // A plain count is bounded by its 16 bits in whatever units; only the compound form has a
    // limit per row.
    return compound ? QString::fromLatin1(RowOf(units).LargestCompound) : QStringLiteral("65535");
}

QString TVprDurationEdit::LargestRemainder(TVfcDurationUnits units)
{
    return QString::fromLatin1(RowOf(units).LargestRemainder);
}

int TVprDurationEdit::UnitsRatio(TVfcDurationUnits units) { return RowOf(units).Ratio; }

void TVprDurationEdit::SetProperties(const TVprDurationEditProperties& properties)
{
    FProperties.Assign(properties);
    RefreshDisplay();
}

void TVprDurationEdit::SetValue(TVfcDuration value)
{
    // Only a zero value has its units adjusted here, as it means the same in any units. Zero finer
    // than the lower limit takes over the units and form of that limit; a nonzero value is stored
    // as given.
    if (value.Count == 0 && FProperties.HasMin && value.Units < FProperties.Min.Units)
        value = MakeDuration(0, FProperties.Min.Units, FProperties.Min.Compound);
    // Nothing kept in the finest units (an empty value) is typed in seconds,
    // as it reads, unless the limit asks for finer units.
    else if (value.Count == 0 && value.Units < TVfcDurationUnits::Seconds &&
             !(FProperties.HasMax && FProperties.Max.Units < TVfcDurationUnits::Seconds))
        value = MakeDuration(0, TVfcDurationUnits::Seconds);
    FValue = value;
    RefreshDisplay();
}

QString TVprDurationEdit::EditText() const
{
    // At rest the editor shows the value as every duration reads; that text
    // names other units than the ones typed in.
    if (!hasFocus() && text() == VprDurationDisplayText(FValue)) return TextOf(FValue);
    return text();
}

TVfcDuration TVprDurationEdit::EditValue() const
{
    // Reads the current text without storing it, so FValue may still hold an older value. Text
    // that does not parse gives a default duration.
    TVfcDuration value;
    if (!ParseDurationText(EditText(), FValue.Units, value)) return {};
    return value;
}

void TVprDurationEdit::PostEditValue()
{
    TVfcDuration value;
    // Text that does not parse leaves the previous value in place.
    if (ParseDurationText(EditText(), FValue.Units, value)) FValue = value;
}

QString TVprDurationEdit::DisplayText() const
{
    if (!hasFocus()) return VprDurationDisplayText(FValue);
    return TextOf(FValue);
}

bool TVprDurationEdit::IsMenuEntryShown(TVfcDurationUnits units, bool compound) const
{
    // Rank places a compound form between its own units and the next: row 2 plain ranks 4, row 2
    // compound 5, row 3 plain 6. Both limits are inclusive.
    const int rank = Rank(units, compound);
    if (FProperties.HasMin && rank < Rank(FProperties.Min.Units, FProperties.Min.Compound)) return false;
    if (FProperties.HasMax && rank > Rank(FProperties.Max.Units, FProperties.Max.Compound)) return false;
    return true;
}

void TVprDurationEdit::RefreshDisplay()
{
    // With focus the text is being typed, so only the caret and the menu are refreshed.
    if (!hasFocus()) setText(DisplayText());
    setCursorPosition(static_cast<int>(text().size()));
    // Entries outside the limits are hidden, not removed, so button indexes keep matching
    // FEntries.
    for (std::size_t i = 0; i < FEntries.size(); ++i)
        FMenu->Button(static_cast<int>(i))->setVisible(IsMenuEntryShown(FEntries[i].Units, FEntries[i].Compound));
    FMenu->Relayout();
}

void TVprDurationEdit::ShowUnitsMenu()
{
    // ChooseUnits converts FValue, not the text, so the typed digits must be stored before the
    // menu opens.
    PostEditValue();
    RefreshDisplay();
    FMenu->Popup(this, 0, 2);
}

void TVprDurationEdit::ChooseUnits(TVfcDurationUnits units, bool compound)
{
    FMenu->hide();
    TVfcDuration value = FValue;
    value.ConvertTo(units);
    // Set directly: the menu offers the compound form for every units but days.
    value.Compound = compound && RowOf(units).Compound != nullptr;
    FValue = value;
    setText(TextOf(FValue));
    setCursorPosition(0);
    // A zero count after the conversion is shown in the new units but is not reported as an edit.
    if (FValue.Count != 0) {
        setModified(true);
        emit ValueEdited();
    }
}

// ---------------------------------------------------------------- text parts

std::vector<TVprDurationEdit::Span> TVprDurationEdit::Parts() const
{
    std::vector<Span> parts;
    const QString t = text();
    int start = 0;
    for (int i = 0; i <= t.size(); ++i) {
        if (i == t.size() || t[i] == u' ') {
            parts.push_back({start, i});
            start = i + 1;
        }
    }
    return parts;
}

// Counts the blanks before the position, so a caret right behind a number still belongs to it: in
// "12 x 5 y" position 2 is in part 0, position 3 in part 1.
int TVprDurationEdit::PartAt(int position) const
{
    const QString t = text();
    int blanks = 0;
    for (int i = 0; i < position && i < t.size(); ++i)
        if (t[i] == u' ') ++blanks;
    return blanks;
}

// Returns 0 or 2, or -1 when the position touches no number. Both ends count as inside, so a caret
// behind the last digit can still delete it.
int TVprDurationEdit::NumberAt(int position) const
{
    const auto parts = Parts();
    for (int part : {0, 2}) {
        if (static_cast<std::size_t>(part) >= parts.size()) break;
        if (position >= parts[part].Start && position <= parts[part].End) return part;
    }
    return -1;
}

// Common exit for edits made by keys. The order matters: setText moves the caret to the end and
// clears the modified flag, so both are set after it. It does not emit textEdited either, hence
// the separate signal.
void TVprDurationEdit::Replace(const QString& newText, int caret)
{
    setText(newText);
    setCursorPosition(caret);
    setModified(true);
    emit ValueEdited();
}

void TVprDurationEdit::SelectNumber(int part)
{
    const auto parts = Parts();
    if (static_cast<std::size_t>(part) >= parts.size()) return;
    setSelection(parts[part].Start, parts[part].End - parts[part].Start);
}

void TVprDurationEdit::TypeDigit(QChar digit)
{
    const auto parts = Parts();
    const bool compound = parts.size() > 2;
    int caret = cursorPosition();
    const bool selected = hasSelectedText();
    if (selected) caret = selectionStart();
    const int part = PartAt(caret);
    QString t = text();

    if (part == 0) {
        const Span number = parts[0];
        const QString digits = t.mid(number.Start, number.End - number.Start);
        const QString largest = LargestFirstNumber(FValue.Units, compound);
        // A first number at least two digits shorter than the largest takes any digit, as the
        // result still has fewer digits: with 65535 as the largest, 123 can grow to 1239 at most.
        bool allowed = digits.size() <= largest.size() - 2 || selected;
        if (!allowed && caret > 0) {
            const int place = caret - number.Start;
            const QString before = digits.left(place);
            // Otherwise the digits before the caret and the new digit are held against the same
            // places of the largest number: 6553 with the caret at its end takes 0 to 5.
            allowed = before.toULongLong() <= largest.left(place).toULongLong() && place < largest.size() &&
                      digit <= largest[place];
        }
        if (!allowed) return;
        if (selected) {
            // A selection may run past the number; only its digits are replaced, so the unit names
            // survive.
            const int end = std::min(selectionEnd(), number.End);
            t.replace(caret, end - caret, digit);
        } else if (digits.size() == 1 && caret == number.Start) {
            // Typing in front of a lone digit replaces it, so 0 becomes 7 and not 70.
            t[caret] = digit;
        } else {
            t.insert(caret, digit);
        }
        Replace(t, caret + 1);
        return;
    }
    if (part == 2) {
        const Span number = parts[2];
        // The remainder keeps its width: a digit overwrites the one after the caret, and behind
        // the last digit nothing is taken. With 59 as the largest, the first place takes 0 to 5
        // and the second 0 to 9.
        if (caret < number.Start || caret >= number.End) return;
        const int place = caret - number.Start;
        const QString largest = LargestRemainder(FValue.Units);
        if (place >= largest.size() || digit > largest[place]) return;
        t[caret] = digit;
        Replace(t, caret + 1);
    }
    // Unit names take nothing.
}

void TVprDurationEdit::Step(int direction)
{
    // A caret in the remainder or in the unit name after it steps the remainder; elsewhere the
    // first number is stepped.
    const int part = NumberAt(cursorPosition()) == 2 || PartAt(cursorPosition()) >= 2 ? 2 : 0;
    TVfcDuration value;
    if (!ParseDurationText(text(), FValue.Units, value)) return;
    const bool compound = IsCompoundText();
    // Stepping works on the total count, so the remainder carries over by itself. In seconds, 2
    // and 59 is 179; one step on the remainder gives 180, that is 3 and 0, while a step on the
    // first number adds 60.
    const int step = part == 0 && compound ? UnitsRatio(FValue.Units) : 1;
    const long long count = static_cast<long long>(value.Count) + direction * step;
    if (count < 0 || count > 0xFFFF) return;
    FValue = MakeDuration(static_cast<std::uint16_t>(count), FValue.Units, compound);
    Replace(TextOf(FValue), 0);
    // The spans are computed anew from the replaced text, as the first number may have gained or
    // lost a digit.
    SelectNumber(part);
}

void TVprDurationEdit::DeleteDigits(bool backwards)
{
    const auto parts = Parts();
    int from;
    int to;
    int part;
    if (hasSelectedText()) {
        from = selectionStart();
        part = NumberAt(from);
        if (part < 0) return;
        to = std::min(selectionEnd(), parts[part].End);
    } else {
        const int caret = cursorPosition();
        part = NumberAt(caret);
        if (part < 0) return;
        from = backwards ? caret - 1 : caret;
        to = from + 1;
        // At the edge of a number nothing is deleted, which protects the blanks that separate
        // numbers from names.
        if (from < parts[part].Start || to > parts[part].End) return;
    }
    if (from >= to) return;
    QString t = text();
    if (part == 0) {
        const int length = parts[0].End - parts[0].Start;
        if (to - from >= length) {
            // A lone digit (or the whole number) becomes 0.
            t.replace(parts[0].Start, length, QStringLiteral("0"));
            Replace(t, parts[0].Start);
            return;
        }
        t.remove(from, to - from);
        Replace(t, from);
        return;
    }
    // Remainder digits are zeroed in place, not removed. The caret then passes over them in the
    // direction of the key, so repeated presses walk through the number.
    for (int i = from; i < to; ++i) t[i] = u'0';
    Replace(t, backwards ? from : to);
}

// The caret travels over the numbers only: Left at the start of the remainder jumps to the end of
// the first number, and Right does the reverse. With Shift held it stops at the ends of the
// current number, so a selection covers no unit name.
void TVprDurationEdit::MoveCaret(int key, bool extend)
{
    const auto parts = Parts();
    std::vector<Span> numbers{parts[0]};
    if (parts.size() > 2) numbers.push_back(parts[2]);
    const int caret = cursorPosition();
    int current = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (caret >= numbers[i].Start && caret <= numbers[i].End) current = static_cast<int>(i);
    const Span here = numbers[static_cast<std::size_t>(current)];

    int target = caret;
    switch (key) {
    case Qt::Key_Home: target = extend ? here.Start : numbers.front().Start; break;
    case Qt::Key_End: target = extend ? here.End : numbers.back().End; break;
    case Qt::Key_Left:
        if (caret > here.Start) target = caret - 1;
        else if (!extend && current > 0) target = numbers[static_cast<std::size_t>(current - 1)].End;
        break;
    case Qt::Key_Right:
        if (caret < here.End) target = caret + 1;
        else if (!extend && current + 1 < static_cast<int>(numbers.size()))
            target = numbers[static_cast<std::size_t>(current + 1)].Start;
        break;
    default: return;
    }
    if (extend) {
        // The fixed end of a selection is the one opposite the caret. The length passed on may be
        // negative, which makes setSelection leave the caret at the left end.
        const int anchor = hasSelectedText() ? (caret == selectionStart() ? selectionEnd() : selectionStart()) : caret;
        setSelection(anchor, target - anchor);
    } else {
        setCursorPosition(target);
    }
}

// ---------------------------------------------------------------- events

void TVprDurationEdit::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const int key = event->key();

    // Tested before the switch and the Ctrl branch below, both of which would swallow the key
    // combinations for copying.
    if (event->matches(QKeySequence::Copy)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape || key == Qt::Key_Return ||
        key == Qt::Key_Enter) {
        event->ignore(); // for the window or grid around the editor
        return;
    }
    switch (key) {
    case Qt::Key_Up: Step(1); return;
    case Qt::Key_Down: Step(-1); return;
    case Qt::Key_Backspace: DeleteDigits(true); return;
    case Qt::Key_Delete: DeleteDigits(false); return;
    case Qt::Key_Insert: return; // Shift+Insert pastes: not here
    // Handled ahead of the Ctrl test, so Ctrl with an arrow moves by one place as the plain key
    // does, not by a word.
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Left: case Qt::Key_Right:
        MoveCaret(key, modifiers & Qt::ShiftModifier);
        return;
    default: break;
    }
    if (ctrl) {
        if (event->matches(QKeySequence::SelectAll)) QLineEdit::keyPressEvent(event);
        return; // paste, cut, undo and the rest change the text behind the rules' back
    }
    const QString typed = event->text();
    if (typed.size() == 1 && typed[0] >= u'0' && typed[0] <= u'9') TypeDigit(typed[0]);
}

void TVprDurationEdit::focusInEvent(QFocusEvent* event)
{
    // The base class runs first because it may select the whole text when focus arrives by Tab;
    // the selection of the first number has to come after that.
    QLineEdit::focusInEvent(event);
    // Entering shows the value in the units it is typed in.
    setText(TextOf(FValue));
    // Entering selects the first number.
    SelectNumber(0);
}

void TVprDurationEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The typed text must be stored before the next line overwrites it with the resting form.
    PostEditValue();
    setText(VprDurationDisplayText(FValue));
}

void TVprDurationEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // A press in a unit name moves to the end of the number before it.
    const auto parts = Parts();
    const int caret = cursorPosition();
    const int part = PartAt(caret);
    if ((part == 1 || part == 3) && caret > parts[static_cast<std::size_t>(part)].Start)
        setCursorPosition(parts[static_cast<std::size_t>(part - 1)].End);
    // Taken after the correction above, since mouseMoveEvent uses it as the fixed end of a dragged
    // selection.
    FPressPosition = cursorPosition();
}

void TVprDurationEdit::mouseMoveEvent(QMouseEvent* event)
{
    QLineEdit::mouseMoveEvent(event);
    if (!hasSelectedText()) return;
    // A dragged selection stays inside the number where it began.
    const auto parts = Parts();
    int part = NumberAt(FPressPosition);
    if (part < 0) part = 0;
    const Span number = parts[static_cast<std::size_t>(part)];
    // The base class has already selected freely; both ends are now pulled back into the number.
    // In "12 x 5 y", a drag from 1 to 6 selects only 1 to 2.
    const int anchor = std::clamp(FPressPosition, number.Start, number.End);
    const int caret = std::clamp(cursorPosition(), number.Start, number.End);
    setSelection(anchor, caret - anchor);
}

void TVprDurationEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // The button is a square with a 2 pixel gap to the edges, and the right text margin grows with
    // it so that the text does not run beneath it.
    const int side = height() - 4;
    FButton->setGeometry(width() - side - 2, 2, side, side);
    setTextMargins(0, 0, side + 2, 0);
}

} // namespace Vek
