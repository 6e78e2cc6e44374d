/*
 * Tests the grid's data model together with the header and width layout and the export built on
 * it. The fixture fills a model with two columns and three records in a known unsorted order. The
 * tests change columns, orders, search text or groups, then read the result back through view
 * rows, so sorting, filtering and index mapping are checked as a view would meet them. Signal
 * spies count notifications to show how much gets repainted. Export tests write real files into a
 * temporary directory and read them back.
 */
#include "Frameworks/PresentationRendering/Qt/GridExport.h"
#include "Frameworks/PresentationRendering/Qt/GridModel.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationRendering/Qt/DurationEditor.h"
#include "Frameworks/PresentationRendering/Renderers/Grids.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Testing/TempDir.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

namespace Vek {
namespace {

// Stand-ins for model columns: only their addresses are used as keys.
struct TKeys {
    // Eight bytes give eight distinct addresses, so indexes 0 to 7 are valid. No TObject lives
    // there, so the pointers may be compared but never dereferenced.
    char Keys[8] = {};
    TObject* operator[](int i) { return reinterpret_cast<TObject*>(&Keys[i]); }
};

// The column position comes before the row here. Fields not set keep their defaults, so a new
// column has sorting and grouping index -1 and takes part in neither until a test changes that.
TVprGridColumn MakeColumn(TObject* key, const QString& caption, int32_t col, int32_t row = 0)
{
    TVprGridColumn c;
    c.Key = key;
    c.Caption = caption;
    c.ColIndex = col;
    c.RowIndex = row;
    return c;
}

// Records 0, 1 and 2 hold the numbers 3, 1, 2 and start with Order 0, 1, 2. Tests rely on these
// record indexes, so changing the rows changes expected values throughout.
class GridModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.AddColumn(MakeColumn(keys[0], QStringLiteral("Номер"), 0));
        model.AddColumn(MakeColumn(keys[1], QStringLiteral("Название"), 1));
        // Arrival order 3, 1, 2 differs from both ascending and descending order, so a sort that
        // did not run shows up. The semicolon and the quotes in the names exercise the quoting in
        // the text export.
        const std::vector<std::pair<int, QString>> rows = {
            {3, QStringLiteral("Зона; вход")}, {1, QStringLiteral("Периметр")}, {2, QStringLiteral("Окно \"кухня\"")}};
        int order = 0;
        for (const auto& [n, name] : rows) {
            const int r = model.AppendRecord(order++);
            model.SetValue(r, 0, n);
            model.SetValue(r, 1, name);
        }
    }

    // Walks view rows, not records, so the list reflects the current sort and filter and would
    // include the text of group rows.
    QStringList ViewColumn(int column) const
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r) out << model.data(model.index(r, column)).toString();
        return out;
    }

    TKeys keys;
    TVprGridDataModel model;
};

TEST_F(GridModelTest, SortsBySortingIndexThenOrderedRowsByOrder)
{
    EXPECT_EQ(ViewColumn(0), (QStringList{"3", "1", "2"}));
    // A copy, because Column returns a const reference. Edits take effect when SetColumn hands the
    // description back.
    auto c = model.Column(0);
    c.SortingIndex = 0;
    model.SetColumn(0, c);
    EXPECT_EQ(ViewColumn(0), (QStringList{"1", "2", "3"}));
    // The sorting index in the copy is still 0, so this call reverses the existing key.
    c.SortingDirection = 1;
    model.SetColumn(0, c);
    EXPECT_EQ(ViewColumn(0), (QStringList{"3", "2", "1"}));

    // Ordered rows follow Order whatever the columns say, and header clicks do not sort.
    model.SetOrder(0, 30);
    // With Orders 30, 10, 20 the records come out as 1, 2, 0, which reads 1, 2, 3 in the first
    // column.
    model.SetOrder(1, 10);
    model.SetOrder(2, 20);
    // Column 0 still asks for a descending sort, which would give 3, 2, 1, so the next check
    // proves that Order wins.
    model.SetOrdered(true);
    EXPECT_EQ(ViewColumn(0), (QStringList{"1", "2", "3"}));
    EXPECT_FALSE(model.SortByColumnClick(1));
    // Orders are now 0, 10, 20. Outside an update bracket the move to the front is visible at
    // once.
    model.SetOrder(0, 0);
    EXPECT_EQ(ViewColumn(0), (QStringList{"3", "1", "2"}));
}

// Dates and durations read as the system writes them and sort by what they
// are: "8:00" before "10:06", "50 с" before "1 мин 30 с".
TEST(GridValues, DatesAndDurationsSortByValueAndDurationsReadInTheirLargestUnits)
{
    TKeys keys;
    TVprGridDataModel model;
    model.AddColumn(MakeColumn(keys[0], QStringLiteral("Дата"), 0));
    model.AddColumn(MakeColumn(keys[1], QStringLiteral("Время"), 1));
    // Dates are counted in days with the time as a fraction: 10.0 / 24 + 6.0 / 1440 is 10:06, and
    // day - 1 + 23.0 / 24 is 23:00 on the day before.
    const double day = 45292; // 01.01.2024
    const std::vector<std::pair<double, TVfcDuration>> rows = {
        {day + 10.0 / 24 + 6.0 / 1440, MakeDuration(90, TVfcDurationUnits::Seconds, true)},
        {day + 8.0 / 24, MakeDuration(50, TVfcDurationUnits::Seconds)},
        {day - 1 + 23.0 / 24, MakeDuration(2, TVfcDurationUnits::Hours)},
    };
    for (const auto& [date, duration] : rows) {
        const int r = model.AppendRecord(0);
        // Values go through the renderer's conversion, so the test covers the text and the sort
        // order that it gives a cell, not a hand-made variant.
        model.SetValue(r, 0, TVprGridRenderer::CellValue(TVfcDataAccessorDateTime::FromValue(date)));
        model.SetValue(r, 1, TVprGridRenderer::CellValue(TVfcDataAccessorDuration::FromValue(duration)));
    }
    auto column = [&](int c) {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r) out << model.data(model.index(r, c)).toString();
        return out;
    };
    // Expected record order is 2, 1, 0. Sorted as text, "10:06" would come before "8:00" on the
    // same day.
    ASSERT_TRUE(model.SortByColumnClick(0));
    const QStringList dates = column(0);
    ASSERT_EQ(dates.size(), 3);
    EXPECT_TRUE(dates[0].startsWith(QStringLiteral("31.12.2023"))) << dates.join(u'|').toStdString();
    EXPECT_TRUE(dates[1].contains(QStringLiteral("8:00"))) << dates.join(u'|').toStdString();
    EXPECT_TRUE(dates[2].contains(QStringLiteral("10:06"))) << dates.join(u'|').toStdString();
    ASSERT_TRUE(model.SortByColumnClick(1));
    // By length the order is 50 s, 90 s, 2 h. Sorted as text, "50 с" would come last.
    EXPECT_EQ(column(1), (QStringList{"50 с", "1 мин 30 с", "2 ч"}));

    // One way of writing, whatever units and split a value is kept in.
    const std::vector<std::pair<TVfcDuration, const char*>> texts = {
        {TVfcDuration{}, "0 с"},
        {MakeDuration(0, TVfcDurationUnits::Minutes, true), "0 с"},
        {MakeDuration(3600, TVfcDurationUnits::Seconds, true), "1 ч"},
        {MakeDuration(60, TVfcDurationUnits::Minutes, true), "1 ч"},
        {MakeDuration(60, TVfcDurationUnits::Minutes), "1 ч"},
        {MakeDuration(90, TVfcDurationUnits::Seconds), "1 мин 30 с"},
        {MakeDuration(1500, TVfcDurationUnits::Milliseconds), "1 с 500 мс"},
        {MakeDuration(25, TVfcDurationUnits::Hours), "1 д 1 ч"},
    };
    // Checks two routes to the text, the direct formatter and the cell value passed through
    // DisplayText, because they must agree. For example, 3600 seconds and 60 minutes both have to
    // read "1 ч".
    for (const auto& [duration, text] : texts) {
        EXPECT_EQ(VprDurationDisplayText(duration).toStdString(), text) << duration.ToString();
        EXPECT_EQ(TVprGridDataModel::DisplayText(TVprGridRenderer::CellValue(TVfcDataAccessorDuration::FromValue(duration)))
                      .toStdString(),
                  text);
    }
}

TEST_F(GridModelTest, HeaderClickSortsByThatColumnAloneAndFlipsOnSecondClick)
{
    auto c = model.Column(0);
    c.SortingIndex = 0;
    // Gives the click an existing key to displace; without it the check for -1 below would pass
    // trivially.
    model.SetColumn(0, c);
    ASSERT_TRUE(model.SortByColumnClick(1));
    EXPECT_EQ(model.Column(0).SortingIndex, -1);
    EXPECT_EQ(model.Column(1).SortingIndex, 0);
    EXPECT_EQ(ViewColumn(1).first(), QStringLiteral("Зона; вход"));
    // Column 1 is now the sole key with direction 0, so this click flips it to 1 and "Периметр"
    // moves from last to first.
    ASSERT_TRUE(model.SortByColumnClick(1));
    EXPECT_EQ(model.Column(1).SortingDirection, 1);
    EXPECT_EQ(ViewColumn(1).first(), QStringLiteral("Периметр"));
}

TEST_F(GridModelTest, SearchTextKeepsRowsWhoseSearchableColumnsContainItIgnoringCase)
{
    model.SetSearchText(QStringLiteral("ПЕРИ"));
    EXPECT_EQ(ViewColumn(0), (QStringList{"1"}));
    // A password column is not searched.
    auto c = model.Column(1);
    // The search text stays set while the column loses its search role, so SetColumn itself has to
    // filter again. The numbers left to search do not contain "ПЕРИ", hence no rows.
    c.ViewType = 6;
    model.SetColumn(1, c);
    EXPECT_EQ(model.rowCount(), 0);
    // Empty text lifts the filter altogether, even though the name column is still excluded from
    // searching.
    model.SetSearchText({});
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(GridModelTest, ChangingOneValueSignalsOnlyThatCellAndOneLookOnlyThatRow)
{
    // The spies are created after the fixture has loaded its rows, so their counts start from
    // zero.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    model.SetValue(1, 1, QStringLiteral("Двор"));
    ASSERT_EQ(changed.size(), 1);
    // Nothing is sorted or filtered, so record 1 is also view row 1. Equal top-left and
    // bottom-right arguments mean the signal covers a single cell.
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(1, 1));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(1, 1));
    // The model is given a pointer to this style, so it has to stay alive until the last read
    // through the model, the background query below.
    TVprGridRecordStyle red;
    red.Background = Qt::red;
    model.SetRecordStyle(2, &red);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[1][0].toModelIndex().row(), 2);
    EXPECT_EQ(changed[1][1].toModelIndex().row(), 2);
    EXPECT_EQ(model.data(model.index(2, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    // A sum of zero rules out both signals: neither edit may make the view rebuild its rows.
    EXPECT_EQ(reset.size() + layout.size(), 0);
}

TEST_F(GridModelTest, AFailingValueIsMarkedUntilItPassesAndTheMarkMovesWithItsColumn)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.SetInvalid(1, 1, true);
    EXPECT_TRUE(model.Invalid(1, 1));
    EXPECT_FALSE(model.Invalid(1, 0));
    EXPECT_FALSE(model.Invalid(0, 1));
    EXPECT_EQ(changed.size(), 1);
    model.SetInvalid(1, 1, true);
    EXPECT_EQ(changed.size(), 1) << "an unchanged mark repaints nothing";
    // Column 1 becomes column 0, and the mark has to shift along with the value it belongs to.
    model.RemoveColumn(0);
    EXPECT_TRUE(model.Invalid(1, 0));
    // The new column takes index 1, where the mark used to be, and must start unmarked.
    model.AddColumn(MakeColumn(keys[2], QStringLiteral("Тип"), 2));
    EXPECT_FALSE(model.Invalid(1, 1));
    model.SetInvalid(1, 0, false);
    EXPECT_FALSE(model.Invalid(1, 0));
}

TEST_F(GridModelTest, RemovingRecordsKeepsViewAndRecordIndexesInStep)
{
    auto c = model.Column(0);
    c.SortingIndex = 0;
    model.SetColumn(0, c); // view: 1 (rec 1), 2 (rec 2), 3 (rec 0)
    // Record 2 becomes record 1 after the removal, so both the view and its reverse map need
    // renumbering.
    model.RemoveRecord(1);
    ASSERT_EQ(model.RecordCount(), 2);
    EXPECT_EQ(ViewColumn(0), (QStringList{"2", "3"}));
    // Going from record to view row and back must give the same record; an index left from before
    // the removal would break the round trip.
    for (int r = 0; r < model.RecordCount(); ++r) EXPECT_EQ(model.RecordOfViewRow(model.ViewRowOfRecord(r)), r);
    // Two records remain, so 2 is the first index out of range.
    EXPECT_THROW(model.RemoveRecord(2), EAssertionFailed);
    EXPECT_THROW(model.Value(0, 5), EAssertionFailed);
}

TEST_F(GridModelTest, UpdateBracketSortsOnceAtTheEnd)
{
    auto c = model.Column(0);
    c.SortingIndex = 0;
    model.SetColumn(0, c);
    // Created after the sort column is set, because that change re-sorts on its own and would be
    // counted too.
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.BeginUpdate();
    for (int i = 0; i < 5; ++i) {
        const int r = model.AppendRecord(10 + i);
        // The index from AppendRecord is usable inside the bracket, before the view is rebuilt.
        // Values run from 100 down to 96, against the ascending sort.
        model.SetValue(r, 0, 100 - i);
    }
    EXPECT_EQ(layout.size() + reset.size(), 0);
    model.EndUpdate();
    // The sum accepts either a layout change or a reset, as long as exactly one is sent for all
    // five records.
    EXPECT_EQ(layout.size() + reset.size(), 1);
    EXPECT_EQ(ViewColumn(0).last(), QStringLiteral("100"));
}

TEST_F(GridModelTest, GroupedColumnLeadsTheOrderWithAGroupRowPerValueThatCollapses)
{
    model.AddColumn(MakeColumn(keys[2], QStringLiteral("Раздел"), 2));
    const QStringList sections = {QStringLiteral("Второй"), QStringLiteral("Первый"), QStringLiteral("Второй")};
    for (int r = 0; r < 3; ++r) model.SetValue(r, 2, sections[r]);
    auto c = model.Column(2);
    c.GroupingIndex = 0;
    // Three records plus two group rows make five view rows: group, record 0, record 2, group,
    // record 1.
    model.SetColumn(2, c);
    // Group "Второй" (records 0 and 2), then group "Первый" (record 1).
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_TRUE(model.IsGroupRow(0));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Раздел: Второй"));
    EXPECT_EQ(model.GroupOfViewRow(0)->Count, 2);
    EXPECT_EQ(model.RecordOfViewRow(1), 0);
    EXPECT_EQ(model.RecordOfViewRow(2), 2);
    EXPECT_TRUE(model.IsGroupRow(3));
    EXPECT_EQ(model.RecordOfViewRow(3), -1);
    EXPECT_EQ(model.flags(model.index(3, 1)), Qt::NoItemFlags);
    EXPECT_EQ(model.RecordOfViewRow(4), 1);

    // ToggleGroup takes a view row, not a group number. Collapsing hides the group's two records,
    // leaving 5 - 2 = 3 rows, while the group row stays at 0 and can be toggled back there.
    model.ToggleGroup(0);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.ViewRowOfRecord(0), -1);
    EXPECT_TRUE(model.GroupOfViewRow(0)->Collapsed);
    model.ToggleGroup(0);
    EXPECT_EQ(model.rowCount(), 5);

    // The export writes the records in grouped order, without group lines.
    Testing::TempDir dir;
    const QString csv = QString::fromStdString((dir / "g.csv").string());
    ASSERT_TRUE(VprExportGrid(model, VprGridExportColumns(model), gefText, csv));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One caption line plus three records; group lines would have made it six.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("3;")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("1;")));
}

TEST(GridBands, ColumnsOfRowZeroSplitBandsByFullHeightAndLaterRowsJoinTheirBand)
{
    TKeys k;
    // Takes the key index first, then the column position. The caption repeats the key index.
    auto full = [&](int key, int col) {
        auto c = MakeColumn(k[key], QString::number(key), col);
        c.FullHeight = true;
        return c;
    };
    // Band 0: a full-height column at 0; band 1 from ColIndex 1 with two rows.
    const std::vector<TVprGridColumn> columns = {full(0, 0), MakeColumn(k[1], "1", 1), MakeColumn(k[2], "2", 2),
                                                 MakeColumn(k[3], "3", 1, 1), MakeColumn(k[4], "4", 2, 1)};
    // The full-height column stands alone in band 0 and spans both header lines. Columns 3 and 4
    // sit in row 1 at ColIndex 1 and 2, so they join band 1, which starts at 1, as positions 0 and
    // 1.
    const auto layout = VprLayoutBands(columns);
    ASSERT_EQ(layout.Bands.size(), 2u);
    EXPECT_EQ(layout.HeaderRows, 2);
    EXPECT_TRUE(layout.Bands[0].FullHeight);
    EXPECT_EQ(layout.Bands[1].Start, 1);
    EXPECT_EQ(layout.PlaceOf(0)->LineCount, 2);
    EXPECT_EQ(layout.PlaceOf(3)->Band, 1);
    EXPECT_EQ(layout.PlaceOf(3)->Position, 0);
    EXPECT_EQ(layout.PlaceOf(4)->Position, 1);
    EXPECT_EQ(layout.PlaceOf(4)->Row, 1);

    auto section = columns;
    // A section title belongs to card layouts, and the band layout rejects it with an assertion.
    section[1].IsSection = true;
    EXPECT_THROW(VprLayoutBands(section), EAssertionFailed);
}

TEST(GridWidths, RelativeColumnsShareWhatAbsoluteColumnsLeave)
{
    TKeys k;
    auto col = [&](int key, uint8_t type, int width, bool visible = true) {
        auto c = MakeColumn(k[key], "", key);
        c.WidthType = type;
        c.Width = width;
        c.Visible = visible;
        return c;
    };
    std::vector<TVprGridColumn> columns = {col(0, 1, 200), col(1, 0, 50), col(2, 0, 25)};
    // 1000 - 200 = 800 is left for the relative columns.
    EXPECT_EQ(VprWidthLeftOver(1000, columns), 800);
    // A relative width is a plain percentage of the remainder: 50 percent of 800 is 400. Shares
    // are not scaled up to fill it, since 50 and 25 add up to 75.
    EXPECT_EQ(VprColumnWidth(columns[1], 800), 400);
    EXPECT_EQ(VprColumnWidth(columns[0], 800), 200);
    // Hiding the absolute column widens the relative ones.
    columns[0].Visible = false;
    // With the 200 pixels freed, 25 percent of 1000 is 250.
    EXPECT_EQ(VprColumnWidth(columns[2], VprWidthLeftOver(1000, columns)), 250);
    // Absolute columns that take it all leave nothing.
    columns[0] = col(0, 1, 1200);
    // 1000 - 1200 would be negative, so the remainder stops at 0.
    EXPECT_EQ(VprWidthLeftOver(1000, columns), 0);
    // Width types other than 0 and 1 are refused rather than treated as one of them.
    columns[0].WidthType = 2;
    EXPECT_THROW(VprColumnWidth(columns[0], 0), EAssertionFailed);
}

// ---------------------------------------------------------------------------
// Export

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so the content checks of the calling test fail
    // instead of crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(GridModelTest, ExportWritesTheFourFormatsWithCaptionsAndRecordsInViewOrder)
{
    Testing::TempDir dir;
    const auto columns = VprGridExportColumns(model);
    ASSERT_EQ(columns, (std::vector<int>{0, 1}));
    auto c = model.Column(0);
    c.SortingIndex = 0;
    // Sorting makes the view order 1, 2, 3 differ from the arrival order 3, 1, 2, so the files
    // show which one the export follows.
    model.SetColumn(0, c);

    const QString csv = QString::fromStdString((dir / "grid.csv").string());
    ASSERT_TRUE(VprExportGrid(model, columns, gefText, csv));
    // Fields holding the separator or a quote are wrapped in quotes, and inner quotes are doubled.
    // The comparison covers the whole file, so a byte order mark or a missing final line break
    // would fail it.
    EXPECT_EQ(ReadAll(csv), QStringLiteral("Номер;Название\r\n1;Периметр\r\n2;\"Окно \"\"кухня\"\"\"\r\n3;\"Зона; вход\"\r\n").toUtf8());

    const QString xml = QString::fromStdString((dir / "grid.xml").string());
    ASSERT_TRUE(VprExportGrid(model, columns, gefXml, xml));
    const QString xmlText = QString::fromUtf8(ReadAll(xml));
    EXPECT_TRUE(xmlText.contains(QStringLiteral("<column index=\"1\">Название</column>")));
    // Both spellings are valid XML for a quote inside element text, so either is accepted.
    EXPECT_TRUE(xmlText.contains(QStringLiteral("<cell column=\"1\">Окно &quot;кухня&quot;</cell>")) ||
                xmlText.contains(QStringLiteral("<cell column=\"1\">Окно \"кухня\"</cell>")));

    const QString html = QString::fromStdString((dir / "grid.html").string());
    ASSERT_TRUE(VprExportGrid(model, columns, gefHtml, html));
    const QString htmlText = QString::fromUtf8(ReadAll(html));
    EXPECT_TRUE(htmlText.contains(QStringLiteral("<th>Название</th>")));
    EXPECT_TRUE(htmlText.contains(QStringLiteral("<td>Окно &quot;кухня&quot;</td>")));
    EXPECT_LT(htmlText.indexOf(QStringLiteral("Периметр")), htmlText.indexOf(QStringLiteral("Зона")));

    // Unknown formats write nothing.
    const QString other = QString::fromStdString((dir / "grid.bin").string());
    QString error;
    // The format number 4 is not supported: the call must return false, fill in the error and
    // leave no file behind.
    EXPECT_FALSE(VprExportGrid(model, columns, 4, other, &error));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(GridModelTest, SpreadsheetExportHoldsTheCellsWithCyrillicIntact)
{
    Testing::TempDir dir;
    const QString xlsx = QString::fromStdString((dir / "Зоны.xlsx").string());
    ASSERT_TRUE(VprExportGrid(model, VprGridExportColumns(model), gefSpreadsheet, xlsx));
    // No file with the extra .part suffix may remain beside the finished workbook.
    EXPECT_FALSE(QFile::exists(xlsx + QStringLiteral(".part")));
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Reading the contents back needs Python, but the export itself has already been checked by
    // this point.
    if (python.isEmpty()) GTEST_SKIP() << "python3 is needed to read the workbook";
    // Python's zipfile opens the workbook; the strings and the numbers come back.
    QProcess p;
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import sys, zipfile, re\n"
                                    "z = zipfile.ZipFile(sys.argv[1])\n"
                                    "s = z.read('xl/sharedStrings.xml').decode('utf-8')\n"
                                    "w = z.read('xl/worksheets/sheet1.xml').decode('utf-8')\n"
                                    "print('|'.join(re.findall(r'<t[^>]*>([^<]*)</t>', s)))\n"
                                    "print('|'.join(re.findall(r'<c r=\"A[0-9]+\"[^>]*><v>([^<]*)</v>', w)))\n"),
                     xlsx});
    // Also false when the process fails to start, so the exit code is examined after a real run.
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    const QStringList strings = lines[0].split(QLatin1Char('|'));
    for (const char* expected : {"Номер", "Название", "Зона; вход", "Периметр"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(expected))) << expected;
    // Column A holds the header string index, then the numbers as numbers.
    const QStringList a = lines[1].split(QLatin1Char('|'));
    ASSERT_EQ(a.size(), 4);
    // Dropping the header entry leaves the cell values in arrival order, as no sort is set here. A
    // number stored as a shared string would show a string index instead.
    EXPECT_EQ(a.mid(1), (QStringList{"3", "1", "2"}));
}

TEST(GridExportPath, DocumentsVekNameStampAndExtension)
{
    // A fixed time makes the expected name exact; one-digit parts are padded, so 9:05:04 becomes
    // 09_05_04.
    const QDateTime stamp(QDate(2026, 3, 7), QTime(9, 5, 4));
    const QString path = VprGridExportPath(QStringLiteral("События"), gefText, stamp);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/VEK/События (2026_03_07_09_05_04).csv"))) << path.toStdString();
    // Directory parts in the caption are dropped, so "../../etc/x" contributes just "x" to the
    // file name.
    EXPECT_TRUE(VprGridExportPath(QStringLiteral("../../etc/x"), gefXml, stamp).endsWith(QStringLiteral("/VEK/x (2026_03_07_09_05_04).xml")));
    EXPECT_EQ(VprGridExportExtension(gefSpreadsheet), QStringLiteral("xlsx"));
    EXPECT_EQ(VprGridExportExtension(gefHtml), QStringLiteral("html"));
    // An unknown format yields an empty extension rather than an exception.
    EXPECT_TRUE(VprGridExportExtension(7).isEmpty());
}

} // namespace
} // namespace Vek
