/*
 * Holds grid records and presents them to Qt views as a flat table that can be sorted, filtered
 * and grouped. FRecords keeps the data in order of arrival, while FView lists what each row shows:
 * a record index from 0 up, or a negative number for a group row. FViewOfRecord is the reverse map
 * and has to change together with FView. Methods that affect order or visibility end in
 * Invalidate, which builds a new view with BuildView and tells the attached views. BeginUpdate or
 * BeginLoad, closed by EndUpdate, gathers many changes into one rebuild.
 */
#include "Frameworks/PresentationRendering/Qt/GridModel.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <QBrush>

#include <algorithm>

namespace Vek {

// Decides by the stored type, not the content, so the text "12" is no number. Characters and
// Booleans are left out here, which makes the spreadsheet export write them as text.
bool VprIsNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

namespace {

// Sorting also orders characters and Booleans by their value.
bool IsNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return true;
    default:
        return VprIsNumber(v);
    }
}

// Empty values first; numbers by value; everything else by text, ignoring case.
int CompareValues(const QVariant& a, const QVariant& b)
{
    // Text against text first: the common case of a sort, without the cost of the
    // null checks.
    const int at = a.typeId();
    const int bt = b.typeId();
    if (at == QMetaType::QString && bt == QMetaType::QString)
        return static_cast<const QString*>(a.constData())->compare(*static_cast<const QString*>(b.constData()), Qt::CaseInsensitive);
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    // Two empty values are equal, which lets the next sort key decide between them.
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    // The type check has to come before the casts below, which read the stored object directly.
    // Ordered texts sort by their Order and ignore the text.
    if (at == qMetaTypeId<TVprOrderedText>() && bt == at) {
        const double x = static_cast<const TVprOrderedText*>(a.constData())->Order;
        const double y = static_cast<const TVprOrderedText*>(b.constData())->Order;
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (IsNumeric(a) && IsNumeric(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return TVprGridDataModel::DisplayText(a).compare(TVprGridDataModel::DisplayText(b), Qt::CaseInsensitive);
}

} // namespace

TVprGridDataModel::TVprGridDataModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

TVprGridDataModel::~TVprGridDataModel() = default;

// Record indexes count FRecords and are not view rows; the two differ as soon as the grid is
// sorted, filtered or grouped.
void TVprGridDataModel::CheckRecord(int record) const
{
    VFC_ASSERT(record >= 0 && record < RecordCount());
}

void TVprGridDataModel::CheckColumn(int column) const
{
    VFC_ASSERT(column >= 0 && column < ColumnCount());
}

const TVprGridColumn& TVprGridDataModel::Column(int column) const
{
    CheckColumn(column);
    return FColumns[static_cast<size_t>(column)];
}

int TVprGridDataModel::AddColumn(const TVprGridColumn& column)
{
    const int index = ColumnCount();
    beginInsertColumns({}, index, index);
    FColumns.push_back(column);
    // Each record's Values has one entry per column. Hints, Texts and Invalid are either empty or
    // just as long, so the accessors need to test just for empty before indexing; a column change
    // has to keep that rule.
    for (auto& r : FRecords) {
        r.Values.emplace_back();
        if (!r.Hints.empty()) r.Hints.emplace_back();
        if (!r.Texts.empty()) r.Texts.emplace_back();
        if (!r.Invalid.empty()) r.Invalid.push_back(false);
    }
    endInsertColumns();
    if (IsSortColumn(index)) Invalidate();
    return index;
}

void TVprGridDataModel::RemoveColumn(int column)
{
    CheckColumn(column);
    // Decided before the erase, because afterwards this index belongs to the next column or to
    // none.
    const bool reorder = IsSortColumn(column) || (IsSearchColumn(column) && !FSearchText.isEmpty());
    beginRemoveColumns({}, column, column);
    FColumns.erase(FColumns.begin() + column);
    for (auto& r : FRecords) {
        r.Values.erase(r.Values.begin() + column);
        if (!r.Hints.empty()) r.Hints.erase(r.Hints.begin() + column);
        if (!r.Texts.empty()) r.Texts.erase(r.Texts.begin() + column);
        if (!r.Invalid.empty()) r.Invalid.erase(r.Invalid.begin() + column);
    }
    endRemoveColumns();
    if (reorder) Invalidate();
}

void TVprGridDataModel::SetColumn(int column, const TVprGridColumn& description)
{
    CheckColumn(column);
    auto& c = FColumns[static_cast<size_t>(column)];
    // Compared before the new description overwrites the old one. Visibility and view type matter
    // just during a search, as they decide whether the column is searched.
    const bool reorder = c.SortingIndex != description.SortingIndex ||
                         c.SortingDirection != description.SortingDirection ||
                         c.GroupingIndex != description.GroupingIndex ||
                         (!FSearchText.isEmpty() && (c.Visible != description.Visible || c.ViewType != description.ViewType));
    c = description;
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (reorder) Invalidate();
}

int TVprGridDataModel::IndexOfColumn(const TObject* key) const noexcept
{
    // Columns may have no key, so without this check a null key would match the first of them.
    if (!key) return -1;
    for (size_t i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].Key == key) return static_cast<int>(i);
    return -1;
}

// The records stay, but without values. While a search text is set none of them can match, so the
// view is then empty.
void TVprGridDataModel::ClearColumns()
{
    beginResetModel();
    FColumns.clear();
    for (auto& r : FRecords) {
        r.Values.clear();
        r.Hints.clear();
        r.Texts.clear();
        r.Invalid.clear();
    }
    // Called directly rather than through Invalidate, which would open a second reset or put the
    // work off.
    Rebuild();
    endResetModel();
}

// Returns the record index, which later calls for values and hints take. The style is kept as a
// pointer, so its owner has to keep it alive as long as the record uses it.
int TVprGridDataModel::AppendRecord(int32_t order, const TVprGridRecordStyle* style)
{
    TRecord r;
    r.Order = order;
    r.Style = style;
    r.Values.resize(FColumns.size());
    const int index = RecordCount();
    // A new record has no values yet, so it passes the search filter only when there is none.
    const bool shown = FSearchText.isEmpty();
    // While a load is running, the open reset already covers new rows, and row signals must not be
    // sent inside it.
    if (shown && !FResetting) {
        const int row = static_cast<int>(FView.size());
        beginInsertRows({}, row, row);
        FRecords.push_back(std::move(r));
        FView.push_back(index);
        FViewOfRecord.push_back(row);
        endInsertRows();
    } else {
        FRecords.push_back(std::move(r));
        FViewOfRecord.push_back(-1);
        if (shown) {
            FViewOfRecord.back() = static_cast<int>(FView.size());
            FView.push_back(index);
        }
    }
    // Its place among the others is known once its values are in.
    if (!SortKeys().empty() || !FSearchText.isEmpty()) Invalidate();
    return index;
}

// Removes the record and closes the gap in both maps. With FView {2, 0, 1}, removing record 0
// leaves {2, 1}, which is renumbered to {1, 0}; FViewOfRecord goes from {1, 2, 0} to {2, 0} and
// then to {1, 0}.
void TVprGridDataModel::RemoveRecord(int record)
{
    CheckRecord(record);
    const int row = FViewOfRecord[static_cast<size_t>(record)];
    if (row >= 0 && !FResetting) beginRemoveRows({}, row, row);
    FRecords.erase(FRecords.begin() + record);
    if (row >= 0) FView.erase(FView.begin() + row);
    // Group rows are negative and so are not renumbered; the same holds below for the -1 of
    // records without a row.
    for (int& r : FView)
        if (r > record) --r;
    FViewOfRecord.erase(FViewOfRecord.begin() + record);
    if (row >= 0)
        for (int& v : FViewOfRecord)
            if (v > row) --v;
    if (row >= 0 && !FResetting) endRemoveRows();
    // A group may have lost its last record.
    if (!FGroups.empty()) Invalidate();
}

void TVprGridDataModel::ClearRecords()
{
    if (!FResetting) beginResetModel();
    FRecords.clear();
    FView.clear();
    FViewOfRecord.clear();
    if (!FResetting) endResetModel();
}

void TVprGridDataModel::ReserveRecords(int count)
{
    // The count is the total capacity wanted, not an addition. A negative one would turn into a
    // huge size in the casts below.
    if (count <= 0) return;
    FRecords.reserve(static_cast<size_t>(count));
    FView.reserve(static_cast<size_t>(count));
    FViewOfRecord.reserve(static_cast<size_t>(count));
}

void TVprGridDataModel::SetValue(int record, int column, const QVariant& value)
{
    CheckRecord(record);
    CheckColumn(column);
    auto& v = FRecords[static_cast<size_t>(record)].Values[static_cast<size_t>(column)];
    // QVariant treats the integer 1 and the double 1.0 as equal, so the type is compared too; the
    // display text and the export depend on it.
    if (v == value && v.typeId() == value.typeId()) return;
    v = value;
    const int row = FViewOfRecord[static_cast<size_t>(record)];
    // A record without a row has no cell to repaint. The signal goes out before Invalidate below,
    // while this row number still holds.
    if (row >= 0 && !FResetting) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
    if (IsSortColumn(column) || (IsSearchColumn(column) && !FSearchText.isEmpty())) Invalidate();
}

const QVariant& TVprGridDataModel::Value(int record, int column) const
{
    CheckRecord(record);
    CheckColumn(column);
    return FRecords[static_cast<size_t>(record)].Values[static_cast<size_t>(column)];
}

void TVprGridDataModel::SetHint(int record, int column, const QString& hint)
{
    CheckRecord(record);
    CheckColumn(column);
    auto& r = FRecords[static_cast<size_t>(record)];
    // The list is created with the first non-empty hint, so records without hints carry no
    // strings. Clearing a hint later empties its entry but keeps the list.
    if (r.Hints.empty()) {
        if (hint.isEmpty()) return;
        r.Hints.resize(FColumns.size());
    }
    r.Hints[static_cast<size_t>(column)] = hint;
}

// This text is kept beside the cell's value and read through TextRole. It is neither displayed as
// the value nor searched.
void TVprGridDataModel::SetText(int record, int column, const QString& text)
{
    CheckRecord(record);
    CheckColumn(column);
    auto& r = FRecords[static_cast<size_t>(record)];
    if (r.Texts.empty()) {
        if (text.isEmpty()) return;
        r.Texts.resize(FColumns.size());
    }
    r.Texts[static_cast<size_t>(column)] = text;
}

QString TVprGridDataModel::Text(int record, int column) const
{
    CheckRecord(record);
    CheckColumn(column);
    const auto& r = FRecords[static_cast<size_t>(record)];
    return r.Texts.empty() ? QString() : r.Texts[static_cast<size_t>(column)];
}

QString TVprGridDataModel::Hint(int record, int column) const
{
    CheckRecord(record);
    CheckColumn(column);
    const auto& r = FRecords[static_cast<size_t>(record)];
    return r.Hints.empty() ? QString() : r.Hints[static_cast<size_t>(column)];
}

// Stores the flag and signals the cell when it really changes. The flag has no role in data(); a
// painter reads it through Invalid().
void TVprGridDataModel::SetInvalid(int record, int column, bool invalid)
{
    CheckRecord(record);
    CheckColumn(column);
    auto& r = FRecords[static_cast<size_t>(record)];
    if (r.Invalid.empty()) {
        if (!invalid) return;
        r.Invalid.resize(FColumns.size());
    }
    if (r.Invalid[static_cast<size_t>(column)] == invalid) return;
    r.Invalid[static_cast<size_t>(column)] = invalid;
    const int row = FViewOfRecord[static_cast<size_t>(record)];
    if (row >= 0 && !FResetting) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
}

bool TVprGridDataModel::Invalid(int record, int column) const
{
    CheckRecord(record);
    CheckColumn(column);
    const auto& r = FRecords[static_cast<size_t>(record)];
    return !r.Invalid.empty() && r.Invalid[static_cast<size_t>(column)];
}

void TVprGridDataModel::SetOrder(int record, int32_t order)
{
    CheckRecord(record);
    auto& r = FRecords[static_cast<size_t>(record)];
    if (r.Order == order) return;
    r.Order = order;
    // The order number is a sort key just in ordered mode; otherwise the rows stay where they are.
    if (FOrdered) Invalidate();
}

int32_t TVprGridDataModel::Order(int record) const
{
    CheckRecord(record);
    return FRecords[static_cast<size_t>(record)].Order;
}

void TVprGridDataModel::SetRecordStyle(int record, const TVprGridRecordStyle* style)
{
    CheckRecord(record);
    auto& r = FRecords[static_cast<size_t>(record)];
    // There is no early return for an unchanged pointer, so setting the same style again after
    // editing it still repaints the row.
    r.Style = style;
    const int row = FViewOfRecord[static_cast<size_t>(record)];
    // Without columns the last index would be -1, so nothing is sent then.
    if (row >= 0 && !FResetting && !FColumns.empty())
        emit dataChanged(index(row, 0), index(row, ColumnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole, Qt::FontRole});
}

const TVprGridRecordStyle* TVprGridDataModel::RecordStyle(int record) const
{
    CheckRecord(record);
    return FRecords[static_cast<size_t>(record)].Style;
}

// The one conversion used for cells, searching and group headings, so a search finds what the user
// sees. Doubles use 15 significant digits, which turns 0.1 + 0.2 into "0.3" instead of exposing
// the binary rounding.
QString TVprGridDataModel::DisplayText(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return {};
    if (value.typeId() == QMetaType::Double) return QString::number(value.toDouble(), 'g', 15);
    if (value.typeId() == qMetaTypeId<TVprOrderedText>()) return static_cast<const TVprOrderedText*>(value.constData())->Text;
    return value.toString();
}

void TVprGridDataModel::SetOrdered(bool ordered)
{
    if (FOrdered == ordered) return;
    FOrdered = ordered;
    Invalidate();
}

void TVprGridDataModel::SetEmptyHint(const QString& hint)
{
    FEmptyHint = hint;
}

QString TVprGridDataModel::EmptyText() const
{
    return FEmptyHint.isEmpty() ? QStringLiteral("Пусто") : QStringLiteral("Пусто\n\n") + FEmptyHint;
}

void TVprGridDataModel::SetSearchText(const QString& text)
{
    if (FSearchText == text) return;
    FSearchText = text;
    Invalidate();
}

// Answers -1 for a record that the search hides or that lies under a collapsed group.
int TVprGridDataModel::ViewRowOfRecord(int record) const
{
    CheckRecord(record);
    return FViewOfRecord[static_cast<size_t>(record)];
}

int TVprGridDataModel::RecordOfViewRow(int row) const
{
    VFC_ASSERT(row >= 0 && row < static_cast<int>(FView.size()));
    const int entry = FView[static_cast<size_t>(row)];
    return entry >= 0 ? entry : -1;
}

bool TVprGridDataModel::IsGroupRow(int row) const
{
    return row >= 0 && row < static_cast<int>(FView.size()) && FView[static_cast<size_t>(row)] < 0;
}

// A group entry is the group's index plus one, negated: -1 means group 0 and -3 means group 2. The
// pointer leads into FGroups and is good until the next rebuild.
const TVprGridDataModel::TGroup* TVprGridDataModel::GroupOfViewRow(int row) const
{
    if (!IsGroupRow(row)) return nullptr;
    return &FGroups[static_cast<size_t>(-FView[static_cast<size_t>(row)] - 1)];
}

void TVprGridDataModel::ToggleGroup(int row)
{
    const TGroup* g = GroupOfViewRow(row);
    if (!g) return;
    // Erasing tells whether the path was there; if not, the group was open and is now recorded as
    // collapsed. Paths are used because group indexes change with each rebuild.
    if (FCollapsed.erase(g->Path) == 0) FCollapsed.insert(g->Path);
    Invalidate();
}

// Makes the clicked column the one sort column, ascending at first; a further click on it alone
// flips the direction. If it was sorted together with others, the click starts again at ascending.
// Grouping is left as it is. In ordered mode nothing changes and the answer is false.
bool TVprGridDataModel::SortByColumnClick(int column)
{
    CheckColumn(column);
    if (FOrdered) return false;
    auto& clicked = FColumns[static_cast<size_t>(column)];
    bool only = clicked.SortingIndex == 0;
    for (size_t i = 0; i < FColumns.size(); ++i)
        if (static_cast<int>(i) != column && FColumns[i].SortingIndex >= 0) only = false;
    const uint8_t direction = only ? static_cast<uint8_t>(clicked.SortingDirection == 0 ? 1 : 0) : 0;
    for (auto& c : FColumns) c.SortingIndex = -1;
    clicked.SortingIndex = 0;
    clicked.SortingDirection = direction;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount() - 1);
    Invalidate();
    return true;
}

// Calls nest: the rebuild happens when the last open one is ended.
void TVprGridDataModel::BeginUpdate()
{
    ++FUpdateCount;
}

// Like BeginUpdate, but it also opens a model reset that stays open until the outermost EndUpdate.
// Meanwhile FResetting keeps the record methods from sending row and cell signals.
void TVprGridDataModel::BeginLoad()
{
    BeginUpdate();
    if (!FResetting) {
        beginResetModel();
        FResetting = true;
    }
}

void TVprGridDataModel::EndUpdate()
{
    VFC_ASSERT(FUpdateCount > 0);
    if (--FUpdateCount > 0) return;
    // A load is rebuilt even when nothing was marked dirty. FResetting is cleared before
    // endResetModel so that a slot reacting to the reset can change the model with normal signals.
    if (FResetting) {
        FDirty = false;
        Rebuild();
        FResetting = false;
        endResetModel();
    } else if (FDirty) {
        Invalidate();
    }
}

void TVprGridDataModel::Invalidate()
{
    // During an update the request is just remembered, and EndUpdate repeats it.
    if (FUpdateCount > 0) {
        FDirty = true;
        return;
    }
    FDirty = false;
    // The new order is computed first: when it shows the same records, the change
    // is a move of rows and the view keeps its current row and selection.
    std::vector<TGroup> groups;
    std::vector<int> newView = BuildView(groups);
    // With groups on either side rows are not plain records, so that case takes the reset path.
    // Otherwise equal length plus every new record being among the old ones proves the same set,
    // as no record occurs twice.
    bool sameRecords = groups.empty() && FGroups.empty() && newView.size() == FView.size();
    if (sameRecords) {
        std::vector<char> shown(FRecords.size(), 0);
        for (int r : FView) shown[static_cast<size_t>(r)] = 1;
        for (int r : newView)
            if (!shown[static_cast<size_t>(r)]) {
                sameRecords = false;
                break;
            }
    }
    if (sameRecords) {
        // Sent before the persistent indexes are collected, because views use this signal to store
        // their selection and current cell as such indexes.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList persistent = persistentIndexList();
        std::vector<int> oldRecords;
        oldRecords.reserve(static_cast<size_t>(persistent.size()));
        // Rows are about to change their meaning, so the record behind each index is noted. If row
        // 0 showed record 5 and the sort puts record 5 in row 3, the index is moved to row 3.
        for (const QModelIndex& p : persistent)
            oldRecords.push_back(p.row() >= 0 && p.row() < static_cast<int>(FView.size()) ? FView[static_cast<size_t>(p.row())] : -1);
        FView = std::move(newView);
        FGroups = std::move(groups);
        RebuildPositions();
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (qsizetype i = 0; i < persistent.size(); ++i) {
            const int record = oldRecords[static_cast<size_t>(i)];
            const int row = record >= 0 ? FViewOfRecord[static_cast<size_t>(record)] : -1;
            moved.push_back(row >= 0 ? index(row, persistent[i].column()) : QModelIndex());
        }
        changePersistentIndexList(persistent, moved);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    } else {
        // Rows appear or vanish here, so attached views have to read everything again.
        beginResetModel();
        FView = std::move(newView);
        FGroups = std::move(groups);
        RebuildPositions();
        endResetModel();
    }
}

bool TVprGridDataModel::IsSortColumn(int column) const
{
    const auto& c = FColumns[static_cast<size_t>(column)];
    return c.SortingIndex >= 0 || c.GroupingIndex >= 0;
}

bool TVprGridDataModel::IsSearchColumn(int column) const
{
    const auto& c = FColumns[static_cast<size_t>(column)];
    // Plain, ratio, multi-line and address columns are searched; colours, icons,
    // sounds and passwords are not.
    return c.Visible && !c.IsSection && c.Key &&
           (c.ViewType == 0 || c.ViewType == 4 || c.ViewType == 5 || c.ViewType == 7);
}

std::vector<TVprGridDataModel::TSortKey> TVprGridDataModel::SortKeys() const
{
    // Grouped columns come first (groups are sorted by their values), then the
    // hidden order item when the rows are ordered, then the sorted columns.
    std::vector<std::pair<int, TSortKey>> groups;
    std::vector<std::pair<int, TSortKey>> sorts;
    for (size_t i = 0; i < FColumns.size(); ++i) {
        const auto& c = FColumns[i];
        const TSortKey key{static_cast<int>(i), c.SortingDirection == 1};
        // A column that is both grouped and sorted enters once, as a group; its sorting direction
        // still applies to the groups.
        if (c.GroupingIndex >= 0) groups.emplace_back(c.GroupingIndex, key);
        else if (c.SortingIndex >= 0 && !FOrdered) sorts.emplace_back(c.SortingIndex, key);
    }
    auto byIndex = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(groups.begin(), groups.end(), byIndex);
    std::stable_sort(sorts.begin(), sorts.end(), byIndex);
    std::vector<TSortKey> keys;
    for (auto& g : groups) keys.push_back(g.second);
    // Column -1 stands for the record's order number. For example, with column 2 grouped and
    // columns 0 and 1 sorted the keys are 2, 0, 1, and in ordered mode 2, -1.
    if (FOrdered) keys.push_back({-1, false});
    for (auto& s : sorts) keys.push_back(s.second);
    return keys;
}

// A record passes when one searched column contains the text, ignoring case. The search reads the
// values and not the separate texts or hints.
bool TVprGridDataModel::Matches(const TRecord& record) const
{
    if (FSearchText.isEmpty()) return true;
    for (size_t i = 0; i < FColumns.size(); ++i) {
        if (!IsSearchColumn(static_cast<int>(i))) continue;
        if (DisplayText(record.Values[i]).contains(FSearchText, Qt::CaseInsensitive)) return true;
    }
    return false;
}

bool TVprGridDataModel::Less(int a, int b, const std::vector<TSortKey>& keys) const
{
    const auto& ra = FRecords[static_cast<size_t>(a)];
    const auto& rb = FRecords[static_cast<size_t>(b)];
    for (const auto& k : keys) {
        int c;
        if (k.Column < 0) c = ra.Order < rb.Order ? -1 : (rb.Order < ra.Order ? 1 : 0);
        else c = CompareValues(ra.Values[static_cast<size_t>(k.Column)], rb.Values[static_cast<size_t>(k.Column)]);
        // The direction is applied to the result of the key, so empty values come last in a
        // descending column.
        if (c != 0) return k.Descending ? c > 0 : c < 0;
    }
    // Equal records keep their order of arrival. std::sort is not stable, so without this the rows
    // could swap between rebuilds.
    return a < b;
}

// Filters, sorts and then inserts the group rows, without changing the model itself, so Invalidate
// can compare the result with the current view. Grouping by two columns with the records (x,1),
// (x,2), (y,2) gives -1, -2, 0, -3, 1, -4, -5, 2: groups x and x/1, then x/2, then y and y/2.
std::vector<int> TVprGridDataModel::BuildView(std::vector<TGroup>& groups) const
{
    std::vector<int> shown;
    shown.reserve(FRecords.size());
    for (size_t i = 0; i < FRecords.size(); ++i)
        if (Matches(FRecords[i])) shown.push_back(static_cast<int>(i));
    const auto keys = SortKeys();
    if (!keys.empty()) std::sort(shown.begin(), shown.end(), [&](int a, int b) { return Less(a, b, keys); });
    // Grouped columns in grouping order; they lead the sort keys.
    std::vector<int> grouped;
    for (const auto& k : keys) {
        if (k.Column < 0 || FColumns[static_cast<size_t>(k.Column)].GroupingIndex < 0) break;
        grouped.push_back(k.Column);
    }
    groups.clear();
    if (grouped.empty()) return shown;
    // A group row before each run of equal values, level by level; records under a
    // collapsed group are left out.
    std::vector<int> view;
    view.reserve(shown.size() + 16);
    std::vector<QString> current(grouped.size());
    // The index in groups of the group now open at each level; records are counted into these.
    std::vector<int> open(grouped.size(), -1);
    bool first = true;
    for (int record : shown) {
        const auto& values = FRecords[static_cast<size_t>(record)].Values;
        size_t level = 0;
        // Finds the outermost level whose value changed; groups below it open anew even if their
        // own value is the same, like the 2 under y. The first record skips this, since current
        // starts with empty texts and an empty first value would otherwise open no group.
        if (!first)
            while (level < grouped.size() &&
                   DisplayText(values[static_cast<size_t>(grouped[level])]) == current[level])
                ++level;
        first = false;
        for (size_t l = level; l < grouped.size(); ++l) {
            current[l] = DisplayText(values[static_cast<size_t>(grouped[l])]);
            TGroup g;
            g.Level = static_cast<int>(l);
            g.Column = grouped[l];
            g.Value = current[l];
            // The path includes the parent's, so equal values under different parents can be
            // collapsed separately. The separator keeps the parts of the path apart.
            g.Path = l == 0 ? current[l] : groups[static_cast<size_t>(open[l - 1])].Path + QChar(0x1F) + current[l];
            groups.push_back(g);
            open[l] = static_cast<int>(groups.size()) - 1;
            bool hidden = false;
            for (size_t up = 0; up < l; ++up)
                if (FCollapsed.count(groups[static_cast<size_t>(open[up])].Path)) hidden = true;
            // The size after the push is the group's index plus one, as GroupOfViewRow expects. A
            // group under a collapsed parent gets no row but stays in the list, and a collapsed
            // group still shows its own row.
            if (!hidden) view.push_back(-static_cast<int>(groups.size()));
        }
        bool hidden = false;
        for (size_t l = 0; l < grouped.size(); ++l) {
            // Hidden records are counted too, so a collapsed group knows how many records it
            // holds.
            ++groups[static_cast<size_t>(open[l])].Count;
            if (FCollapsed.count(groups[static_cast<size_t>(open[l])].Path)) hidden = true;
        }
        if (!hidden) view.push_back(record);
    }
    for (auto& g : groups) g.Collapsed = FCollapsed.count(g.Path) > 0;
    return view;
}

// Replaces the view without any signal, for callers that already have a reset open.
void TVprGridDataModel::Rebuild()
{
    FView = BuildView(FGroups);
    RebuildPositions();
}

void TVprGridDataModel::RebuildPositions()
{
    // Records that get no row keep the -1.
    FViewOfRecord.assign(FRecords.size(), -1);
    for (size_t row = 0; row < FView.size(); ++row)
        if (FView[row] >= 0) FViewOfRecord[static_cast<size_t>(FView[row])] = static_cast<int>(row);
}

int TVprGridDataModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no children; without this a tree-aware view would see the whole table
    // again under each cell.
    return parent.isValid() ? 0 : static_cast<int>(FView.size());
}

int TVprGridDataModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant TVprGridDataModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(FView.size()) || index.column() >= ColumnCount())
        return {};
    const int record = FView[static_cast<size_t>(index.row())];
    // A group row has one text, in its first column: the caption of the grouped column and the
    // value, as in "Caption: value". Other roles and columns stay empty.
    if (record < 0) {
        const auto& g = FGroups[static_cast<size_t>(-record - 1)];
        if (role == Qt::DisplayRole && index.column() == 0)
            return FColumns[static_cast<size_t>(g.Column)].Caption + QStringLiteral(": ") + g.Value;
        return {};
    }
    const auto& r = FRecords[static_cast<size_t>(record)];
    const auto column = static_cast<size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(r.Values[column]);
    case Qt::EditRole:
        // The raw value with its type, which is how the spreadsheet export tells numbers from
        // text.
        return r.Values[column];
    case Qt::ToolTipRole:
    case HintRole:
        // An empty hint answers with an invalid value, so that no blank tooltip appears.
        return r.Hints.empty() || r.Hints[column].isEmpty() ? QVariant() : QVariant(r.Hints[column]);
    case TextRole:
        return r.Texts.empty() || r.Texts[column].isEmpty() ? QVariant() : QVariant(r.Texts[column]);
    case Qt::BackgroundRole:
        // Without a style the answer is invalid and the view uses its own colours and font.
        return r.Style ? QVariant(QBrush(r.Style->Background)) : QVariant();
    case Qt::ForegroundRole:
        return r.Style ? QVariant(QBrush(r.Style->Text)) : QVariant();
    case Qt::FontRole:
        return r.Style ? QVariant(r.Style->Font) : QVariant();
    case OrderRole:
        return r.Order;
    case RecordRole:
        return record;
    default:
        return {};
    }
}

QVariant TVprGridDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount()) return {};
    const auto& c = FColumns[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole) return c.HideCaption ? QString() : c.Caption;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags TVprGridDataModel::flags(const QModelIndex& index) const
{
    // Group rows get no flags, so they can be neither selected nor edited.
    if (!index.isValid() || IsGroupRow(index.row())) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() < ColumnCount() && FColumns[static_cast<size_t>(index.column())].Editable) f |= Qt::ItemIsEditable;
    return f;
}

} // namespace Vek
