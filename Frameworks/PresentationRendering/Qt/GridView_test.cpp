#include "Frameworks/PresentationRendering/Qt/GridView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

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
    TVprGridDataModel model;
};

TEST_F(GridViewTest, StackedColumnsShareOneSectionAndTheHeaderHasALinePerRow)
{
    model.AddColumn(Column(0, QStringLiteral("Номер"), 0));
    model.AddColumn(Column(1, QStringLiteral("Название"), 1));
    model.AddColumn(Column(2, QStringLiteral("Примечание"), 1, 1));
    Fill(3);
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

} // namespace
} // namespace Vek
