#pragma once
#include <QTreeWidget>

#include <cstdint>

namespace Vek {

// A node of the tree: its caption in the first column and its order, hidden,
// in the second; siblings sort by one or the other.
class TVprTreeItem : public QTreeWidgetItem {
public:
    TVprTreeItem();
    void SetOrder(int32_t order);
    int32_t Order() const;
    // Caption ignoring case, order by value.
    bool operator<(const QTreeWidgetItem& other) const override;
};

// The tree control: one visible column, no header, siblings sorted by caption
// or, when ordered, by their order.
class TVprTreeWidget : public QTreeWidget {
public:
    static constexpr int CaptionColumn = 0;
    static constexpr int OrderColumn = 1;

    explicit TVprTreeWidget(QWidget* parent = nullptr);
    void SetOrdered(bool ordered);
    bool Ordered() const noexcept { return FOrdered; }
    // The width the widest caption on view needs, its indentation included.
    int CaptionWidth() const { return sizeHintForColumn(CaptionColumn); }

private:
    bool FOrdered = false;
};

} // namespace Vek
