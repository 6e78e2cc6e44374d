// The grid's record model behind a live table view: loading and inserting many
// rows, sorting them, and changing one row of a large grid.
#include <benchmark/benchmark.h>

#include "Frameworks/PresentationRendering/Qt/GridModel.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"

#include <QApplication>
#include <QPaintEvent>

#include <cstdlib>
#include <memory>

namespace {

using namespace Vek;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "vek_bench_grid";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

constexpr int Columns = 6;
TObject* Key(int i)
{
    static char keys[Columns];
    return reinterpret_cast<TObject*>(&keys[i]);
}

// A shown table of the given size, as an event list would be: number, time,
// text columns.
struct TGrid {
    bool AppReady = (App(), true); // before the first widget
    TVprGridDataModel Model;
    TVprGridView View;
    TVprGridRecordStyle Style;

    TGrid()
    {
        for (int c = 0; c < Columns; ++c) {
            TVprGridColumn col;
            col.Key = Key(c);
            col.Caption = QStringLiteral("Столбец %1").arg(c);
            col.ColIndex = c;
            col.Width = 100 / Columns;
            Model.AddColumn(col);
        }
        View.SetDataModel(&Model);
        View.resize(1000, 600);
        View.show();
        QApplication::processEvents();
    }

    void Fill(int rows, int first = 0)
    {
        for (int i = first; i < first + rows; ++i) {
            const int r = Model.AppendRecord(i, &Style);
            Model.SetValue(r, 0, i);
            Model.SetValue(r, 1, QStringLiteral("2026-03-%1 12:%2").arg(1 + i % 28).arg(i % 60));
            Model.SetValue(r, 2, QStringLiteral("Зона %1").arg((i * 7919) % 100000));
            Model.SetValue(r, 3, QStringLiteral("Тревога"));
            Model.SetValue(r, 4, i % 100);
            Model.SetValue(r, 5, QStringLiteral("Раздел %1").arg(i % 16));
        }
    }
};

// Loading: the rows of a grid arrive in one batch and the view is told once.
void BM_GridLoadRows(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<TGrid>();
        state.ResumeTiming();
        grid->Model.BeginLoad();
        grid->Model.ReserveRecords(rows);
        grid->Fill(rows);
        grid->Model.EndUpdate();
        QApplication::processEvents();
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations() * rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridLoadRows)->Arg(100000)->Unit(benchmark::kMillisecond);

// Inserting into a live grid of 100,000 rows one row at a time (store
// notifications of single new rows), each a separate change the view hears of.
void BM_GridInsertRowsLive(benchmark::State& state)
{
    TGrid grid;
    grid.Model.BeginLoad();
    grid.Fill(100000);
    grid.Model.EndUpdate();
    int next = 100000;
    for (auto _ : state) {
        grid.Fill(1, next++);
    }
    QApplication::processEvents();
    state.SetItemsProcessed(state.iterations());
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridInsertRowsLive)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Sorting 100,000 rows by a text column (a header click), in both directions.
void BM_GridSort(benchmark::State& state)
{
    TGrid grid;
    grid.Model.BeginLoad();
    grid.Fill(100000);
    grid.Model.EndUpdate();
    for (auto _ : state) {
        grid.Model.SortByColumnClick(2);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_GridSort)->Unit(benchmark::kMillisecond);

// Counts what the view repaints.
class TPaintCounter : public QObject {
public:
    int Events = 0;
    int Height = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++Events;
            Height += static_cast<QPaintEvent*>(e)->rect().height();
        }
        return false;
    }
};

// One row of a grid of 100,000 rows changes: the view repaints that row only.
void BM_GridChangeOneRow(benchmark::State& state)
{
    TGrid grid;
    grid.Model.BeginLoad();
    grid.Fill(100000);
    grid.Model.EndUpdate();
    QApplication::processEvents();
    TPaintCounter counter;
    grid.View.viewport()->installEventFilter(&counter);
    int value = 0;
    for (auto _ : state) {
        grid.Model.SetValue(5, 3, QStringLiteral("Восстановление %1").arg(value++));
        TVprGridRecordStyle* style = &grid.Style;
        grid.Model.SetRecordStyle(5, style);
        QApplication::processEvents();
    }
    grid.View.viewport()->removeEventFilter(&counter);
    const double rowHeight = grid.View.verticalHeader()->defaultSectionSize();
    state.counters["paints/change"] = static_cast<double>(counter.Events) / static_cast<double>(state.iterations());
    state.counters["rows_repainted/change"] =
        counter.Events ? static_cast<double>(counter.Height) / counter.Events / rowHeight : 0.0;
}
BENCHMARK(BM_GridChangeOneRow)->Unit(benchmark::kMicrosecond);

} // namespace
