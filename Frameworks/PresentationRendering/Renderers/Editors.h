#pragma once
#include "Frameworks/Core/Data/Variant.h"
#include "Frameworks/Core/Rtl/Durations.h"
#include "Frameworks/PresentationRendering/Qt/DurationEditor.h"

#include <QLineEdit>
#include <QValidator>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;

namespace Vek {

struct TVfcDataContainer;

// A text editor that takes at most maxLength characters (nothing for 0):
// its hint says so, and a character it refuses at the limit says so at once
// rather than vanish without a word.
void VprLimitTextLength(QLineEdit* edit, int maxLength);

// A text editor whose whole text must match the pattern (anchored; \w stays
// ASCII). What it refuses, typed or pasted, is said with the reason: the
// characters the field does not take, or the length it cannot pass.
void VprSetTextMask(QLineEdit* edit, const QString& pattern);

// Why a text editor's mask refused `proposed`: the characters of it the mask
// takes nowhere it stands, or the length beyond which the text can grow no
// more. Empty when the mask takes it.
QString VprMaskRefusal(const QValidator& mask, const QString& proposed);

// Says why an editor refused what was typed or pasted, under the field
// (the focus balloon) where the technician looks; a tool tip where the
// program shows no balloon.
void VprSayRefusal(QWidget* editor, const QString& why);

// One allowed interval of an integer editor, Start..Finish inclusive.
struct TVprIntegerInterval {
    std::int32_t Start = 0;
    std::int32_t Finish = 0;
};

// The integers the intervals admit, as a refusal names them
// ("Допустимые значения: 1, 3–5"); empty without intervals.
QString VprAdmittedValuesText(const std::vector<TVprIntegerInterval>& ascending);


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
    // What a spin editor admits, to say so when it refuses a number.
    std::vector<TVprIntegerInterval> Intervals;
    QStringList Items;
    bool SortItems = false;
    int DropDownRows = 28;
    bool PostAtOnce = false;
    bool ShowTime = true;
    TVprDurationEditProperties Duration;
};

// The colour value that stands for "no colour" (the platform's default colour).
inline constexpr std::int32_t NoColorValue = 0x20000000;
inline constexpr const char* NoColorText = "Цвет не задан";

// The editor of an image or a sound value: an image area (images only) and a
// row of up to six buttons. Buttons 1 and 4 load, 2 and 5 clear, 3 plays; the
// owner maps the clicks (1 load icon, 2 clear icon, 3 play, 4 load sound,
// 5 clear sound).
class TVprEditorButtons : public QWidget {
    Q_OBJECT
public:
    static constexpr int ButtonCount = 6;

    // withImage: an icon editor (buttons 1 and 2 shown); otherwise a sound
    // editor (buttons 3, 4 and 5 shown, no text area).
    TVprEditorButtons(bool withImage, QWidget* parent = nullptr);

    QPushButton* Button(int index) const { return FButtons.at(static_cast<std::size_t>(index)); }
    // The image shown; empty bytes clear it. Unreadable bytes show nothing.
    void SetImage(const std::vector<std::uint8_t>& bytes);
    const std::vector<std::uint8_t>& Image() const { return FImage; }
    bool HasImage() const;

signals:
    void ButtonClicked(int index);

private:
    std::vector<QPushButton*> FButtons;
    QLabel* FImageLabel = nullptr;
    std::vector<std::uint8_t> FImage;
};

// The key of the dynamic property that marks a shortcut cell editor.
inline constexpr const char* ShortCutEditorProperty = "vekShortCutEditor";

// Makes the editor widget of the properties.
QWidget* CreateCellEditorWidget(const TVprCellEditorProperties& properties, QWidget* parent);
// Puts a value into an editor made above, and reads it back.
void SetCellEditorValue(QWidget* editor, const TVfcVariant& value);
TVfcVariant GetCellEditorValue(const QWidget* editor);

// How an entered cell value is kept, by the class of the cell's editor.
enum class TVprStoreRule : std::uint8_t {
    IPAddress, // dotted text to the signed 32-bit address; an invalid text stores 0
    Password,  // a non-empty text becomes its password digest
    Boolean,
    Text,      // strings, lookups (the chosen caption), shortcuts
    Integer,   // by the kind the cell holds, else signed 32-bit
    Color,     // signed 32-bit
    DateTime,  // a date as it is; a time text of the editor's type as seconds / 86400
    Duration,
};

// The tagged value to store for an entered value. `current` is the cell's
// value before the edit (its kind decides how integers are kept). A value that
// cannot be converted raises EConvertError; the cell keeps its value then.
TVfcDataContainer ConvertEnteredValue(TVprStoreRule rule, const TVfcVariant& entered,
                                      const TVfcDataContainer& current, std::uint8_t dateTimeType = 0);


class TVfcStorageAbstractClient;
class TVfpEditor;
class TVfpEditorIntegerLine;

// The intervals of an integer descriptor in ascending Start.
std::vector<TVprIntegerInterval> IntegerLineIntervals(TVfcStorageAbstractClient& client,
                                                      const TVfpEditorIntegerLine* descriptor);

// Corrects a typed value by the model descriptor of its editor (integer,
// string, date-time, duration and address descriptors; any other leaves it).
// A duration descriptor needs the duration editor as `control`.
void CorrectValue(TVfcStorageAbstractClient& client, QWidget* control, const TVfpEditor* descriptor,
                  const TVfcVariant& oldValue, TVfcVariant& value);

// The cell editor of a descriptor; false without one (no descriptor, or a
// descriptor no cell edits).
bool CellEditorProperties(TVfcStorageAbstractClient& client, const TVfpEditor* descriptor,
                          TVprCellEditorProperties& properties);

// How the value entered through a descriptor is stored.
TVprStoreRule StoreRuleOf(const TVfpEditor* descriptor);

class TVfpGridItemField;
class TVprApplication;
class TVprGridDataModel;

// The grid cell's side of the editors: how a cell shows in its column, which
// editor edits it, and how an entered value gets into the cell. No state.
class TVprGridItemFieldsRenderer {
public:
    TVprGridItemFieldsRenderer() = delete;

    // Puts the cell's value (and hint) into the grid's data at the record and
    // column; the column's view type decides how the view draws it, read-only.
    static void SetupCellView(int record, TVprGridDataModel& data, int column, const TVfpGridItemField& cell);
    // The in-place editor of the cell under its descriptor; false without one.
    static bool CreateCellEditor(TVfcStorageAbstractClient& client, const TVfpGridItemField& cell,
                                 const TVfpEditor* descriptor, TVprCellEditorProperties& properties);
    // Converts an entered (already corrected) value by the descriptor, stores
    // it in the cell and posts the cell's change to the server. False when
    // the cell already held that value (nothing posted). A value that cannot
    // be converted raises EConvertError and leaves the cell as it was.
    static bool StoreCellValue(TVprApplication& application, const TVfcVariant& entered,
                               const TVfpEditor* descriptor, TVfpGridItemField& cell);
};

} // namespace Vek
