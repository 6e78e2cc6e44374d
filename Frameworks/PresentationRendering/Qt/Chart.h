#pragma once
#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Vek {

class TVprChart;

// One value of a chart: a slice of the pie and an entry of its legend.
class TVprChartItem {
public:
    TVprChart& Chart() const noexcept { return FChart; }

    const QString& Caption() const noexcept { return FCaption; }
    void SetCaption(const QString& caption);
    int32_t Value() const noexcept { return FValue; }
    // Changes the chart's total.
    void SetValue(int32_t value);
    // Slice and swatch colour.
    QColor Color() const noexcept { return FColor; }
    void SetColor(QColor color);
    // Kept for the item's owner; the pie does not draw with it.
    QColor TextColor() const noexcept { return FTextColor; }
    void SetTextColor(QColor color);
    // Position among the chart's items, ascending.
    int32_t Order() const noexcept { return FOrder; }
    void SetOrder(int32_t order);

private:
    friend class TVprChart;
    explicit TVprChartItem(TVprChart& chart) : FChart(chart) {}

    TVprChart& FChart;
    QString FCaption;
    int32_t FValue = 0;
    QColor FColor = Qt::white;
    QColor FTextColor = Qt::black;
    int32_t FOrder = 0;
};

// A chart of items kept in ascending Order, with their total and the item
// under the pointer.
class TVprChart : public QWidget {
public:
    explicit TVprChart(QWidget* parent = nullptr);
    ~TVprChart() override;

    // Appends a new item (value 0); the chart owns it.
    TVprChartItem* AddItem();
    // Frees the item.
    void RemoveItem(TVprChartItem* item);
    size_t Count() const noexcept { return FItems.size(); }
    // In ascending Order.
    TVprChartItem* Item(size_t index) const { return FItems.at(index).get(); }
    int64_t Total() const noexcept { return FTotal; }
    TVprChartItem* HotItem() const noexcept { return FHotItem; }

    bool ShowLegend() const noexcept { return FShowLegend; }
    void SetShowLegend(bool show);
    bool ShowValues() const noexcept { return FShowValues; }
    void SetShowValues(bool show);

protected:
    friend class TVprChartItem;
    void ItemChanged() { update(); }
    void Sort();
    void Recount();
    void SetHotItem(TVprChartItem* item);

    std::vector<std::unique_ptr<TVprChartItem>> FItems;
    int64_t FTotal = 0;
    TVprChartItem* FHotItem = nullptr;
    bool FShowLegend = false;
    bool FShowValues = false;
};

// A pie of the items, clockwise from 12 o'clock in Order, with a legend beside
// it (or below it when there is no room beside). Legend entries can be clicked.
class TVprChartPie : public TVprChart {
public:
    struct TLegendEntry {
        TVprChartItem* Item;
        QRect Swatch;
        QRect Text;
    };
    struct TLayout {
        int Diameter = 0;
        QRect Pie;
        bool LegendBelow = false;
        QRect Legend;
        std::vector<TLegendEntry> Entries;
    };

    explicit TVprChartPie(QWidget* parent = nullptr);

    // 0: no limit.
    int MaxRadius() const noexcept { return FMaxRadius; }
    void SetMaxRadius(int radius);
    // The pie at the left with the legend to its right, or the other way round.
    bool PieLeft() const noexcept { return FPieLeft; }
    void SetPieLeft(bool left);

    // Where pie and legend go in a client area of this size.
    TLayout Layout(QSize size) const;
    // The height the chart asks for at the given width.
    int PreferredHeight(int width) const;
    // The text of an item's legend entry.
    QString EntryText(const TVprChartItem& item) const;

    std::function<void(TVprChartItem* item)> OnItemClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int Diameter(QSize size) const;
    // The legend entries stacked down from `top` in a column of that box.
    std::vector<TLegendEntry> Entries(int left, int right, int top) const;

    int FMaxRadius = 0;
    bool FPieLeft = true;
};

} // namespace Vek
