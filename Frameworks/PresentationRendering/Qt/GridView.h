#pragma once
#include <algorithm>
#include "Frameworks/PresentationRendering/Qt/GridModel.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <vector>

namespace Vek {

// Where the columns of a banded table lie: bands split the columns left to
// right; inside a band a column has a position (slot) and a header row.
struct TVprBandLayout {
    struct TBand {
        int32_t Start = 0; // first ColIndex of the band
        bool FullHeight = false;
    };
    struct TPlace {
        int Column = -1; // column of the data model
        int Band = 0;
        int32_t Position = 0; // ColIndex minus the band's start
        int32_t Row = 0;
        int32_t LineCount = 1; // header rows the column spans
    };
    std::vector<TBand> Bands;
    std::vector<TPlace> Places; // in placing order (RowIndex, then ColIndex)
    int32_t HeaderRows = 1;

    const TPlace* PlaceOf(int column) const;
};

// Bands and places of the non-section columns of a table. A section column in a
// table is an assertion failure.
TVprBandLayout VprLayoutBands(const std::vector<TVprGridColumn>& columns);

// Width a table leaves to its relative columns: the control's width less the
// visible absolute columns, 0 when those take it all.
int VprWidthLeftOver(int controlWidth, const std::vector<TVprGridColumn>& columns);
// A column's width in pixels: absolute columns keep theirs, relative ones take
// their percentage of the width left over (truncated). Any other width type is
// an assertion failure.
int VprColumnWidth(const TVprGridColumn& column, int leftOver);

// A section of relative width in a table: its percentage (0: none given),
// the width its header (and, for whole values, its widest value) needs, and
// whether it holds values read only whole (dates, numbers, codes).
struct TVprRelativeSection {
    int Percent = 0;
    int Fit = 0;
    bool Whole = false;
};
// Shares the width left over among the relative sections, filling it: each
// gets at least what its header needs, a section of whole values exactly what
// its values need, the rest goes by percentage (evenly when none has one).
// When not all fit, the sections of whole values keep their width while the
// others share what is left in proportion to their headers; when not even
// the whole values fit, every section keeps what it needs and the widths sum
// past the room (the grid scrolls); without whole values, each gets a part of
// the width in proportion to what it needs, and its text is elided.
std::vector<int> VprShareRelativeWidths(int leftOver, const std::vector<TVprRelativeSection>& sections);

class TVprGridView;

// Header of the banded table: one line per header row; the columns stacked in
// one slot share a section, a full-height column spans every line.
class TVprBandedHeader : public QHeaderView {
public:
    explicit TVprBandedHeader(TVprGridView* view);
    QSize sizeHint() const override;
    // The column under a point of the header (-1 none).
    int ColumnAt(const QPoint& pos) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TVprGridView* FView;
    QPoint FPressPos;
    bool FPressed = false;
    std::vector<int> FResized; // sections the user resized while pressing
    friend class TVprGridView;
};

// The table view of a grid: a QTableView over the grid's data model with banded
// headers, the grid's column width rules, and the user's changes reported
// through handlers.
class TVprGridView : public QTableView {
public:
    explicit TVprGridView(QWidget* parent = nullptr);
    ~TVprGridView() override;

    void SetDataModel(TVprGridDataModel* model);
    TVprGridDataModel* DataModel() const noexcept { return FModel; }
    // What a cell of a password column draws: a dot for each character of
    // its value, or the cell's own text where it tells what the value is.
    static QString PasswordText(const QModelIndex& index);

    // Re-reads the columns: bands, slots, order of sections, visibility and widths.
    void ApplyLayout();
    // Recomputes the widths from the control's width (the grid resized).
    void ApplyWidths();
    int WidthLeftOver() const noexcept { return FLeftOver; }
    // The width at which every header reads whole: absolute columns at their
    // width, relative ones at what their header and values need, plus the
    // row indicator, frame and scroll bar. A side-by-side pane holding the grid
    // gives it that much where it can.
    int ContentWidth() const noexcept { return FContentWidth; }
    const TVprBandLayout& Layout() const noexcept { return FLayout; }
    // Columns stacked in the section of a leading column, top row first.
    const std::vector<int>& SlotOf(int column) const;
    bool IsFullHeight(int column) const;
    int LineCount() const noexcept { return FLines; }
    int LineHeight() const;

    void SetReadOnly(bool readOnly);
    // Most lines a multi-line cell shows.
    void SetMaxTextLines(int lines) { FMaxTextLines = lines; }
    int MaxTextLines() const noexcept { return FMaxTextLines; }
    void SetFrameWidth(int width); // 5 while searching or highlighted, else 0
    int FrameWidth() const noexcept { return FFrameWidth; }
    // Focuses the record's row (-1 clears the focus) without reporting it.
    void FocusRecord(int record);
    int FocusedRecord() const;

    // The user's changes.
    std::function<void(int record)> OnFocusedRecordChanged;
    std::function<void(int record)> OnDoubleClick; // -1 outside the records
    std::function<void()> OnSortingChanged;
    std::function<void()> OnColumnMoved;
    std::function<void(int column, int width)> OnColumnResized;
    // Editing a cell: the editor for it (nil: the cell is not edited), the
    // value put into it, and what was entered.
    std::function<QWidget*(QWidget* parent, int record, int column)> OnCreateEditor;
    std::function<void(QWidget* editor, int record, int column)> OnEditorData;
    std::function<void(QWidget* editor, int record, int column)> OnStoreEditor;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    void HeaderClicked(int column);
    void SectionMoved();
    void SectionResized(int logical, int oldSize, int newSize);
    // Width a column's header needs to show its caption whole.
    int HeaderFit(const TVprGridColumn& column) const;

    TVprGridDataModel* FModel = nullptr;
    TVprBandedHeader* FHeader;
    TVprBandLayout FLayout;
    std::vector<std::vector<int>> FSlots; // per column: the columns of its section (leading column only)
    std::vector<bool> FFull;
    int FLines = 1;
    int FLeftOver = 0;
    int FContentWidth = 0;
    int FMaxTextLines = 4;
    int FFrameWidth = 0;
    int FApplying = 0; // widths and sections set by the program, not the user
    bool FWidthsPending = false; // a new width of the first records' values is on its way
    bool FFocusing = false;
    friend class TVprBandedHeader;
};

// Card layouts of a grid: each record a card (one card or many side by side),
// or the whole table shown as one card of name and value lines.
class TVprCardView : public QAbstractScrollArea {
public:
    enum TMode { Single, Multiple, TableAsCard };

    TVprCardView(TMode mode, QWidget* parent = nullptr);
    ~TVprCardView() override;

    void SetDataModel(TVprGridDataModel* model);
    TVprGridDataModel* DataModel() const noexcept { return FModel; }
    TMode Mode() const noexcept { return FMode; }
    // Re-reads the card rows from the columns (ColIndex, then RowIndex); a row with
    // no column of the same ColIndex and a smaller RowIndex begins a new layer.
    void ApplyLayout();
    void SetFrameWidth(int width);

    int CardWidth() const noexcept { return FCardWidth; }
    int CardHeight() const;
    int LayerCount() const noexcept { return static_cast<int>(FLayers.size()); }
    // Bottom of the lowest visible line of the last card, plus 2.
    int ContentHeight() const;
    void FocusRecord(int record);
    int FocusedRecord() const noexcept { return FFocused; }
    QRect CardRect(int viewRow) const;

    std::function<void(int record)> OnFocusedRecordChanged;
    std::function<void(int record)> OnDoubleClick;
    // Editing a value, as in the table: the owner makes the editor, fills it and
    // stores what was entered. A click on a value, or F2 or Return on the
    // current line, opens its editor; Return and Tab store and go on to the next
    // line, Escape drops; the focus comes back to the card either way. Moving
    // the focus elsewhere stores (a list the editor drops down is part of it).
    std::function<QWidget*(QWidget* parent, int record, int column)> OnCreateEditor;
    std::function<void(QWidget* editor, int record, int column)> OnEditorData;
    std::function<void(QWidget* editor, int record, int column)> OnStoreEditor;

    // The record and column of the value under a point (-1 when none), and where
    // the value is drawn.
    struct TValueAt {
        int Record = -1;
        int Column = -1;
        QRect Rect;
    };
    TValueAt ValueAt(const QPoint& pos) const;
    // Every value line of the cards, in the order the keyboard walks them.
    std::vector<TValueAt> ValueLines() const;
    // The line the keyboard is on (Record -1: none).
    TValueAt CurrentLine() const;
    // Puts the keyboard on a record's line of a column; false when there is none.
    bool SetCurrentLine(int record, int column);
    bool Editing() const noexcept { return FEditor != nullptr; }
    QWidget* Editor() const { return FEditor; }
    // Opens the editor of a value; stores or drops the one open.
    bool EditValue(const TValueAt& value);
    void CloseEditor(bool store);
    // Stores what the open editors of the cards within `root` hold, at once:
    // leaving an editor for another widget stores it only in a later pass of
    // the event loop, after a command given meanwhile (a write from the
    // ribbon, whose buttons take no focus) has already run.
    static void StoreOpenEditors(QWidget* root);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A value's hint (for a value that fails its validation, the reason)
    // shows as the tool tip of its line.
    bool viewportEvent(QEvent* event) override;

private:
    // Moves the keyboard by lines (negative: back); false at either end.
    bool MoveCurrentLine(int step);
    bool InEditor(const QWidget* widget) const;
    void TableColumns(int& nameColumn, int& valueColumn) const;
    int TableCaptionWidth(int cardWidth, int nameColumn) const;
    struct TLine {
        int Column = -1; // -1 for a section title
        QString Caption;
        bool ShowCaption = true;
    };
    struct TLayer {
        std::vector<TLine> Lines;
        int Width = 0;
        int CaptionWidth = 0;
        // The captions' share of a column `width` wide: their own width, but
        // never so much that the values have no room (captions elide).
        int CaptionWidthIn(int width) const { return std::min(CaptionWidth, width * 3 / 5); }
    };
    int RecordAt(const QPoint& pos) const;
    int CardsPerRow() const;
    void UpdateScrollBars();
    void PaintCard(QPainter& p, const QRect& card, int record, bool focused) const;
    void PaintCurrentLine(QPainter& p) const;
    int TableRows() const;

    TMode FMode;
    TVprGridDataModel* FModel = nullptr;
    std::vector<TLayer> FLayers;
    int FCardWidth = 0;
    int FFocused = -1;
    int FFrameWidth = 0;
    QPointer<QWidget> FEditor;
    bool FForwardingKey = false; // a typed character is on its way to the editor
    int FEditRecord = -1;
    int FEditColumn = -1;
    int FCurrentRecord = -1;
    int FCurrentColumn = -1;
    QMetaObject::Connection FFocusWatch;
};

} // namespace Vek
