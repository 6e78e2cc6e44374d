#pragma once
#include "Frameworks/Core/Rtl/Durations.h"

#include <QLineEdit>

#include <vector>

class QToolButton;

namespace Vek {

class TVprPopupMenu;

// Limits of a duration editor. A limit applies only while its flag is set.
struct TVprDurationEditProperties {
    TVfcDuration Max;
    TVfcDuration Min;
    bool HasMax = false;
    bool HasMin = false;

    void Assign(const TVprDurationEditProperties& source) { *this = source; }
};

// A duration as the 32-bit integer editors and grids hold it.
struct TVprDurationValueType {
    // 0 equal, -1 less, 1 greater, by span.
    static int Compare(TVfcDuration a, TVfcDuration b) { return TVfcDuration::Compare(a, b); }
    static std::int32_t ToInteger(TVfcDuration value);
    // A raw value naming no unit gives the empty duration.
    static TVfcDuration FromInteger(std::int32_t raw);
};

// Text to duration in the editor's units: "150" is 150 units; a compound text
// ("2 мин 30 с" in seconds) is first count times the units' ratio plus the
// third part. The unit names in the text are not read. False, with value
// untouched, when the text does not make a 16-bit count.
bool ParseDurationText(const QString& text, TVfcDurationUnits units, TVfcDuration& value);

// How a duration reads where it is shown (VfcDurationDisplayText): "1 ч",
// "1 мин 30 с", "2 с 500 мс"; nothing at all is "0 с".
QString VprDurationDisplayText(const TVfcDuration& value);

// A line editor of a duration shown as its text ("5 мин", "2 мин 30 с"). Only
// digits may be typed, and only where the 16-bit count and the units allow
// them; the unit names cannot be edited. The units (and whether the value is
// shown with the next larger units) are chosen from a menu under the "..."
// button.
class TVprDurationEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TVprDurationEdit(QWidget* parent = nullptr);
    ~TVprDurationEdit() override;

    // Largest first number and largest remainder, by units and compound flag.
    static QString LargestFirstNumber(TVfcDurationUnits units, bool compound);
    static QString LargestRemainder(TVfcDurationUnits units);
    // How many of the units make one of the next larger units (1 for days).
    static int UnitsRatio(TVfcDurationUnits units);
    // The text shown for a value (the value's duration text).
    static QString TextOf(TVfcDuration value) { return QString::fromStdString(value.ToString()); }

    const TVprDurationEditProperties& Properties() const { return FProperties; }
    void SetProperties(const TVprDurationEditProperties& properties);

    // The value last stored or posted.
    TVfcDuration Value() const { return FValue; }
    // Stores the value; a zero below the minimum's units takes the minimum's
    // units and compound flag.
    void SetValue(TVfcDuration value);
    TVfcDurationUnits Units() const { return FValue.Units; }
    // Units in which the next text is read; the text is left as it is.
    void SetUnits(TVfcDurationUnits units) { FValue.Units = units; }
    // The text read in the current units; the empty duration when it makes none.
    TVfcDuration EditValue() const;
    // The text in the editor's units: what is typed while editing, the
    // value's own text while the editor shows it at rest.
    QString EditText() const;
    // Reads the text into the value (what the menu button does first).
    void PostEditValue();
    void ClearValue() { SetValue({}); }

    // The units menu: entries in the order units 0 to 5, each plain then
    // compound (none compound for days).
    TVprPopupMenu* UnitsMenu() const { return FMenu; }
    int MenuEntryCount() const { return static_cast<int>(FEntries.size()); }
    bool IsMenuEntryShown(TVfcDurationUnits units, bool compound) const;
    void ShowUnitsMenu();
    // A menu choice: converts the value into the units (raising the duration
    // overflow when the count does not fit) and sets the compound choice.
    void ChooseUnits(TVfcDurationUnits units, bool compound);
    // Shows the value (unless focused), moves the caret to the end and shows
    // the menu entries the limits allow.
    void RefreshDisplay();

signals:
    // The user changed the text or the units.
    void ValueEdited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Span {
        int Start = 0;
        int End = 0; // one past the last character
    };
    struct Entry {
        TVfcDurationUnits Units;
        bool Compound;
    };

    // The parts of the text between single blanks: 0 first number, 1 first
    // unit name, 2 second number, 3 second unit name.
    std::vector<Span> Parts() const;
    int PartAt(int position) const;
    // The number (0 first, 2 second) whose span holds the position, -1 none.
    int NumberAt(int position) const;
    bool IsCompoundText() const { return Parts().size() > 2; }
    void TypeDigit(QChar digit);
    void Step(int direction);
    void DeleteDigits(bool backwards);
    void MoveCaret(int key, bool extend);
    void Replace(const QString& text, int caret);
    void SelectNumber(int part);
    QString DisplayText() const;

    TVfcDuration FValue;
    TVprDurationEditProperties FProperties;
    TVprPopupMenu* FMenu;
    QToolButton* FButton;
    std::vector<Entry> FEntries;
    int FPressPosition = 0;
};

} // namespace Vek
