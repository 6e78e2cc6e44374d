#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationRendering/Qt/Splitter.h"
#include "Frameworks/PresentationRendering/Qt/TreeView.h"

#include <gtest/gtest.h>

#include <QScrollBar>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QLineEdit>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

namespace Vek {
namespace {

TObject* Key(int i)
{
    static char keys[16];
    return reinterpret_cast<TObject*>(&keys[i]);
}

TVprGridColumn Column(int key, const QString& caption, int32_t col, int32_t row = 0, uint8_t widthType = 0, int width = 0)
{
    TVprGridColumn c;
    c.Key = Key(key);
    c.Caption = caption;
    c.ColIndex = col;
    c.RowIndex = row;
    c.WidthType = widthType;
    c.Width = width;
    return c;
}

class GridViewTest : public ::testing::Test {
protected:
    void Fill(int rows)
    {
        for (int i = 0; i < rows; ++i) {
            const int r = model.AppendRecord(i);
            for (int c = 0; c < model.ColumnCount(); ++c) model.SetValue(r, c, QStringLiteral("%1-%2").arg(i).arg(c));
        }
    }
    // Three columns, the third stacked under the second, and three records.
    void AddStacked(const char* first, const char* second, const char* under)
    {
        model.AddColumn(Column(0, QString::fromUtf8(first), 0));
        model.AddColumn(Column(1, QString::fromUtf8(second), 1));
        model.AddColumn(Column(2, QString::fromUtf8(under), 1, 1));
        Fill(3);
    }
    TVprGridDataModel model;
};

TEST_F(GridViewTest, StackedColumnsShareOneSectionAndTheHeaderHasALinePerRow)
{
    AddStacked("Номер", "Название", "Примечание");
    TVprGridView view;
    view.SetDataModel(&model);
    view.resize(600, 300);
    view.show();
    EXPECT_EQ(view.Layout().HeaderRows, 2);
    EXPECT_FALSE(view.isColumnHidden(1));
    EXPECT_TRUE(view.isColumnHidden(2));
    EXPECT_EQ(view.SlotOf(1), (std::vector<int>{1, 2}));
    EXPECT_EQ(view.LineCount(), 2);
    EXPECT_EQ(view.verticalHeader()->defaultSectionSize(), 2 * view.LineHeight());

    // A click on the lower half of the header sorts by the lower column.
    auto* header = static_cast<TVprBandedHeader*>(view.horizontalHeader());
    const int x = header->sectionViewportPosition(1) + 10;
    EXPECT_EQ(header->ColumnAt(QPoint(x, header->height() - 3)), 2);
    EXPECT_EQ(header->ColumnAt(QPoint(x, 2)), 1);
    int sorted = 0;
    view.OnSortingChanged = [&] { ++sorted; };
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() - 3));
    EXPECT_EQ(sorted, 1);
    EXPECT_EQ(model.Column(2).SortingIndex, 0);
    EXPECT_EQ(model.Column(1).SortingIndex, -1);
}

// An event log's date column keeps room for the whole date and time, even
// where its share of the width would cut it, and the event column gives way.
TEST_F(GridViewTest, ADateColumnKeepsItsWholeValueWhereItsShareWouldCutIt)
{
    model.AddColumn(Column(0, QStringLiteral("Дата"), 0, 0, 0, 10));
    model.AddColumn(Column(1, QStringLiteral("Событие"), 1, 0, 0, 38));
    model.AddColumn(Column(2, QStringLiteral("Источник"), 2, 0, 0, 18));
    TVprGridView view;
    view.SetDataModel(&model);
    view.resize(700, 300);
    view.show();
    // The records come after the view is made, as a log's do.
    const QString date = QStringLiteral("01.01.2024 13:45:10");
    for (int i = 0; i < 3; ++i) {
        const int r = model.AppendRecord(i);
        model.SetValue(r, 0, QVariant::fromValue(TVprOrderedText{date, 45292.5 + i}));
        model.SetValue(r, 1, QStringLiteral("Снятие с охраны"));
    }
    QApplication::processEvents();
    const int needed = view.fontMetrics().horizontalAdvance(date);
    EXPECT_GE(view.horizontalHeader()->sectionSize(0), needed);
    EXPECT_GT(view.horizontalHeader()->sectionSize(1), view.horizontalHeader()->sectionSize(0) / 2);
}

// A log's numbers, codes and dates read whole in any width the log is given;
// the event's text takes what is left and is the one cut when little is.
TEST_F(GridViewTest, ALogsWholeValuesFitTheirContentsAndTheTextTakesTheRest)
{
    const struct {
        const char* Caption;
        int Percent;
        QVariant Value;
    } columns[] = {
        {"Дата", 10, QVariant::fromValue(TVprOrderedText{QStringLiteral("01.01.2024 13:45:10"), 45292.5})},
        {"Код", 5, QStringLiteral("1A3")},
        {"Аккаунт", 5, QStringLiteral("00F1")},
        {"№ телефона", 10, QStringLiteral("+79001234567890")},
        {"Серийный №", 10, QStringLiteral("00:1A:2B:3C:4D:5E")},
        {"№ записи", 5, QVariant::fromValue<qulonglong>(1234567)},
        // A source names its object by number: cut, it would lose it.
        {"Источник", 15, QStringLiteral("Охранная зона №128")},
        {"Событие", 20, QStringLiteral("Тревога входной зоны, вскрытие корпуса извещателя")},
    };
    for (const auto& c : columns)
        model.AddColumn(Column(model.ColumnCount(), QString::fromUtf8(c.Caption), model.ColumnCount(), 0, 0, c.Percent));
    TVprGridView view;
    view.SetDataModel(&model);
    view.show();
    for (int i = 0; i < 3; ++i) {
        const int r = model.AppendRecord(i);
        for (int c = 0; c < model.ColumnCount(); ++c) model.SetValue(r, c, columns[c].Value);
    }
    auto* header = view.horizontalHeader();
    const int text = model.ColumnCount() - 1;
    for (const int width : {1200, 800}) {
        view.resize(width, 300);
        QApplication::processEvents();
        int whole = 0;
        for (int c = 0; c < text; ++c) {
            const int needed = view.fontMetrics().horizontalAdvance(TVprGridDataModel::DisplayText(columns[c].Value));
            EXPECT_GE(header->sectionSize(c), needed) << width << ": " << columns[c].Caption;
            whole += header->sectionSize(c);
        }
        EXPECT_EQ(header->sectionSize(text), view.WidthLeftOver() - whole) << width;
        EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0) << width;
    }
    // Too narrow for the whole values: they stay whole, and the grid scrolls
    // sideways to them.
    view.resize(300, 300);
    QApplication::processEvents();
    for (int c = 0; c < text; ++c)
        EXPECT_GE(header->sectionSize(c),
                  view.fontMetrics().horizontalAdvance(TVprGridDataModel::DisplayText(columns[c].Value)))
            << columns[c].Caption;
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);

    // A record filled cell by cell after it is added (as a log comes in)
    // widens its whole values' column once its values are there.
    view.resize(1200, 300);
    QApplication::processEvents();
    const QString longer = QStringLiteral("00:1A:2B:3C:4D:5E:6F:70:81:92");
    const int r = model.AppendRecord(3);
    model.SetValue(r, 4, longer);
    QApplication::processEvents();
    EXPECT_GE(header->sectionSize(4), view.fontMetrics().horizontalAdvance(longer));
}

// A value of a column stacked under another is painted again when it
// changes: the list shows the new value at once, not when the page is
// painted for another reason.
TEST_F(GridViewTest, AChangedValueOfAStackedColumnRepaintsItsRow)
{
    AddStacked("Аккаунт", "Телефон 1", "Телефон 2");
    TVprGridView view;
    view.SetDataModel(&model);
    view.resize(500, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QApplication::processEvents();

    struct TPaints : QObject {
        QRegion Painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } paints;
    view.viewport()->installEventFilter(&paints);
    for (const int column : {1, 2}) {
        paints.Painted = {};
        model.SetValue(1, column, QStringLiteral("89007654321"));
        const QRect cell = view.visualRect(model.index(1, 1));
        // Paints come when the window is next drawn, not at once.
        QElapsedTimer waited;
        waited.start();
        while (!paints.Painted.contains(cell.center()) && waited.elapsed() < 3000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(5);
        }
        EXPECT_TRUE(paints.Painted.contains(cell.center())) << "column " << column;
    }
    view.viewport()->removeEventFilter(&paints);
}

// A list beside a form, on a narrow screen: its share would cut the headers
// ("Серийны…", "Время ожида…"); it takes the width they need while the form
// keeps most of the rest, and a share the user drags stays his.
TEST_F(GridViewTest, AListBesideAFormTakesTheWidthItsHeadersNeedUntilTheUserMovesTheBar)
{
    for (const char* caption : {"Аккаунт", "Серийный №", "Телефонный №1", "Время ожидания теста по GSM"})
        model.AddColumn(Column(model.ColumnCount(), QString::fromUtf8(caption), model.ColumnCount()));
    Fill(2);
    TVprSplitPanel panel;
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new TVprGridView;
    layout->addWidget(view);
    view->SetDataModel(&model);
    panel.SetFixed(list, TVprSplitSide::Left);
    panel.SetFill(new QWidget);
    auto* bar = new TVprSplitter(&panel);
    bar->SetProportional(true);
    bar->SetPosition(-0.3);
    panel.SetBar(bar);
    panel.resize(1070, 600);
    panel.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const int wanted = view->ContentWidth();
    ASSERT_GT(wanted, 1070 * 3 / 10) << "the case needs headers wider than the share";
    ASSERT_LT(wanted, 1070 * 55 / 100);
    EXPECT_EQ(panel.FixedSize(), wanted);
    auto* header = view->horizontalHeader();
    for (int c = 0; c < model.ColumnCount(); ++c)
        EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(model.Column(c).Caption)) << c;

    // On a still narrower panel the form keeps 45 %.
    panel.resize(700, 600);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(panel.FixedSize(), 700 * 55 / 100);

    // Dragged narrower, the share is the user's.
    const QPoint from = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from - QPoint(200, 0)), bar->mapToGlobal(QPointF(from - QPoint(200, 0))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, from - QPoint(200, 0));
    const int dragged = panel.FixedSize();
    EXPECT_LT(dragged, 700 * 55 / 100 - 100);
    EXPECT_TRUE(bar->Dragged());
    panel.resize(701, 600);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_NEAR(panel.FixedSize(), dragged, 2);
}

// A short list beside an event log of ten columns, on a narrow screen (a
// receiver's accounts and its journal at 1280): the log would cut its
// columns while the list has room to spare, so the list keeps only what its
// own columns need (and a quarter of the panel) and the log takes the rest.
TEST_F(GridViewTest, ALogThatWouldCutItsColumnsTakesTheRoomTheListBesideItDoesNotNeed)
{
    for (const char* caption : {"Аккаунт", "Серийный №"})
        model.AddColumn(Column(model.ColumnCount(), QString::fromUtf8(caption), model.ColumnCount()));
    Fill(3);
    TVprGridDataModel log;
    for (const char* caption : {"Дата", "Событие", "Код", "Аккаунт", "Серийный №", "Источник", "№ записи",
                                "Дополнительно", "Канал связи"})
        log.AddColumn(Column(log.ColumnCount(), QString::fromUtf8(caption), log.ColumnCount(), 0, 0, 10));
    const QString text = QStringLiteral("Снятие с охраны пользователем");
    const QString source = QStringLiteral("Последовательный порт №1");
    for (int i = 0; i < 3; ++i) {
        const int r = log.AppendRecord(i);
        for (int c = 0; c < log.ColumnCount(); ++c) log.SetValue(r, c, QStringLiteral("%1").arg(c));
        log.SetValue(r, 1, text);
        log.SetValue(r, 5, source);
    }
    TVprSplitPanel panel;
    auto* list = new TVprGridView;
    list->SetDataModel(&model);
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* journal = new TVprGridView;
    layout->addWidget(journal);
    journal->SetDataModel(&log);
    panel.SetFixed(list, TVprSplitSide::Left);
    panel.SetFill(form);
    auto* bar = new TVprSplitter(&panel);
    bar->SetProportional(true);
    bar->SetPosition(-0.4);
    panel.SetBar(bar);
    panel.resize(1280, 600);
    panel.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const int listNeeds = list->ContentWidth();
    ASSERT_LT(listNeeds, 1280 / 4) << "the case needs a list with room to spare";
    EXPECT_EQ(panel.FixedSize(), 1280 / 4);
    // The log has the rest; the list still shows its captions whole.
    EXPECT_GE(form->width(), 1280 - 1280 / 4 - bar->width());
    for (int c = 0; c < model.ColumnCount(); ++c)
        EXPECT_GE(list->horizontalHeader()->sectionSize(c),
                  list->horizontalHeader()->fontMetrics().horizontalAdvance(model.Column(c).Caption))
            << c;

    // On a wide screen the log has its room and the list its share.
    panel.resize(2400, 600);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(panel.FixedSize(), 2400 * 4 / 10);
}

// The folder tree beside the page, on a narrow screen: its share would cut
// "Пользователи и SMS ..."; a caption added later still asks for its room.
TEST(SplitPanel, ATreeBesideAPageTakesTheWidthOfItsWidestCaption)
{
    TVprSplitPanel panel;
    auto* tree = new TVprTreeWidget;
    panel.SetFixed(tree, TVprSplitSide::Left);
    panel.SetFill(new QWidget);
    auto* bar = new TVprSplitter(&panel);
    bar->SetProportional(true);
    bar->SetPosition(-0.16);
    panel.SetBar(bar);
    panel.resize(1280, 600);
    panel.show();
    for (const char* caption : {"Зоны", "Выходы"}) {
        auto* item = new TVprTreeItem;
        item->setText(TVprTreeWidget::CaptionColumn, QString::fromUtf8(caption));
        tree->addTopLevelItem(item);
    }
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(panel.FixedSize(), 1280 * 16 / 100) << "short captions keep the share";
    auto* item = new TVprTreeItem;
    item->setText(TVprTreeWidget::CaptionColumn, QStringLiteral("Пользователи и SMS информирование"));
    tree->addTopLevelItem(item);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_GE(panel.FixedSize(), tree->CaptionWidth());
    EXPECT_GE(tree->viewport()->width(), tree->CaptionWidth());
}

TEST_F(GridViewTest, HidingAnAbsoluteColumnWidensTheRelativeOnes)
{
    model.AddColumn(Column(0, QStringLiteral("№"), 0, 0, 1, 100));
    model.AddColumn(Column(1, QStringLiteral("Название"), 1, 0, 0, 50));
    model.AddColumn(Column(2, QStringLiteral("Тип"), 2, 0, 0, 50));
    TVprGridView view;
    view.SetDataModel(&model);
    view.resize(600, 300);
    view.show();
    const int viewport = view.viewport()->width();
    EXPECT_EQ(view.WidthLeftOver(), viewport - 100);
    EXPECT_EQ(view.columnWidth(1), (viewport - 100) / 2);
    auto c = model.Column(0);
    c.Visible = false;
    model.SetColumn(0, c);
    view.ApplyLayout();
    EXPECT_EQ(view.WidthLeftOver(), viewport);
    EXPECT_EQ(view.columnWidth(1), viewport / 2);
    EXPECT_TRUE(view.isColumnHidden(0));
}

TEST_F(GridViewTest, DoubleClickBelowTheRowsReportsNoRecordAndFocusIsReported)
{
    model.AddColumn(Column(0, QStringLiteral("Номер"), 0));
    Fill(2);
    TVprGridView view;
    view.SetDataModel(&model);
    view.resize(400, 300);
    view.show();
    std::vector<int> clicks;
    std::vector<int> focused;
    view.OnDoubleClick = [&](int r) { clicks.push_back(r); };
    view.OnFocusedRecordChanged = [&](int r) { focused.push_back(r); };
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, 250));
    const QRect second = view.visualRect(model.index(1, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(clicks, (std::vector<int>{-1, 1}));
    EXPECT_EQ(focused, (std::vector<int>{1}));
    // Focusing in code is not reported.
    view.FocusRecord(0);
    EXPECT_EQ(view.FocusedRecord(), 0);
    EXPECT_EQ(focused.size(), 1u);
}

TEST_F(GridViewTest, UserResizeAndMoveAreReportedProgramChangesAreNot)
{
    model.AddColumn(Column(0, QStringLiteral("A"), 0, 0, 1, 80));
    model.AddColumn(Column(1, QStringLiteral("B"), 1, 0, 1, 80));
    model.AddColumn(Column(2, QStringLiteral("C"), 2, 0, 1, 80));
    TVprGridView view;
    std::vector<std::pair<int, int>> resized;
    int moved = 0;
    view.OnColumnResized = [&](int c, int w) { resized.emplace_back(c, w); };
    view.OnColumnMoved = [&] { ++moved; };
    view.SetDataModel(&model);
    view.resize(600, 200);
    view.show();
    QApplication::processEvents();
    EXPECT_TRUE(resized.empty());
    // Drag the right edge of the first section 40 pixels to the right.
    auto* header = view.horizontalHeader();
    const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QMouseEvent move(QEvent::MouseMove, QPoint(edge + 40, y), header->viewport()->mapToGlobal(QPoint(edge + 40, y)),
                     Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));
    ASSERT_EQ(resized.size(), 1u);
    EXPECT_EQ(resized[0], std::make_pair(0, 120));
    // Sizing in code is not the user's.
    header->resizeSection(1, 50);
    EXPECT_EQ(resized.size(), 1u);
    // The user drags C to the front: every column takes its new position.
    view.horizontalHeader()->moveSection(2, 0);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(model.Column(2).ColIndex, 0);
    EXPECT_EQ(model.Column(0).ColIndex, 1);
    EXPECT_EQ(model.Column(1).ColIndex, 2);
}

TEST_F(GridViewTest, EditingAsksTheOwnerForTheEditorAndHandsBackWhatWasEntered)
{
    auto c = Column(0, QStringLiteral("Название"), 0);
    c.Editable = true;
    model.AddColumn(c);
    Fill(2);
    TVprGridView view;
    view.SetDataModel(&model);
    view.SetReadOnly(false);
    view.resize(400, 200);
    view.show();
    std::vector<std::pair<int, QString>> stored;
    view.OnCreateEditor = [](QWidget* parent, int, int) { return new QLineEdit(parent); };
    view.OnEditorData = [&](QWidget* editor, int record, int column) {
        static_cast<QLineEdit*>(editor)->setText(model.Value(record, column).toString());
    };
    view.OnStoreEditor = [&](QWidget* editor, int record, int) {
        stored.emplace_back(record, static_cast<QLineEdit*>(editor)->text());
    };
    view.setCurrentIndex(model.index(1, 0));
    view.edit(model.index(1, 0));
    auto* editor = view.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("1-0"));
    editor->setText(QStringLiteral("Окно"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits from a queued call
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], std::make_pair(1, QStringLiteral("Окно")));

    // Without an editor from the owner the cell is not edited.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.OnCreateEditor = [](QWidget*, int, int) -> QWidget* { return nullptr; };
    view.edit(model.index(0, 0));
    EXPECT_EQ(view.indexWidget(model.index(0, 0)), nullptr);
    EXPECT_EQ(view.findChildren<QLineEdit*>().size(), 0);
}

TEST_F(GridViewTest, AnIconCellShowsThePictureCentredAndNoText)
{
    auto name = Column(0, QStringLiteral("Название"), 0, 0, 1, 100);
    auto state = Column(1, QStringLiteral("Состояние"), 1, 0, 1, 80);
    state.ViewType = 2;
    model.AddColumn(name);
    model.AddColumn(state);
    QPixmap red(16, 16);
    red.fill(QColor(255, 0, 0));
    const int r = model.AppendRecord(0);
    model.SetValue(r, 0, QStringLiteral("Линия 1"));
    model.SetValue(r, 1, QIcon(red));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QString());
    TVprGridView view;
    view.SetDataModel(&model);
    view.resize(300, 120);
    view.show();
    QApplication::processEvents();
    const QRect cell = view.visualRect(model.index(0, 1));
    const QImage shot = view.viewport()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(cell.center())), QColor(255, 0, 0));
    // Centred: as much cell to the left of the picture as to its right.
    int left = cell.left();
    while (left < cell.right() && QColor(shot.pixel(left, cell.center().y())) != QColor(255, 0, 0)) ++left;
    int right = cell.right();
    while (right > cell.left() && QColor(shot.pixel(right, cell.center().y())) != QColor(255, 0, 0)) --right;
    EXPECT_EQ(right - left + 1, 16);
    EXPECT_LE(std::abs((left - cell.left()) - (cell.right() - right)), 1);
}

// A password column draws a dot for each character of a value, nothing
// for an empty one, and, where the cell says what its value is (a code
// anyone may know), those words instead of the dots.
TEST_F(GridViewTest, APasswordCellShowsDotsUnlessItSaysWhatItHolds)
{
    auto code = Column(0, QStringLiteral("PIN Код"), 0, 0, 1, 100);
    code.ViewType = 6;
    model.AddColumn(code);
    const char* values[] = {"246813", "", "905162"};
    for (int i = 0; i < 3; ++i) model.SetValue(model.AppendRecord(i), 0, QString::fromUtf8(values[i]));
    model.SetText(2, 0, QStringLiteral("905162 (по умолчанию)"));
    EXPECT_EQ(TVprGridView::PasswordText(model.index(0, 0)), QString(6, QChar(0x2022)));
    EXPECT_EQ(TVprGridView::PasswordText(model.index(1, 0)), QString());
    EXPECT_EQ(TVprGridView::PasswordText(model.index(2, 0)), QStringLiteral("905162 (по умолчанию)"));
}

TEST_F(GridViewTest, MultiLineCellsGrowTheirRowUpToTheLineLimit)
{
    auto note = Column(0, QStringLiteral("Примечание"), 0, 0, 1, 120);
    note.ViewType = 5;
    model.AddColumn(note);
    for (const char* text : {"Коротко", "Первая строка\nвторая\nтретья\nчетвёртая\nпятая\nшестая"}) {
        const int r = model.AppendRecord(0);
        model.SetValue(r, 0, QString::fromUtf8(text));
    }
    TVprGridView view;
    view.SetMaxTextLines(4);
    view.SetDataModel(&model);
    view.resize(300, 400);
    view.show();
    QApplication::processEvents();
    const int line = view.fontMetrics().lineSpacing();
    EXPECT_EQ(view.rowHeight(0), view.LineHeight());
    EXPECT_EQ(view.rowHeight(1), 4 * line + 6);
}

TEST_F(GridViewTest, CardsLayLayersSideBySideAndTheWidthSumsTheirColumns)
{
    model.AddColumn(Column(0, QStringLiteral("Номер"), 0, 0, 1, 120));
    model.AddColumn(Column(1, QStringLiteral("Название"), 0, 1, 1, 200));
    model.AddColumn(Column(2, QStringLiteral("Раздел"), 1, 0, 1, 150));
    Fill(5);
    TVprCardView cards(TVprCardView::Multiple);
    cards.SetDataModel(&model);
    cards.resize(800, 400);
    cards.show();
    EXPECT_EQ(cards.LayerCount(), 2);
    EXPECT_EQ(cards.CardWidth(), 200 + 150);
    EXPECT_GT(cards.ContentHeight(), cards.CardHeight());
    std::vector<int> focused;
    cards.OnFocusedRecordChanged = [&](int r) { focused.push_back(r); };
    QTest::mouseClick(cards.viewport(), Qt::LeftButton, {}, cards.CardRect(1).center());
    EXPECT_EQ(focused, (std::vector<int>{1}));

    // Without widths the cards grow to their texts.
    TVprGridDataModel bare;
    bare.AddColumn(Column(0, QStringLiteral("Номер"), 0));
    const int r = bare.AppendRecord(0);
    bare.SetValue(r, 0, QStringLiteral("Очень длинное название зоны"));
    TVprCardView autoCards(TVprCardView::Multiple);
    autoCards.SetDataModel(&bare);
    autoCards.resize(800, 400);
    EXPECT_GT(autoCards.CardWidth(), autoCards.fontMetrics().horizontalAdvance(QStringLiteral("Очень длинное название зоны")));
}

TEST_F(GridViewTest, ANarrowCardKeepsRoomForTheValuesOfEachLayer)
{
    // Two layers of long captions, as a user's rights card has them.
    model.AddColumn(Column(0, QStringLiteral("Название"), 0, 0));
    model.AddColumn(Column(1, QStringLiteral("Снятие с охраны посредством ПДУ и удаленно"), 1, 0));
    Fill(1);
    TVprCardView card(TVprCardView::Single);
    card.SetDataModel(&model);
    for (int width : {1600, 400}) {
        SCOPED_TRACE(width);
        card.resize(width, 200);
        card.show();
        QApplication::processEvents();
        const auto lines = card.ValueLines();
        ASSERT_EQ(lines.size(), 2u);
        const int layer = (card.viewport()->width() - 8) / 2;
        for (const auto& l : lines) EXPECT_GE(l.Rect.width(), layer / 3) << l.Column;
    }
}

// A red value on a card says why it is refused when the pointer rests on it;
// a value that passes says nothing.
TEST_F(GridViewTest, ACardValueThatFailsItsValidationTellsItsReasonAsItsToolTip)
{
    model.AddColumn(Column(0, QStringLiteral("Пультовой номер"), 0, 0));
    model.AddColumn(Column(1, QStringLiteral("Адрес"), 0, 1));
    Fill(1);
    const QString reason = QStringLiteral("Значение выходит за допустимые пределы");
    model.SetInvalid(0, 1, true);
    model.SetHint(0, 1, reason);
    TVprCardView card(TVprCardView::Single);
    card.SetDataModel(&model);
    card.resize(500, 200);
    card.show();
    QApplication::processEvents();
    const auto lines = card.ValueLines();
    ASSERT_EQ(lines.size(), 2u);
    const auto hover = [&](const TVprCardView::TValueAt& line) {
        QToolTip::hideText();
        QApplication::processEvents();
        const QPoint at = line.Rect.center();
        QHelpEvent help(QEvent::ToolTip, at, card.viewport()->mapToGlobal(at));
        QApplication::sendEvent(card.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.Column);
        EXPECT_EQ(hover(line), line.Column == 1 ? reason : QString());
    }
    QToolTip::hideText();
}

TEST_F(GridViewTest, TableAsCardShowsNameAndValueLines)
{
    model.AddColumn(Column(0, QStringLiteral("Имя"), 0));
    model.AddColumn(Column(1, QStringLiteral("Значение"), 1));
    Fill(4);
    TVprCardView card(TVprCardView::TableAsCard);
    card.SetDataModel(&model);
    card.resize(400, 300);
    card.show();
    const int line = card.fontMetrics().height() + 6;
    EXPECT_EQ(card.CardHeight(), 4 * line + 8);
    std::vector<int> focused;
    card.OnFocusedRecordChanged = [&](int r) { focused.push_back(r); };
    QTest::mouseClick(card.viewport(), Qt::LeftButton, {}, QPoint(50, 4 + 2 * line + line / 2));
    EXPECT_EQ(focused, (std::vector<int>{2}));
}

// Relative widths fill the width left over, and a column without a percentage
// gets at least what its header needs instead of a sliver.
TEST(GridWidths, RelativeSectionsShareTheWidthAndKeepTheirHeaders)
{
    struct Case {
        const char* what;
        int leftOver;
        std::vector<TVprRelativeSection> sections;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {"percentages as given", 1000, {{10, 30}, {90, 50}}, {100, 900}},
        {"percentages short of 100 still fill", 600, {{10, 30}, {5, 30}}, {400, 200}},
        {"no percentage: the header's width", 1000, {{50, 40}, {0, 120}, {50, 40}}, {440, 120, 440}},
        {"none has one: the width shared evenly", 400, {{0, 60}, {0, 100}}, {180, 220}},
        {"a share below the header holds the header", 300, {{90, 40}, {10, 120}}, {180, 120}},
        {"headers wider than the room shrink together", 100, {{0, 100}, {50, 100}}, {50, 50}},
        {"whole values take what they need, the text the rest", 1000, {{10, 150, true}, {20, 60}, {5, 90, true}},
         {150, 760, 90}},
        {"short of room, whole values stay whole and the text gives way", 300, {{10, 150, true}, {20, 300}},
         {150, 150}},
        {"whole values alone share the room evenly", 400, {{10, 100, true}, {10, 200, true}}, {150, 250}},
        {"whole values wider than the room keep their width, and the text its header", 250,
         {{10, 150, true}, {10, 200, true}, {20, 60}}, {150, 200, 60}},
    };
    for (const auto& c : cases) {
        const auto widths = VprShareRelativeWidths(c.leftOver, c.sections);
        EXPECT_EQ(widths, c.widths) << c.what;
    }
}

TEST_F(GridViewTest, ColumnsWithoutAWidthShowTheirHeadersAndTheLastDoesNotTakeTheRest)
{
    // A phone-number table: number, then three unsized flags.
    model.AddColumn(Column(0, QStringLiteral("№"), 0, 0, 1, 40));
    model.AddColumn(Column(1, QStringLiteral("Номер телефона"), 1, 0, 0, 0));
    model.AddColumn(Column(2, QStringLiteral("Тревоги"), 2, 0, 0, 0));
    model.AddColumn(Column(3, QStringLiteral("Неисправности"), 3, 0, 0, 0));
    Fill(2);
    TVprGridView view;
    view.SetDataModel(&model);
    view.resize(700, 200);
    view.show();
    QApplication::processEvents();
    const QFontMetrics fm(view.horizontalHeader()->font());
    int total = 0;
    for (int c = 1; c < 4; ++c) {
        EXPECT_GE(view.columnWidth(c), fm.horizontalAdvance(model.Column(c).Caption)) << c;
        total += view.columnWidth(c);
    }
    EXPECT_EQ(total, view.WidthLeftOver());

    // An event log with few columns shown: each keeps its share, the last no more.
    TVprGridDataModel log;
    log.AddColumn(Column(0, QStringLiteral("Дата"), 0, 0, 0, 10));
    log.AddColumn(Column(1, QStringLiteral("Код"), 1, 0, 0, 5));
    log.AddColumn(Column(2, QStringLiteral("Действие"), 2, 0, 0, 5));
    TVprGridView logView;
    logView.SetDataModel(&log);
    logView.resize(1000, 200);
    logView.show();
    QApplication::processEvents();
    EXPECT_NEAR(logView.columnWidth(0), 2 * logView.columnWidth(1), 2);
    EXPECT_LE(logView.columnWidth(2), logView.columnWidth(1) + 2);
}

// A window like the program's: a combo box before the card takes the focus
// when the card lets it go.
class CardEditingTest : public GridViewTest {
protected:
    void SetUp() override
    {
        for (int c = 0; c < 3; ++c) {
            auto column = Column(c, Captions[c], 0, c);
            column.Editable = c < 2;
            model.AddColumn(column);
        }
        const int r = model.AppendRecord(0);
        model.SetValue(r, 0, QStringLiteral("Вход"));
        model.SetValue(r, 1, QStringLiteral("Дверь"));
        model.SetValue(r, 2, QStringLiteral("-"));
        auto* layout = new QVBoxLayout(&window);
        ribbon = new QComboBox(&window);
        ribbon->addItems({QStringLiteral("ttyV0")});
        layout->addWidget(ribbon);
        cards = new TVprCardView(TVprCardView::Single, &window);
        layout->addWidget(cards);
        cards->SetDataModel(&model);
        cards->OnCreateEditor = [](QWidget* parent, int, int column) -> QWidget* {
            if (column != 0) return new QLineEdit(parent);
            auto* combo = new QComboBox(parent);
            combo->addItems({QStringLiteral("Нет"), QStringLiteral("Вход"), QStringLiteral("Выход")});
            return combo;
        };
        cards->OnEditorData = [this](QWidget* editor, int record, int column) {
            const QString text = model.Value(record, column).toString();
            if (auto* combo = qobject_cast<QComboBox*>(editor)) combo->setCurrentText(text);
            else static_cast<QLineEdit*>(editor)->setText(text);
        };
        cards->OnStoreEditor = [this](QWidget* editor, int record, int column) {
            const QString text = qobject_cast<QComboBox*>(editor) ? static_cast<QComboBox*>(editor)->currentText()
                                                                  : static_cast<QLineEdit*>(editor)->text();
            stored.emplace_back(column, text);
            model.SetValue(record, column, text);
        };
        window.resize(500, 300);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        cards->CloseEditor(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Lets queued calls (the editor's focus watch) run.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    QComboBox* Lookup() const { return qobject_cast<QComboBox*>(cards->Editor()); }
    static void Key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->focusWidget()
                                                           : QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        Settle();
    }

    const QString Captions[3] = {QStringLiteral("Тип"), QStringLiteral("Название"), QStringLiteral("Примечание")};
    QWidget window;
    QComboBox* ribbon = nullptr;
    TVprCardView* cards = nullptr;
    std::vector<std::pair<int, QString>> stored;
};

TEST_F(CardEditingTest, ALookupListOpensAndAValueIsChosenByMouse)
{
    const auto lines = cards->ValueLines();
    ASSERT_EQ(lines.size(), 3u);
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, lines[0].Rect.center());
    Settle();
    QComboBox* lookup = Lookup();
    ASSERT_NE(lookup, nullptr);
    // A click on the arrow drops the list down; the editor stays open.
    QTest::mouseClick(lookup, Qt::LeftButton, {}, QPoint(lookup->width() - 6, lookup->height() / 2));
    Settle();
    ASSERT_EQ(Lookup(), lookup);
    ASSERT_TRUE(lookup->view()->isVisible());
    QAbstractItemView* list = lookup->view();
    // The list takes no release that comes as quickly as a double click's.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QRect third = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    Settle();
    EXPECT_FALSE(list->isVisible());
    ASSERT_EQ(Lookup(), lookup);
    EXPECT_EQ(lookup->currentText(), QStringLiteral("Выход"));
    Key(Qt::Key_Return);
    EXPECT_EQ(stored, (std::vector<std::pair<int, QString>>{{0, QStringLiteral("Выход")}}));
    EXPECT_FALSE(cards->Editing());
    EXPECT_TRUE(cards->hasFocus());
    EXPECT_FALSE(ribbon->hasFocus());
    EXPECT_EQ(cards->CurrentLine().Column, 1);
}

// A value that opens no editor ("Примечание") is drawn as a read-only field,
// unlike the lines that take edits, and a click on it opens nothing.
TEST_F(CardEditingTest, ALineWithoutEditorLooksAndStaysReadOnly)
{
    const auto lines = cards->ValueLines();
    ASSERT_EQ(lines.size(), 3u);
    // The colour most of a line's pixels have (its background), away from the text.
    auto background = [&](const QRect& r) {
        const QImage image = cards->viewport()->grab().toImage();
        const QPoint at(r.right() - 4, r.center().y());
        return image.pixelColor(at * image.devicePixelRatio());
    };
    const QColor editable = background(lines[1].Rect);
    const QColor readOnly = background(lines[2].Rect);
    EXPECT_EQ(editable, cards->palette().color(QPalette::Base));
    EXPECT_NE(readOnly, editable);
    EXPECT_EQ(readOnly, cards->palette().color(QPalette::Window));

    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, lines[2].Rect.center());
    Settle();
    EXPECT_FALSE(cards->Editing());
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, lines[1].Rect.center());
    Settle();
    EXPECT_TRUE(cards->Editing());
}

// A character the opened editor does not take comes back to the card as its
// parent's key: the card lets it go rather than open the editor again for it,
// without end.
TEST_F(CardEditingTest, ACharacterTheEditorRefusesIsNotTypedAgain)
{
    cards->OnCreateEditor = [](QWidget* parent, int, int) -> QWidget* {
        auto* line = new QLineEdit(parent);
        line->setReadOnly(true);
        return line;
    };
    cards->setFocus();
    Settle();
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("Z"));
    QCoreApplication::sendEvent(cards, &typed);
    EXPECT_TRUE(cards->Editing());
}

TEST_F(CardEditingTest, ACardIsFilledFromTheKeyboardAndKeepsTheFocus)
{
    cards->setFocus();
    Settle();
    EXPECT_EQ(cards->CurrentLine().Column, 0);
    // F2 opens the lookup, Alt+Down its list; Down and Return choose.
    Key(Qt::Key_F2);
    QComboBox* lookup = Lookup();
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->currentText(), QStringLiteral("Вход"));
    Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(Lookup(), lookup);
    ASSERT_TRUE(lookup->view()->isVisible());
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    ASSERT_EQ(Lookup(), lookup);
    EXPECT_FALSE(lookup->view()->isVisible());
    EXPECT_EQ(lookup->currentText(), QStringLiteral("Выход"));
    // Return stores and goes on to the next line, the focus stays in the card.
    Key(Qt::Key_Return);
    EXPECT_EQ(stored, (std::vector<std::pair<int, QString>>{{0, QStringLiteral("Выход")}}));
    EXPECT_TRUE(cards->hasFocus());
    EXPECT_EQ(cards->CurrentLine().Column, 1);

    // Return opens the next line; Escape drops what was typed.
    Key(Qt::Key_Return);
    auto* line = qobject_cast<QLineEdit*>(cards->Editor());
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("Окно"));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(cards->Editing());
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_TRUE(cards->hasFocus());
    EXPECT_EQ(cards->CurrentLine().Column, 1);

    // Tab in the editor stores and reaches the next line.
    Key(Qt::Key_F2);
    line = qobject_cast<QLineEdit*>(cards->Editor());
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("Окно"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(stored.back(), std::make_pair(1, QStringLiteral("Окно")));
    EXPECT_TRUE(cards->hasFocus());
    EXPECT_EQ(cards->CurrentLine().Column, 2);
    // Back by Shift+Tab, then past the last line Tab leaves the card.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(cards->CurrentLine().Column, 1);
    Key(Qt::Key_Tab);
    EXPECT_TRUE(cards->hasFocus());
    Key(Qt::Key_Tab);
    EXPECT_FALSE(cards->hasFocus());
}

TEST_F(CardEditingTest, LeavingTheEditorForAnotherWidgetStoresAndLeavesTheFocusThere)
{
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->ValueLines()[1].Rect.center());
    Settle();
    auto* line = qobject_cast<QLineEdit*>(cards->Editor());
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("Окно"));
    ribbon->setFocus();
    Settle();
    EXPECT_FALSE(cards->Editing());
    EXPECT_EQ(stored.back(), std::make_pair(1, QStringLiteral("Окно")));
    EXPECT_TRUE(ribbon->hasFocus());
}

} // namespace
} // namespace Vek
