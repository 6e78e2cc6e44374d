/*
 * Checks tool bar rendering at two levels: first the plain width functions, then the renderer,
 * driven through a model of bar, section and groups. The renderer tests fill the model, call
 * Render() to put the bar on a form, and then work in one of two directions. Either they act on
 * the Qt controls and look at the events and values that reach the model, or they change the model
 * and look at the widgets. The file opener and the clock are static hooks of the renderer, so a
 * test may replace them and the fixture puts them back.
 */
#include "Frameworks/PresentationRendering/Renderers/ToolBar.h"

#include "Frameworks/PresentationRendering/Qt/TestApplication.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace Vek {
namespace {

TEST(ToolBarRendererMetrics, SizesScaleTheBaseWidth)
{
    // Code 0 keeps the base width, 1 doubles it, 2 halves it and 3 quarters it.
    EXPECT_EQ(ScaleToolWidth(60, 0), 60);
    EXPECT_EQ(ScaleToolWidth(60, 1), 120);
    EXPECT_EQ(ScaleToolWidth(130, 2), 65);
    // A quarter of 130 is 32.5; the fraction is dropped, not rounded up.
    EXPECT_EQ(ScaleToolWidth(130, 3), 32);
    // A code outside 0 to 3 falls back to the base width instead of failing.
    EXPECT_EQ(ScaleToolWidth(60, 9), 60);
}

TEST(ToolBarRendererMetrics, ComboIsAsWideAsItsEntriesUpTo390Pixels)
{
    EnsureTestApplication();
    QComboBox combo;
    // Without entries there is nothing to measure, so the base width of 60 stands.
    FitToolCombo(&combo, 60);
    EXPECT_EQ(combo.width(), 60);
    combo.addItem(QStringLiteral("Все разделы"));
    FitToolCombo(&combo, 60);
    // The widest entry must fit with at least 25 pixels to spare beside its text.
    EXPECT_GE(combo.width(), combo.fontMetrics().horizontalAdvance(QStringLiteral("Все разделы")) + 25);
    // This policy makes sizeHint() follow the entries, which gives Qt's own idea of the needed
    // width to compare with the one already set.
    combo.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    EXPECT_GE(combo.width(), combo.sizeHint().width());
    // 300 wide letters need far more than 390 pixels in a readable font, so the upper limit
    // decides from here on.
    combo.addItem(QString(300, u'Ш'));
    FitToolCombo(&combo, 120);
    EXPECT_EQ(combo.width(), 390);
    // The limit also beats the base width: asked for 1000, the combo still gets 390.
    FitToolCombo(&combo, 1000);
    EXPECT_EQ(combo.width(), 390);
}

} // namespace
} // namespace Vek

// ---------------------------------------------------------------- the renderer

#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Qt/Popup.h"
#include "Frameworks/PresentationRendering/Qt/ToolBar.h"
#include "Frameworks/PresentationRendering/Renderers/Control/Editors.h"
#include "Frameworks/PresentationRendering/Renderers/Grids.h"
#include "Frameworks/PresentationRendering/Renderers/Layouts.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace Vek {
namespace {

// Builds the smallest useful bar, one section holding two groups, and leaves the items to the
// tests. The helpers hand new instances to Add() and return plain pointers, so tests can go on
// using an instance after giving up its ownership.
class ToolBarRendererTest : public Testing::RenderingFixture {
protected:
    void SetUp() override
    {
        RenderingFixture::SetUp();
        // Done before the test body, so the registration is in place when Render() creates the
        // controls.
        RegisterEditorRenderers();
        Bar = Add(std::make_unique<TVfpToolBar>());
        Section = Add(std::make_unique<TVfpToolSection>(Bar, 0, true));
        Group = Add(std::make_unique<TVfpToolGroup>(Section, 0));
        // Items in this group are expected at the right edge of the bar, whatever their own order
        // is.
        LastGroup = Add(std::make_unique<TVfpToolGroup>(Section, TVfpToolGroup::OrderLast));
    }
    void TearDown() override
    {
        // The hooks are static and outlive the test. The export test installs lambdas that capture
        // its locals by reference, so leaving them in place would give later tests dangling
        // references.
        TVprToolBarRenderer::OpenFile = SavedOpen;
        TVprToolBarRenderer::Now = SavedNow;
        RenderingFixture::TearDown();
    }

    template <class T>
    T* AddItem(TVfpToolGroup* group, const char* caption, std::int32_t order)
    {
        // Caption and order are set before the hand-over, so the instance is complete when it is
        // added and needs no change notice.
        auto item = std::make_unique<T>(group);
        item->Caption = caption;
        item->Order = order;
        return Add(std::move(item));
    }
    // Items are numbered from 0 in the order of the list, so {"Отчёт", "Журнал"} gives orders 0
    // and 1. An empty list is allowed and makes a lookup without choices.
    TVfpEditorLookup* AddLookup(std::initializer_list<const char*> captions, std::uint8_t orderType = 1)
    {
        auto* lookup = Add(std::make_unique<TVfpEditorLookup>(orderType));
        std::int32_t order = 0;
        for (const char* caption : captions) {
            auto item = std::make_unique<TVfpEditorLookupItem>(lookup);
            item->Caption = caption;
            item->Order = order++;
            Add(std::move(item));
        }
        return lookup;
    }
    // Tests write model fields directly before this call; afterwards they go through Change(), so
    // that the renderer hears of it.
    TVprToolBarRenderer* Render()
    {
        ShowOnForm(Bar);
        return RendererOf<TVprToolBarRenderer>(Bar);
    }

    TVfpToolBar* Bar = nullptr;
    TVfpToolSection* Section = nullptr;
    TVfpToolGroup* Group = nullptr;
    TVfpToolGroup* LastGroup = nullptr;
    // Copied while the fixture object is constructed, which is before a test body can replace the
    // hooks.
    std::function<void(const QString&)> SavedOpen = TVprToolBarRenderer::OpenFile;
    std::function<QDateTime()> SavedNow = TVprToolBarRenderer::Now;
};

TEST_F(ToolBarRendererTest, ItemsTakeTheirControlsAndTheLastGroupStandsAtTheRight)
{
    TVfpToolButton* add = AddItem<TVfpToolButton>(Group, "Добавить", 0);
    add->ShowCaption = true;
    AddItem<TVfpToolBoolean>(Group, "Фильтр", 1);
    auto* choice = AddItem<TVfpToolEditor>(Group, "Вид", 2);
    // The second caption is long enough to push the combo to ToolComboMaxWidth, which is checked
    // below.
    choice->Editor = AddLookup({"Все", "Только тревоги, пожары, неисправности и все прочие события за месяц и год"});
    TVfpToolButton* help = AddItem<TVfpToolButton>(LastGroup, "Справка", 0);
    help->ShowCaption = true;

    TVprToolBarRenderer* renderer = Render();
    ASSERT_NE(renderer, nullptr);
    TVprToolBar* bar = renderer->BarOf(Section);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->height(), ToolBarHeight);
    // Three items come from Group and one from LastGroup; both groups share the bar of their
    // section.
    EXPECT_EQ(bar->ItemCount(), 4);
    EXPECT_EQ(renderer->Control()->height(), ToolBarHeight);

    auto* button = qobject_cast<QPushButton*>(renderer->ItemOf(add)->Control());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Добавить"));
    EXPECT_EQ(button->height(), ToolButtonHeight);
    auto* combo = qobject_cast<QComboBox*>(renderer->ItemOf(choice)->Control());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->width(), ToolComboMaxWidth);

    // A known width is forced and the layout rerun by hand, so the positions below can be
    // computed.
    bar->resize(900, bar->height());
    bar->Relayout();
    TVprToolItem* right = renderer->ItemOf(help);
    // The last item ends 4 pixels before the bar's edge, at 896 of 900.
    EXPECT_EQ(right->X() + right->FullWidth(), 900 - 4);
    EXPECT_GT(right->X(), renderer->ItemOf(choice)->X());
}

TEST_F(ToolBarRendererTest, ClicksComeBackAsEventsAndTwoStateButtonsAsValues)
{
    TVfpToolButton* add = AddItem<TVfpToolButton>(Group, "Добавить", 0);
    TVfpToolBoolean* filter = AddItem<TVfpToolBoolean>(Group, "Фильтр", 1);
    TVprToolBarRenderer* renderer = Render();

    static_cast<QAbstractButton*>(renderer->ItemOf(add)->Control())->click();
    auto clicks = Instances<TVfpToolButtonClickEvent>();
    ASSERT_EQ(clicks.size(), 1u);
    // The event names the bar as its sender; the button comes in a field of its own. Selected
    // stays null because this button has no lookup.
    EXPECT_EQ(clicks[0]->Sender, Bar);
    EXPECT_EQ(clicks[0]->Button, add);
    EXPECT_EQ(clicks[0]->Selected, nullptr);

    // A two-state button writes its new state straight into the model's Value.
    static_cast<QAbstractButton*>(renderer->ItemOf(filter)->Control())->click();
    EXPECT_TRUE(filter->Value);
    // The way back: a change made in the model must uncheck the widget.
    Change(filter, [](TVfpToolBoolean& b) { b.Value = false; });
    EXPECT_FALSE(static_cast<QAbstractButton*>(renderer->ItemOf(filter)->Control())->isChecked());
}

TEST_F(ToolBarRendererTest, AButtonWithChoicesPostsTheChosenOne)
{
    TVfpToolButton* empty = AddItem<TVfpToolButton>(Group, "Пусто", 0);
    empty->Lookup = AddLookup({});
    TVfpToolButton* print = AddItem<TVfpToolButton>(Group, "Печать", 1);
    print->Lookup = AddLookup({"Отчёт", "Журнал"}, 1);
    TVprToolBarRenderer* renderer = Render();

    // A lookup without items opens no popup and posts no click either.
    static_cast<QAbstractButton*>(renderer->ItemOf(empty)->Control())->click();
    EXPECT_EQ(renderer->Popup(), nullptr);
    EXPECT_TRUE(Instances<TVfpToolButtonClickEvent>().empty());

    static_cast<QAbstractButton*>(renderer->ItemOf(print)->Control())->click();
    ASSERT_NE(renderer->Popup(), nullptr);
    ASSERT_EQ(renderer->Popup()->ButtonCount(), 2);
    EXPECT_EQ(renderer->Popup()->Button(1)->text(), QStringLiteral("Журнал"));
    // Opening the popup is not yet a click; the event comes when a choice is made.
    EXPECT_TRUE(Instances<TVfpToolButtonClickEvent>().empty());
    renderer->Popup()->Button(1)->click();
    const auto clicks = Instances<TVfpToolButtonClickEvent>();
    ASSERT_EQ(clicks.size(), 1u);
    ASSERT_NE(clicks[0]->Selected, nullptr);
    EXPECT_EQ(clicks[0]->Selected->Caption, "Журнал");
    // The choice is also kept in the lookup, as the same instance the event carries.
    EXPECT_EQ(print->Lookup->SelectedItem, clicks[0]->Selected);
}

TEST_F(ToolBarRendererTest, HiddenSectionsAndHiddenItemsTakeNoHeight)
{
    TVfpToolButton* only = AddItem<TVfpToolButton>(Group, "Один", 0);
    TVprToolBarRenderer* renderer = Render();
    EXPECT_EQ(renderer->Control()->height(), ToolBarHeight);

    Change(only, [](TVfpToolButton& b) { b.Hidden = true; });
    // The height is read after Flush(), once the change has been worked off.
    Flush();
    EXPECT_EQ(renderer->Control()->height(), 0);
    // The item is shown again before the section is hidden, so the zero height below is owed to
    // the section alone.
    Change(only, [](TVfpToolButton& b) { b.Hidden = false; });
    Change(Section, [](TVfpToolSection& s) { s.Hidden = true; });
    Flush();
    EXPECT_EQ(renderer->Control()->height(), 0);
}

TEST_F(ToolBarRendererTest, TypedTextIsCorrectedAndStoredInTheItem)
{
    auto* search = AddItem<TVfpToolEditor>(Group, "Найти", 0);
    search->Editor = Add(std::make_unique<TVfpEditorString>(TVfpEditorString::NotEmpty));
    search->Value = TVfcDataAccessorString::FromValue("зона");
    TVprToolBarRenderer* renderer = Render();
    auto* edit = qobject_cast<QLineEdit*>(renderer->ItemOf(search)->Control());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("зона"));
    EXPECT_EQ(edit->width(), ToolTextWidth);

    // setText() does not emit editingFinished in Qt, so the end of the typing is signalled by
    // hand.
    edit->setText(QStringLiteral("шлейф"));
    emit edit->editingFinished();
    EXPECT_EQ(search->Value.ToText(), "шлейф");
    edit->clear();
    emit edit->editingFinished();
    EXPECT_EQ(edit->text(), QStringLiteral("шлейф")); // an empty text is refused
    EXPECT_EQ(search->Value.ToText(), "шлейф");
}

TEST_F(ToolBarRendererTest, NumbersAndDatesAreCorrectedAndStored)
{
    auto* count = AddItem<TVfpToolEditor>(Group, "Число", 0);
    auto* line = Add(std::make_unique<TVfpEditorIntegerLine>(TVfpEditorIntegerLine::Decimal));
    // The interval belongs to the line editor and allows 1 to 10.
    Add(std::make_unique<TVfpEditorIntegerInterval>(line, 1, 10));
    count->Editor = line;
    // The double size shows up as twice the standard spin box width.
    count->Size = TVfpToolEditor::SizeDouble;
    count->Value = TVfcDataAccessorOrdinal32S::FromValue(5);
    auto* day = AddItem<TVfpToolEditor>(Group, "День", 1);
    auto* dateEditor = Add(std::make_unique<TVfpEditorDateTime>(TVfpEditorDateTime::DateOnly));
    dateEditor->MinBoundType = vfpBoundInclusive;
    dateEditor->MinValue = 45000;
    day->Editor = dateEditor;
    day->Value = TVfcDataAccessorDateTime::FromValue(45010);
    TVprToolBarRenderer* renderer = Render();

    auto* spin = qobject_cast<QSpinBox*>(renderer->ItemOf(count)->Control());
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->width(), 2 * ToolSpinWidth);
    EXPECT_EQ(spin->value(), 5);
    // 15 lies above the interval, so widget and model must both end at 10.
    spin->setValue(15);
    emit spin->editingFinished();
    EXPECT_EQ(spin->value(), 10);
    EXPECT_EQ(count->Value.ToInteger(), 10);
    // Storing the corrected number must not change the kind of the value.
    EXPECT_EQ(count->Value.Kind, vfcKindOrdinal32S);

    auto* date = qobject_cast<QDateTimeEdit*>(renderer->ItemOf(day)->Control());
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->width(), ToolDateWidth);
    // Dates are day numbers counted from 30 December 1899, so 45010 is 25 March 2023. Five days
    // later is 45015, checked below.
    EXPECT_EQ(date->date(), QDate(2023, 3, 25));
    date->setDate(QDate(2023, 3, 30));
    emit date->editingFinished();
    EXPECT_DOUBLE_EQ(TVfcDataAccessorDateTime::GetValue(day->Value), 45015);
}

TEST_F(ToolBarRendererTest, ExportWritesTheGridIntoTheDocumentsFolderUnderOneNamePerSecond)
{
    QStandardPaths::setTestModeEnabled(true);
    VprRegisterLayoutRenderers();
    auto* grid = Add(std::make_unique<TVfpGrid>(true));
    auto field = std::make_unique<TVfpGridField>(grid);
    field->Caption = "Зона";
    TVfpGridField* column = Add(std::move(field));
    VfcInTransaction(Server, [&] {
        TVfpGridItem* row = Server.AddInstance(std::make_unique<TVfpGridItem>(grid));
        auto cell = std::make_unique<TVfpGridItemField>(row, column);
        cell->SetValue(TVfcDataAccessorString::FromValue("Вход"));
        Server.AddInstance(std::move(cell));
    });
    // The grid is not placed on the form with the bar, so its renderer is created here, without a
    // parent.
    TVprAbstractRenderer* gridRenderer = App->CreateRenderer(nullptr, grid);
    ASSERT_NE(dynamic_cast<TVprGridRenderer*>(gridRenderer), nullptr);
    auto* saveAs = AddItem<TVfpToolButtonSaveAs>(Group, "Сохранить", 0);
    Change(saveAs, [&](TVfpToolButtonSaveAs& b) {
        b.SetControl(grid);
        b.FileName = "События";
    });
    TVprToolBarRenderer* renderer = Render();
    std::vector<QString> opened;
    // Records the path instead of opening the file.
    TVprToolBarRenderer::OpenFile = [&](const QString& path) { opened.push_back(path); };
    const QDateTime moment(QDate(2026, 12, 12), QTime(9, 5, 7));
    // A frozen clock fixes the time in the file name: 9:05:07 becomes 09_05_07, padded with zeros.
    TVprToolBarRenderer::Now = [&] { return moment; };

    // Two exports within the same second share one name. The second replaces the first, which is
    // why the file holds the grid once.
    for (int round = 0; round < 2; ++round) {
        static_cast<QAbstractButton*>(renderer->ItemOf(saveAs)->Control())->click();
        ASSERT_NE(renderer->Popup(), nullptr);
        ASSERT_EQ(renderer->Popup()->ButtonCount(), 4);
        // The fourth choice is the one that writes a .csv file.
        renderer->Popup()->Button(3)->click();
        EXPECT_EQ(renderer->Popup(), nullptr);
    }
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], opened[1]);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("VEK/События (2026_12_12_09_05_07).csv"))) << opened[0].toStdString();
    QFile file(opened[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The captions come first, then the rows, and both lines end with CR LF, the last one
    // included.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("Зона\r\nВход\r\n"));
    file.close();
    QFile::remove(opened[0]);
    QStandardPaths::setTestModeEnabled(false);
}

} // namespace
} // namespace Vek
