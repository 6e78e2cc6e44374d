// The grid renderer, driven through the presentation store as the server
// drives it.
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Qt/GridExport.h"
#include "Frameworks/PresentationRendering/Qt/GridModel.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationRendering/Renderers/Editors.h"
#include "Frameworks/PresentationRendering/Renderers/Grids.h"
#include "Frameworks/PresentationRendering/Renderers/Layouts.h"
#include "Testing/TempDir.h"

#include <QFile>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace Vek {
namespace {

// Builds a grid model in the server's store, has the application render it, and checks both
// directions: model changes that must reach the table or the cards, and user input that must end
// up in the model. A test adds columns and rows through the helpers, usually before Render creates
// the renderer and shows its control. Later changes and simulated input are mostly followed by
// Flush before the view or the model is read. The helpers hang whatever they create on the shared
// Grid, so they work only after SetUp has stored it.
class GridRenderer : public Testing::RenderingFixture {
protected:
    void SetUp() override
    {
        // This override replaces the base SetUp, so it has to call it itself, before anything uses
        // the store or the application.
        RenderingFixture::SetUp();
        VprRegisterLayoutRenderers();
        Grid = Add(std::make_unique<TVfpGrid>(true));
    }

    // The defaults give a relative column of width 50, so a test that does not care about widths
    // passes just a caption and a position. The returned pointer is the stored field, which tests
    // use to key cells in Row and to change the column later.
    TVfpGridField* Column(const char* caption, int col, std::uint8_t widthType = TVfpGridField::Relative, int width = 50)
    {
        auto f = std::make_unique<TVfpGridField>(Grid);
        f->Caption = caption;
        f->ColIndex = col;
        f->WidthType = widthType;
        f->Width = width;
        return Add(std::move(f));
    }

    // A row with its cells, in one commit as the server stores them.
    TVfpGridItem* Row(int order, std::vector<std::pair<TVfpGridField*, std::string>> cells)
    {
        return VfcInTransaction(Server, [&] {
            auto row = std::make_unique<TVfpGridItem>(Grid);
            row->Order = order;
            // The row is stored before its cells because each cell is constructed with the stored
            // row. The unique_ptr is empty after the move, so the code below goes through
            // `stored`.
            TVfpGridItem* stored = Server.AddInstance(std::move(row));
            // A column left out of the list gets no cell object at all, which differs from a cell
            // with empty text.
            for (auto& [field, text] : cells) {
                auto cell = std::make_unique<TVfpGridItemField>(stored, field);
                cell->SetValue(TVfcDataAccessorString::FromValue(text));
                Server.AddInstance(std::move(cell));
            }
            return stored;
        });
    }

    TVprGridRenderer* Render(QSize size = QSize(600, 300))
    {
        auto* r = dynamic_cast<TVprGridRenderer*>(App->CreateRenderer(nullptr, Grid));
        // Sized before it is shown, so the layout works from known dimensions. Tests depend on
        // them: a click at y = 250 has to fall inside the default height of 300.
        r->Control()->resize(size);
        r->Control()->show();
        Flush();
        return r;
    }

    // The one descriptor the server keeps for the cells of this grid.
    template <class E>
    E* GiveCellsEditor()
    {
        // The new descriptor and the grid that points to it are stored in one transaction, so no
        // commit carries one without the other. UpdateInstance comes after the assignment, so the
        // grid is passed on with its editor already set.
        return VfcInTransaction(Server, [&] {
            auto* editor = Server.AddInstance(std::make_unique<E>());
            Grid->Editor = editor;
            Server.UpdateInstance(Grid);
            return editor;
        });
    }

    static void OpenCellEditor(TVprGridRenderer* r, int row, int column)
    {
        // Row and column count what the view currently shows, after sorting and search, not the
        // order in which records were stored.
        const QModelIndex index = r->Data().index(row, column);
        r->Table()->setCurrentIndex(index);
        r->Table()->edit(index);
        Flush();
    }

    static void ClickHeader(TVprGridRenderer* r, int column)
    {
        auto* header = r->Table()->horizontalHeader();
        // The position is taken from the header, so it stays right when columns are hidden or
        // scrolled. Five pixels in from the left keeps the press off the section's border, where
        // Qt would begin a resize instead of a click.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        Flush();
    }

    // Collects the display text of one column from top to bottom. It runs over rowCount, so rows
    // hidden by a search are missing and sorting shows in the order; RecordCount and Value address
    // the records themselves.
    QStringList Shown(TVprGridRenderer* r, int column) const
    {
        QStringList out;
        for (int i = 0; i < r->Data().rowCount(); ++i) out << r->Data().data(r->Data().index(i, column)).toString();
        return out;
    }

    // The stored grid, held without ownership: the unique_ptr was handed over in SetUp. GoogleTest
    // builds a new fixture for each test, so no state carries over through it.
    TVfpGrid* Grid = nullptr;
};

TEST_F(GridRenderer, LoadsRowsAndFollowsTheirChangesOneRowAtATime)
{
    auto* name = Column("Название", 0);
    auto* kind = Column("Тип", 1);
    Row(0, {{name, "Вход"}, {kind, "Входная"}});
    auto* second = Row(1, {{name, "Окно"}, {kind, "Охранная"}});
    auto* r = Render();
    EXPECT_EQ(Shown(r, 0), (QStringList{"Вход", "Окно"}));

    // A cell change reaches its cell.
    TVfpGridItemField* cell = nullptr;
    // Row returns only the row, so the cell is looked up by its row and column together; either
    // one alone would match two cells.
    for (auto* c : Instances<TVfpGridItemField>())
        if (c->GridItem == second && c->GridField == kind) cell = c;
    ASSERT_NE(cell, nullptr);
    Change(cell, [](TVfpGridItemField& c) { c.SetValue(TVfcDataAccessorString::FromValue("Пожарная")); });
    Flush();
    EXPECT_EQ(Shown(r, 1), (QStringList{"Входная", "Пожарная"}));

    // A row's look: the same style for equal looks.
    Change(second, [](TVfpGridItem& row) { row.BackgroundColor = 0x0000FF; });
    Flush();
    // The model keeps red in the lowest byte: 0x0000FF has to come out as QColor(255, 0, 0), not
    // as blue.
    EXPECT_EQ(r->Data().RecordStyle(1)->Background, QColor(255, 0, 0));

    // Rows come and go.
    Row(2, {{name, "Дверь"}});
    Flush();
    // The third row has a cell for the name only; a missing cell must not keep the row from being
    // counted.
    EXPECT_EQ(r->Data().rowCount(), 3);
    Delete(second);
    Flush();
    EXPECT_EQ(Shown(r, 0), (QStringList{"Вход", "Дверь"}));
    // The mapper keeps its own count of rows, so a removal has to reach it as well as the data
    // model: three rows less one gives 2.
    EXPECT_EQ(r->GridMapper().RowCount(), 2);
}

TEST_F(GridRenderer, SearchHidesRowsWithoutTheTextAndDrawsTheFrame)
{
    auto* name = Column("Название", 0);
    Row(0, {{name, "Входная дверь"}});
    Row(1, {{name, "Окно"}});
    auto* r = Render();
    // Upper case on purpose: "ДВЕР" has to match the "двер" inside "Входная дверь", so the search
    // ignores case for Cyrillic too and finds text in the middle of a cell.
    Change(Grid, [](TVfpGrid& g) { g.SearchText = "ДВЕР"; });
    Flush();
    EXPECT_EQ(Shown(r, 0), (QStringList{"Входная дверь"}));
    // The layout gives up 5 pixels for the search frame, and the margin has to return to 0 once
    // the text is cleared.
    EXPECT_EQ(r->Control()->layout()->contentsMargins().left(), 5);
    Change(Grid, [](TVfpGrid& g) { g.SearchText.clear(); });
    Flush();
    EXPECT_EQ(r->Data().rowCount(), 2);
    EXPECT_EQ(r->Control()->layout()->contentsMargins().left(), 0);
}

TEST_F(GridRenderer, DoubleClickBelowTheRowsPostsAnEventWithoutRowAndFocusWritesTheSelection)
{
    auto* name = Column("Название", 0);
    auto* row = Row(0, {{name, "Вход"}});
    auto* r = Render();
    // The only row ends well above y = 250, so this double-click hits empty space. An event is
    // still expected, with the grid as sender and a null row, so handlers of the event must accept
    // null.
    QTest::mouseDClick(r->Table()->viewport(), Qt::LeftButton, {}, QPoint(30, 250));
    Flush();
    auto events = Instances<TVfpGridDoubleClickEvent>();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->ClickedGridItem, nullptr);
    EXPECT_EQ(events[0]->Sender, Grid);
    // The point comes from the cell's own rectangle, so the click hits the row whatever its height
    // is.
    QTest::mouseClick(r->Table()->viewport(), Qt::LeftButton, {}, r->Table()->visualRect(r->Data().index(0, 0)).center());
    Flush();
    EXPECT_EQ(Grid->SelectedItem, row);
}

TEST_F(GridRenderer, HidingAnAbsoluteColumnWidensTheRelativeOnesAndSortingIsWrittenBack)
{
    auto* number = Column("№", 0, TVfpGridField::Absolute, 100);
    auto* name = Column("Название", 1, TVfpGridField::Relative, 50);
    Row(0, {{number, "2"}, {name, "Б"}});
    Row(1, {{number, "1"}, {name, "А"}});
    auto* r = Render();
    // Taken before the 100-wide absolute column is hidden. Only growth is checked, because the
    // exact width depends on the style and the frame around the table.
    const int before = r->Table()->columnWidth(1);
    Change(number, [](TVfpGridField& f) { f.Visible = false; });
    Flush();
    EXPECT_GT(r->Table()->columnWidth(1), before);

    ClickHeader(r, 1);
    // The clicked column becomes the first sorting column, index 0, with direction 0, which here
    // is ascending: the rows were stored as "Б", "А" and must now read "А", "Б".
    EXPECT_EQ(name->SortingIndex, 0);
    EXPECT_EQ(name->SortingDirection, 0);
    EXPECT_EQ(Shown(r, 1), (QStringList{"А", "Б"}));
}

// A commit the store refuses is reported and cancelled: the user's next change
// is committed, not swallowed by a transaction left open.
TEST_F(GridRenderer, ARefusedCommitOfTheUsersSortingIsReportedAndTheNextOneCommits)
{
    // Throwing at phase 0 makes the store refuse the commit, while a successful phase 3 counts one
    // that went through. Clearing Armed lets commits pass again without replacing the handler.
    struct TRefusal {
        bool Armed = true;
        int Committed = 0;
        void On(TVfcStorage*, std::uint8_t phase, bool success)
        {
            if (phase == 3 && success) ++Committed;
            if (phase == 0 && Armed) throw std::runtime_error("commit refused");
        }
    } refusal;
    std::vector<std::string> errors;
    TVprApplication::OnError = [&](const std::string& message) { errors.push_back(message); };
    auto* name = Column("Название", 0);
    Row(0, {{name, "Б"}});
    Row(1, {{name, "А"}});
    auto* r = Render();
    // Bound only after Render, so the commits that build the grid are neither refused nor counted.
    // The handler is kept in a variable because the same one has to be passed to
    // RemoveCommittingHandler.
    const auto handler = TVfcStorageCommittingEvent::Bind<&TRefusal::On>(&refusal);
    Presentation.AddCommittingHandler(handler);

    ClickHeader(r, 0);
    // The report may arrive after the click has been handled, so the test waits for it instead of
    // reading the list at once.
    ASSERT_TRUE(Testing::WaitUntil([&] { return !errors.empty(); }));
    EXPECT_NE(errors.front().find("commit refused"), std::string::npos) << errors.front();
    // Depth 0 means that no transaction stayed open. Otherwise the next click would only nest
    // inside the old one and never commit by itself.
    EXPECT_EQ(App->PresentationClient().Depth(), 0);
    EXPECT_EQ(refusal.Committed, 0);

    refusal.Armed = false;
    ClickHeader(r, 0);
    // Taken off right after the click, while `refusal` still exists, since the handler holds its
    // address.
    Presentation.RemoveCommittingHandler(handler);
    EXPECT_EQ(refusal.Committed, 1);
    EXPECT_EQ(App->PresentationClient().Depth(), 0);
    // Still the one report from the first click: the second sorting went through without an error.
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(GridRenderer, ExportWritesTheShownCellsAsSemicolonText)
{
    auto* name = Column("Название", 0);
    auto* kind = Column("Тип", 1);
    Row(0, {{name, "Вход"}, {kind, "Входная"}});
    auto* r = Render();
    Testing::TempDir dir;
    const QString file = QString::fromStdString((dir / "Зоны.csv").string());
    ASSERT_TRUE(r->ExportToFile(gefText, file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is read without QIODevice::Text, so the \r\n line ends are compared as written. The
    // captions form the first line, and the last record ends with a line break too.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("Название;Тип\r\nВход;Входная\r\n"));
    // 9 is not one of the formats 0 to 3, so the export has to report failure.
    EXPECT_FALSE(r->ExportToFile(9, file + QStringLiteral(".x")));

}

TEST_F(GridRenderer, EditingACellAsksForItsEditorAndStoresTheTypedValue)
{
    // The cells can be edited only while the grid is not read-only, so tests that open an editor
    // clear the flag first.
    Change(Grid, [](TVfpGrid& g) { g.ReadOnly = false; });
    auto* name = Column("Название", 0);
    Row(0, {{name, "Вход"}});
    GiveCellsEditor<TVfpEditorString>();
    auto* r = Render();
    TVfpGridItemField* cell = Instances<TVfpGridItemField>().front();
    OpenCellEditor(r, 0, 0);
    // Opening the editor also writes to the model: the grid names the cell being edited.
    EXPECT_EQ(Grid->EditingItemField, cell);
    auto* editor = r->Table()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Вход"));
    editor->setText(QStringLiteral("Входная дверь"));
    QTest::keyClick(editor, Qt::Key_Return);
    Flush();
    // Checked in the model first and then in the view, as the typed text has to be stored and also
    // shown.
    EXPECT_EQ(cell->Value.ToText(vfcTextDisplay), "Входная дверь");
    EXPECT_EQ(Shown(r, 0), (QStringList{"Входная дверь"}));
}

TEST_F(GridRenderer, AnEnteredValueReachesTheCellOnlyWhenItConvertsAndDiffers)
{
    auto* time = Column("Время", 0);
    Row(0, {{time, "—"}});
    auto* descriptor = GiveCellsEditor<TVfpEditorDateTime>();
    Change(descriptor, [](TVfpEditorDateTime& d) { d.DateTimeType = 3; });
    Render();
    TVfpGridItemField* cell = Instances<TVfpGridItemField>().front();
    using F = TVprGridItemFieldsRenderer;

    // A time of the wrong shape is refused and the cell keeps its value.
    EXPECT_THROW(F::StoreCellValue(*App, TVfcVariant::FromString("1:2:3"), descriptor, *cell), EConvertError);
    EXPECT_EQ(cell->Value.ToText(vfcTextDisplay), "—");

    EXPECT_TRUE(F::StoreCellValue(*App, TVfcVariant::FromString("01:30"), descriptor, *cell));
    // Times are stored as a fraction of a day: 01:30 is 5400 seconds of 86400, which is 0.0625.
    EXPECT_DOUBLE_EQ(TVfcDataAccessorDateTime::GetValue(cell->Value), 5400.0 / 86400.0);
    // The same time again changes nothing and posts nothing.
    EXPECT_FALSE(F::StoreCellValue(*App, TVfcVariant::FromString("1:30"), descriptor, *cell));
}

TEST_F(GridRenderer, StateIconCellsHoldThePictureNotTheClassName)
{
    std::span<const std::uint8_t> bytes;
    ASSERT_TRUE(VprFindIconResource("Vek.Hardware.Presentation.Common.States", bytes));
    // The domain icon itself, as a state column's expression yields it.
    TVfaIcon domainIcon;
    domainIcon.Data.assign(bytes.begin(), bytes.end());
    // The icon is a local that was never stored; the accessor takes its address, so the value is
    // converted while the icon is alive.
    const QVariant domain = TVprGridRenderer::CellValue(TVfcDataAccessorInstance::FromValue(&domainIcon));
    ASSERT_EQ(domain.typeId(), QMetaType::QIcon);
    EXPECT_FALSE(domain.value<QIcon>().isNull());
    TVfaIcon noPicture;
    // An icon without data gives an invalid QVariant, not an empty QIcon, so "no picture" can be
    // tested with isValid.
    EXPECT_FALSE(TVprGridRenderer::CellValue(TVfcDataAccessorInstance::FromValue(&noPicture)).isValid());

    // Model icons in the cells of a shown grid: one named by its resource, one
    // without a usable picture, which shows nothing rather than its class.
    auto* named = Add(std::make_unique<TVfpIcon>());
    Change(named, [](TVfpIcon& i) { i.ResourceName = "Vek.Hardware.Presentation.Common.States"; });
    auto* empty = Add(std::make_unique<TVfpIcon>());
    auto* state = Column("Тампер", 0);
    Change(state, [](TVfpGridField& f) { f.ViewType = TVfpGridField::ViewIcon; });
    int order = 0;
    for (TVfpIcon* icon : {named, empty})
        VfcInTransaction(Server, [&] {
            // The Row helper stores only strings, so rows whose cells hold an icon instance are
            // built by hand. Order runs 0, 1, which makes the named icon record 0 and the empty
            // one record 1.
            auto item = std::make_unique<TVfpGridItem>(Grid);
            item->Order = order++;
            TVfpGridItem* row = Server.AddInstance(std::move(item));
            auto cell = std::make_unique<TVfpGridItemField>(row, state);
            cell->SetValue(TVfcDataAccessorInstance::FromValue(icon));
            Server.AddInstance(std::move(cell));
        });
    auto* r = Render();
    ASSERT_EQ(r->Data().RecordCount(), 2);
    const QVariant shown = r->Data().Value(0, 0);
    ASSERT_EQ(shown.typeId(), QMetaType::QIcon);
    EXPECT_FALSE(shown.value<QIcon>().isNull());
    EXPECT_FALSE(r->Data().Value(1, 0).isValid());
    // Neither cell has display text, so a class name cannot appear beside the picture or in place
    // of it.
    EXPECT_EQ(Shown(r, 0), (QStringList{"", ""}));
}

TEST_F(GridRenderer, AddressCellsShowAndEditDottedTextInTheModelsByteOrder)
{
    Change(Grid, [](TVfpGrid& g) { g.ReadOnly = false; });
    auto* address = Column("Адрес", 0);
    Change(address, [](TVfpGridField& f) { f.ViewType = TVfpGridField::ViewIPAddress; });
    // The first octet is the lowest byte; 255.255.255.240 is a negative number.
    auto ipv4 = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        return static_cast<std::int32_t>(a | b << 8 | c << 16 | d << 24);
    };
    VfcInTransaction(Server, [&] {
        int order = 0;
        for (std::int32_t value : {ipv4(192, 168, 1, 20), ipv4(255, 255, 255, 240)}) {
            auto item = std::make_unique<TVfpGridItem>(Grid);
            item->Order = order++;
            TVfpGridItem* row = Server.AddInstance(std::move(item));
            auto cell = std::make_unique<TVfpGridItemField>(row, address);
            cell->SetValue(TVfcDataAccessorOrdinal32S::FromValue(value));
            Server.AddInstance(std::move(cell));
        }
    });
    GiveCellsEditor<TVfpEditorIPAddress>();
    auto* r = Render();
    EXPECT_EQ(Shown(r, 0), (QStringList{"192.168.1.20", "255.255.255.240"}));
    r->Data().SetSearchText(QStringLiteral("168.1"));
    EXPECT_EQ(r->Data().rowCount(), 1);
    r->Data().SetSearchText({});

    TVfpGridItemField* cell = nullptr;
    for (auto* c : Instances<TVfpGridItemField>())
        if (c->Value.ToInteger() == ipv4(192, 168, 1, 20)) cell = c;
    ASSERT_NE(cell, nullptr);
    OpenCellEditor(r, 0, 0);
    auto* editor = r->Table()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("192.168.1.20"));

    // Half an address keeps the value the cell had.
    editor->setText(QStringLiteral("10.0.0"));
    // Called on the delegate directly, which stores the text but leaves the editor open, so the
    // full address can be typed into the same widget below.
    r->Table()->itemDelegate()->setModelData(editor, &r->Data(), r->Data().index(0, 0));
    Flush();
    EXPECT_EQ(cell->Value.ToInteger(), ipv4(192, 168, 1, 20));

    editor->setText(QStringLiteral("10.0.0.254"));
    QTest::keyClick(editor, Qt::Key_Return);
    Flush();
    EXPECT_EQ(cell->Value.ToInteger(), ipv4(10, 0, 0, 254));
    EXPECT_EQ(Shown(r, 0).front(), QStringLiteral("10.0.0.254"));
}

TEST_F(GridRenderer, IconCellButtonsPostTheirRequestsForTheCell)
{
    Change(Grid, [](TVfpGrid& g) { g.ReadOnly = false; });
    auto* icon = Column("Иконка", 0);
    Row(0, {{icon, ""}});
    TVfpEditor* descriptor = GiveCellsEditor<TVfpEditorIcon>();
    auto* r = Render();
    TVfpGridItemField* cell = Instances<TVfpGridItemField>().front();
    OpenCellEditor(r, 0, 0);
    auto* buttons = r->Table()->findChild<TVprEditorButtons*>();
    ASSERT_NE(buttons, nullptr);
    // The button at index 2 is the one that asks for the icon's removal.
    QTest::mouseClick(buttons->Button(2), Qt::LeftButton);
    Flush();
    const auto removed = Instances<TVfpIconRemoveEvent>();
    ASSERT_EQ(removed.size(), 1u);
    // The sender is the cell, not the grid, so the receiver knows which icon is meant; the
    // descriptor comes along as the editor.
    EXPECT_EQ(removed[0]->Sender, cell);
    EXPECT_EQ(removed[0]->Editor, descriptor);
}

TEST_F(GridRenderer, ACardsValueIsEditedWhereItIsShown)
{
    Change(Grid, [](TVfpGrid& g) {
        g.ReadOnly = false;
        g.Behaviour = TVfpGrid::Card;
    });
    auto* section = Add(std::make_unique<TVfpGridField>(Grid, true));
    Change(section, [](TVfpGridField& f) { f.Caption = "Основные"; });
    auto* name = Column("Название", 0);
    // Row 1 puts the value line beneath the section title.
    Change(name, [](TVfpGridField& f) { f.RowIndex = 1; });
    Row(0, {{name, "Вход"}});
    GiveCellsEditor<TVfpEditorString>();
    auto* r = Render(QSize(500, 200));
    ASSERT_NE(r->Cards(), nullptr);
    // The value line lies below the section title: find it by scanning the card.
    TVprCardView::TValueAt value;
    // Goes down the card in steps of 2 pixels at x = 300 until a value is hit; Record stays
    // negative over the title and gaps. The loop stops at the first hit, so `value` keeps that
    // line's rectangle for the clicks below.
    for (int y = 0; y < 100 && value.Record < 0; y += 2) value = r->Cards()->ValueAt(QPoint(300, y));
    ASSERT_EQ(value.Record, 0);
    QTest::mouseClick(r->Cards()->viewport(), Qt::LeftButton, {}, value.Rect.center());
    Flush();
    auto* editor = qobject_cast<QLineEdit*>(r->Cards()->Editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Вход"));
    editor->setText(QStringLiteral("Входная дверь"));
    QTest::keyClick(editor, Qt::Key_Return);
    Flush();
    TVfpGridItemField* cell = Instances<TVfpGridItemField>().front();
    EXPECT_EQ(cell->Value.ToText(vfcTextDisplay), "Входная дверь");
    EXPECT_FALSE(r->Cards()->Editing());

    // Escape leaves the value as it was.
    QTest::mouseClick(r->Cards()->viewport(), Qt::LeftButton, {}, value.Rect.center());
    // The first editor closed on Return, so its pointer must not be used again; the second click
    // opens another one.
    editor = qobject_cast<QLineEdit*>(r->Cards()->Editor());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Не то"));
    QTest::keyClick(editor, Qt::Key_Escape);
    Flush();
    EXPECT_EQ(cell->Value.ToText(vfcTextDisplay), "Входная дверь");
}

TEST_F(GridRenderer, TableShownAsACardListsNameAndValueLinesInRowOrder)
{
    Change(Grid, [](TVfpGrid& g) { g.Behaviour = TVfpGrid::TableAsCard; });
    auto* caption = Column("Имя", 0);
    auto* value = Column("Значение", 1);
    // Stored in the opposite sequence to their Order, so the expected list shows that lines are
    // sorted by Order and not by time of insertion.
    Row(1, {{caption, "Задержка"}, {value, "30 с"}});
    Row(0, {{caption, "Номер"}, {value, "3"}});
    auto* r = Render();
    ASSERT_NE(r->Cards(), nullptr);
    EXPECT_EQ(Shown(r, 0), (QStringList{"Номер", "Задержка"}));
}

} // namespace
} // namespace Vek
