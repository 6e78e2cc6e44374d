#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <set>
#include <vector>

namespace Vek {

class TObject;

// The look of a record, shared by every record whose row has the same look.
// The owner keeps it alive while records use it.
struct TVprGridRecordStyle {
    QColor Background = QColor(255, 255, 255);
    QColor Text = QColor(0, 0, 0);
    QFont Font;
};

// A column of the grid as the view shows it (one model column or a section
// title of a card layout).
struct TVprGridColumn {
    TObject* Key = nullptr; // the model column; nil for a section title
    QString Caption;
    int32_t RowIndex = 0;
    int32_t ColIndex = 0;
    int32_t SortingIndex = -1;
    uint8_t SortingDirection = 0; // 0 ascending, 1 descending
    int32_t GroupingIndex = -1;
    uint8_t WidthType = 0; // 0 share of the width left over (percent), 1 pixels
    int32_t Width = 0;
    uint8_t ViewType = 0;
    bool IsSection = false;
    bool FullHeight = false;
    bool HideCaption = false;
    bool Visible = true;
    bool Editable = false;
};

// True for a value that holds an integer or floating-point number (characters
// and Booleans are not numbers here).
bool VprIsNumber(const QVariant& value);

// A value shown as its text and ordered by its magnitude (dates, durations):
// "8:00" comes before "10:06".
struct TVprOrderedText {
    QString Text;
    double Order = 0;
};

// The records of a grid behind a QTableView or a card view: one record per model
// row, one value per column, kept in the order rows arrive (the record index),
// shown sorted by the sort keys and filtered by the search text (the view row).
// A change of a value repaints that cell only; a change of a record's look
// repaints that record only; sorting and filtering run once per update bracket.
class TVprGridDataModel : public QAbstractTableModel {
public:
    enum Role {
        OrderRole = Qt::UserRole + 1, // the row's Order (the hidden order item)
        HintRole,                     // the cell's hint
        RecordRole,                   // record index of a view row
        TextRole,                     // a text shown beside the cell's value
    };

    explicit TVprGridDataModel(QObject* parent = nullptr);
    ~TVprGridDataModel() override;

    // Columns
    int ColumnCount() const noexcept { return static_cast<int>(FColumns.size()); }
    const TVprGridColumn& Column(int column) const;
    int AddColumn(const TVprGridColumn& column);
    void RemoveColumn(int column);
    // Replaces the column's description; a change of its sort or search role
    // re-sorts or re-filters at the end of the update.
    void SetColumn(int column, const TVprGridColumn& description);
    int IndexOfColumn(const TObject* key) const noexcept;
    void ClearColumns();

    // Records
    int RecordCount() const noexcept { return static_cast<int>(FRecords.size()); }
    // Appends a record; its values start empty. Answers its record index.
    int AppendRecord(int32_t order, const TVprGridRecordStyle* style = nullptr);
    void RemoveRecord(int record);
    void ClearRecords();
    // Reserves room for the records about to be loaded (the view's record count
    // grows in blocks while loading).
    void ReserveRecords(int count);
    void SetValue(int record, int column, const QVariant& value);
    const QVariant& Value(int record, int column) const;
    void SetHint(int record, int column, const QString& hint);
    QString Hint(int record, int column) const;
    // A text shown beside the value (an icon's reading).
    void SetText(int record, int column, const QString& text);
    QString Text(int record, int column) const;
    // A value that fails its validation: the views mark it.
    void SetInvalid(int record, int column, bool invalid);
    bool Invalid(int record, int column) const;
    void SetOrder(int record, int32_t order);
    int32_t Order(int record) const;
    void SetRecordStyle(int record, const TVprGridRecordStyle* style);
    const TVprGridRecordStyle* RecordStyle(int record) const;
    // Text shown for a value (also what the export writes).
    static QString DisplayText(const QVariant& value);

    // View order
    // True: the rows' Order is the first sort key (clicking headers does not sort).
    void SetOrdered(bool ordered);
    bool Ordered() const noexcept { return FOrdered; }
    void SetSearchText(const QString& text);
    const QString& SearchText() const noexcept { return FSearchText; }
    // What the views say while there are no records ("Пусто" and, when the
    // owner gives one, what to do).
    void SetEmptyHint(const QString& hint);
    const QString& EmptyHint() const noexcept { return FEmptyHint; }
    QString EmptyText() const;
    int ViewRowOfRecord(int record) const;
    // -1 for a group row.
    int RecordOfViewRow(int row) const;
    // Sorts by this column alone (a header click), flipping the direction when it
    // already is the only key. Answers false when the grid is ordered.
    bool SortByColumnClick(int column);

    // Grouping: the records are sorted by the grouped columns first, and a group
    // row precedes each run of equal values (one level per grouped column). A
    // collapsed group hides the rows below it.
    struct TGroup {
        int Level = 0;
        int Column = -1;
        QString Value;
        QString Path; // the values from the top level down, identifying the group
        int Count = 0; // records in the group
        bool Collapsed = false;
    };
    bool IsGroupRow(int row) const;
    const TGroup* GroupOfViewRow(int row) const;
    void ToggleGroup(int row);

    // Structural changes and re-sorting inside the bracket are applied once, at
    // the outermost end.
    void BeginUpdate();
    // An update that replaces many records: the view is reset once at the end
    // instead of hearing of every record.
    void BeginLoad();
    void EndUpdate();
    bool Updating() const noexcept { return FUpdateCount > 0; }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct TRecord {
        int32_t Order = 0;
        const TVprGridRecordStyle* Style = nullptr;
        std::vector<QVariant> Values;
        std::vector<QString> Hints; // empty until a hint is set
        std::vector<QString> Texts; // empty until a text is set
        std::vector<bool> Invalid;  // empty until a value fails
    };
    struct TSortKey {
        int Column;
        bool Descending;
    };

    void CheckRecord(int record) const;
    void CheckColumn(int column) const;
    std::vector<TSortKey> SortKeys() const;
    bool Matches(const TRecord& record) const;
    bool Less(int a, int b, const std::vector<TSortKey>& keys) const;
    bool IsSortColumn(int column) const;
    bool IsSearchColumn(int column) const;
    std::vector<int> BuildView(std::vector<TGroup>& groups) const;
    void Rebuild();
    void RebuildPositions();
    void Invalidate();

    std::vector<TVprGridColumn> FColumns;
    std::vector<TRecord> FRecords;
    std::vector<int> FView;        // view row -> record; -(g + 1) for the group row of FGroups[g]
    std::vector<TGroup> FGroups;
    std::set<QString> FCollapsed;  // paths of collapsed groups
    std::vector<int> FViewOfRecord; // record -> view row, -1 hidden
    QString FSearchText;
    QString FEmptyHint;
    bool FOrdered = false;
    int FUpdateCount = 0;
    bool FDirty = false;     // re-sort and re-filter at the end of the update
    bool FResetting = false; // the update began a model reset
};

} // namespace Vek

Q_DECLARE_METATYPE(Vek::TVprOrderedText)
