#pragma once
#include "Frameworks/Core/Data/Variant.h"
#include "Frameworks/Core/Rtl/Durations.h"
#include "Frameworks/PresentationRendering/Qt/DurationEditor.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace Vek {

// One allowed interval of an integer editor, Start..Finish inclusive.
struct TVprIntegerInterval {
    std::int32_t Start = 0;
    std::int32_t Finish = 0;
};

// How a value typed on screen is brought into the range its editor allows
// before it is stored. Each correction leaves the value as it is when it is
// fine, replaces it by the nearest allowed one when it is out of range, and
// puts the old value back when the text makes no sense.
class TVprValuesValidator {
public:
    // Times of the time-of-day editor types 2 to 7 ("hh:mm:ss" down to
    // seconds alone), counted in seconds. Other types fail to parse and format
    // to nothing.
    static bool ParseTime(std::uint8_t type, std::string_view text, std::int64_t& seconds);
    static std::string FormatTime(std::uint8_t type, std::int64_t seconds);

    // The value when some interval holds it, else the nearest bound (the first
    // of equally near bounds in ascending order); 0 without intervals.
    static std::int32_t ClampInteger(std::int32_t value, const std::vector<TVprIntegerInterval>& ascending);

    // Integer editor: valueType 0 decimal, 1 and 2 hexadecimal text.
    static void CorrectIntegerLine(std::uint8_t valueType, const std::vector<TVprIntegerInterval>& ascending,
                                   const TVfcVariant& oldValue, TVfcVariant& value);
    // emptyness 1: an empty text is refused.
    static void CorrectString(std::uint8_t emptyness, const TVfcVariant& oldValue, TVfcVariant& value);
    static void CorrectIPAddress(const TVfcVariant& oldValue, TVfcVariant& value);
    // Bound types: 0 none, 1 exclusive, 2 inclusive; bounds are day counts.
    static void CorrectDateTime(std::uint8_t dateTimeType, std::uint8_t minBoundType, double minValue,
                                std::uint8_t maxBoundType, double maxValue, const TVfcVariant& oldValue,
                                TVfcVariant& value);
    // The text is read in the editor's units; the editor takes the result's units.
    static void CorrectDuration(QWidget* editor, std::uint8_t minBoundType, TVfcDuration minValue,
                                std::uint8_t maxBoundType, TVfcDuration maxValue, const TVfcVariant& oldValue,
                                TVfcVariant& value);

    // Dotted IPv4 text: exactly four decimal parts 0..255, no blanks. Every
    // address is valid, 255.255.255.255 included. The address keeps the bytes
    // in text order, the first part in the lowest byte.
    static bool ParseIPv4(std::string_view text, std::uint32_t& address);
    static std::string FormatIPv4(std::uint32_t address);
    // The text of a date-time value, and the reverse (dd.mm.yyyy with an
    // optional time h:nn or h:nn:ss).
    static std::string FormatDateTime(double dateTime);
    static bool ParseDateTime(std::string_view text, double& dateTime);
};

// ---------------------------------------------------------------- cell editors

// Input masks: the whole text must match (ASCII \w).
inline constexpr const char* IPAddressMask =
    "((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])";
// Mask of a hexadecimal (1) or digits-only hexadecimal (2) integer editor
// whose largest allowed value is lastFinish.
std::string IntegerLineMask(std::uint8_t valueType, std::int32_t lastFinish);
// Mask of a time-of-day editor type 2 to 7; empty for other types.
std::string TimeMask(std::uint8_t dateTimeType);

enum class TVprCellEditorKind : std::uint8_t {
    Text,     // one line; Password masks it
    Memo,     // several lines
    Mask,     // one line that must match Mask
    Spin,     // integer with optional limits
    Combo,    // fixed list of Items
    Check,    // Boolean
    Date,     // date, with the time when ShowTime
    Duration, // duration editor with Duration limits
    ShortCut, // text naming a key combination
    Color,    // colour list
    Image,    // image with load and clear buttons
    Sound,    // play, load and clear buttons
};

// What a grid cell's editor looks like and allows.
struct TVprCellEditorProperties {
    TVprCellEditorKind Kind = TVprCellEditorKind::Text;
    bool ReadOnly = false;
    bool Password = false;
    int MaxLength = 0;     // 0: unlimited
    int VisibleLines = 3;  // memo
    QString Mask;
    bool HasLimits = false;
    std::int32_t Min = 0;
    std::int32_t Max = 0;
    QStringList Items;
    bool SortItems = false;
    int DropDownRows = 28;
    bool PostAtOnce = false;
    bool ShowTime = true;
    TVprDurationEditProperties Duration;
};

// The key of the dynamic property that marks a shortcut cell editor.
inline constexpr const char* ShortCutEditorProperty = "vekShortCutEditor";

// Makes the editor widget of the properties.
QWidget* CreateCellEditorWidget(const TVprCellEditorProperties& properties, QWidget* parent);
// Puts a value into an editor made above, and reads it back.
void SetCellEditorValue(QWidget* editor, const TVfcVariant& value);
TVfcVariant GetCellEditorValue(const QWidget* editor);

} // namespace Vek
