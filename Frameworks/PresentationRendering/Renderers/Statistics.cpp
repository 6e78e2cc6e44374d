/*
 * Shows the items of a statistics control as a pie or a table and follows their changes in the
 * store. The base renderer hears about every item of the class, picks out those that concern its
 * control and passes them on as added, changed or removed; the pie and table renderers carry that
 * out. The shared state is Mapper(), which pairs a shown item with its chart item or the first
 * cell of its row. Init fills it from Items(), later notifications update single entries, and pie
 * clicks are traced back through it.
 */
#include "Frameworks/PresentationRendering/Renderers/Statistics.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>

#include <algorithm>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Statistics.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Qt/Chart.h"

namespace Vek {

TVfpStatistics* TVprAbstractStatisticsRenderer::Statistics() const
{
    return static_cast<TVfpStatistics*>(Model());
}

// The cast is unchecked, so the model must be a TVfpStatistics. Callers have to expect null for a
// chart type without a renderer.
TVprAbstractRenderer* TVprAbstractStatisticsRenderer::Create(TVprApplication& application,
                                                             TVprAbstractRenderer* parent, TVfpControl* model)
{
    switch (static_cast<TVfpStatistics*>(model)->ChartType) {
    case TVfpStatistics::PieChart: return Make<TVprPieStatisticsRenderer>(application, parent, model);
    case TVfpStatistics::Table: return Make<TVprTableStatisticsRenderer>(application, parent, model);
    default: return nullptr;
    }
}

// Looks through all statistics items of the client and keeps those pointing at this control. The
// stable sort leaves items of equal Order as the client listed them: Orders 2, 1, 1 become 1, 1, 2
// with the two ones in their former sequence.
std::vector<TVfpStatisticsItem*> TVprAbstractStatisticsRenderer::Items() const
{
    std::vector<TVfpStatisticsItem*> items;
    for (TObject* o : Application().PresentationClient().GetInstances(TVfpStatisticsItem::StaticClassInfo()))
        if (auto* item = dynamic_cast<TVfpStatisticsItem*>(o); item && item->Statistics == Statistics())
            items.push_back(item);
    std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->Order < b->Order; });
    return items;
}

void TVprAbstractStatisticsRenderer::Subscribe()
{
    TVprAbstractRenderer::Subscribe();
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    // The subscription is for the whole class, since an item can come to this control from another
    // one; the handlers do the filtering.
    auto request = TVfcSubscriptionRequest::ForClass<TVfpStatisticsItem>().From(&client).WithOrigins(3);
    request.OnState(vfcInstanceCreated)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVprAbstractStatisticsRenderer::OnItemAdded>(this),
                              FAdded);
    request.OnState(vfcInstanceChanged)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVprAbstractStatisticsRenderer::OnItemChanged>(this),
                              FChanged);
    request.OnState(vfcInstanceDestroyed)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVprAbstractStatisticsRenderer::OnItemRemoved>(this),
                              FRemoved);
}

// Uses the same client as Subscribe, and drops the item subscriptions before the base class drops
// its own.
void TVprAbstractStatisticsRenderer::Unsubscribe()
{
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    VfcUnsubscribe(FAdded, &client);
    VfcUnsubscribe(FChanged, &client);
    VfcUnsubscribe(FRemoved, &client);
    TVprAbstractRenderer::Unsubscribe();
}

void TVprAbstractStatisticsRenderer::OnItemAdded(TObject*, const TVfcNotification& notification)
{
    auto* item = dynamic_cast<TVfpStatisticsItem*>(notification.Instance);
    if (item && item->Statistics == Statistics()) ItemAdded(item);
}

// Compares where the item belongs now with whether it is shown here. When an item moves from
// control A to control B, A's renderer finds it known but no longer its own and removes it, while
// B's finds it its own but unknown and adds it. An item that is neither is ignored.
void TVprAbstractStatisticsRenderer::OnItemChanged(TObject*, const TVfcNotification& notification)
{
    auto* item = dynamic_cast<TVfpStatisticsItem*>(notification.Instance);
    if (!item) return;
    void* shown = nullptr;
    const bool known = Mapper().TryGetTarget(item, shown);
    // An item moved to or from this control comes or goes.
    if (item->Statistics == Statistics())
        known ? ItemChanged(item) : ItemAdded(item);
    else if (known)
        ItemRemoved(item);
}

void TVprAbstractStatisticsRenderer::OnItemRemoved(TObject*, const TVfcNotification& notification)
{
    void* shown = nullptr;
    // Being in the mapper is what counts, not the item's Statistics. It also justifies the cast,
    // as only statistics items are entered there.
    if (Mapper().TryGetTarget(notification.Instance, shown))
        ItemRemoved(static_cast<TVfpStatisticsItem*>(notification.Instance));
}

// ---------------------------------------------------------------------------

TVprPieStatisticsRenderer::TVprPieStatisticsRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                                     TVfpControl* model)
    : TVprAbstractStatisticsRenderer(application, parent, model)
{
}

TVprChartPie* TVprPieStatisticsRenderer::Pie() const
{
    return static_cast<TVprChartPie*>(Control());
}

QWidget* TVprPieStatisticsRenderer::CreateControl()
{
    return new TVprChartPie(ParentControl());
}

void TVprPieStatisticsRenderer::Init()
{
    TVprAbstractStatisticsRenderer::Init();
    TVprChartPie* pie = Pie();
    pie->SetShowLegend(true);
    pie->SetShowValues(true);
    pie->SetMaxRadius(60);
    pie->SetPieLeft(true);
    for (TVfpStatisticsItem* item : Items()) {
        TVprChartItem* chartItem = pie->AddItem();
        Mapper().Add(item, chartItem);
        Apply(item, chartItem);
    }
}

// Needs the pie to exist already, as it sets the click callback on it without a check.
void TVprPieStatisticsRenderer::Subscribe()
{
    TVprAbstractStatisticsRenderer::Subscribe();
    Pie()->OnItemClick = [this](TVprChartItem* item) { Clicked(item); };
}

// The callback captures this renderer, so it is taken off before the base class releases anything.
// The pie may be missing at this point.
void TVprPieStatisticsRenderer::Release()
{
    if (Pie()) Pie()->OnItemClick = nullptr;
    TVprAbstractStatisticsRenderer::Release();
}

// Writes all properties, so it serves new and changed items alike.
void TVprPieStatisticsRenderer::Apply(TVfpStatisticsItem* model, TVprChartItem* item)
{
    item->SetCaption(QString::fromStdString(model->Caption));
    item->SetValue(model->Value);
    item->SetTextColor(VprColor(model->TextColor, Qt::black));
    item->SetOrder(model->Order);
    item->SetColor(VprColor(model->BackgroundColor, Qt::white));
}

void TVprPieStatisticsRenderer::ItemAdded(TVfpStatisticsItem* item)
{
    TVprChartItem* chartItem = Pie()->AddItem();
    Mapper().Add(item, chartItem);
    Apply(item, chartItem);
    RequestLayout();
}

void TVprPieStatisticsRenderer::ItemChanged(TVfpStatisticsItem* item)
{
    TVprChartItem* chartItem = nullptr;
    if (Mapper().TryGetTarget(item, chartItem)) Apply(item, chartItem);
}

// The mapper entry goes first, so that it never refers to a chart item the pie has already
// removed. An item that is not shown is left alone.
void TVprPieStatisticsRenderer::ItemRemoved(TVfpStatisticsItem* item)
{
    TVprChartItem* chartItem = nullptr;
    if (!Mapper().TryGetTarget(item, chartItem)) return;
    Mapper().Remove(item);
    Pie()->RemoveItem(chartItem);
    RequestLayout();
}

// The height depends on the width available: the parent's if there is one, otherwise the pie's
// own. It is 0 as long as there is no control.
int TVprPieStatisticsRenderer::GetPreferredHeight() const
{
    const TVprChartPie* pie = Pie();
    if (!pie) return 0;
    const int width = ParentControl() ? ParentControl()->width() : pie->width();
    return pie->PreferredHeight(width);
}

// Goes from the chart item back to its model and posts that with the statistics control. Clicks
// while the application is not idle, or on an entry without a model, are dropped.
void TVprPieStatisticsRenderer::Clicked(TVprChartItem* item)
{
    if (!Application().IsIdle()) return;
    // The mapper hands models back as const void pointers. The casts restore the type under which
    // Init and ItemAdded entered them.
    const void* model = nullptr;
    if (!Mapper().TryGetModel(item, model)) return;
    // As with any Qt callback, an exception must not pass through Qt's event handling.
    try {
        Application().PostEvent(std::make_unique<TVfpStatisticsItemClickEvent>(
            Statistics(), const_cast<TVfpStatisticsItem*>(static_cast<const TVfpStatisticsItem*>(model))));
    } catch (const std::exception& e) {
        TVprApplication::HandleException(e);
    }
}

// ---------------------------------------------------------------------------

namespace {

// A read-only table that says so when it has no rows.
class TStatisticsTable : public QTableWidget {
public:
    explicit TStatisticsTable(QWidget* parent) : QTableWidget(0, 2, parent) {}

protected:
    // The base class paints first, so the text lands on top of the empty table. A table is a
    // scroll area, so the painter has to be opened on the viewport and not on the widget itself.
    void paintEvent(QPaintEvent* event) override
    {
        QTableWidget::paintEvent(event);
        if (rowCount() > 0) return;
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect(), Qt::AlignCenter, QString::fromUtf8(VprStatisticsEmptyText));
    }
};

} // namespace

TVprTableStatisticsRenderer::TVprTableStatisticsRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                                         TVfpControl* model)
    : TVprAbstractStatisticsRenderer(application, parent, model)
{
}

QTableWidget* TVprTableStatisticsRenderer::Table() const
{
    return static_cast<QTableWidget*>(Control());
}

QWidget* TVprTableStatisticsRenderer::CreateControl()
{
    return new TStatisticsTable(ParentControl());
}

void TVprTableStatisticsRenderer::Init()
{
    TVprAbstractStatisticsRenderer::Init();
    QTableWidget* table = Table();
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // With sorting on, setting a cell could move its row while Fill is still writing to it by row
    // number.
    table->setSortingEnabled(false);
    table->setShowGrid(true);
    // Holds back repainting until all rows are in; it must be switched on again below or the table
    // would stay blank.
    table->setUpdatesEnabled(false);
    for (TVfpStatisticsItem* item : Items()) {
        const int row = table->rowCount();
        table->insertRow(row);
        Fill(item, row);
    }
    table->setUpdatesEnabled(true);
}

// Serves both new and existing rows: missing cells are created, present ones are rewritten in
// place. The row itself must already exist.
void TVprTableStatisticsRenderer::Fill(TVfpStatisticsItem* model, int row)
{
    QTableWidget* table = Table();
    TVprStyle* style = Application().StyleMapper().GetStyle(TVprCellStyle{model->BackgroundColor, model->TextColor});
    const QString texts[2] = {QString::fromStdString(model->Caption), QString::number(model->Value)};
    for (int column = 0; column < 2; ++column) {
        QTableWidgetItem* cell = table->item(row, column);
        // insertRow makes a row without cells, so item() returns null the first time. setItem then
        // hands the new cell to the table, which deletes it with the row.
        if (!cell) {
            cell = new QTableWidgetItem;
            table->setItem(row, column, cell);
        }
        cell->setText(texts[column]);
        cell->setBackground(style->Background());
        cell->setForeground(style->TextColor());
        cell->setFont(style->Font());
    }
    // The first cell stands for the row because row numbers shift and cells do not. After row 0 is
    // removed, the item from row 2 is in row 1, and row(cell) still finds it. A refilled row keeps
    // its cell, so the pair stays the same.
    Mapper().Add(model, table->item(row, 0));
    RequestLayout();
}

void TVprTableStatisticsRenderer::ItemAdded(TVfpStatisticsItem* item)
{
    // The count before inserting is the index of the new last row: with 3 rows, the new one is row
    // 3.
    const int row = Table()->rowCount();
    Table()->insertRow(row);
    Fill(item, row);
}

void TVprTableStatisticsRenderer::ItemChanged(TVfpStatisticsItem* item)
{
    QTableWidgetItem* cell = nullptr;
    if (Mapper().TryGetTarget(item, cell)) Fill(item, Table()->row(cell));
}

// removeRow deletes the cells, so the mapper entry is dropped before it and the row number is
// taken from the cell while that still exists.
void TVprTableStatisticsRenderer::ItemRemoved(TVfpStatisticsItem* item)
{
    QTableWidgetItem* cell = nullptr;
    if (!Mapper().TryGetTarget(item, cell)) return;
    Mapper().Remove(item);
    Table()->removeRow(Table()->row(cell));
    RequestLayout();
}

// Adds up the actual row heights, so three rows of 30 give 90. Init hides both headers, so they
// need no share.
int TVprTableStatisticsRenderer::GetPreferredHeight() const
{
    const QTableWidget* table = Table();
    if (!table) return 0;
    int height = 0;
    for (int row = 0; row < table->rowCount(); ++row) height += table->rowHeight(row);
    return height;
}

} // namespace Vek
