/*
 * Sets up a tree that sorts siblings by caption or by a number kept in a hidden second column.
 * Switching between the two only changes the sort column; the items' comparison reads that column
 * from the tree and picks text or number accordingly. New rows, changed data and expanded nodes
 * also notify the surrounding pane, since each may alter the width the captions need.
 */
#include "Frameworks/PresentationRendering/Qt/TreeView.h"
#include "Frameworks/PresentationRendering/Qt/Splitter.h"

#include <QHeaderView>

namespace Vek {

TVprTreeItem::TVprTreeItem()
    : QTreeWidgetItem(UserType)
{
}

void TVprTreeItem::SetOrder(int32_t order)
{
    setData(TVprTreeWidget::OrderColumn, Qt::DisplayRole, order);
}

int32_t TVprTreeItem::Order() const
{
    // An order that was never set reads as 0, since an invalid variant converts to 0.
    return data(TVprTreeWidget::OrderColumn, Qt::DisplayRole).toInt();
}

bool TVprTreeItem::operator<(const QTreeWidgetItem& other) const
{
    // An item not yet in a tree has no sort column and compares by caption.
    const QTreeWidget* tree = treeWidget();
    const int column = tree ? tree->sortColumn() : TVprTreeWidget::CaptionColumn;
    // Compared as numbers, so 9 comes before 10; as text "10" would come first.
    if (column == TVprTreeWidget::OrderColumn)
        return data(column, Qt::DisplayRole).toInt() < other.data(column, Qt::DisplayRole).toInt();
    return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
}

TVprTreeWidget::TVprTreeWidget(QWidget* parent)
    : QTreeWidget(parent)
{
    // The columns must exist before one can be hidden or given a resize mode.
    setColumnCount(2);
    setHeaderHidden(true);
    setColumnHidden(OrderColumn, true);
    setFrameShape(QFrame::NoFrame);
    setUniformRowHeights(false);
    setWordWrap(true);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);
    // The last section is the hidden order column, so the caption column is the one to stretch.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(CaptionColumn, QHeaderView::Stretch);
    setSortingEnabled(true);
    // A caption longer than the pane's share asks the pane for room.
    const auto changed = [this] { VprContentWidthChanged(this); };
    connect(model(), &QAbstractItemModel::rowsInserted, this, changed);
    connect(model(), &QAbstractItemModel::dataChanged, this, changed);
    connect(this, &QTreeView::expanded, this, changed);
    // setSortingEnabled sorts at once by whatever the header indicates, so the starting column and
    // direction are set explicitly.
    sortByColumn(CaptionColumn, Qt::AscendingOrder);
}

void TVprTreeWidget::SetOrdered(bool ordered)
{
    FOrdered = ordered;
    sortByColumn(ordered ? OrderColumn : CaptionColumn, Qt::AscendingOrder);
}

} // namespace Vek
