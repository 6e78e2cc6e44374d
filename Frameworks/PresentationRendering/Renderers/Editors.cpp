#include "Frameworks/PresentationRendering/Renderers/Editors.h"

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTimeEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include <cmath>
#include <cstdio>
#include <limits>

namespace Vek {

namespace {

constexpr double SecondsPerDay = 86400.0;
constexpr double OneSecond = 1.0 / SecondsPerDay;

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
    static constexpr int PartCount[8] = {0, 0, 3, 2, 1, 2, 1, 1};
    if (type < 2 || type > 7) return false;
    std::vector<std::int64_t> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = text.find(':', start);
        std::int64_t part = 0;
        if (!ParseDecimal(text.substr(start, colon == std::string_view::npos ? colon : colon - start), part) ||
            part < std::numeric_limits<std::int32_t>::min() || part > std::numeric_limits<std::int32_t>::max())
            return false;
        parts.push_back(part);
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (static_cast<int>(parts.size()) != PartCount[type]) return false;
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
            const std::int64_t d = std::llabs(std::int64_t(value) - bound);
            if (d < distance) {
                distance = d;
                nearest = bound;
            }
        }
    }
    return nearest;
}

void TVprValuesValidator::CorrectIntegerLine(std::uint8_t valueType, const std::vector<TVprIntegerInterval>& ascending,
                                             const TVfcVariant& oldValue, TVfcVariant& value)
{
    VFC_ASSERT(valueType <= 2);
    const std::string text = VariantText(value);
    std::int32_t number = 0;
    if (valueType == 0) {
        std::int64_t wide = 0;
        if (value.IsInteger()) {
            wide = value.AsInt64();
        } else if (!ParseDecimal(text, wide)) {
            value = oldValue;
            return;
        }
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
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3)
            v = v * 10 + static_cast<unsigned>(text[pos++] - '0');
        const std::size_t digits = pos - start;
        // No empty part, no leading zero, nothing above 255.
        if (digits == 0 || v > 255 || (digits > 1 && text[start] == '0')) return false;
        result |= v << (8 * part);
    }
    if (pos != text.size()) return false;
    address = result;
    return true;
}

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
    if (!text.empty() && !ParseIPv4(text, address)) value = oldValue;
}

// ---------------------------------------------------------------- dates

std::string TVprValuesValidator::FormatDateTime(double dateTime)
{
    return TVfcDataAccessorDateTime::FormatDisplay(dateTime);
}

bool TVprValuesValidator::ParseDateTime(std::string_view text, double& dateTime)
{
    text = Trim(text);
    std::size_t pos = 0;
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
    if (pos < text.size()) {
        if (!separator(' ')) return false;
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (!number(2, hour) || !separator(':') || !number(2, minute)) return false;
        if (pos < text.size() && (!separator(':') || !number(2, second))) return false;
        if (pos != text.size()) return false;
    }
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return false;
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(date));
    const double time = (hour * 3600 + minute * 60 + second) / SecondsPerDay;
    dateTime = days >= 0 ? days + time : days - time;
    return true;
}

void TVprValuesValidator::CorrectDateTime(std::uint8_t dateTimeType, std::uint8_t minBoundType, double minValue,
                                          std::uint8_t maxBoundType, double maxValue, const TVfcVariant& oldValue,
                                          TVfcVariant& value)
{
    if (dateTimeType <= 1) {
        double x = 0;
        if (value.Type() == TVfcVarType::Date || value.Type() == TVfcVarType::Double) {
            x = value.AsDouble();
        } else if (value.IsNull() || !ParseDateTime(VariantText(value), x)) {
            if (!value.IsNull()) value = oldValue;
            return;
        }
        if (minBoundType == 1 && x <= minValue) value = TVfcVariant::FromString(FormatDateTime(minValue + OneSecond));
        else if (minBoundType == 2 && x < minValue) value = TVfcVariant::FromString(FormatDateTime(minValue));
        else if (maxBoundType == 1 && x >= maxValue)
            value = TVfcVariant::FromString(FormatDateTime(maxValue - OneSecond));
        else if (maxBoundType == 2 && x > maxValue) value = TVfcVariant::FromString(FormatDateTime(maxValue));
        return;
    }

    std::int64_t x = 0;
    if (!ParseTime(dateTimeType, VariantText(value), x)) {
        value = oldValue;
        return;
    }
    const auto minimum = static_cast<std::int64_t>(std::nearbyint(minValue * SecondsPerDay));
    const auto maximum = static_cast<std::int64_t>(std::nearbyint(maxValue * SecondsPerDay));
    std::int64_t corrected = x;
    if (minBoundType == 1 && x <= minimum) corrected = minimum + 1;
    else if (minBoundType == 2 && x < minimum) corrected = minimum;
    else if (maxBoundType == 1 && x >= maximum) corrected = maximum - 1;
    else if (maxBoundType == 2 && x > maximum) corrected = maximum;
    if (corrected != x) value = TVfcVariant::FromString(FormatTime(dateTimeType, corrected));
}

// ---------------------------------------------------------------- durations

void TVprValuesValidator::CorrectDuration(QWidget* editor, std::uint8_t minBoundType, TVfcDuration minValue,
                                          std::uint8_t maxBoundType, TVfcDuration maxValue,
                                          const TVfcVariant& oldValue, TVfcVariant& value)
{
    auto* durationEdit = qobject_cast<TVprDurationEdit*>(editor);
    VFC_ASSERT(durationEdit != nullptr);
    TVfcDuration parsed;
    if (!ParseDurationText(QString::fromStdString(VariantText(value)), durationEdit->Units(), parsed)) {
        value = oldValue;
        return;
    }
    // Bounds are compared (and shown) in the entered value's units when they fit.
    auto inUnits = [&parsed](TVfcDuration bound) {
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
    durationEdit->SetUnits(result.Units);
    value = TVfcVariant::FromString(TVprDurationEdit::TextOf(result).toStdString());
}

// ---------------------------------------------------------------- cell editors

std::string IntegerLineMask(std::uint8_t valueType, std::int32_t lastFinish)
{
    if (valueType == 2) return "[0-7]{0,1}\\d{0,7}";
    if (lastFinish <= 0xFFFF) return "(\\d|[a-f]|[A-F]){0,4}";
    return "[0-7]{0,1}(\\d|[a-f]|[A-F]){0,7}";
}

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

TVprCellEditorKind KindOf(const QWidget* editor)
{
    return static_cast<TVprCellEditorKind>(editor->property(KindProperty).toInt());
}

QDateTime DateTimeFromDays(double days)
{
    const double whole = std::trunc(days);
    const auto msecs = static_cast<qint64>(std::llround(std::fabs(days - whole) * 86400000.0));
    return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(whole)), QTime(0, 0)).addMSecs(msecs);
}

double DaysFromDateTime(const QDateTime& dateTime)
{
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(dateTime.date()));
    const double time = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + time : days - time;
}

} // namespace

QWidget* CreateCellEditorWidget(const TVprCellEditorProperties& properties, QWidget* parent)
{
    QWidget* editor = nullptr;
    switch (properties.Kind) {
    case TVprCellEditorKind::Memo: {
        auto* memo = new QPlainTextEdit(parent);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setReadOnly(properties.ReadOnly);
        const int lines = std::max(properties.VisibleLines, 1);
        memo->setFixedHeight(memo->fontMetrics().lineSpacing() * lines + 2 * memo->frameWidth() + 8);
        editor = memo;
        break;
    }
    case TVprCellEditorKind::Spin: {
        auto* spin = new QSpinBox(parent);
        spin->setRange(properties.HasLimits ? properties.Min : std::numeric_limits<int>::min(),
                       properties.HasLimits ? properties.Max : std::numeric_limits<int>::max());
        spin->setReadOnly(properties.ReadOnly);
        editor = spin;
        break;
    }
    case TVprCellEditorKind::Combo: case TVprCellEditorKind::Color: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->setMaxVisibleItems(properties.DropDownRows);
        QStringList items = properties.Items;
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
    default: {
        auto* line = new QLineEdit(parent);
        if (properties.Password) line->setEchoMode(QLineEdit::Password);
        if (properties.MaxLength > 0) line->setMaxLength(properties.MaxLength);
        if (properties.Kind == TVprCellEditorKind::Mask && !properties.Mask.isEmpty()) {
            // Anchored: the whole text must match; \w stays ASCII.
            const QRegularExpression mask(QRegularExpression::anchoredPattern(properties.Mask));
            line->setValidator(new QRegularExpressionValidator(mask, line));
        }
        if (properties.Kind == TVprCellEditorKind::ShortCut) line->setProperty(ShortCutEditorProperty, true);
        line->setReadOnly(properties.ReadOnly);
        editor = line;
        break;
    }
    }
    editor->setProperty(KindProperty, static_cast<int>(properties.Kind));
    return editor;
}

void SetCellEditorValue(QWidget* editor, const TVfcVariant& value)
{
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        memo->setPlainText(QString::fromStdString(VariantText(value)));
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        try {
            spin->setValue(value.IsNull() ? 0 : value.AsInteger());
        } catch (const Exception&) {
            spin->setValue(0);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(combo->findText(QString::fromStdString(VariantText(value))));
    } else if (auto* check = qobject_cast<QCheckBox*>(editor)) {
        bool on = false;
        try {
            on = !value.IsNull() && value.AsBoolean();
        } catch (const Exception&) {
        }
        check->setChecked(on);
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(editor)) {
        double days = 0;
        try {
            days = value.IsNull() ? 0 : value.AsDate();
        } catch (const Exception&) {
        }
        date->setDateTime(DateTimeFromDays(days));
    } else if (auto* duration = qobject_cast<TVprDurationEdit*>(editor)) {
        TVfcDuration d;
        if (value.IsInteger()) d = TVprDurationValueType::FromInteger(value.AsInteger());
        else ParseDurationText(QString::fromStdString(VariantText(value)), duration->Units(), d);
        duration->SetValue(d);
        duration->setText(TVprDurationEdit::TextOf(d));
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(QString::fromStdString(VariantText(value)));
    }
}

TVfcVariant GetCellEditorValue(const QWidget* editor)
{
    switch (KindOf(editor)) {
    case TVprCellEditorKind::Memo:
        return TVfcVariant::FromString(static_cast<const QPlainTextEdit*>(editor)->toPlainText().toStdString());
    case TVprCellEditorKind::Spin: return TVfcVariant::FromInteger(static_cast<const QSpinBox*>(editor)->value());
    case TVprCellEditorKind::Combo: case TVprCellEditorKind::Color:
        return TVfcVariant::FromString(static_cast<const QComboBox*>(editor)->currentText().toStdString());
    case TVprCellEditorKind::Check:
        return TVfcVariant::FromBoolean(static_cast<const QCheckBox*>(editor)->isChecked());
    case TVprCellEditorKind::Date:
        return TVfcVariant::FromDate(DaysFromDateTime(static_cast<const QDateTimeEdit*>(editor)->dateTime()));
    default:
        return TVfcVariant::FromString(static_cast<const QLineEdit*>(editor)->text().toStdString());
    }
}

} // namespace Vek
