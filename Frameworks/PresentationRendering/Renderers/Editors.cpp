/*
 * Builds the widgets that edit model values and carries what the user enters back into the model.
 * CellEditorProperties turns an editor descriptor into plain properties, CreateCellEditorWidget
 * makes the Qt widget from them, and SetCellEditorValue and GetCellEditorValue move a variant in
 * and out. An entered variant can be brought within the descriptor's bounds by CorrectValue, and
 * ConvertEnteredValue turns it into the stored container under the rule StoreRuleOf picks. The
 * first part explains to the user why an edit refused a key or a paste. The grid renderer at the
 * end applies the same functions to grid cells.
 */
#include "Frameworks/PresentationRendering/Renderers/Editors.h"

#include "Frameworks/Application/Classes/Users.h"
#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Qt/ApplicationHint.h"
#include "Frameworks/PresentationRendering/Qt/GridModel.h"
#include "Frameworks/PresentationRendering/Renderers/Grids.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace Vek {

namespace {

// The message is built in a fixed buffer; snprintf cuts a longer one at 127 bytes instead of
// overrunning it.
QString TooLongText(qsizetype maxLength)
{
    char text[128];
    std::snprintf(text, sizeof text, SVfcEditorValueTooLong, static_cast<int>(maxLength));
    return QString::fromUtf8(text);
}

// A mask that keeps the last text it refused, for the refusal to be explained.
class TVprMaskValidator : public QRegularExpressionValidator {
public:
    using QRegularExpressionValidator::QRegularExpressionValidator;
    State validate(QString& input, int& pos) const override
    {
        // Only Invalid is a refusal. Intermediate means the text may still become valid, as with a
        // half-typed address, so it is not kept.
        const State state = QRegularExpressionValidator::validate(input, pos);
        if (state == Invalid) FRefused = input;
        return state;
    }
    // The mask's own answer, which leaves the refused text alone.
    State Check(QString text) const
    {
        int pos = static_cast<int>(text.size());
        return QRegularExpressionValidator::validate(text, pos);
    }
    // Hands the refused text over once and clears it. A null string afterwards means that the mask
    // has refused nothing since, so a later refusal by the length limit is not blamed on the mask.
    QString TakeRefused() const { return std::exchange(FRefused, QString()); }

private:
    // Mutable because Qt declares validate as const, yet the refusal must be noted there.
    mutable QString FRefused;
};

// Asks a mask without side effects. Probing goes through the keeping validator's own Check, or
// every probe would overwrite the refused text; another validator gets a copy, since validate may
// change its argument.
QValidator::State Check(const QValidator& mask, const QString& text)
{
    if (const auto* keeping = dynamic_cast<const TVprMaskValidator*>(&mask)) return keeping->Check(text);
    QString copy = text;
    int pos = static_cast<int>(copy.size());
    return mask.validate(copy, pos);
}

// A space between the quotes would be easy to miss, so it is named in words.
QString Quoted(QChar c) { return c == u' ' ? QStringLiteral("«пробел»") : QStringLiteral("«%1»").arg(c); }

// Set on an edit whose signals are already connected.
constexpr const char* ExplainsProperty = "vekExplainsRefusals";

// An edit that refuses a key or a paste says why; what it takes next ends
// the words.
void ExplainRefusals(QLineEdit* edit)
{
    // Both the length limit and the mask ask for explanations, so an edit that has both comes here
    // twice. A second pair of connections would explain each refusal twice.
    if (edit->property(ExplainsProperty).toBool()) return;
    edit->setProperty(ExplainsProperty, true);
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] {
        QString why;
        // The validator is looked up at the moment of the refusal, so a mask set after the
        // connection was made is used too.
        if (const auto* mask = dynamic_cast<const TVprMaskValidator*>(edit->validator())) {
            const QString refused = mask->TakeRefused();
            if (!refused.isNull()) why = VprMaskRefusal(*mask, refused);
        }
        // A refusal at the length limit (a paste is cut there).
        if (why.isEmpty() && edit->text().size() >= edit->maxLength()) why = TooLongText(edit->maxLength());
        // If neither the mask nor the length explains the refusal, the text is empty and nothing
        // is shown.
        VprSayRefusal(edit, why);
    });
    // textEdited comes only from the user's own editing and not from setText, so filling the edit
    // from code does not end the words.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] {
        if (TVprApplicationHint* hint = TVprApplicationHint::Current()) hint->EndRefusal(edit);
    });
}

} // namespace

void VprLimitTextLength(QLineEdit* edit, int maxLength)
{
    // A limit of zero or less means no limit and leaves the edit as it is, without a tooltip.
    if (!edit || maxLength <= 0) return;
    edit->setMaxLength(maxLength);
    edit->setToolTip(TooLongText(maxLength));
    ExplainRefusals(edit);
}

void VprSetTextMask(QLineEdit* edit, const QString& pattern)
{
    if (!edit) return;
    // Anchored so that the whole text has to match and not just a piece of it. The edit is the
    // validator's parent, which frees it together with the edit.
    edit->setValidator(new TVprMaskValidator(QRegularExpression(QRegularExpression::anchoredPattern(pattern)), edit));
    ExplainRefusals(edit);
}

// Finds out why a text was refused by probing the mask. With the mask \d{0,4}, "12a" keeps "12"
// and blames «a», while "12345" keeps "1234" and is reported as too long for 4 characters. A text
// the mask accepts gives an empty answer.
QString VprMaskRefusal(const QValidator& mask, const QString& proposed)
{
    if (Check(mask, proposed) != QValidator::Invalid) return {};
    // Counts the longest beginning the mask still accepts, one character at a time.
    qsizetype taken = 0;
    while (taken < proposed.size() && Check(mask, proposed.left(taken + 1)) != QValidator::Invalid) ++taken;
    // Reached only for an empty text: otherwise the last beginning tried is the whole text, which
    // has already been refused.
    if (taken >= proposed.size()) return QStringLiteral("Поле не принимает такое значение");
    const QString head = proposed.left(taken);
    // Nothing of any kind follows what was taken: the text is as long as it can be.
    static const QString probes = QStringLiteral("0a A.-+*_:/ЖжéЯ");
    const bool grows = std::any_of(probes.begin(), probes.end(),
                                   [&](QChar c) { return Check(mask, head + c) != QValidator::Invalid; });
    if (!grows) return TooLongText(taken);
    QStringList refused;
    // Each remaining character is tried directly after the accepted head, not after its
    // neighbours, and is named once however often it occurs. The first one is the character that
    // stopped the count, so the list is never empty.
    for (QChar c : proposed.mid(taken)) {
        const QString quoted = Quoted(c);
        if (!refused.contains(quoted) && Check(mask, head + c) == QValidator::Invalid) refused << quoted;
    }
    if (refused.size() == 1) return QStringLiteral("Поле не принимает символ %1").arg(refused.front());
    return QStringLiteral("Поле не принимает символы %1").arg(refused.join(QStringLiteral(", ")));
}

// One range reads as "от 1 до 10". Several, or a single value, are listed: {1..5} and {8..8} give
// "1–5, 8". No intervals give an empty text, which callers take as nothing to say.
QString VprAdmittedValuesText(const std::vector<TVprIntegerInterval>& ascending)
{
    if (ascending.empty()) return {};
    if (ascending.size() == 1 && ascending.front().Start != ascending.front().Finish)
        return QStringLiteral("Допустимые значения: от %1 до %2").arg(ascending.front().Start).arg(ascending.front().Finish);
    QStringList parts;
    for (const TVprIntegerInterval& i : ascending)
        parts << (i.Start == i.Finish ? QString::number(i.Start)
                                      : QStringLiteral("%1–%2").arg(i.Start).arg(i.Finish));
    return QStringLiteral("Допустимые значения: %1").arg(parts.join(QStringLiteral(", ")));
}

// The words are shown later, from the event loop, with the editor as the context object: if the
// editor is destroyed first, Qt drops the call and the captured pointer is never used.
void VprSayRefusal(QWidget* editor, const QString& why)
{
    if (!editor || why.isEmpty()) return;
    // After the edit's own handling of the key, whose change of text (a paste
    // cut at the limit) would otherwise end the words at once.
    QMetaObject::invokeMethod(editor, [editor, why] {
        QWidget* at = editor;
        QWidget* focused = QApplication::focusWidget();
        // In a compound editor such as a spin box the inner line edit holds the focus, so the
        // words are attached to that child.
        if (focused && editor->isAncestorOf(focused)) at = focused;
        TVprApplicationHint* hint = TVprApplicationHint::Current();
        // The application's hint is used only while the editor has the focus; otherwise a plain
        // tooltip appears just below the widget.
        if (hint && focused == at)
            hint->ShowRefusal(at, why);
        else
            QToolTip::showText(at->mapToGlobal(QPoint(0, at->height())), why, at);
    }, Qt::QueuedConnection);
}

namespace {

constexpr double SecondsPerDay = 86400.0;
// Date values count in days, so one second is this fraction; it is the step past an exclusive date
// bound.
constexpr double OneSecond = 1.0 / SecondsPerDay;

// Removes spaces and tabs at both ends; line breaks and other blanks stay and make the parsers
// below fail.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A whole text of decimal digits with an optional sign, within int64.
bool ParseDecimal(std::string_view text, std::int64_t& value)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Eighteen digits stay below the int64 limit of about 9.2e18, so the loop cannot overflow.
    // Leading zeros count towards the eighteen, and a lone sign is refused because nothing is left
    // after it.
    if (text.empty() || text.size() > 18) return false;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = negative ? -v : v;
    return true;
}

// At most eight hexadecimal digits, read as the 32 bits they spell.
bool ParseHex32(std::string_view text, std::int32_t& value)
{
    text = Trim(text);
    // Eight digits fill the 32 bits exactly, so the shifts lose nothing. The top bit becomes the
    // sign: "FFFFFFFF" reads as -1.
    if (text.empty() || text.size() > 8) return false;
    std::uint32_t v = 0;
    for (char c : text) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else return false;
        v = v << 4 | digit;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

// A value that cannot be turned into text reads as empty, so callers treat it like a missing entry
// instead of handling an exception.
std::string VariantText(const TVfcVariant& value)
{
    try {
        return value.AsString();
    } catch (const Exception&) {
        return {};
    }
}

} // namespace

// ---------------------------------------------------------------- times

bool TVprValuesValidator::ParseTime(std::uint8_t type, std::string_view text, std::int64_t& seconds)
{
    // Parts expected for each type: 2 is hours, minutes and seconds, 3 hours and minutes, 4 hours,
    // 5 minutes and seconds, 6 minutes, 7 seconds. Types 0 and 1 are turned away before the table
    // is read.
    static constexpr int PartCount[8] = {0, 0, 3, 2, 1, 2, 1, 1};
    if (type < 2 || type > 7) return false;
    std::vector<std::int64_t> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = text.find(':', start);
        // Every part has to be a number within int32, so the multiplications by 3600 and 60 below
        // stay well within int64. An empty part, as in "1::2", fails.
        std::int64_t part = 0;
        if (!ParseDecimal(text.substr(start, colon == std::string_view::npos ? colon : colon - start), part) ||
            part < std::numeric_limits<std::int32_t>::min() || part > std::numeric_limits<std::int32_t>::max())
            return false;
        parts.push_back(part);
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    // A missing or surplus part is an error and is not filled in with zero.
    if (static_cast<int>(parts.size()) != PartCount[type]) return false;
    // The same text means different times by type: "1:30" is 5400 seconds as hours and minutes but
    // 90 as minutes and seconds.
    switch (type) {
    case 2: seconds = parts[0] * 3600 + parts[1] * 60 + parts[2]; break;
    case 3: seconds = parts[0] * 3600 + parts[1] * 60; break;
    case 4: seconds = parts[0] * 3600; break;
    case 5: seconds = parts[0] * 60 + parts[1]; break;
    case 6: seconds = parts[0] * 60; break;
    default: seconds = parts[0]; break;
    }
    return true;
}

std::string TVprValuesValidator::FormatTime(std::uint8_t type, std::int64_t seconds)
{
    // Shown as the unsigned 32-bit count it is held in.
    const auto s = static_cast<std::uint32_t>(seconds);
    // Hours are not wrapped at 24: 90000 seconds read as "25:00:00".
    const unsigned hours = s / 3600;
    const unsigned minutes = s / 60 % 60;
    const unsigned secs = s % 60;
    char text[40];
    switch (type) {
    case 2: std::snprintf(text, sizeof text, "%2.2u:%2.2u:%2.2u", hours, minutes, secs); break;
    case 3: std::snprintf(text, sizeof text, "%2.2u:%2.2u", hours, minutes); break;
    case 4: std::snprintf(text, sizeof text, "%2.2u", hours); break;
    case 5: std::snprintf(text, sizeof text, "%2.2u:%2.2u", minutes, secs); break;
    case 6: std::snprintf(text, sizeof text, "%2.2u", minutes); break;
    case 7: std::snprintf(text, sizeof text, "%u", s); break;
    default: return {};
    }
    return text;
}

// ---------------------------------------------------------------- integers

std::int32_t TVprValuesValidator::ClampInteger(std::int32_t value, const std::vector<TVprIntegerInterval>& ascending)
{
    for (const TVprIntegerInterval& interval : ascending)
        if (interval.Start <= value && value <= interval.Finish) return value;
    if (ascending.empty()) return 0;
    std::int32_t nearest = ascending.front().Start;
    std::int64_t distance = std::numeric_limits<std::int64_t>::max();
    for (const TVprIntegerInterval& interval : ascending) {
        for (std::int32_t bound : {interval.Start, interval.Finish}) {
            // Computed in 64 bits, because the difference between two int32 values may not fit in
            // 32.
            const std::int64_t d = std::llabs(std::int64_t(value) - bound);
            // Only a strictly smaller distance wins, so a tie keeps the bound met first: with
            // {1..3} and {7..9}, 5 is two away from both 3 and 7 and becomes 3.
            if (d < distance) {
                distance = d;
                nearest = bound;
            }
        }
    }
    return nearest;
}

// Replaces the entered value by one the line admits, in place. Text that is no number brings the
// old value back, while a number outside the intervals moves to the nearest bound. Type 0 is
// decimal and yields an integer; types 1 and 2 are read as hexadecimal digits and yield text.
void TVprValuesValidator::CorrectIntegerLine(std::uint8_t valueType, const std::vector<TVprIntegerInterval>& ascending,
                                             const TVfcVariant& oldValue, TVfcVariant& value)
{
    VFC_ASSERT(valueType <= 2);
    const std::string text = VariantText(value);
    std::int32_t number = 0;
    if (valueType == 0) {
        std::int64_t wide = 0;
        // A real integer is taken directly, and only other kinds go through their text.
        if (value.IsInteger()) {
            wide = value.AsInt64();
        } else if (!ParseDecimal(text, wide)) {
            value = oldValue;
            return;
        }
        // Checked before the narrowing cast, which would otherwise turn a large entry into some
        // unrelated number.
        if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max()) {
            value = oldValue;
            return;
        }
        number = static_cast<std::int32_t>(wide);
    } else if (!ParseHex32(text, number)) {
        value = oldValue;
        return;
    }
    number = ClampInteger(number, ascending);
    if (valueType == 0) {
        value = TVfcVariant::FromInteger(number);
        return;
    }
    char hex[12];
    std::snprintf(hex, sizeof hex, "%X", static_cast<std::uint32_t>(number));
    // Always the canonical upper-case text without leading zeros.
    if (text != hex) value = TVfcVariant::FromString(hex);
}

// ---------------------------------------------------------------- texts

void TVprValuesValidator::CorrectString(std::uint8_t emptyness, const TVfcVariant& oldValue, TVfcVariant& value)
{
    // Emptyness 1 forbids an empty text. A value that cannot be read as text counts as empty here
    // too.
    if (emptyness == 1 && VariantText(value).empty()) value = oldValue;
}

bool TVprValuesValidator::ParseIPv4(std::string_view text, std::uint32_t& address)
{
    std::uint32_t result = 0;
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') return false;
            ++pos;
        }
        const std::size_t start = pos;
        unsigned v = 0;
        // Stops after three digits. A fourth one is then met where a dot or the end is expected,
        // and the address is refused there.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3)
            v = v * 10 + static_cast<unsigned>(text[pos++] - '0');
        const std::size_t digits = pos - start;
        // No empty part, no leading zero, nothing above 255.
        if (digits == 0 || v > 255 || (digits > 1 && text[start] == '0')) return false;
        result |= v << (8 * part);
    }
    // Anything after the fourth part makes the address invalid, a trailing blank included.
    if (pos != text.size()) return false;
    address = result;
    return true;
}

// The inverse of ParseIPv4, lowest byte first. The longest address has 15 characters, which fills
// the buffer exactly with the closing zero.
std::string TVprValuesValidator::FormatIPv4(std::uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address & 0xFF, address >> 8 & 0xFF, address >> 16 & 0xFF,
                  address >> 24 & 0xFF);
    return text;
}

void TVprValuesValidator::CorrectIPAddress(const TVfcVariant& oldValue, TVfcVariant& value)
{
    const std::string text = VariantText(value);
    std::uint32_t address = 0;
    // An empty text passes, so an address can be cleared; only a text that is there and wrong
    // brings the old value back.
    if (!text.empty() && !ParseIPv4(text, address)) value = oldValue;
}

// ---------------------------------------------------------------- dates

std::string TVprValuesValidator::FormatDateTime(double dateTime)
{
    return TVfcDataAccessorDateTime::FormatDisplay(dateTime);
}

// Reads "dd.MM.yyyy", optionally followed by blanks and "H:mm" or "H:mm:ss". The caller's value
// changes only on success.
bool TVprValuesValidator::ParseDateTime(std::string_view text, double& dateTime)
{
    text = Trim(text);
    std::size_t pos = 0;
    // Reads up to maxDigits digits from the current position and fails if there is none. Surplus
    // digits are left over and trip the next separator or the check for the end.
    auto number = [&](std::size_t maxDigits, int& value) {
        const std::size_t start = pos;
        value = 0;
        while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9')
            value = value * 10 + (text[pos++] - '0');
        return pos > start;
    };
    auto separator = [&](char c) {
        if (pos >= text.size() || text[pos] != c) return false;
        ++pos;
        return true;
    };
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!number(2, day) || !separator('.') || !number(2, month) || !separator('.') || !number(4, year)) return false;
    // Without a time the three time parts stay zero, which is midnight.
    if (pos < text.size()) {
        if (!separator(' ')) return false;
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (!number(2, hour) || !separator(':') || !number(2, minute)) return false;
        if (pos < text.size() && (!separator(':') || !number(2, second))) return false;
        if (pos != text.size()) return false;
    }
    // QDate rejects days that do not exist, such as 31.02, which the digit counts alone let
    // through.
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return false;
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(date));
    const double time = (hour * 3600 + minute * 60 + second) / SecondsPerDay;
    // Day 0 is 30.12.1899, and the fraction counts forward within its day also for negative days.
    // 31.12.1899 12:00 is 1.5, but 29.12.1899 06:00 is -1.25, so the time is subtracted there.
    dateTime = days >= 0 ? days + time : days - time;
    return true;
}

void TVprValuesValidator::CorrectDateTime(std::uint8_t dateTimeType, std::uint8_t minBoundType, double minValue,
                                          std::uint8_t maxBoundType, double maxValue, const TVfcVariant& oldValue,
                                          TVfcVariant& value)
{
    // Types 0 and 1 hold a date and are compared in days; the other types hold a time and are
    // compared in whole seconds further down. For a bound, type 1 means exclusive and type 2
    // inclusive, and other types set no limit.
    if (dateTimeType <= 1) {
        double x = 0;
        if (value.Type() == TVfcVarType::Date || value.Type() == TVfcVarType::Double) {
            x = value.AsDouble();
        } else if (value.IsNull() || !ParseDateTime(VariantText(value), x)) {
            // A null date is left null, so a date can be cleared; text that is no date brings the
            // old value back.
            if (!value.IsNull()) value = oldValue;
            return;
        }
        // An exclusive bound moves the value one second inside it. The lower bound is tested first
        // and only one branch runs, so a correction to the minimum is not checked against the
        // maximum.
        if (minBoundType == 1 && x <= minValue) value = TVfcVariant::FromString(FormatDateTime(minValue + OneSecond));
        else if (minBoundType == 2 && x < minValue) value = TVfcVariant::FromString(FormatDateTime(minValue));
        else if (maxBoundType == 1 && x >= maxValue)
            value = TVfcVariant::FromString(FormatDateTime(maxValue - OneSecond));
        else if (maxBoundType == 2 && x > maxValue) value = TVfcVariant::FromString(FormatDateTime(maxValue));
        return;
    }

    std::int64_t x = 0;
    // Unlike a date, an empty time is not accepted: its text fails to parse and the old value
    // returns.
    if (!ParseTime(dateTimeType, VariantText(value), x)) {
        value = oldValue;
        return;
    }
    // Bounds come in days, where most times have no exact fraction. Rounding to whole seconds
    // makes a bound of 0.5 compare as exactly 43200.
    const auto minimum = static_cast<std::int64_t>(std::nearbyint(minValue * SecondsPerDay));
    const auto maximum = static_cast<std::int64_t>(std::nearbyint(maxValue * SecondsPerDay));
    std::int64_t corrected = x;
    if (minBoundType == 1 && x <= minimum) corrected = minimum + 1;
    else if (minBoundType == 2 && x < minimum) corrected = minimum;
    else if (maxBoundType == 1 && x >= maximum) corrected = maximum - 1;
    else if (maxBoundType == 2 && x > maximum) corrected = maximum;
    // Only a corrected time is written anew; one within the bounds keeps the text the user typed.
    if (corrected != x) value = TVfcVariant::FromString(FormatTime(dateTimeType, corrected));
}

// ---------------------------------------------------------------- durations

void TVprValuesValidator::CorrectDuration(QWidget* editor, std::uint8_t minBoundType, TVfcDuration minValue,
                                          std::uint8_t maxBoundType, TVfcDuration maxValue,
                                          const TVfcVariant& oldValue, TVfcVariant& value)
{
    auto* durationEdit = qobject_cast<TVprDurationEdit*>(editor);
    // The text alone does not settle the units, so the real duration editor is needed to read it.
    VFC_ASSERT(durationEdit != nullptr);
    TVfcDuration parsed;
    if (!ParseDurationText(QString::fromStdString(VariantText(value)), durationEdit->Units(), parsed)) {
        value = oldValue;
        return;
    }
    // Bounds are compared (and shown) in the entered value's units when they fit.
    auto inUnits = [&parsed](TVfcDuration bound) {
        // The bound is a copy, so converting it leaves the descriptor's own value alone. One that
        // does not fit the entered units keeps its own.
        if (bound.FitsUnits(parsed.Units)) bound.ConvertTo(parsed.Units);
        bound.Compound = parsed.Compound;
        return bound;
    };
    const TVfcDuration minimum = inUnits(minValue);
    const TVfcDuration maximum = inUnits(maxValue);
    TVfcDuration result = parsed;
    // The step past an exclusive bound stays within the 16-bit count.
    if (minBoundType == 1 && parsed <= minimum)
        result = MakeDuration(minimum.Count == 0xFFFF ? minimum.Count : minimum.Count + 1, minimum.Units,
                              minimum.Compound);
    else if (minBoundType == 2 && parsed < minimum) result = minimum;
    else if (maxBoundType == 1 && parsed >= maximum)
        result = MakeDuration(maximum.Count == 0 ? 0 : maximum.Count - 1, maximum.Units, maximum.Compound);
    else if (maxBoundType == 2 && parsed > maximum) result = maximum;
    // A result taken from a bound may have other units than the ones typed. The editor is switched
    // to them, so that the text put back is later read in the right units.
    durationEdit->SetUnits(result.Units);
    value = TVfcVariant::FromString(TVprDurationEdit::TextOf(result).toStdString());
}

// ---------------------------------------------------------------- cell editors

std::string IntegerLineMask(std::uint8_t valueType, std::int32_t lastFinish)
{
    // Only decimal digits may be typed, though CorrectIntegerLine reads them as hexadecimal:
    // "12345678" becomes 0x12345678. A text of eight digits must begin with 0 to 7, which keeps
    // the top bit clear.
    if (valueType == 2) return "[0-7]{0,1}\\d{0,7}";
    // Four hexadecimal digits are enough for any value up to FFFF.
    if (lastFinish <= 0xFFFF) return "(\\d|[a-f]|[A-F]){0,4}";
    // An eighth digit fits only when the first is 0 to 7, so the largest entry is 7FFFFFFF and the
    // number never turns negative.
    return "[0-7]{0,1}(\\d|[a-f]|[A-F]){0,7}";
}

// The first part takes one or two digits up to 99, and the parts after it must lie between 00 and
// 59. Types 0 and 1 have no mask, as they are edited in a date widget.
std::string TimeMask(std::uint8_t dateTimeType)
{
    switch (dateTimeType) {
    case 2: return "(0?\\d|\\d\\d):[0-5]\\d:[0-5]\\d";
    case 3: case 5: return "(0?\\d|\\d\\d):[0-5]\\d";
    case 4: case 6: case 7: return "(0?\\d|\\d\\d)";
    default: return {};
    }
}

namespace {

constexpr const char* KindProperty = "vekCellEditorKind";

// A widget made elsewhere has no such property and reads as kind 0.
TVprCellEditorKind KindOf(const QWidget* editor)
{
    return static_cast<TVprCellEditorKind>(editor->property(KindProperty).toInt());
}

// The whole part is the day and the size of the fraction is the time, for negative values too:
// -1.25 is 29.12.1899 06:00. A fraction that rounds up to a full day rolls over into the next
// date.
QDateTime DateTimeFromDays(double days)
{
    const double whole = std::trunc(days);
    const auto msecs = static_cast<qint64>(std::llround(std::fabs(days - whole) * 86400000.0));
    return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(whole)), QTime(0, 0)).addMSecs(msecs);
}

// The inverse of DateTimeFromDays, with the same subtraction of the time for days before the base
// date.
double DaysFromDateTime(const QDateTime& dateTime)
{
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(dateTime.date()));
    const double time = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + time : days - time;
}

} // namespace

// Makes the widget for a kind, owned by the given parent. Line edits, spin boxes, memos, dates and
// durations can be read-only; the other widgets have no such state and are disabled instead.
QWidget* CreateCellEditorWidget(const TVprCellEditorProperties& properties, QWidget* parent)
{
    QWidget* editor = nullptr;
    switch (properties.Kind) {
    case TVprCellEditorKind::Memo: {
        auto* memo = new QPlainTextEdit(parent);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setReadOnly(properties.ReadOnly);
        // At least one line, so that a count of zero cannot collapse the memo.
        const int lines = std::max(properties.VisibleLines, 1);
        memo->setFixedHeight(memo->fontMetrics().lineSpacing() * lines + 2 * memo->frameWidth() + 8);
        editor = memo;
        break;
    }
    case TVprCellEditorKind::Spin: {
        auto* spin = new QSpinBox(parent);
        // Without limits the full int range is set explicitly, since a new QSpinBox only goes from
        // 0 to 99.
        spin->setRange(properties.HasLimits ? properties.Min : std::numeric_limits<int>::min(),
                       properties.HasLimits ? properties.Max : std::numeric_limits<int>::max());
        spin->setReadOnly(properties.ReadOnly);
        // A number out of what the field admits is refused as it is typed: say which are.
        std::vector<TVprIntegerInterval> admitted = properties.Intervals;
        // Where no separate intervals are given, the plain limits are named as one range.
        if (admitted.empty() && properties.HasLimits) admitted.push_back({properties.Min, properties.Max});
        const QString why = VprAdmittedValuesText(admitted);
        // The spin box does its typing in an inner line edit, whose signals have to be watched.
        // With no limits there is nothing to name, and nothing is connected.
        if (auto* typed = spin->findChild<QLineEdit*>(); typed && !why.isEmpty()) {
            QObject::connect(typed, &QLineEdit::inputRejected, spin, [spin, why] { VprSayRefusal(spin, why); });
            QObject::connect(typed, &QLineEdit::textEdited, spin, [typed] {
                if (TVprApplicationHint* hint = TVprApplicationHint::Current()) hint->EndRefusal(typed);
            });
        }
        editor = spin;
        break;
    }
    case TVprCellEditorKind::Color: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->setMaxVisibleItems(properties.DropDownRows);
        // "No colour" goes in first, with its own value, so that it is found by value like the
        // others.
        combo->addItem(QString::fromUtf8(NoColorText), NoColorValue);
        const int side = combo->fontMetrics().height() - 2;
        for (const QString& name : QColor::colorNames()) {
            const QColor color = QColor::fromString(name);
            QPixmap swatch(side, side);
            swatch.fill(color);
            // Stored as the platform's colour value: red in the low byte.
            const std::int32_t value = color.red() | color.green() << 8 | color.blue() << 16;
            // Several names in Qt's list stand for the same colour, such as aqua and cyan; only
            // the first is added.
            if (combo->findData(value) >= 0) continue;
            // The caption spells red first and the value holds red lowest: pure red shows as
            // #FF0000 and is stored as 255.
            combo->addItem(QIcon(swatch), QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFF, 6, 16, QChar(u'0')).toUpper(),
                           value);
        }
        combo->setEnabled(!properties.ReadOnly);
        editor = combo;
        break;
    }
    case TVprCellEditorKind::Image: case TVprCellEditorKind::Sound: {
        auto* buttons = new TVprEditorButtons(properties.Kind == TVprCellEditorKind::Image, parent);
        buttons->setEnabled(!properties.ReadOnly);
        editor = buttons;
        break;
    }
    case TVprCellEditorKind::Combo: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->setMaxVisibleItems(properties.DropDownRows);
        QStringList items = properties.Items;
        // Sorts the copy; the order in the caller's properties is kept.
        if (properties.SortItems) items.sort(Qt::CaseInsensitive);
        combo->addItems(items);
        combo->setEnabled(!properties.ReadOnly);
        editor = combo;
        break;
    }
    case TVprCellEditorKind::Check: {
        auto* check = new QCheckBox(parent);
        check->setTristate(false);
        check->setEnabled(!properties.ReadOnly);
        // Opened over the cell's own "Да"/"Нет": opaque, with the value's word
        // beside the box, so the cell's text never shows through around it.
        check->setBackgroundRole(QPalette::Base);
        check->setAutoFillBackground(true);
        // Set by hand because toggled fires only on a change, and the box starts unchecked.
        check->setText(QStringLiteral("Нет"));
        QObject::connect(check, &QCheckBox::toggled, check,
                         [check](bool on) { check->setText(on ? QStringLiteral("Да") : QStringLiteral("Нет")); });
        editor = check;
        break;
    }
    case TVprCellEditorKind::Date: {
        auto* date = new QDateTimeEdit(parent);
        date->setCalendarPopup(true);
        date->setDisplayFormat(properties.ShowTime ? QStringLiteral("dd.MM.yyyy H:mm:ss")
                                                   : QStringLiteral("dd.MM.yyyy"));
        date->setReadOnly(properties.ReadOnly);
        editor = date;
        break;
    }
    case TVprCellEditorKind::Duration: {
        auto* duration = new TVprDurationEdit(parent);
        duration->SetProperties(properties.Duration);
        duration->setReadOnly(properties.ReadOnly);
        editor = duration;
        break;
    }
    // Text, mask and shortcut kinds all become a line edit and differ only in what is set on it.
    default: {
        auto* line = new QLineEdit(parent);
        if (properties.Password) line->setEchoMode(QLineEdit::Password);
        VprLimitTextLength(line, properties.MaxLength);
        if (properties.Kind == TVprCellEditorKind::Mask && !properties.Mask.isEmpty())
            VprSetTextMask(line, properties.Mask);
        if (properties.Kind == TVprCellEditorKind::ShortCut) line->setProperty(ShortCutEditorProperty, true);
        line->setReadOnly(properties.ReadOnly);
        editor = line;
        break;
    }
    }
    // Recorded for KindOf, which tells a colour list from an ordinary one later, as both are the
    // same Qt class.
    editor->setProperty(KindProperty, static_cast<int>(properties.Kind));
    return editor;
}

// Shows a value in whatever editor it is given, chosen by the widget's class. A value that cannot
// be converted does not throw from here: it shows as the editor's neutral state, such as zero,
// unchecked or empty.
void SetCellEditorValue(QWidget* editor, const TVfcVariant& value)
{
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        memo->setPlainText(QString::fromStdString(VariantText(value)));
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        try {
            // setValue also clamps to the range set at creation, so a stored number outside the
            // limits shows as the nearest limit.
            spin->setValue(value.IsNull() ? 0 : value.AsInteger());
        } catch (const Exception&) {
            spin->setValue(0);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(editor); combo && KindOf(editor) == TVprCellEditorKind::Color) {
        std::int32_t color = NoColorValue;
        try {
            if (!value.IsNull()) color = value.AsInteger();
        } catch (const Exception&) {
        }
        int index = combo->findData(color);
        if (index < 0) {
            // A colour off the list still shows as itself.
            const QColor c(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
            combo->addItem(QStringLiteral("#%1").arg(c.rgb() & 0xFFFFFF, 6, 16, QChar(u'0')).toUpper(), color);
            index = combo->count() - 1;
        }
        combo->setCurrentIndex(index);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A text that is not in the list gives -1, which leaves the combo box without a selection
        // instead of showing a wrong item.
        combo->setCurrentIndex(combo->findText(QString::fromStdString(VariantText(value))));
    } else if (auto* buttons = qobject_cast<TVprEditorButtons*>(editor)) {
        std::vector<std::uint8_t> bytes;
        try {
            // Only a real byte value is taken; anything else clears the picture.
            if (value.Type() == TVfcVarType::Bytes) bytes = value.AsBytes();
        } catch (const Exception&) {
        }
        buttons->SetImage(bytes);
    } else if (auto* check = qobject_cast<QCheckBox*>(editor)) {
        bool on = false;
        try {
            on = !value.IsNull() && value.AsBoolean();
        } catch (const Exception&) {
        }
        check->setChecked(on);
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(editor)) {
        // Null and unreadable values show day 0, which is 30.12.1899, because the widget has no
        // empty state.
        double days = 0;
        try {
            days = value.IsNull() ? 0 : value.AsDate();
        } catch (const Exception&) {
        }
        date->setDateTime(DateTimeFromDays(days));
    } else if (auto* duration = qobject_cast<TVprDurationEdit*>(editor)) {
        TVfcDuration d;
        // An integer holds a duration in its packed form, while a text is read in the units the
        // editor has at the moment.
        if (value.IsInteger()) d = TVprDurationValueType::FromInteger(value.AsInteger());
        else ParseDurationText(QString::fromStdString(VariantText(value)), duration->Units(), d);
        duration->SetValue(d);
        // Typed in its own units; at rest it reads as every duration does.
        duration->setText(duration->hasFocus() ? TVprDurationEdit::TextOf(duration->Value())
                                               : VprDurationDisplayText(duration->Value()));
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(QString::fromStdString(VariantText(value)));
    }
}

// Reads the entry back as the kind of variant that ConvertEnteredValue expects: integers from spin
// boxes and colours, a date from the calendar, bytes from the picture buttons, text from the rest.
TVfcVariant GetCellEditorValue(const QWidget* editor)
{
    // By the widget's own class, so that editors made elsewhere read safely too.
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(editor))
        return TVfcVariant::FromString(memo->toPlainText().toStdString());
    if (const auto* spin = qobject_cast<const QSpinBox*>(editor)) return TVfcVariant::FromInteger(spin->value());
    if (const auto* combo = qobject_cast<const QComboBox*>(editor)) {
        // The data behind the item is answered and not its caption, which is spelled in the
        // opposite byte order.
        if (KindOf(editor) == TVprCellEditorKind::Color) return TVfcVariant::FromInteger(combo->currentData().toInt());
        return TVfcVariant::FromString(combo->currentText().toStdString());
    }
    if (const auto* buttons = qobject_cast<const TVprEditorButtons*>(editor))
        return TVfcVariant::FromBytes(buttons->Image());
    if (const auto* check = qobject_cast<const QCheckBox*>(editor)) return TVfcVariant::FromBoolean(check->isChecked());
    if (const auto* date = qobject_cast<const QDateTimeEdit*>(editor))
        return TVfcVariant::FromDate(DaysFromDateTime(date->dateTime()));
    // A duration editor answers its text in its own units, which the
    // correction reads.
    if (const auto* duration = qobject_cast<const TVprDurationEdit*>(editor))
        return TVfcVariant::FromString(duration->EditText().toStdString());
    if (const auto* line = qobject_cast<const QLineEdit*>(editor))
        return TVfcVariant::FromString(line->text().toStdString());
    // An unknown widget answers a null variant.
    return {};
}

// ---------------------------------------------------------------- button editors

TVprEditorButtons::TVprEditorButtons(bool withImage, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    if (withImage) {
        FImageLabel = new QLabel(this);
        FImageLabel->setAlignment(Qt::AlignCenter);
        FImageLabel->setMinimumSize(32, 32);
        layout->addWidget(FImageLabel, 1);
    }
    TVprIconsManager* icons = TVprIconsManager::Instance();
    // All buttons are created, whichever set is shown, so a button's index in FButtons is also the
    // number ButtonClicked reports. They start hidden, and the end of the constructor shows the
    // ones for this kind.
    for (int i = 0; i < ButtonCount; ++i) {
        auto* button = new QPushButton(this);
        // A click must not take the keyboard focus away from where it is.
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
        if (i == 1 || i == 4) {
            // The caption is set in either case, so the button stays readable when the icon is not
            // found.
            if (const QPixmap* glyph = icons->GetBitmap(0, "EDITORS.LOAD")) button->setIcon(QIcon(*glyph));
            button->setText(QStringLiteral("Загрузить"));
        } else if (i == 2 || i == 5) {
            if (const QPixmap* glyph = icons->GetBitmap(0, "EDITORS.REMOVE")) button->setIcon(QIcon(*glyph));
            button->setText(QStringLiteral("Очистить"));
        } else if (i == 3) {
            button->setText(QStringLiteral(">"));
            button->setFixedWidth(30);
        }
        connect(button, &QPushButton::clicked, this, [this, i] { emit ButtonClicked(i); });
        layout->addWidget(button);
        FButtons.push_back(button);
    }
    // A picture uses buttons 1 and 2; without one, buttons 3 to 5 are shown, pushed to the left by
    // the stretch.
    if (withImage) {
        FButtons[1]->show();
        FButtons[2]->show();
    } else {
        layout->addStretch();
        FButtons[3]->show();
        FButtons[4]->show();
        FButtons[5]->show();
    }
}

bool TVprEditorButtons::HasImage() const { return FImageLabel && FImageLabel->pixmap().isNull() == false; }

void TVprEditorButtons::SetImage(const std::vector<std::uint8_t>& bytes)
{
    // The bytes are kept before anything is drawn, so they are held also when there is no label or
    // the picture cannot be read.
    FImage = bytes;
    if (!FImageLabel) return;
    QImage image;
    if (!bytes.empty()) {
        // The icon manager gets the first try, and Qt's own image formats are the fallback.
        image = TVprIconsManager::Render(bytes, 2);
        if (image.isNull())
            image.loadFromData(bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX)));
    }
    // Bytes that neither can draw clear the label, so the previous picture does not stay on view.
    FImageLabel->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

// ---------------------------------------------------------------- storing

TVfcDataContainer ConvertEnteredValue(TVprStoreRule rule, const TVfcVariant& entered,
                                      const TVfcDataContainer& current, std::uint8_t dateTimeType)
{
    // The rule decides the type of the stored container, whatever kind of variant the editor
    // answered.
    switch (rule) {
    case TVprStoreRule::IPAddress: {
        std::uint32_t address = 0;
        // An empty or incomplete address is stored as 0.
        if (!TVprValuesValidator::ParseIPv4(VariantText(entered), address)) address = 0;
        return TVfcDataAccessorOrdinal32S::FromValue(static_cast<std::int32_t>(address));
    }
    case TVprStoreRule::Password: {
        const std::string text = VariantText(entered);
        // An empty password is stored as an empty string and not as the encoding of one, so "no
        // password" stays recognisable.
        return TVfcDataAccessorString::FromValue(text.empty() ? std::string() : TVfaUser::EncodePassword(text));
    }
    case TVprStoreRule::Boolean: return TVfcDataAccessorBoolean::FromValue(entered.AsBoolean());
    case TVprStoreRule::Text: return TVfcDataAccessorString::FromValue(VariantText(entered));
    case TVprStoreRule::Integer:
        // Lets the present value's accessor make the new one, so the stored integer type stays the
        // same; only an empty value gets a 32-bit integer.
        if (!current.IsEmpty()) return current.Accessor->MakeFromVariant(entered);
        return TVfcDataAccessorOrdinal32S::FromValue(entered.AsInteger());
    case TVprStoreRule::Color: return TVfcDataAccessorOrdinal32S::FromValue(entered.AsInteger());
    case TVprStoreRule::DateTime: {
        if (entered.Type() == TVfcVarType::Date) return TVfcDataAccessorDateTime::FromValue(entered.AsDate());
        std::int64_t seconds = 0;
        // The editor's mask lets no other text through; one that gets here anyway is refused.
        if (!TVprValuesValidator::ParseTime(dateTimeType, VariantText(entered), seconds))
            throw EConvertError("Неверное значение времени");
        // A time is stored as a fraction of a day: "1:30" in hours and minutes is 5400 seconds, or
        // 0.0625.
        return TVfcDataAccessorDateTime::FromValue(static_cast<double>(seconds) / 86400.0);
    }
    case TVprStoreRule::Duration: {
        if (entered.IsInteger())
            return TVfcDataAccessorDuration::FromValue(
                TVfcDataAccessorDuration::FromRaw(static_cast<std::uint32_t>(entered.AsInteger())));
        // A duration text names its units last ("2 мин 30 с" counts seconds).
        const QString text = QString::fromStdString(VariantText(entered)).trimmed();
        // The word after the last space. In "2 мин 30 с" it is "с", so the whole text is read as a
        // count of seconds.
        const QString last = text.section(u' ', -1);
        // Tries the units until one has this name and can also read the text; a match of the name
        // alone is not enough.
        for (int u = 0; u < DurationUnitsCount; ++u) {
            const auto units = static_cast<TVfcDurationUnits>(u);
            TVfcDuration value;
            if (last == QString::fromUtf8(DurationUnitName(units).data(),
                                          static_cast<qsizetype>(DurationUnitName(units).size())) &&
                ParseDurationText(text, units, value))
                return TVfcDataAccessorDuration::FromValue(value);
        }
        // An empty text and a bare zero need no units and give the default duration. Any other
        // text without a known unit is refused with an exception.
        if (text.isEmpty() || text == QStringLiteral("0")) return TVfcDataAccessorDuration::FromValue({});
        throw EConvertError("Неверное значение длительности");
    }
    }
    // Reached only by a rule that the switch does not name; the container is then empty.
    return {};
}

// ---------------------------------------------------------------- model descriptors

std::vector<TVprIntegerInterval> IntegerLineIntervals(TVfcStorageAbstractClient& client,
                                                      const TVfpEditorIntegerLine* descriptor)
{
    // The intervals are separate objects that point back at their line, so all of them are walked
    // and the line's own picked out.
    std::vector<TVprIntegerInterval> intervals;
    for (TObject* object : client.GetInstances(TVfpEditorIntegerInterval::StaticClassInfo())) {
        const auto* interval = static_cast<const TVfpEditorIntegerInterval*>(object);
        if (interval->Editor == descriptor) intervals.push_back({interval->Start, interval->Finish});
    }
    // Sorted by Start, because callers take front().Start as the smallest admitted value and
    // back().Finish as the largest. The latter holds for intervals that do not overlap.
    std::stable_sort(intervals.begin(), intervals.end(),
                     [](const TVprIntegerInterval& a, const TVprIntegerInterval& b) { return a.Start < b.Start; });
    return intervals;
}

// Hands the value to the correction that fits the descriptor and changes it in place. Lookups,
// colours, booleans and other kinds without a branch pass unchanged. The control matters only for
// durations, whose text needs the editor's units.
void CorrectValue(TVfcStorageAbstractClient& client, QWidget* control, const TVfpEditor* descriptor,
                  const TVfcVariant& oldValue, TVfcVariant& value)
{
    if (!descriptor) return;
    if (const auto* line = dynamic_cast<const TVfpEditorIntegerLine*>(descriptor)) {
        TVprValuesValidator::CorrectIntegerLine(line->ValueType, IntegerLineIntervals(client, line), oldValue, value);
    } else if (const auto* text = dynamic_cast<const TVfpEditorString*>(descriptor)) {
        TVprValuesValidator::CorrectString(text->Emptyness, oldValue, value);
    } else if (const auto* date = dynamic_cast<const TVfpEditorDateTime*>(descriptor)) {
        TVprValuesValidator::CorrectDateTime(date->DateTimeType, date->MinBoundType, date->MinValue,
                                             date->MaxBoundType, date->MaxValue, oldValue, value);
    } else if (const auto* duration = dynamic_cast<const TVfpEditorDuration*>(descriptor)) {
        TVprValuesValidator::CorrectDuration(control, duration->MinBoundType, duration->MinValue,
                                             duration->MaxBoundType, duration->MaxValue, oldValue, value);
    } else if (dynamic_cast<const TVfpEditorIPAddress*>(descriptor)) {
        TVprValuesValidator::CorrectIPAddress(oldValue, value);
    }
}

// Translates a descriptor into the properties CreateCellEditorWidget works from. It answers false
// for a null or unknown descriptor, and the properties then hold their defaults, since they are
// reset first. The masked and extended strings are asked about before the plain string, so their
// settings are not passed over.
bool CellEditorProperties(TVfcStorageAbstractClient& client, const TVfpEditor* descriptor,
                          TVprCellEditorProperties& properties)
{
    properties = {};
    if (!descriptor) return false;
    using K = TVprCellEditorKind;
    if (const auto* masked = dynamic_cast<const TVfpEditorStringMasked*>(descriptor)) {
        properties.Kind = K::Mask;
        properties.Mask = QString::fromStdString(masked->Mask);
        properties.Password = masked->EchoMode == 1;
    } else if (const auto* extended = dynamic_cast<const TVfpEditorStringExtended*>(descriptor)) {
        properties.Kind = extended->StringType == 2 ? K::Memo : K::Text;
        // A negative length is stored as 0, which VprLimitTextLength takes as no limit.
        properties.MaxLength = extended->MaxLength > 0 ? extended->MaxLength : 0;
        properties.Password = extended->StringType == 1;
    } else if (dynamic_cast<const TVfpEditorString*>(descriptor)) {
        properties.Kind = K::Text;
    } else if (const auto* line = dynamic_cast<const TVfpEditorIntegerLine*>(descriptor)) {
        const std::vector<TVprIntegerInterval> intervals = IntegerLineIntervals(client, line);
        if (line->ValueType == 0) {
            properties.Kind = K::Spin;
            properties.HasLimits = !intervals.empty();
            properties.Intervals = intervals;
            if (properties.HasLimits) {
                // The spin box only knows the outer limits: {1..3} and {7..9} give 1 to 9, so 5
                // can still be typed. Such a gap is left to ClampInteger, and Intervals lets the
                // refusal name the real ranges.
                properties.Min = intervals.front().Start;
                properties.Max = intervals.back().Finish;
            }
        } else {
            properties.Kind = K::Mask;
            // Types other than 0 are typed as digits under a mask. With no intervals the last
            // bound counts as 0, which selects the four-digit mask for type 1.
            properties.Mask = QString::fromStdString(
                IntegerLineMask(line->ValueType, intervals.empty() ? 0 : intervals.back().Finish));
        }
    } else if (const auto* lookup = dynamic_cast<const TVfpEditorLookup*>(descriptor)) {
        properties.Kind = K::Combo;
        // Picking an item is a complete entry in itself, as with the check box and the colour
        // list, which set this flag too.
        properties.PostAtOnce = true;
        std::vector<const TVfpEditorLookupItem*> items;
        for (TObject* object : client.GetInstances(TVfpEditorLookupItem::StaticClassInfo())) {
            const auto* item = static_cast<const TVfpEditorLookupItem*>(object);
            if (item->Editor == lookup) items.push_back(item);
        }
        // Stable, so items with equal Order keep the sequence in which the client lists them.
        std::stable_sort(items.begin(), items.end(),
                         [](const TVfpEditorLookupItem* a, const TVfpEditorLookupItem* b) { return a->Order < b->Order; });
        for (const TVfpEditorLookupItem* item : items) properties.Items << QString::fromStdString(item->Caption);
        // With OrderType 0 the widget sorts the captions itself, and that replaces the arrangement
        // by Order.
        properties.SortItems = lookup->OrderType == 0;
    } else if (dynamic_cast<const TVfpEditorBoolean*>(descriptor)) {
        properties.Kind = K::Check;
        properties.PostAtOnce = true;
    } else if (const auto* date = dynamic_cast<const TVfpEditorDateTime*>(descriptor)) {
        // Types 0 and 1 get the calendar, type 0 with the time as well. The others are pure times,
        // typed under a mask.
        if (date->DateTimeType <= 1) {
            properties.Kind = K::Date;
            properties.ShowTime = date->DateTimeType == 0;
        } else {
            properties.Kind = K::Mask;
            properties.Mask = QString::fromStdString(TimeMask(date->DateTimeType));
        }
    } else if (const auto* duration = dynamic_cast<const TVfpEditorDuration*>(descriptor)) {
        properties.Kind = K::Duration;
        properties.Duration.Min = duration->MinValue;
        properties.Duration.Max = duration->MaxValue;
        // Bound type 0 means that the bound is not in force, whatever its value says.
        properties.Duration.HasMin = duration->MinBoundType != 0;
        properties.Duration.HasMax = duration->MaxBoundType != 0;
    } else if (dynamic_cast<const TVfpEditorShortCut*>(descriptor)) {
        properties.Kind = K::ShortCut;
    } else if (dynamic_cast<const TVfpEditorIPAddress*>(descriptor)) {
        properties.Kind = K::Mask;
        properties.Mask = QString::fromLatin1(IPAddressMask);
    } else if (dynamic_cast<const TVfpEditorColor*>(descriptor)) {
        properties.Kind = K::Color;
        properties.PostAtOnce = true;
    } else if (dynamic_cast<const TVfpEditorIcon*>(descriptor)) {
        properties.Kind = K::Image;
    } else if (dynamic_cast<const TVfpEditorSound*>(descriptor)) {
        properties.Kind = K::Sound;
    } else {
        return false;
    }
    return true;
}

// Picks how an entry is stored. Extended strings count as passwords only with StringType 1; all
// that is not listed, lookups and masked texts among it, is stored as text. The descriptor must
// not be null.
TVprStoreRule StoreRuleOf(const TVfpEditor* descriptor)
{
    VFC_ASSERT(descriptor != nullptr);
    if (dynamic_cast<const TVfpEditorIPAddress*>(descriptor)) return TVprStoreRule::IPAddress;
    if (const auto* extended = dynamic_cast<const TVfpEditorStringExtended*>(descriptor);
        extended && extended->StringType == 1)
        return TVprStoreRule::Password;
    if (dynamic_cast<const TVfpEditorBoolean*>(descriptor)) return TVprStoreRule::Boolean;
    if (dynamic_cast<const TVfpEditorIntegerLine*>(descriptor)) return TVprStoreRule::Integer;
    if (dynamic_cast<const TVfpEditorColor*>(descriptor)) return TVprStoreRule::Color;
    if (dynamic_cast<const TVfpEditorDateTime*>(descriptor)) return TVprStoreRule::DateTime;
    if (dynamic_cast<const TVfpEditorDuration*>(descriptor)) return TVprStoreRule::Duration;
    return TVprStoreRule::Text;
}

// ---------------------------------------------------------------------------
// Grid cells

void TVprGridItemFieldsRenderer::SetupCellView(int record, TVprGridDataModel& data, int column,
                                               const TVfpGridItemField& cell)
{
    // An address column shows the dotted text, which is also what the search
    // finds and the export writes.
    if (data.Column(column).ViewType == TVfpGridField::ViewIPAddress && cell.Value.ToVariant().IsInteger()) {
        // Addresses are stored as signed integers, so one whose last part is 128 or more is
        // negative; the cast brings the same 32 bits back for the formatter.
        const auto address = static_cast<std::uint32_t>(cell.Value.ToInteger());
        data.SetValue(record, column, QString::fromStdString(TVprValuesValidator::FormatIPv4(address)));
    } else {
        data.SetValue(record, column, TVprGridRenderer::CellValue(cell.Value));
    }
    // Hint, text and the invalid mark are set for every cell, so a cell that is set up again does
    // not keep them from before.
    data.SetHint(record, column, QString::fromStdString(cell.Hint));
    data.SetText(record, column, QString::fromStdString(cell.Text));
    data.SetInvalid(record, column, cell.Invalid);
}

bool TVprGridItemFieldsRenderer::CreateCellEditor(TVfcStorageAbstractClient& client, const TVfpGridItemField&,
                                                  const TVfpEditor* descriptor, TVprCellEditorProperties& properties)
{
    // The server sends the cell's descriptor when the cell starts editing:
    // the descriptor alone decides the editor.
    return CellEditorProperties(client, descriptor, properties);
}

// Converts an entry and writes it to the cell, answering whether anything changed. A time or
// duration that cannot be read throws out of the conversion before the cell is touched.
bool TVprGridItemFieldsRenderer::StoreCellValue(TVprApplication& application, const TVfcVariant& entered,
                                                const TVfpEditor* descriptor, TVfpGridItemField& cell)
{
    // Only the date and time rule looks at this; for other descriptors the zero is not used.
    std::uint8_t dateTimeType = 0;
    if (auto* dateTime = dynamic_cast<const TVfpEditorDateTime*>(descriptor)) dateTimeType = dateTime->DateTimeType;
    TVfcDataContainer value = ConvertEnteredValue(StoreRuleOf(descriptor), entered, cell.Value, dateTimeType);
    // The kind is compared before the content, so Equals only runs on containers of the same kind.
    // An entry equal to the stored value posts nothing.
    if (value.Kind == cell.Value.Kind && value.Equals(cell.Value)) return false;
    cell.SetValue(value);
    // Posted after the cell holds its new value, so the change that is announced is already in the
    // model.
    application.PostModelChange(&cell);
    return true;
}

} // namespace Vek
