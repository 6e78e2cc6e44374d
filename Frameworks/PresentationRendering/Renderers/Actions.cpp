/*
 * Mirrors the action controls of the presentation store on a ribbon and carries the user's input
 * there back into the store. Store notifications add or remove ribbon items at once, while
 * captions, states and order wait for one postponed pass through Arrange and Refresh. In the other
 * direction a widget's signal reaches a handler such as StringChanged, which sets the control's
 * value and calls Post. Refreshing a widget can fire the same signals, so the handlers ignore
 * input while FApplying is above zero. The mapper leads from control to item, and the item's Tag
 * leads back.
 */
#include "Frameworks/PresentationRendering/Renderers/Actions.h"

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/Applying.h"
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationRendering/Qt/Ribbon.h"
#include "Frameworks/PresentationRendering/Renderers/Editors.h"
#include "Frameworks/PresentationRendering/Renderers/HeldKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QToolButton>
#include <QSpinBox>

#include <algorithm>
#include <climits>

namespace Vek {

namespace {

// The file dialogs the program asked for and has not shown yet.
std::vector<TObject*> FileDialogRequests(TVfcStorageAbstractClient& client)
{
    std::vector<TObject*> requests;
    for (TObject* o : client.GetInstances(TVfpDialogExecuteEvent::StaticClassInfo()))
        if (dynamic_cast<TVfpDialogFile*>(static_cast<TVfpDialogExecuteEvent*>(o)->Sender)) requests.push_back(o);
    return requests;
}

// A choice-only combo whose list is filled again each time it drops down.
class TLookupCombo : public QComboBox {
public:
    // Runs before the base class opens the list, so the popup is built from the fresh choices.
    std::function<void()> OnPopup;
    void showPopup() override
    {
        if (OnPopup) OnPopup();
        QComboBox::showPopup();
    }
};

// Characters a lookup of the ribbon has room for ("ttyUSB10").
constexpr int LookupCharacters = 8;

QString MenuOf(const TVfpAction* action)
{
    return action->Menu.empty() ? QString::fromUtf8(VprDefaultRibbonTab) : QString::fromStdString(action->Menu);
}

// Walks all lookup items of the store and keeps those pointing at this editor, as the editor has
// no list of its own to read here. Items with equal Order stay in the order the store gave them.
std::vector<TVfpEditorLookupItem*> LookupItems(TVfcStorageAbstractClient& client, const TVfpEditorLookup* lookup)
{
    std::vector<TVfpEditorLookupItem*> items;
    for (TObject* o : client.GetInstances(TVfpEditorLookupItem::StaticClassInfo())) {
        auto* item = static_cast<TVfpEditorLookupItem*>(o);
        if (item->Editor == lookup) items.push_back(item);
    }
    std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->Order < b->Order; });
    return items;
}

// A field the user cannot change looks so: the window's colour instead of the
// edit colour, no frame, and it takes no focus; the mouse still selects its
// text and its menu copies it.
void ShowReadOnly(QWidget* edit, bool readOnly)
{
    // An unset property reads as false, so a new editable field returns here and keeps its own
    // palette, focus policy and frame.
    if (edit->property("vekReadOnlyLook").toBool() == readOnly) return;
    edit->setProperty("vekReadOnlyLook", readOnly);
    QPalette palette = edit->palette();
    // The way back installs an empty palette, which lets the widget inherit its colours again
    // instead of keeping a copy.
    if (readOnly) palette.setBrush(QPalette::Base, palette.brush(QPalette::Window));
    else palette = QPalette();
    edit->setPalette(palette);
    edit->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->setFrame(!readOnly);
}

// A string is taken as it is; other kinds go through their display text.
std::string TextOf(const TVfcDataContainer& value)
{
    return value.Kind == vfcKindString ? std::get<std::string>(value.Value) : value.ToText(vfcTextDisplay);
}

} // namespace

TVprActionManager::TVprActionManager(TVprApplication& application, QWidget* form)
    : FApplication(application), FForm(form)
{
    VFC_ASSERT(form != nullptr);
    TVfcStorageAbstractClient& client = application.PresentationClient();
    auto subscribe = [&](const ClassInfo& cls, TVfcInstanceState state, TVfcNotificationHandler handler,
                         TVfcSubscription& subscription) {
        TVfcSubscriptionRequest::ForClass(cls).From(&client).OnState(state).WithOrigins(3).SubscribeWithOrigins(handler, subscription);
    };
    // The subscriptions come before the listing of existing controls below. AddControl skips a
    // control that already has an item, so one met both ways is not added twice.
    subscribe(TVfpAction::StaticClassInfo(), vfcInstanceChanged,
              TVfcNotificationHandler::Bind<&TVprActionManager::ActionChanged>(this), FActionChanged);
    const ClassInfo& control = TVfpActionControl::StaticClassInfo();
    subscribe(control, vfcInstanceCreated, TVfcNotificationHandler::Bind<&TVprActionManager::ControlCreated>(this),
              FControlCreated);
    subscribe(control, vfcInstanceChanged, TVfcNotificationHandler::Bind<&TVprActionManager::ControlChanged>(this),
              FControlChanged);
    subscribe(control, vfcInstanceDestroyed, TVfcNotificationHandler::Bind<&TVprActionManager::ControlRemoved>(this),
              FControlRemoved);
    // The store hands controls out in no fixed order: tabs and bars are made in
    // the controls' own order, so that they come out the same on every start.
    std::vector<TVfpActionControl*> controls;
    for (TObject* o : client.GetInstances(control)) controls.push_back(static_cast<TVfpActionControl*>(o));
    std::stable_sort(controls.begin(), controls.end(), [](auto* a, auto* b) {
        // The action's order weighs 256 times the control's: action 2 with control 5 gives 517,
        // behind action 1 with control 255 at 511. Control orders must stay below 256, or they run
        // into the next action's. Arrange uses the same key.
        const int ka = (a->Action ? a->Action->Order : 0) * 256 + a->Order;
        const int kb = (b->Action ? b->Action->Order : 0) * 256 + b->Order;
        return ka < kb;
    });
    for (TVfpActionControl* c : controls) AddControl(c);
    // With no controls there is nothing to arrange, and no ribbon is made until the first one
    // comes.
    if (!controls.empty()) ScheduleUpdate();
}

TVprActionManager::~TVprActionManager()
{
    // A client without a storage has nothing left to unsubscribe from.
    if (TVfcStorageAbstractClient* client = &FApplication.PresentationClient(); client->Storage()) {
        for (TVfcSubscription* s : {&FActionChanged, &FControlCreated, &FControlChanged, &FControlRemoved})
            VfcUnsubscribe(*s, client);
    }
    // The function handed to Postpone holds this manager, so it must not run from here on.
    FApplication.ForgetTarget(this);
    // The shortcuts belong to the form and would outlive the manager their handlers call.
    for (auto& [keys, shortcut] : FShortcuts) delete shortcut.data();
    // The mapper holds plain pointers to items, so it is emptied before the bars that own them go.
    FMapper.Clear(false);
    if (FRibbon) {
        // Works on a copy, because RemoveBar changes the list it would be walking.
        for (TVprRibbonBar* bar : std::vector<TVprRibbonBar*>(FRibbon->Bars())) FRibbon->RemoveBar(bar);
        // A ribbon that was found on the form rather than made here stays there, only without its
        // bars.
        if (FOwnRibbon) delete FRibbon.data();
    }
}

// Returns the ribbon, looking for one on the form first and making one only when there is none.
// The result is null only once the form is gone.
TVprRibbon* TVprActionManager::Ribbon()
{
    if (FRibbon) return FRibbon;
    if (!FForm) return nullptr;
    // The ribbon class has no meta-object of its own, so a lookup by Qt's
    // class test would take any widget for it: test each child for real.
    for (QWidget* child : FForm->findChildren<QWidget*>()) {
        if (auto* found = dynamic_cast<TVprRibbon*>(child)) {
            FRibbon = found;
            return FRibbon;
        }
    }
    auto* ribbon = new TVprRibbon;
    // A main window shows the ribbon in place of its menu bar; another form gets it as the first
    // entry of its box layout. Without a box layout the ribbon is merely a child of the form, and
    // nothing here positions it.
    if (auto* window = qobject_cast<QMainWindow*>(FForm.data())) {
        window->setMenuWidget(ribbon);
    } else {
        ribbon->setParent(FForm);
        if (auto* box = qobject_cast<QBoxLayout*>(FForm->layout())) box->insertWidget(0, ribbon);
    }
    FRibbon = ribbon;
    FOwnRibbon = true;
    return FRibbon;
}

// Null for a null control and for one without an item; callers use that to tell whether a control
// is on the ribbon. The cast is there because the mapper's lookup is not const.
TVprRibbonItem* TVprActionManager::ItemOf(const TVfpActionControl* control) const
{
    TVprRibbonItem* item = nullptr;
    return control && const_cast<TVprActionManager*>(this)->FMapper.TryGetTarget(control, item) ? item : nullptr;
}

// The gate in front of the input handlers: open only while no refresh is writing into the widgets
// and the application is idle. Input that meets it closed is dropped, not queued.
bool TVprActionManager::Accepting() const
{
    return FApplying == 0 && FApplication.IsIdle();
}

// Finds the tab and bar for an action and makes whichever is lacking.
TVprRibbonBar* TVprActionManager::BarOf(TVfpAction* action)
{
    TVprRibbon* ribbon = Ribbon();
    const QString menu = MenuOf(action);
    int tab = ribbon->FindTab(menu);
    if (tab < 0) {
        tab = ribbon->AddTab(menu);
        // Until the next arrangement shows what belongs there.
        ribbon->SetGroupsVisible(false);
    }
    // Bars are looked up by group name alone, without the tab, so two actions with the same group
    // but different menus share one bar.
    const QString group = QString::fromStdString(action->Group);
    TVprRibbonBar* bar = ribbon->FindBar(group);
    if (!bar) bar = ribbon->AddBar(group);
    // A group lives on one tab: the action handled last decides which.
    ribbon->PlaceBar(bar, tab);
    return bar;
}

// Builds the widget that suits the control's editor and connects it to the matching handler. The
// handlers keep the plain control pointer, so the item must go no later than its control;
// ControlRemoved sees to that. The choice is made once: Refresh later updates the widget but does
// not replace it.
std::unique_ptr<TVprRibbonItem> TVprActionManager::MakeItem(TVfpActionControl* control)
{
    TVfpEditor* editor = control->Editor;
    VFC_ASSERT(editor != nullptr);
    std::unique_ptr<TVprRibbonItem> item;
    if (editor->Is<TVfpEditorButton>()) {
        auto button = std::make_unique<TVprRibbonButton>(false);
        button->OnClick = [this, control] { ButtonClicked(control); };
        item = std::move(button);
    } else if (editor->Is<TVfpEditorBoolean>()) {
        auto button = std::make_unique<TVprRibbonButton>(true);
        // The unique pointer is about to move into the item, so the handler keeps a plain one; it
        // stays valid because the button owns the handler.
        TVprRibbonButton* raw = button.get();
        button->OnClick = [this, control, raw] { CheckClicked(control, raw->Down()); };
        item = std::move(button);
    } else if (editor->Is<TVfpEditorLookup>()) {
        auto* combo = new TLookupCombo;
        combo->setEditable(false);
        combo->setMaxVisibleItems(20);
        // The width follows the control, not the choices the list holds at
        // the moment: filling it must not move the buttons beside it.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(LookupCharacters);
        // textActivated reports only the user's choice, so filling the list does not come through
        // here. With the combo as context, the connection ends with it.
        QObject::connect(combo, &QComboBox::textActivated, combo,
                         [this, control](const QString& text) { ComboChanged(control, text); });
        item = std::make_unique<TVprRibbonField>(combo);
    } else if (editor->Is<TVfpEditorIPAddress>()) {
        auto* edit = new QLineEdit;
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("(([0-1]?[0-9]{1,2}\\.)|(2[0-4][0-9]\\.)|(25[0-5]\\.)){3}(([0-1]?[0-9]{1,2})|(2[0-4][0-9])|(25[0-5]))")),
            edit));
        // textEdited is emitted for typing but not for setText, so writing the stored value back
        // does not return as input.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this, control](const QString& text) { AddressChanged(control, text); });
        QObject::connect(edit, &QLineEdit::editingFinished, edit, [this, control, edit] {
            // A text that is no address gives way to the field's value, without a message.
            std::uint32_t address = 0;
            if (!edit->text().isEmpty() && !TVprValuesValidator::ParseIPv4(edit->text().toStdString(), address)) {
                TVprApplying applying(FApplying);
                edit->setText(QString::fromStdString(TVprValuesValidator::FormatIPv4(static_cast<std::uint32_t>(control->Value.ToInteger()))));
            }
        });
        item = std::make_unique<TVprRibbonField>(edit);
    } else if (editor->Is<TVfpEditorIntegerLine>()) {
        auto* spin = new QSpinBox;
        // valueChanged also fires when code sets the value, as Refresh does; IntegerChanged relies
        // on Accepting to tell the two apart.
        QObject::connect(spin, &QSpinBox::valueChanged, spin, [this, control](int value) { IntegerChanged(control, value); });
        QObject::connect(spin, &QSpinBox::editingFinished, spin, [this, control, spin] {
            // A value between two allowed intervals goes to the nearest bound.
            const auto intervals = IntegerLineIntervals(FApplication.PresentationClient(), static_cast<const TVfpEditorIntegerLine*>(control->Editor));
            // No intervals means no limits, so the value stands.
            if (intervals.empty()) return;
            // Refresh gives the spin box one range across all intervals. With 1 to 5 and 10 to 20
            // allowed, the box itself accepts 7, and only this step moves it to a bound.
            const int clamped = TVprValuesValidator::ClampInteger(spin->value(), intervals);
            // Done without TVprApplying on purpose: the corrected value has to pass through
            // IntegerChanged to reach the store.
            if (clamped != spin->value()) spin->setValue(clamped);
        });
        item = std::make_unique<TVprRibbonField>(spin);
    } else if (editor->Is<TVfpEditorString>()) {
        auto* extended = dynamic_cast<TVfpEditorStringExtended*>(editor);
        if (extended && extended->StringType == TVfpEditorStringExtended::MultiLine) {
            auto* memo = new QPlainTextEdit;
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 3 + 10);
            // The memo has no signal for typing alone; textChanged also fires on setPlainText,
            // which the gate in StringChanged filters out.
            QObject::connect(memo, &QPlainTextEdit::textChanged, memo,
                             [this, control, memo] { StringChanged(control, memo->toPlainText()); });
            item = std::make_unique<TVprRibbonField>(memo);
        } else {
            auto* edit = new QLineEdit;
            // The mask and the extended settings are independent checks, and either one can switch
            // the field to password echo.
            if (auto* masked = dynamic_cast<TVfpEditorStringMasked*>(editor)) {
                VprSetTextMask(edit, QString::fromStdString(masked->Mask));
                if (masked->EchoMode == TVfpEditorStringMasked::EchoMasked) edit->setEchoMode(QLineEdit::Password);
            }
            if (extended) {
                VprLimitTextLength(edit, extended->MaxLength);
                if (extended->StringType == TVfpEditorStringExtended::Password) edit->setEchoMode(QLineEdit::Password);
            }
            QObject::connect(edit, &QLineEdit::textEdited, edit, [this, control](const QString& text) { StringChanged(control, text); });
            QObject::connect(edit, &QLineEdit::editingFinished, edit, [this, control, edit] {
                // An empty text where one is needed gives way to the value held.
                TVfcVariant value = TVfcVariant::FromString(edit->text().toStdString());
                TVprValuesValidator::CorrectString(static_cast<TVfpEditorString*>(control->Editor)->Emptyness,
                                                   TVfcVariant::FromString(TextOf(control->Value)), value);
                const QString corrected = QString::fromStdString(value.AsString());
                // Comparing first leaves cursor and selection alone when nothing was corrected.
                if (corrected != edit->text()) {
                    TVprApplying applying(FApplying);
                    edit->setText(corrected);
                }
            });
            item = std::make_unique<TVprRibbonField>(edit);
        }
    } else {
        // No bar item shows this kind of editor.
        VFC_ASSERT(false);
    }
    // AddControl and Arrange get from an item to its control through this. Drop-downs get no Tag,
    // as they stand for several controls.
    item->Tag = control;
    return item;
}

// Puts a new control on its bar, joining buttons of one category. The first button of a category
// stands alone, the second turns both into a drop-down in the first one's place, and the third
// joins that drop-down. Editors other than plain buttons, and buttons without a category, are
// always appended as items of their own.
void TVprActionManager::AddControl(TVfpActionControl* control)
{
    VFC_ASSERT(control->Action != nullptr);
    if (ItemOf(control)) return;
    TVprRibbonBar* bar = BarOf(control->Action);
    const std::string& category = control->Action->Category;
    const bool button = control->Editor && control->Editor->Is<TVfpEditorButton>();
    int found = -1;
    if (button && !category.empty()) {
        const QString caption = QString::fromStdString(category);
        for (int i = 0; i < bar->LinkCount() && found < 0; ++i) {
            TVprRibbonItem* link = bar->Link(i);
            // A drop-down is recognised by its caption, which is the category it was made for; a
            // single button by the category of its control's action.
            if (link->Kind() == TVprRibbonItem::DropDown) {
                if (link->Caption() == caption) found = i;
            } else if (auto* other = static_cast<TVfpActionControl*>(link->Tag);
                       other && other->Action && other->Action->Category == category &&
                       link->Kind() == TVprRibbonItem::Button) {
                found = i;
            }
        }
    }
    auto item = MakeItem(control);
    TVprRibbonItem* raw = item.get();
    // The pointer stays valid through the moves below: ownership changes hands, but the item
    // itself does not move in memory.
    FMapper.Add(control, raw);
    if (found < 0) {
        bar->Append(std::move(item));
        return;
    }
    // A place was found only for a button editor, for which MakeItem builds a TVprRibbonButton, so
    // the cast holds.
    auto owned = std::unique_ptr<TVprRibbonButton>(static_cast<TVprRibbonButton*>(item.release()));
    TVprRibbonItem* link = bar->Link(found);
    if (link->Kind() == TVprRibbonItem::DropDown) {
        static_cast<TVprRibbonDropDown*>(link)->Add(std::move(owned));
        return;
    }
    // A plain button of the same category: both go into a new drop-down in its place.
    auto drop = std::make_unique<TVprRibbonDropDown>();
    drop->SetCaption(QString::fromStdString(category));
    TVprRibbonDropDown* dropRaw = drop.get();
    // Replace hands the old button back alive, so it goes into the drop-down as the same object
    // and its mapper entry remains correct.
    std::unique_ptr<TVprRibbonItem> old = bar->Replace(found, std::move(drop));
    VFC_ASSERT(old->Kind() == TVprRibbonItem::Button);
    dropRaw->Add(std::unique_ptr<TVprRibbonButton>(static_cast<TVprRibbonButton*>(old.release())));
    dropRaw->Add(std::move(owned));
}

// Undoes AddControl: takes the item off, turns a drop-down with one button left back into a plain
// button, and removes a bar that would be empty. A control without an item is ignored.
void TVprActionManager::RemoveControl(const TVfpActionControl* control)
{
    TVprRibbonItem* item = ItemOf(control);
    if (!item) return;
    // The entry goes before the item does, so that no lookup can return a freed item.
    FMapper.Remove(control);
    TVprRibbon* ribbon = Ribbon();
    // The item's bar is found from the item: the action may be gone with it.
    TVprRibbonBar* bar = nullptr;
    int link = -1;
    // Parent is set for a button inside a drop-down. The bar knows only the drop-down then, so
    // that is what the search below looks for.
    auto* drop = static_cast<TVprRibbonDropDown*>(item->Parent());
    for (TVprRibbonBar* b : ribbon->Bars()) {
        link = b->IndexOf(drop ? static_cast<TVprRibbonItem*>(drop) : item);
        if (link >= 0) {
            bar = b;
            break;
        }
    }
    VFC_ASSERT(bar != nullptr);
    if (drop) {
        drop->Take(item); // freed here
        if (drop->Items().size() == 1) {
            // The last button of a drop-down takes its place, with its image.
            const int image = drop->ImageIndex;
            // Taking the button out before Replace keeps it alive when the drop-down is freed.
            auto last = drop->Take(drop->Items().front().get());
            last->ImageIndex = image;
            bar->Replace(link, std::move(last)); // frees the drop-down
        }
        return;
    }
    if (bar->LinkCount() > 1) {
        bar->Take(link);
        return;
    }
    // The last item of its bar: the bar goes, and a tab left without bars.
    ribbon->RemoveBar(bar);
    const int empty = ribbon->FirstEmptyTab();
    if (empty >= 0) ribbon->RemoveTab(empty);
}

// Gathers any number of changes into one pass: the first call holds the ribbon's updates and
// postpones the work, and further calls return until it has run. BeginUpdate here is matched by
// EndUpdate in the postponed function.
void TVprActionManager::ScheduleUpdate()
{
    if (FUpdatePending) return;
    FUpdatePending = true;
    if (TVprRibbon* ribbon = Ribbon()) ribbon->BeginUpdate();
    FApplication.Postpone(this, [this] {
        // Cleared before Arrange, so that a change arriving during the pass schedules another one
        // instead of being lost.
        FUpdatePending = false;
        Arrange();
        // The member is read directly, as Ribbon() would make a new ribbon if the old one had gone
        // meanwhile.
        if (FRibbon) FRibbon->EndUpdate();
    });
}

// Copies the control's state into its item: caption, hint with shortcut, icon, enabled state and
// value. It runs with FApplying raised, so the signals its writes cause do not come back as the
// user's input.
void TVprActionManager::Refresh(TVprRibbonItem* item, TVfpActionControl* control)
{
    TVprApplying applying(FApplying);
    const bool enabled = control->IsEnabled();
    if (item->Kind() == TVprRibbonItem::CheckButton)
        static_cast<TVprRibbonButton*>(item)->ReserveCaption(QString::fromStdString(control->DownCaption));
    item->SetCaption(QString::fromStdString(control->Caption));
    const QList<QKeySequence> keys = ShortcutsOf(control);
    QString hint = QString::fromStdString(control->Hint);
    if (!keys.isEmpty()) {
        for (const QKeySequence& key : keys) {
            const QString name = key.toString(QKeySequence::PortableText);
            // One QShortcut serves a key however many controls share it, and repeated refreshes
            // add no second one, which Qt would treat as ambiguous. UseShortcut looks up the
            // control when the key is pressed.
            if (FShortcuts.contains(name) && FShortcuts[name]) continue;
            auto* shortcut = new QShortcut(key, FForm.data());
            QObject::connect(shortcut, &QShortcut::activated, shortcut, [this, key] { UseShortcut(key); });
            FShortcuts[name] = shortcut;
        }
        // Only the first key is shown, in the platform's notation. A button "Open" without a hint
        // and with Ctrl+O gets "Open (Ctrl+O)".
        const QString said = QStringLiteral(" (%1)").arg(keys.front().toString(QKeySequence::NativeText));
        // The key opens the whole list, so it is named on the drop-down and not on the single
        // button.
        if (TVprRibbonItem* drop = item->Parent())
            drop->SetHint(drop->Caption() + said);
        else
            hint = (hint.isEmpty() ? QString::fromStdString(control->Caption) : hint) + said;
    }
    item->SetHint(hint);
    // An index below zero stands for no image and clears the icon the item had.
    const int image = control->Icon ? TVprIconsManager::Instance()->GetImageIndex(control->Icon) : -1;
    item->SetIcon(image >= 0 ? TVprIconsManager::Instance()->GetIcon(image) : QIcon());
    // Everything but fields is finished here; a check button is down whenever its value is not
    // nil.
    if (item->Kind() != TVprRibbonItem::Field) {
        item->SetEnabled(enabled);
        if (item->Kind() == TVprRibbonItem::CheckButton)
            static_cast<TVprRibbonButton*>(item)->SetDown(!control->Value.IsNil());
        return;
    }
    auto* field = static_cast<TVprRibbonField*>(item);
    field->SetWidth(control->Width);
    QWidget* editor = field->Editor();
    if (auto* combo = dynamic_cast<TLookupCombo*>(editor)) {
        field->SetEnabled(enabled);
        auto* lookup = static_cast<TVfpEditorLookup*>(control->Editor);
        // Used at once and again at each drop-down through OnPopup. In the latter case Refresh is
        // long over, so the function raises FApplying itself.
        auto fill = [this, combo, lookup] {
            TVprApplying inner(FApplying);
            // Kept as text, since the same choice may have another index after filling. If it is
            // no longer offered, findText gives -1 and nothing is selected.
            const QString current = combo->currentText();
            combo->clear();
            // The store keeps no order among the items: an ordered lookup
            // sorts them by their Order.
            std::vector<TVfpEditorLookupItem*> items = LookupItems(FApplication.PresentationClient(), lookup);
            std::stable_sort(items.begin(), items.end(),
                             [](const TVfpEditorLookupItem* a, const TVfpEditorLookupItem* b) { return a->Order < b->Order; });
            QStringList captions;
            for (TVfpEditorLookupItem* i : items) captions << QString::fromStdString(i->Caption);
            // Alphabetical order overrides the items' own Order.
            if (lookup->OrderType == TVfpEditorLookup::OrderAlphabetical) captions.sort(Qt::CaseInsensitive);
            combo->addItems(captions);
            combo->setCurrentIndex(combo->findText(current));
            // The list that drops down shows the longest choice whole.
            int widest = 0;
            for (const QString& caption : captions) widest = std::max(widest, combo->fontMetrics().horizontalAdvance(caption));
            combo->view()->setMinimumWidth(widest + 32);
        };
        combo->OnPopup = fill;
        fill();
        const QString selected = lookup->SelectedItem ? QString::fromStdString(lookup->SelectedItem->Caption) : QString();
        int index = combo->findText(selected);
        // A selected item that is not among the choices is appended, so that the combo can still
        // show it.
        if (index < 0 && !selected.isEmpty()) {
            combo->addItem(selected);
            index = combo->count() - 1;
        }
        combo->setCurrentIndex(index);
        // Room for the longest choice, now that the choices are there.
        field->SetWidth(control->Width);
        return;
    }
    // Edit fields stay usable for reading and copying; disabled means read-only.
    if (auto* edit = dynamic_cast<QLineEdit*>(editor)) {
        edit->setReadOnly(!enabled);
        ShowReadOnly(edit, !enabled);
        // Addresses are held as signed 32-bit numbers; the cast brings back the unsigned value
        // that AddressChanged stored.
        const QString text = control->Editor->Is<TVfpEditorIPAddress>()
                                 ? QString::fromStdString(TVprValuesValidator::FormatIPv4(static_cast<std::uint32_t>(control->Value.ToInteger())))
                                 : QString::fromStdString(TextOf(control->Value));
        // The field being typed into keeps the user's text.
        if (!edit->hasFocus() && edit->text() != text) edit->setText(text);
    } else if (auto* memo = dynamic_cast<QPlainTextEdit*>(editor)) {
        memo->setReadOnly(!enabled);
        ShowReadOnly(memo, !enabled);
        const QString text = QString::fromStdString(TextOf(control->Value));
        // The memo being typed into is left alone, and an equal text is not set again, as
        // setPlainText would reset the cursor and the undo history.
        if (!memo->hasFocus() && memo->toPlainText() != text) memo->setPlainText(text);
    } else if (auto* spin = dynamic_cast<QSpinBox*>(editor)) {
        spin->setReadOnly(!enabled);
        int low = INT_MIN;
        int high = INT_MAX;
        const auto intervals = IntegerLineIntervals(FApplication.PresentationClient(), static_cast<const TVfpEditorIntegerLine*>(control->Editor));
        // The spin box knows one range only, so it gets the span of all intervals: 1 to 5 and 10
        // to 20 give 1 to 20. The lower end is read from the first interval, which must therefore
        // be the lowest; the upper end is searched for.
        if (!intervals.empty()) {
            low = intervals.front().Start;
            high = intervals.front().Finish;
            for (const auto& i : intervals) high = std::max(high, i.Finish);
        }
        // Narrowing the range can change the value and emit valueChanged even while the user is in
        // the field; the raised FApplying keeps that out of the store.
        spin->setRange(low, high);
        if (!spin->hasFocus()) spin->setValue(control->Value.ToInteger());
        // Room for the widest value of the range.
        field->SetWidth(control->Width);
    }
}

// The postponed pass: copies order and visibility from the controls to all items, refreshes the
// visible ones and then lets the ribbon lay everything out.
void TVprActionManager::Arrange()
{
    TVprRibbon* ribbon = Ribbon();
    if (!ribbon) return;
    for (TVprRibbonBar* bar : ribbon->Bars()) {
        // Buttons inside drop-downs are gathered with the rest, because they carry the controls;
        // the drop-downs themselves do not.
        std::vector<TVprRibbonItem*> items;
        for (int i = 0; i < bar->LinkCount(); ++i) {
            TVprRibbonItem* link = bar->Link(i);
            if (link->Kind() == TVprRibbonItem::DropDown)
                for (const auto& sub : static_cast<TVprRibbonDropDown*>(link)->Items()) items.push_back(sub.get());
            else items.push_back(link);
        }
        for (TVprRibbonItem* item : items) {
            auto* control = static_cast<TVfpActionControl*>(item->Tag);
            if (!control || !control->Action) continue;
            // The action can hide all its controls at once, and each control can hide itself.
            item->Visible = control->Visible && control->Action->Visible;
            item->Separated = control->Separated;
            item->ImageIndex = control->Icon ? TVprIconsManager::Instance()->GetImageIndex(control->Icon) : -1;
            item->Order = static_cast<int32_t>(control->Action->Order) * 256 + control->Order;
            // A hidden item keeps its old contents. The change that shows it again is a store
            // change too, and so brings another pass.
            if (item->Visible) Refresh(item, control);
        }
        // A drop-down shows the image of its first item that has one.
        for (int i = 0; i < bar->LinkCount(); ++i)
            if (bar->Link(i)->Kind() == TVprRibbonItem::DropDown) {
                const auto record = VprBarOrderItem(bar->Link(i));
                bar->Link(i)->SetIcon(record.ImageIndex >= 0 ? TVprIconsManager::Instance()->GetIcon(record.ImageIndex) : QIcon());
            }
    }
    // Last, since the arrangement depends on the order, visibility and contents set above.
    ribbon->ArrangeAll();
}

// ---------------------------------------------------------------------------
// Store notifications

void TVprActionManager::ActionChanged(TObject*, const TVfcNotification&)
{
    ScheduleUpdate();
}

void TVprActionManager::ControlCreated(TObject*, const TVfcNotification& notification)
{
    // Comes first, so that the ribbon's updates are already held when the item is added.
    ScheduleUpdate();
    AddControl(static_cast<TVfpActionControl*>(notification.Instance));
}

void TVprActionManager::ControlChanged(TObject*, const TVfcNotification&)
{
    ScheduleUpdate();
}

void TVprActionManager::ControlRemoved(TObject*, const TVfcNotification& notification)
{
    // Scheduled before the removal for the same reason as on creation. The item has to go now and
    // not in the pass, as its handlers point at the control.
    ScheduleUpdate();
    RemoveControl(static_cast<const TVfpActionControl*>(notification.Instance));
}

// ---------------------------------------------------------------------------
// The user's input

void TVprActionManager::Post(TVfpActionControl* control, std::initializer_list<TObject*> changed)
{
    // Reports the changed objects and, for a control that runs its action, posts the action's
    // event afterwards, so the new value is in place first. Exceptions end here, because Qt does
    // not support them passing through its signal delivery.
    try {
        // Objects that belong together, such as a lookup and its control, are reported within a
        // single change.
        FApplication.InChange([&] {
            for (TObject* o : changed) FApplication.PresentationClient().UpdateInstance(o);
        });
        if (control->Behaviour == TVfpActionControl::RunsAction)
            FApplication.PostEvent(std::make_unique<TVfpActionExecuteEvent>(control->Action));
    } catch (const std::exception& e) {
        TVprApplication::HandleException(e);
    }
}

void TVprActionManager::SetShortcuts(TShortcutsOf shortcutsOf)
{
    FShortcutsOf = std::move(shortcutsOf);
    // Shortcuts and the hints naming them are made in Refresh, so a new source of keys needs a new
    // pass.
    ScheduleUpdate();
}

// Only button controls have shortcuts; for others, and while no source is set, the list is empty.
QList<QKeySequence> TVprActionManager::ShortcutsOf(const TVfpActionControl* control) const
{
    if (!FShortcutsOf || !control || !control->Action || !control->Editor ||
        !control->Editor->Is<TVfpEditorButton>())
        return {};
    return FShortcutsOf(*control->Action, *control);
}

// Carries out a key press and tells whether it was used. The first control that has the key and is
// visible and enabled takes it; hidden and disabled ones are passed over, so that another control
// with the same key can answer.
bool TVprActionManager::UseShortcut(const QKeySequence& keys)
{
    if (!Accepting()) return false;
    for (TObject* o : FApplication.PresentationClient().GetInstances(TVfpActionControl::StaticClassInfo())) {
        auto* control = static_cast<TVfpActionControl*>(o);
        TVprRibbonItem* item = ItemOf(control);
        if (!item || !item->Visible || !item->Enabled() || !ShortcutsOf(control).contains(keys)) continue;
        if (auto* drop = dynamic_cast<TVprRibbonDropDown*>(item->Parent())) {
            // One key for the whole list: it opens under its button, the
            // technician chooses. The key works from any tab of the ribbon,
            // so the button's tab comes to the front first.
            auto* button = qobject_cast<QToolButton*>(drop->Widget());
            if (!button) return true;
            if (TVprRibbon* ribbon = Ribbon())
                for (TVprRibbonBar* bar : ribbon->Bars())
                    if (bar->IndexOf(drop) >= 0) ribbon->ShowInBar(bar, button);
            // showMenu does not return until the menu closes, so it is queued to run after the key
            // has been handled. With the button as context, the call is dropped if the button is
            // gone by then.
            QMetaObject::invokeMethod(
                button, [button] { if (button->isVisible()) button->showMenu(); }, Qt::QueuedConnection);
            return true;
        }
        // The requests are compared before and after the click, so that keys are held only when
        // this very click asked for a file dialog.
        const std::vector<TObject*> before = FileDialogRequests(FApplication.PresentationClient());
        ButtonClicked(control);
        for (TObject* request : FileDialogRequests(FApplication.PresentationClient()))
            if (std::find(before.begin(), before.end(), request) == before.end()) {
                VprHoldKeysForFileDialog(FForm.data(), FApplication);
                break;
            }
        return true;
    }
    return false;
}

void TVprActionManager::ButtonClicked(TVfpActionControl* control)
{
    // Checked before the focus moves below, so a click that is not accepted leaves an open editor
    // as it was.
    if (!Accepting() || control->Behaviour != TVfpActionControl::RunsAction) return;
    if (QWidget* window = FApplication.MainWindow()) {
        window->setFocus();
        // The command runs on what the screen shows, a value still in its
        // editor included.
        TVprCardView::StoreOpenEditors(window);
    }
    try {
        FApplication.PostEvent(std::make_unique<TVfpActionExecuteEvent>(control->Action));
    } catch (const std::exception& e) {
        TVprApplication::HandleException(e);
    }
}

void TVprActionManager::CheckClicked(TVfpActionControl* control, bool down)
{
    if (!Accepting()) return;
    // Skipped only when the value already agrees and is Boolean; a value of another kind is
    // replaced by a Boolean even if the button's state matches it.
    if (down == !control->Value.IsNil() && control->Value.Kind == vfcKindBoolean) return;
    control->SetValue(TVfcDataAccessorBoolean::FromValue(down));
    Post(control, {control});
}

void TVprActionManager::ComboChanged(TVfpActionControl* control, const QString& text)
{
    if (!Accepting()) return;
    auto* lookup = static_cast<TVfpEditorLookup*>(control->Editor);
    TVfpEditorLookupItem* chosen = nullptr;
    // The combo reports text only, so the item is found by caption; of several with the same
    // caption the one last in Order is taken.
    for (TVfpEditorLookupItem* i : LookupItems(FApplication.PresentationClient(), lookup))
        if (QString::fromStdString(i->Caption) == text) chosen = i;
    if (!chosen || chosen == lookup->SelectedItem) return;
    // Both are set because both are read: Refresh selects by the lookup's item, while the
    // control's value holds the caption.
    lookup->SelectedItem = chosen;
    control->SetValue(TVfcDataAccessorString::FromValue(chosen->Caption));
    Post(control, {control, lookup});
}

void TVprActionManager::StringChanged(TVfpActionControl* control, const QString& text)
{
    if (!Accepting()) return;
    const std::string value = text.toStdString();
    // Runs for each keystroke, so an unchanged text causes no store change. A value of another
    // kind with the same text is still replaced by a string.
    if (control->Value.Kind == vfcKindString && TextOf(control->Value) == value) return;
    control->SetValue(TVfcDataAccessorString::FromValue(value));
    Post(control, {control});
}

void TVprActionManager::AddressChanged(TVfpActionControl* control, const QString& text)
{
    if (!Accepting()) return;
    std::uint32_t address = 0;
    // A text that does not parse (an empty one too) stores 0.
    if (!TVprValuesValidator::ParseIPv4(text.toStdString(), address)) address = 0;
    // Addresses from 2147483648 up turn negative here: 3232235521 is stored as -1062731775, and
    // the cast in Refresh restores it.
    control->SetValue(TVfcDataAccessorOrdinal32S::FromValue(static_cast<std::int32_t>(address)));
    Post(control, {control});
}

void TVprActionManager::IntegerChanged(TVfpActionControl* control, int value)
{
    if (!Accepting()) return;
    // An empty value is written even when its number already matches, so that it stops being
    // empty.
    if (control->Value.ToInteger() == value && !control->Value.IsEmpty()) return;
    control->SetValue(TVfcDataAccessorOrdinal32S::FromValue(value));
    Post(control, {control});
}

} // namespace Vek
