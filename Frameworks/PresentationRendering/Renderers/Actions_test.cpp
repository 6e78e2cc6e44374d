// The ribbon built from the actions of the presentation store.
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"

#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/PresentationRendering/Qt/Ribbon.h"
#include "Frameworks/PresentationRendering/Renderers/Actions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QStyle>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTest>

namespace Vek {
namespace {

// Each test fills the presentation store first, builds the manager over it, then changes the store
// or plays the user. The manager queues its update of the ribbon, so a test calls Flush after a
// change and before it looks at bars, items or stored events.
class ActionManager : public Testing::RenderingFixture {
protected:
    TVfpAction* Action(const char* menu, const char* group, std::uint8_t order, const char* category = "")
    {
        return Add(std::make_unique<TVfpAction>(category, true, group, menu, order, true));
    }
    TVfpActionControl* Button(TVfpAction* action, const char* caption, std::uint8_t order)
    {
        // The editor goes into the store before the control that points to it, and both go in one
        // transaction, so the control never stands there without its editor.
        return VfcInTransaction(Server, [&] {
            TVfpEditor* editor = Server.AddInstance(std::make_unique<TVfpEditorButton>());
            return Server.AddInstance(std::make_unique<TVfpActionControl>(action, TVfpActionControl::RunsAction, caption,
                                                                           editor, true, "", nullptr, order, false, true, 0));
        });
    }
    std::unique_ptr<TVprActionManager> Make()
    {
        // The actions added so far must be picked up by the constructor itself. Flush then runs
        // the queued arranging, so the caller gets a ribbon with its bars already in order.
        auto manager = std::make_unique<TVprActionManager>(*App, &Window);
        Flush();
        return manager;
    }
    QStringList Captions(TVprRibbonBar* bar)
    {
        // Captions come in the order of the bar's links, so comparing the list checks the sorting
        // as well as the content.
        QStringList out;
        for (const auto& l : bar->Links()) out << l.Item->Caption();
        return out;
    }
};

TEST_F(ActionManager, KeysOrderTheItemsAndAnEmptyMenuGoesToTheHomeTab)
{
    // The action that must come last is created first, so an order taken from creation would fail
    // here. The action's order outweighs the control's: 2 x 256 + 0 = 512 stands after 1 x 256 + 5
    // = 261, though 5 is greater than 0.
    auto* second = Action("", "Файл", 2);
    auto* first = Action("", "Файл", 1);
    Button(second, "Открыть", 0); // key 512
    Button(first, "Создать", 5);  // key 261
    auto manager = Make();
    TVprRibbon* ribbon = manager->Ribbon();
    ASSERT_EQ(ribbon->TabCount(), 1);
    EXPECT_EQ(ribbon->TabCaption(0), QStringLiteral("Главная"));
    // With a single tab there is nothing to choose between, so its header stays hidden; the second
    // tab added below brings the headers up.
    EXPECT_FALSE(ribbon->TabHeadersVisible());
    TVprRibbonBar* bar = ribbon->FindBar(QStringLiteral("Файл"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Captions(bar), (QStringList{"Создать", "Открыть"}));

    // This action gets no control and so gives the bar no item. The button of the next one, added
    // while the manager is already running, is what brings the new tab.
    Action("Вид", "Окна", 1);
    auto* view = Action("Вид", "Окна", 1);
    Button(view, "Сетка", 0);
    Flush();
    EXPECT_EQ(ribbon->TabCount(), 2);
    EXPECT_TRUE(ribbon->TabHeadersVisible());
}

TEST_F(ActionManager, SameCategoryFoldsIntoADropDownAndRemovingOneLeavesAPlainButton)
{
    // Folding needs the same category in the same bar; the two actions differ in order, which does
    // not keep them apart.
    auto* a = Action("", "Устройство", 1, "Чтение");
    auto* b = Action("", "Устройство", 2, "Чтение");
    Button(a, "Вычитать конфигурацию", 0);
    auto* second = Button(b, "Вычитать журнал", 0);
    auto manager = Make();
    TVprRibbonBar* bar = manager->Ribbon()->FindBar(QStringLiteral("Устройство"));
    ASSERT_EQ(bar->LinkCount(), 1);
    EXPECT_EQ(bar->Link(0)->Kind(), TVprRibbonItem::DropDown);
    EXPECT_EQ(bar->Link(0)->Caption(), QStringLiteral("Чтение"));
    // With one control left there is nothing to fold: the drop-down gives way to a plain button,
    // and the caption changes from the category to the control's own. The bar still has an item,
    // so the pointer to it stays good.
    Delete(second);
    Flush();
    ASSERT_EQ(bar->LinkCount(), 1);
    EXPECT_EQ(bar->Link(0)->Kind(), TVprRibbonItem::Button);
    EXPECT_EQ(bar->Link(0)->Caption(), QStringLiteral("Вычитать конфигурацию"));
}

TEST_F(ActionManager, HiddenActionsHideTheirBarAndTheLastControlTakesBarAndTab)
{
    auto* a = Action("Сервис", "Журнал", 1);
    auto* control = Button(a, "События", 0);
    auto manager = Make();
    TVprRibbon* ribbon = manager->Ribbon();
    TVprRibbonBar* bar = ribbon->FindBar(QStringLiteral("Журнал"));
    ASSERT_NE(bar, nullptr);
    // Hiding the action keeps its control in the store, so the bar stays on the ribbon and is
    // merely hidden. It is removed, together with its tab, when the control itself is deleted
    // below.
    Change(a, [](TVfpAction& x) { x.Visible = false; });
    Flush();
    // The window is not shown in this test, so isVisible would be false for every bar. isHidden
    // tells whether the bar itself was hidden.
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(ribbon->GroupsVisible());
    Delete(control);
    Flush();
    // The bar is looked up by name again because the old pointer may not be used once its last
    // control is gone.
    EXPECT_EQ(ribbon->FindBar(QStringLiteral("Журнал")), nullptr);
    EXPECT_EQ(ribbon->TabCount(), 0);
}

TEST_F(ActionManager, ClickRunsTheActionAndAnAddressThatDoesNotParseStores0)
{
    auto* a = Action("", "Соединение", 1);
    Button(a, "Подключить", 0);
    auto* address = VfcInTransaction(Server, [&] {
        TVfpEditor* editor = Server.AddInstance(std::make_unique<TVfpEditorIPAddress>());
        return Server.AddInstance(std::make_unique<TVfpActionControl>(a, 2, "Адрес", editor, true, "", nullptr, 1, false,
                                                                       true, 120));
    });
    auto manager = Make();
    TVprRibbonBar* bar = manager->Ribbon()->FindBar(QStringLiteral("Соединение"));
    // The cast relies on the sort keys: the button has 1 x 256 + 0 = 256 and the address field 1 x
    // 256 + 1 = 257, so the button is link 0.
    auto* button = static_cast<TVprRibbonButton*>(bar->Link(0));
    button->Action()->trigger();
    Flush();
    auto runs = Instances<TVfpActionExecuteEvent>();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->Sender, a);

    auto* field = static_cast<TVprRibbonField*>(manager->ItemOf(address));
    auto* edit = static_cast<QLineEdit*>(field->Editor());
    // The user types into the focused field.
    Window.show();
    QApplication::setActiveWindow(&Window);
    edit->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("0.0.0.0"));
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("10.0.0.7"));
    Flush();
    // The first number of the address sits in the lowest byte: 10 gives 0x0A, the two zeros fill
    // the middle bytes and 7 goes to the top, which makes 0x0700000A.
    EXPECT_EQ(static_cast<std::uint32_t>(address->Value.ToInteger()), 0x0700000Au);
    edit->clear();
    // A lone "1" is not a full address. The value must fall to 0 and not keep the 0x0700000A
    // stored before.
    QTest::keyClicks(edit, QStringLiteral("1"));
    Flush();
    EXPECT_EQ(address->Value.ToInteger(), 0);
}

// The main commands answer their keys as a click does, their hints name the
// key, a list of one category opens on its key, and a disabled command
// answers nothing.
TEST_F(ActionManager, KeysRunTheirCommandsAndTheHintsNameThem)
{
    auto* save = Action("", "Файл", 1);
    Button(save, "Сохранить", 0);
    auto* first = Action("", "Файл", 0, "Новый");
    auto* second = Action("", "Файл", 0, "Новый");
    Button(first, "Панель", 0);
    Button(second, "Приёмник", 1);
    auto manager = Make();
    // Both controls of the category answer with the same key. Since they are folded, neither
    // button takes it and the drop-down does. The function is set after the items were made, so
    // the Flush below is needed before the hints are read.
    manager->SetShortcuts([](const TVfpAction& action, const TVfpActionControl& control) -> QList<QKeySequence> {
        if (action.Category == "Новый") return {QKeySequence(Qt::CTRL | Qt::Key_N)};
        if (control.Caption == "Сохранить") return {QKeySequence(Qt::CTRL | Qt::Key_S)};
        return {};
    });
    Flush();
    TVprRibbonBar* bar = manager->Ribbon()->FindBar(QStringLiteral("Файл"));
    ASSERT_NE(bar, nullptr);
    TVprRibbonItem* drop = nullptr;
    TVprRibbonButton* button = nullptr;
    // The items are told apart by kind, so the test does not depend on their places in the bar.
    for (const auto& l : bar->Links()) {
        if (l.Item->Kind() == TVprRibbonItem::DropDown) drop = l.Item;
        else button = static_cast<TVprRibbonButton*>(l.Item);
    }
    ASSERT_NE(drop, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->Action()->toolTip().endsWith(QStringLiteral("(Ctrl+S)"))) << button->Action()->toolTip().toStdString();
    EXPECT_EQ(drop->Widget()->toolTip(), QStringLiteral("Новый (Ctrl+N)"));

    Window.show();
    Window.activateWindow();
    // A window shortcut answers only while its window is active, so the keys are sent after the
    // window system has confirmed that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    QTest::keyClick(&Window, Qt::Key_S, Qt::ControlModifier);
    Flush();
    auto runs = Instances<TVfpActionExecuteEvent>();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->Sender, save);

    // The list of one category opens; none of its commands runs by itself.
    auto* list = static_cast<TVprRibbonDropDown*>(drop);
    bool opened = false;
    // The list runs its own loop while open: it is closed as soon as it shows.
    QObject::connect(list->Menu(), &QMenu::aboutToShow, list->Menu(), [&opened, list] {
        opened = true;
        // aboutToShow comes before the menu is visible, when closing it would have no effect. The
        // queued call waits for the menu's own event loop and closes it from there; without it the
        // test would hang in that loop.
        QMetaObject::invokeMethod(list->Menu(), &QMenu::close, Qt::QueuedConnection);
    });
    QTest::keyClick(&Window, Qt::Key_N, Qt::ControlModifier);
    QTRY_VERIFY(opened);
    Flush();
    // The one event is still the run from Ctrl+S, so opening the list has added none.
    EXPECT_EQ(Instances<TVfpActionExecuteEvent>().size(), 1u);

    // A disabled command answers nothing.
    Change(save, [](TVfpAction& x) { x.Enabled = false; });
    Flush();
    // The call is made directly because its result tells that the keys found no enabled control;
    // the count after it shows that no run was posted either.
    EXPECT_FALSE(manager->UseShortcut(QKeySequence(Qt::CTRL | Qt::Key_S)));
    EXPECT_EQ(Instances<TVfpActionExecuteEvent>().size(), 1u);
}

TEST_F(ActionManager, SpinValueBetweenIntervalsGoesToTheNearestBoundAndIsStored)
{
    auto* a = Action("", "Соединение", 1);
    auto* control = VfcInTransaction(Server, [&] {
        // The spin box gets one range from the lowest bound to the highest, 1 to 30, so the box
        // itself lets numbers from the gap between 10 and 20 through. The manager has to correct
        // them.
        auto* editor = Server.AddInstance(std::make_unique<TVfpEditorIntegerLine>());
        Server.AddInstance(std::make_unique<TVfpEditorIntegerInterval>(editor, 1, 10));
        Server.AddInstance(std::make_unique<TVfpEditorIntegerInterval>(editor, 20, 30));
        return Server.AddInstance(std::make_unique<TVfpActionControl>(a, 2, "Адрес", editor, true, "", nullptr, 0, false,
                                                                       true, 80));
    });
    auto manager = Make();
    auto* spin = static_cast<QSpinBox*>(static_cast<TVprRibbonField*>(manager->ItemOf(control))->Editor());
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 30);
    Window.show();
    QApplication::setActiveWindow(&Window);
    spin->setFocus();
    // The old text is selected so that the typed digits replace it and do not join it.
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("14"));
    // Return ends the editing. 14 lies 4 away from 10 and 6 away from 20, so it becomes 10, both
    // in the box and in the store.
    QTest::keyClick(spin, Qt::Key_Return);
    Flush();
    EXPECT_EQ(spin->value(), 10);
    EXPECT_EQ(control->Value.ToInteger(), 10);
}

// Buttons do not move under the pointer: a lookup keeps its width while its
// list fills, a toggle whose caption shortens keeps its width.
TEST_F(ActionManager, LookupsAndTogglesKeepTheirWidths)
{
    auto* a = Action("", "Соединение", 1);
    TVfpEditorLookup* lookup = nullptr;
    auto* port = VfcInTransaction(Server, [&] {
        lookup = Server.AddInstance(std::make_unique<TVfpEditorLookup>(1));
        return Server.AddInstance(std::make_unique<TVfpActionControl>(a, 2, "Порт", lookup, true, "", nullptr, 0, false,
                                                                       true, 60));
    });
    auto* toggle = VfcInTransaction(Server, [&] {
        TVfpEditor* editor = Server.AddInstance(std::make_unique<TVfpEditorBoolean>());
        return Server.AddInstance(std::make_unique<TVfpActionControl>(a, 1, "Разъединиться", editor, true, "", nullptr,
                                                                       1, false, true, 100));
    });
    auto manager = Make();
    Window.show();
    Flush();
    auto* combo = static_cast<QComboBox*>(static_cast<TVprRibbonField*>(manager->ItemOf(port))->Editor());
    QWidget* button = manager->ItemOf(toggle)->Widget();
    // Widths are taken after the window is shown and the update has run, when the layout has given
    // the widgets their real sizes.
    const int comboWidth = combo->width();
    const int buttonWidth = button->width();
    // The list is filled, its item selected and both controls updated in one transaction. The
    // port's caption stays the same, while the toggle's gets shorter, which would shrink a button
    // sized by its current text.
    VfcInTransaction(Server, [&] {
        auto* item = Server.AddInstance(std::make_unique<TVfpEditorLookupItem>(lookup));
        item->Caption = "Cordane (ttyUSB0) на шине";
        Server.UpdateInstance(item);
        lookup->SelectedItem = item;
        Server.UpdateInstance(lookup);
        port->Caption = "Порт";
        Server.UpdateInstance(port);
        toggle->Caption = "Связь";
        Server.UpdateInstance(toggle);
    });
    Flush();
    // A layout is redone by posted events, so these must run before the widths are compared;
    // otherwise the old sizes could pass unnoticed.
    QApplication::processEvents();
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->width(), comboWidth);
    EXPECT_EQ(button->width(), buttonWidth);
    // The box stays narrow, but its opened list must be wide enough to show the whole text of the
    // item.
    EXPECT_GE(combo->view()->minimumWidth(), combo->fontMetrics().horizontalAdvance(combo->itemText(0)));
}

// A toggle is as wide as its caption while down from the start: the first
// press widens nothing.
TEST_F(ActionManager, AToggleKeepsRoomForItsCaptionWhileDown)
{
    auto* a = Action("", "Соединение", 1);
    auto* toggle = VfcInTransaction(Server, [&] {
        TVfpEditor* editor = Server.AddInstance(std::make_unique<TVfpEditorBoolean>());
        auto* control = Server.AddInstance(std::make_unique<TVfpActionControl>(a, 1, "Соединиться", editor, true, "",
                                                                              nullptr, 1, false, true, 100));
        // The caption for the down state is known before the manager is made, so the button can
        // reserve room for the longer of its two captions at once.
        control->DownCaption = "Разъединиться";
        Server.UpdateInstance(control);
        return control;
    });
    auto manager = Make();
    Window.show();
    Flush();
    QApplication::processEvents();
    QWidget* button = manager->ItemOf(toggle)->Widget();
    const int width = button->width();
    // Caption and value change together, as they do when the toggle goes down, so the button shows
    // the longer text in its pressed state.
    VfcInTransaction(Server, [&] {
        toggle->Caption = "Разъединиться";
        toggle->Value = TVfcDataAccessorBoolean::FromValue(true);
        Server.UpdateInstance(toggle);
    });
    Flush();
    QApplication::processEvents();
    EXPECT_EQ(button->width(), width);
    // The longer caption shows whole within the button's frame.
    EXPECT_GE(width, button->fontMetrics().horizontalAdvance(QStringLiteral("Разъединиться")) +
                         2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
}

// Fields the user cannot change (a device's serial number) look read-only and
// take no focus.
TEST_F(ActionManager, ADisabledFieldLooksReadOnlyAndTakesNoFocus)
{
    auto* a = Action("", "Информация об устройстве", 1);
    auto* serial = VfcInTransaction(Server, [&] {
        TVfpEditor* editor = Server.AddInstance(std::make_unique<TVfpEditorString>());
        return Server.AddInstance(std::make_unique<TVfpActionControl>(a, 1, "Серийный номер", editor, false, "", nullptr,
                                                                       0, false, true, 120));
    });
    auto manager = Make();
    auto* edit = static_cast<QLineEdit*>(static_cast<TVprRibbonField*>(manager->ItemOf(serial))->Editor());
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);
    // The background takes the window's colour, so the field does not look like a place to type
    // in.
    EXPECT_EQ(edit->palette().color(QPalette::Base), edit->palette().color(QPalette::Window));
    // Enabling the control must undo all of this on the same widget: the test goes on using the
    // edit pointer taken before the change.
    VfcInTransaction(Server, [&] {
        serial->Enabled = true;
        Server.UpdateInstance(serial);
    });
    Flush();
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(edit->focusPolicy(), Qt::StrongFocus);
}

} // namespace
} // namespace Vek
