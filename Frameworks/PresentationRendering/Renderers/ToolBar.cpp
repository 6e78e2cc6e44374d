/*
 * Renders a tool bar model as Qt widgets and turns user input back into model changes. Init builds
 * the bars and items and records each pair of model object and widget in the mapper, which later
 * steps use to find the widget. Store notifications reach the widgets through ApplyItem, which
 * creates or reuses the hosted control and copies the model state into it. User input travels the
 * other way through ButtonClicked and ValueEdited, which ignore signals while the application is
 * busy or the renderer is released. Section order, bar visibility and total height are settled
 * together in PostponedUpdate.
 */
#include "Frameworks/PresentationRendering/Renderers/ToolBar.h"

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Qt/DurationEditor.h"
#include "Frameworks/PresentationRendering/Qt/GridExport.h"
#include "Frameworks/PresentationRendering/Qt/Popup.h"
#include "Frameworks/PresentationRendering/Qt/ToolBar.h"
#include "Frameworks/PresentationRendering/Renderers/Editors.h"
#include "Frameworks/PresentationRendering/Renderers/Grids.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace Vek {

// With the spin box base of 60, sizes 1, 2 and 3 give 120, 30 and 15 pixels. The date base of 130
// quartered gives 32, because the division drops the remainder.
int ScaleToolWidth(int baseWidth, std::uint8_t size)
{
    switch (size) {
    case 1: return baseWidth * 2;
    case 2: return baseWidth / 2;
    case 3: return baseWidth / 4;
    default: return baseWidth;
    }
}

// Only the entries present now are measured, so call this again after each refill. An empty combo
// has a fitted width of 0 and takes its scaled width.
void FitToolCombo(QComboBox* combo, int scaledWidth)
{
    int widest = 0;
    const QFontMetrics metrics = combo->fontMetrics();
    for (int i = 0; i < combo->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    // The style's own measure keeps the arrow and frame from covering the text.
    int fitted = 0;
    if (combo->count() > 0) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const QSize contents(widest, metrics.height());
        // Text plus 25 pixels is the floor for styles that ask for less. A widest entry of 100
        // pixels gives at least 125, which beats a scaled width of 60.
        fitted = std::max(widest + 25,
                          combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width());
    }
    // The cap is applied last, so it wins over both widths: a 380 pixel entry needs at least 405
    // and is cut to 390.
    const int width = std::min(std::max(scaledWidth, fitted), ToolComboMaxWidth);
    combo->setFixedWidth(width);
}

// ---------------------------------------------------------------- renderer

std::function<void(const QString& path)> TVprToolBarRenderer::OpenFile = [](const QString& path) {
    // The path must go through fromLocalFile, since a plain QUrl could read a drive letter as a
    // URL scheme.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
};
std::function<QDateTime()> TVprToolBarRenderer::Now = [] { return QDateTime::currentDateTime(); };

namespace {

// A combo that refills its list each time it opens.
class TToolCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Runs before the base class opens the list, so the entries it puts in are the ones the user
    // sees. It may be left unset.
    std::function<void()> BeforePopup;
    void showPopup() override
    {
        if (BeforePopup) BeforePopup();
        QComboBox::showPopup();
    }
};

// Walks the instances of T's class in the whole store and keeps those directly under the parent.
// The result comes in store order, so callers that need the display order must sort it.
template <class T>
std::vector<T*> ChildrenOf(TVfcStorageAbstractClient& client, const TObject* parent)
{
    std::vector<T*> children;
    for (TObject* object : client.GetInstances(T::StaticClassInfo())) {
        auto* child = static_cast<T*>(object);
        if (child->Parent == parent) children.push_back(child);
    }
    return children;
}

// The sort is stable: items with equal Order keep the sequence they had in the store, so they
// don't swap places between two passes.
template <class T>
void SortByOrder(std::vector<T*>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const T* a, const T* b) { return a->Order < b->Order; });
}

// Sorts by Order first and then, if asked, by caption. As the second sort is stable, Order still
// decides between captions that differ only in case. Entries "b" with Order 1 and "A" with Order 2
// come out as A, b by caption and as b, A otherwise.
std::vector<TVfpEditorLookupItem*> LookupItems(TVfcStorageAbstractClient& client, const TVfpEditorLookup* lookup,
                                               bool byCaption)
{
    std::vector<TVfpEditorLookupItem*> items;
    for (TObject* object : client.GetInstances(TVfpEditorLookupItem::StaticClassInfo())) {
        auto* item = static_cast<TVfpEditorLookupItem*>(object);
        if (item->Editor == lookup) items.push_back(item);
    }
    SortByOrder(items);
    if (byCaption)
        std::stable_sort(items.begin(), items.end(), [](const TVfpEditorLookupItem* a, const TVfpEditorLookupItem* b) {
            return QString::fromStdString(a->Caption).compare(QString::fromStdString(b->Caption),
                                                              Qt::CaseInsensitive) < 0;
        });
    return items;
}

// Builds the new value with the accessor of the current one, so text typed for an item keeps the
// item's data type. An empty container offers no type to follow, and the general container class
// makes the value from the variant instead.
TVfcDataContainer ConvertLike(const TVfcDataContainer& current, const TVfcVariant& value)
{
    if (current.IsEmpty()) return TVfcDataAccessorContainer::Class()->MakeFromVariant(value);
    return current.Accessor->MakeFromVariant(value);
}

} // namespace

TVprToolBarRenderer::TVprToolBarRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                         TVfpControl* model)
    : TVprAbstractRenderer(application, parent, model), FToolBar(static_cast<TVfpToolBar*>(model))
{
}

TVprToolBarRenderer::~TVprToolBarRenderer() = default;

QWidget* TVprToolBarRenderer::CreateControl()
{
    // A renderer without a parent control hangs its container on the main window.
    auto* container = new TVprContainer(ParentControl() ? ParentControl() : Application().MainWindow());
    // The vertical policy is fixed because PostponedUpdate sets the height itself.
    container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return container;
}

// Gives null for a section without a mapped bar, which callers must check. The const_cast is there
// only because Mapper() isn't const; the lookup adds nothing.
TVprToolBar* TVprToolBarRenderer::BarOf(const TVfpToolSection* section) const
{
    TVprToolBar* bar = nullptr;
    const_cast<TVprToolBarRenderer*>(this)->Mapper().TryGetTarget(section, bar);
    return bar;
}

// Gives null for an item of another tool bar and for one whose mapping OnItemDestroyed has
// removed. The store handlers use this to tell whether an item is already shown.
TVprToolItem* TVprToolBarRenderer::ItemOf(const TVfpToolItem* item) const
{
    TVprToolItem* toolItem = nullptr;
    const_cast<TVprToolBarRenderer*>(this)->Mapper().TryGetTarget(item, toolItem);
    return toolItem;
}

void TVprToolBarRenderer::Init()
{
    TVprAbstractRenderer::Init();
    // Bars are added below in store order, without a final height. This request brings the later
    // pass that sorts them, hides empty ones and sizes the control.
    RequestPostponedUpdate();
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    for (TVfpToolSection* section : ChildrenOf<TVfpToolSection>(client, FToolBar)) AddSection(section);
}

// Builds the bar of one section with its groups and items in ascending Order. The update bracket
// spans all the additions, and EndUpdate must be reached for each BeginUpdate.
void TVprToolBarRenderer::AddSection(TVfpToolSection* section)
{
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    auto* bar = new TVprToolBar(Control());
    bar->BeginUpdate();
    bar->setFixedHeight(ToolBarHeight);
    static_cast<QBoxLayout*>(Control()->layout())->addWidget(bar);
    Mapper().Add(section, bar);
    // PostponedUpdate walks this list. A bar whose section is missing here would be neither
    // ordered nor counted in the height.
    FSections.push_back(section);
    std::vector<TVfpToolGroup*> groups = ChildrenOf<TVfpToolGroup>(client, section);
    SortByOrder(groups);
    for (TVfpToolGroup* group : groups) {
        std::vector<TVfpToolItem*> items = ChildrenOf<TVfpToolItem>(client, group);
        SortByOrder(items);
        // Only the first item of a group carries the begins-group flag, so a group without items
        // leaves no mark on the bar.
        bool first = true;
        for (TVfpToolItem* item : items) {
            // A group whose Order equals OrderLast has its items placed last, on top of being
            // sorted last.
            AddItem(bar, item, first, group->Order == TVfpToolGroup::OrderLast);
            first = false;
        }
    }
    bar->EndUpdate();
}

void TVprToolBarRenderer::AddItem(TVprToolBar* bar, TVfpToolItem* item, bool beginsGroup, bool placeLast)
{
    // The icon manager can return null, in which case the item gets an empty pixmap.
    const QPixmap* glyph = TVprIconsManager::Instance()->GetBitmap(0, item->Icon);
    auto* toolItem = new TVprToolItem(bar, glyph ? *glyph : QPixmap(), QString::fromStdString(item->Caption),
                                      QString::fromStdString(item->Hint), beginsGroup, placeLast);
    // The mapping has to exist before ApplyItem, which finds the widget through ItemOf and returns
    // without doing anything when there is none.
    Mapper().Add(item, toolItem);
    ApplyItem(item);
}

// Returns the existing control if it is of the kind the item needs, otherwise a new one, or null
// when the item has no editor or one not handled here. Signals are connected only on creation, so
// applying an item repeatedly doesn't make its handler run several times. Values are written under
// a signal blocker, which keeps a model update from looking like an edit.
QWidget* TVprToolBarRenderer::MakeControl(TVfpToolItem* item, QWidget* existing)
{
    if (item->Is<TVfpToolButton>() || item->Is<TVfpToolBoolean>() || item->Is<TVfpToolButtonSaveAs>()) {
        auto* button = qobject_cast<QPushButton*>(existing);
        if (!button) {
            button = new QPushButton;
            button->setFixedHeight(ToolButtonHeight);
            // A click leaves the keyboard focus where it was, for example in a grid the button
            // acts on.
            button->setFocusPolicy(Qt::NoFocus);
            button->setFlat(true);
            // Control() is the context object, so Qt drops the connection when the tool bar's
            // control is destroyed.
            QObject::connect(button, &QPushButton::clicked, Control(), [this, item] { ButtonClicked(item); });
        }
        if (auto* boolean = dynamic_cast<TVfpToolBoolean*>(item)) {
            button->setCheckable(true);
            const QSignalBlocker block(button);
            button->setChecked(boolean->Value);
        }
        return button;
    }
    auto* editorItem = dynamic_cast<TVfpToolEditor*>(item);
    if (!editorItem || !editorItem->Editor) return nullptr;
    TVfpEditor* editor = editorItem->Editor;
    if (editor->Is<TVfpEditorString>()) {
        auto* edit = qobject_cast<QLineEdit*>(existing);
        // A duration editor also passes the cast to QLineEdit, but it can't serve as a plain text
        // field, so it is replaced.
        if (!edit || qobject_cast<TVprDurationEdit*>(existing)) {
            edit = new QLineEdit;
            // Qt emits editingFinished on Enter and on loss of focus, even if nothing was typed.
            // ValueEdited filters out the unchanged values.
            QObject::connect(edit, &QLineEdit::editingFinished, Control(), [this, item] { ValueEdited(item); });
        }
        if (const auto* masked = dynamic_cast<const TVfpEditorStringMasked*>(editor); masked && !masked->Mask.empty())
            VprSetTextMask(edit, QString::fromStdString(masked->Mask));
        edit->setFixedWidth(ScaleToolWidth(ToolTextWidth, editorItem->Size));
        const QSignalBlocker block(edit);
        edit->setText(QString::fromStdString(editorItem->Value.ToText(vfcTextDisplay)));
        edit->setReadOnly(editorItem->ReadOnly);
        return edit;
    }
    if (editor->Is<TVfpEditorLookup>()) {
        auto* combo = dynamic_cast<TToolCombo*>(existing);
        if (!combo) {
            combo = new TToolCombo;
            combo->setEditable(false);
            combo->setMaxVisibleItems(ToolComboDropDownRows);
            combo->BeforePopup = [this, item] { FillCombo(item); };
            // Qt emits activated only for a choice made by the user, so setting the index in
            // FillCombo doesn't come back as an edit.
            QObject::connect(combo, &QComboBox::activated, Control(), [this, item] { ValueEdited(item); });
            TVprAbstractRenderer::DisableMouseWheel(combo);
        }
        // The combo is returned without a refill. ApplyItem fills it once the tool item hosts it,
        // because FillCombo looks it up there.
        return combo;
    }
    if (editor->Is<TVfpEditorIntegerLine>()) {
        auto* spin = qobject_cast<QSpinBox*>(existing);
        if (!spin) {
            spin = new QSpinBox;
            // The default range of a QSpinBox is 0 to 99, which would show a model value of 150 as
            // 99.
            spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            QObject::connect(spin, &QSpinBox::editingFinished, Control(), [this, item] { ValueEdited(item); });
            TVprAbstractRenderer::DisableMouseWheel(spin);
        }
        spin->setFixedWidth(ScaleToolWidth(ToolSpinWidth, editorItem->Size));
        const QSignalBlocker block(spin);
        spin->setValue(editorItem->Value.ToInteger());
        return spin;
    }
    if (const auto* dateEditor = dynamic_cast<const TVfpEditorDateTime*>(editor)) {
        auto* date = qobject_cast<QDateTimeEdit*>(existing);
        if (!date) {
            date = new QDateTimeEdit;
            date->setCalendarPopup(true);
            QObject::connect(date, &QDateTimeEdit::editingFinished, Control(), [this, item] { ValueEdited(item); });
            TVprAbstractRenderer::DisableMouseWheel(date);
        }
        // The format is set on each pass, so a reused field follows the editor's current type. A
        // single H prints the hour without a leading zero, as in 9:05:00.
        date->setDisplayFormat(dateEditor->DateTimeType == 1 ? QStringLiteral("dd.MM.yyyy")
                                                             : QStringLiteral("dd.MM.yyyy H:mm:ss"));
        date->setFixedWidth(ScaleToolWidth(ToolDateWidth, editorItem->Size));
        const QSignalBlocker block(date);
        SetCellEditorValue(date, editorItem->Value.ToVariant());
        return date;
    }
    return nullptr;
}

// Brings one widget in line with its model item, both for new items and after changes. It can be
// repeated freely, as it sets the whole state instead of applying a difference.
void TVprToolBarRenderer::ApplyItem(TVfpToolItem* item)
{
    TVprToolItem* toolItem = ItemOf(item);
    if (!toolItem) return;
    QWidget* existing = toolItem->Control();
    QWidget* control = MakeControl(item, existing);
    // A reused control stays in place, which keeps its focus and cursor. Only a different one is
    // handed to the tool item.
    if (control != existing) toolItem->SetControl(control);
    if (control) {
        toolItem->SetCaption(QString::fromStdString(item->Caption));
        control->setProperty("vekToolItem", QVariant::fromValue(static_cast<void*>(item)));
        control->setEnabled(!item->Disabled);
        const auto* group = dynamic_cast<const TVfpToolGroup*>(item->Parent);
        // A hidden group hides its items whatever their own flags say, which is why a group change
        // reapplies each of its items.
        control->setVisible(!item->Hidden && !(group && group->Hidden));
        if (dynamic_cast<TToolCombo*>(control)) FillCombo(item);
    }
    toolItem->SetHint(QString::fromStdString(item->Hint));
    toolItem->SetShowCaption(item->ShowCaption ? 1 : 0);
    toolItem->SetShortCut(QString::fromStdString(item->ShortCut));
    // Caption, control width and visibility may all have changed, so the positions on the bar are
    // worked out again.
    toolItem->ToolBar()->Relayout();
}

// Expects a tool editor, as the cast is unchecked. It returns early when the item hosts no combo
// or its editor is not a lookup.
void TVprToolBarRenderer::FillCombo(TVfpToolItem* item)
{
    auto* editorItem = static_cast<TVfpToolEditor*>(item);
    auto* combo = qobject_cast<QComboBox*>(ItemOf(item) ? ItemOf(item)->Control() : nullptr);
    auto* lookup = dynamic_cast<TVfpEditorLookup*>(editorItem->Editor);
    if (!combo || !lookup) return;
    const QSignalBlocker block(combo);
    combo->clear();
    const auto items = LookupItems(Application().PresentationClient(), lookup, lookup->OrderType == 0);
    // Each entry carries the pointer to its model object. The search below and ValueEdited both
    // rely on it, so equal captions remain distinct.
    for (TVfpEditorLookupItem* choice : items)
        combo->addItem(QString::fromStdString(choice->Caption), QVariant::fromValue(static_cast<void*>(choice)));
    // The lookup's selected object is tried first. If it isn't in the list, the entry whose
    // caption equals the item's value is taken, and with no match the index is -1 and the combo
    // shows no selection.
    const int selected = combo->findData(QVariant::fromValue(static_cast<void*>(lookup->SelectedItem)));
    combo->setCurrentIndex(selected >= 0 ? selected
                                         : combo->findText(QString::fromStdString(editorItem->Value.ToText(vfcTextDisplay))));
    FitToolCombo(combo, ScaleToolWidth(ToolComboWidth, editorItem->Size));
    if (ItemOf(item)) ItemOf(item)->ToolBar()->Relayout();
}

void TVprToolBarRenderer::ApplyGroup(TVfpToolGroup* group)
{
    std::vector<TVfpToolItem*> items = ChildrenOf<TVfpToolItem>(Application().PresentationClient(), group);
    SortByOrder(items);
    for (TVfpToolItem* item : items) ApplyItem(item);
}

// ---- input

void TVprToolBarRenderer::ButtonClicked(TVfpToolItem* item)
{
    // Input is dropped while the application is busy or after release, when the model must not be
    // changed from here.
    if (!Application().IsIdle() || Released()) return;
    try {
        if (auto* saveAs = dynamic_cast<TVfpToolButtonSaveAs*>(item)) {
            ShowExportFormats(saveAs);
        } else if (auto* boolean = dynamic_cast<TVfpToolBoolean*>(item)) {
            auto* button = qobject_cast<QPushButton*>(ItemOf(item)->Control());
            // Qt has already flipped the button when clicked arrives, so its checked state is the
            // new value to copy into the model.
            if (button && button->isChecked() != boolean->Value) {
                boolean->Value = button->isChecked();
                Application().PostModelChange(boolean);
            }
        } else if (auto* button = dynamic_cast<TVfpToolButton*>(item)) {
            // A button with a lookup sends no event yet; ChoiceMade sends it with the chosen
            // entry. Without a lookup the event goes out at once with a null choice.
            if (button->Lookup) ShowChoices(button);
            else Application().PostEvent(std::make_unique<TVfpToolButtonClickEvent>(FToolBar, button, nullptr));
        }
    } catch (const std::exception& error) {
        // Exceptions are caught here because Qt doesn't support letting them escape from a slot.
        TVprApplication::HandleException(error);
    }
}

// Also runs inside the menu's own ButtonClicked signal, so the menu is released to deleteLater;
// deleting it directly would destroy the sender during its signal. With no menu open it just
// clears the choices.
void TVprToolBarRenderer::ReleasePopup()
{
    if (FPopup) {
        FPopup->hide();
        FPopup.release()->deleteLater();
    }
    FChoices.clear();
}

void TVprToolBarRenderer::ShowChoices(TVfpToolButton* button)
{
    ReleasePopup();
    FChoices = LookupItems(Application().PresentationClient(), button->Lookup, button->Lookup->OrderType == 0);
    // With nothing to choose from, no menu opens and no click event is sent.
    if (FChoices.empty()) return;
    FPopup = std::make_unique<TVprPopupMenu>(Control());
    FPopup->BeginUpdate();
    // Buttons are added in the order of FChoices, so the index the menu reports picks the matching
    // entry. The list must stay unchanged while the menu is open.
    for (TVfpEditorLookupItem* choice : FChoices) FPopup->AddButton(QString::fromStdString(choice->Caption));
    FPopup->EndUpdate();
    QObject::connect(FPopup.get(), &TVprPopupMenu::ButtonClicked, Control(),
                     [this, button](int index) { ChoiceMade(button, index); });
    FPopup->Popup(ItemOf(button)->Control(), 0, 2);
}

void TVprToolBarRenderer::ChoiceMade(TVfpToolButton* button, int index)
{
    VFC_ASSERT(FPopup != nullptr);
    // The entry has to be read before ReleasePopup, which empties FChoices.
    TVfpEditorLookupItem* chosen = FChoices.at(static_cast<std::size_t>(index));
    ReleasePopup();
    // The application may have become busy while the menu was open. The menu is closed by then and
    // the choice is dropped.
    if (!Application().IsIdle()) return;
    try {
        Application().InChange([&] {
            TVfcStorageAbstractClient& client = Application().PresentationClient();
            // Selection and click event go into one change, the selection first. Picking the same
            // entry again skips the update but still adds the event.
            if (button->Lookup->SelectedItem != chosen) {
                button->Lookup->SelectedItem = chosen;
                client.UpdateInstance(button->Lookup);
            }
            client.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(FToolBar, button, chosen));
        });
    } catch (const std::exception& error) {
        TVprApplication::HandleException(error);
    }
}

// Stores what the user entered. A combo updates its lookup's selection and the item's value
// together in one change, while the other fields are corrected, converted and stored only if the
// value differs.
void TVprToolBarRenderer::ValueEdited(TVfpToolItem* item)
{
    if (!Application().IsIdle() || Released()) return;
    auto* editorItem = static_cast<TVfpToolEditor*>(item);
    QWidget* control = ItemOf(item) ? ItemOf(item)->Control() : nullptr;
    if (!control) return;
    try {
        TVfcStorageAbstractClient& client = Application().PresentationClient();
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // Without a current entry the data is an invalid variant and this pointer is null, so
            // the lookup's selection is left alone.
            auto* chosen = static_cast<TVfpEditorLookupItem*>(combo->currentData().value<void*>());
            auto* lookup = static_cast<TVfpEditorLookup*>(editorItem->Editor);
            Application().InChange([&] {
                if (chosen && lookup->SelectedItem != chosen) {
                    lookup->SelectedItem = chosen;
                    client.UpdateInstance(lookup);
                }
                editorItem->SetValue(ConvertLike(editorItem->Value, TVfcVariant::FromString(combo->currentText().toStdString())));
                client.UpdateInstance(editorItem);
            });
            return;
        }
        TVfcVariant value = GetCellEditorValue(control);
        CorrectValue(client, control, editorItem->Editor, editorItem->Value.ToVariant(), value);
        // The corrected value goes back into the field before it is stored.
        if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            const QSignalBlocker block(spin);
            spin->setValue(value.AsInteger());
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            const QSignalBlocker block(edit);
            edit->setText(QString::fromStdString(value.AsString()));
        }
        const TVfcDataContainer stored = ConvertLike(editorItem->Value, value);
        // Comparison comes after the conversion, so both sides have the item's data type. Leaving
        // a field untouched therefore posts nothing, but an item that is still empty takes the
        // value in any case.
        if (!editorItem->Value.IsEmpty() && stored.Equals(editorItem->Value)) return;
        editorItem->SetValue(stored);
        Application().PostModelChange(editorItem);
    } catch (const std::exception& error) {
        TVprApplication::HandleException(error);
    }
}

// ---- export

void TVprToolBarRenderer::ShowExportFormats(TVfpToolButtonSaveAs* button)
{
    ReleasePopup();
    FPopup = std::make_unique<TVprPopupMenu>(Control());
    FPopup->BeginUpdate();
    // The position of a button in the menu, 0 to 3, is the format number that ExportChosen
    // receives.
    for (int format = 0; format < 4; ++format) FPopup->AddButton(VprGridExportMenuText(format));
    FPopup->EndUpdate();
    QObject::connect(FPopup.get(), &TVprPopupMenu::ButtonClicked, Control(),
                     [this, button](int format) { ExportChosen(button, format); });
    FPopup->Popup(ItemOf(button)->Control(), 0, 2);
}

void TVprToolBarRenderer::ExportChosen(TVfpToolButtonSaveAs* button, int format)
{
    VFC_ASSERT(FPopup != nullptr && button != nullptr);
    ReleasePopup();
    try {
        TVprAbstractRenderer* renderer = nullptr;
        // The button names the grid's model object, and the application-wide mapper leads from
        // there to its renderer. No mapping, or a renderer of another kind, ends in the error
        // below.
        if (button->Control) Application().InstanceMapper().TryGetTarget(button->Control, renderer);
        auto* grid = dynamic_cast<TVprGridRenderer*>(renderer);
        // The button is disabled while it has no grid; a grid not shown has nothing to export.
        if (!grid) throw Exception("Таблица для экспорта не найдена");
        const QString path = VprGridExportPath(QString::fromStdString(button->FileName), format, Now());
        // mkpath creates missing parent folders too and also succeeds if the folder already
        // exists.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw Exception("Не удалось создать папку " + QFileInfo(path).absolutePath().toStdString());
        QString error;
        if (!grid->ExportToFile(format, path, &error)) throw Exception(error.toStdString());
        // Reached only after a successful export, since each failure above throws and is reported
        // by the handler.
        OpenFile(path);
    } catch (const std::exception& error) {
        TVprApplication::HandleException(error);
    }
}

// ---- store

namespace {

// Whether the change report says that Hidden changed (true when it cannot tell).
bool HiddenChanged(TVfcStorageAbstractClient& client, const TVfcNotification& notification, const TVfpControl* model)
{
    // Without a usable old copy the answer is true: an extra layout pass costs little, while a
    // missed one would leave a bar wrongly shown or hidden.
    const auto* old = dynamic_cast<const TVfcInstanceCopy*>(notification.OldCopy);
    if (!old) return true;
    const TVfcMetadataClass* metaClass = client.Catalogue().GetMetadata(model);
    const TVfcMetadataAttribute* hidden = metaClass ? metaClass->GetAttributeByName("Hidden") : nullptr;
    if (!hidden) return true;
    // The old flag is read from the copy through the metadata and compared with the live one: 0
    // before and Hidden set now gives true.
    return (hidden->ReadCopy(*old).ToInteger() != 0) != model->Hidden;
}

// Climbs from the item to its group, its section and the bar. A missing link on the way gives
// false, so callers that got true may follow both parents unchecked.
bool ItemInBar(const TVfpToolItem* item, const TVfpToolBar* bar)
{
    const TVfpContainer* group = item->Parent;
    const TVfpContainer* section = group ? group->Parent : nullptr;
    return section && section->Parent == bar;
}

} // namespace

// The subscriptions cover whole classes in the store, so the handlers also hear about other tool
// bars and must filter by FToolBar or by the mapper.
void TVprToolBarRenderer::Subscribe()
{
    TVprAbstractRenderer::Subscribe();
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    TVfcSubscriptionRequest::ForClass<TVfpToolItem>().From(&client).OnState(vfcInstanceCreated)
        .Subscribe(TVfcNotificationHandler::Bind<&TVprToolBarRenderer::OnItemCreated>(this), FItemCreated);
    TVfcSubscriptionRequest::ForClass<TVfpToolItem>().From(&client).OnState(vfcInstanceChanged).WithOrigins(2)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVprToolBarRenderer::OnItemChanged>(this), FItemChanged);
    TVfcSubscriptionRequest::ForClass<TVfpToolItem>().From(&client).OnState(vfcInstanceDestroyed).WithOrigins(2)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVprToolBarRenderer::OnItemDestroyed>(this),
                              FItemDestroyed);
    TVfcSubscriptionRequest::ForClass<TVfpToolGroup>().From(&client).OnState(vfcInstanceChanged).WithOrigins(2)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVprToolBarRenderer::OnGroupChanged>(this), FGroupChanged);
    TVfcSubscriptionRequest::ForClass<TVfpToolSection>().From(&client).OnState(vfcInstanceChanged).WithOrigins(2)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVprToolBarRenderer::OnSectionChanged>(this),
                              FSectionChanged);
}

void TVprToolBarRenderer::Unsubscribe()
{
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    VfcUnsubscribe(FItemCreated, &client);
    VfcUnsubscribe(FItemChanged, &client);
    VfcUnsubscribe(FItemDestroyed, &client);
    VfcUnsubscribe(FGroupChanged, &client);
    VfcUnsubscribe(FSectionChanged, &client);
    TVprAbstractRenderer::Unsubscribe();
}

void TVprToolBarRenderer::OnItemCreated(TObject*, const TVfcNotification& notification)
{
    auto* item = static_cast<TVfpToolItem*>(notification.Instance);
    // An item that already has a widget is skipped, which prevents a second one when Init has
    // added it before.
    if (Released() || !ItemInBar(item, FToolBar) || ItemOf(item)) return;
    if (TVprToolBar* bar = BarOf(static_cast<TVfpToolSection*>(item->Parent->Parent))) {
        AddItem(bar, item, false, static_cast<TVfpToolGroup*>(item->Parent)->Order == TVfpToolGroup::OrderLast);
        RequestPostponedUpdate();
    }
}

void TVprToolBarRenderer::OnItemChanged(TObject*, const TVfcNotification& notification)
{
    auto* item = static_cast<TVfpToolItem*>(notification.Instance);
    if (Released() || !ItemInBar(item, FToolBar)) return;
    ApplyItem(item);
    // Whether a bar shows depends on its visible items, so a change of Hidden can alter the height
    // of the whole control. Other changes need only the relayout done in ApplyItem.
    if (HiddenChanged(Application().PresentationClient(), notification, item)) RequestPostponedUpdate();
}

void TVprToolBarRenderer::OnItemDestroyed(TObject*, const TVfcNotification& notification)
{
    auto* item = static_cast<TVfpToolItem*>(notification.Instance);
    // Membership is judged by the mapper and not by the parent chain, so the check doesn't depend
    // on the item's parents during destruction.
    TVprToolItem* toolItem = ItemOf(item);
    if (Released() || !toolItem) return;
    RequestPostponedUpdate();
    // The mapping goes first, so that ItemOf can no longer hand out a widget that is about to be
    // freed.
    Mapper().Remove(item);
    Application().FreeLater(toolItem);
}

void TVprToolBarRenderer::OnGroupChanged(TObject*, const TVfcNotification& notification)
{
    auto* group = static_cast<TVfpToolGroup*>(notification.Instance);
    if (Released() || !group->Parent || group->Parent->Parent != FToolBar) return;
    ApplyGroup(group);
    if (HiddenChanged(Application().PresentationClient(), notification, group)) RequestPostponedUpdate();
}

void TVprToolBarRenderer::OnSectionChanged(TObject*, const TVfcNotification& notification)
{
    auto* section = static_cast<TVfpToolSection*>(notification.Instance);
    // Order and Hidden of a section are both evaluated in the postponed pass, so there is no need
    // to find out which one changed.
    if (!Released() && section->Parent == FToolBar) RequestPostponedUpdate();
}

void TVprToolBarRenderer::PostponedUpdate()
{
    auto* layout = static_cast<QBoxLayout*>(Control()->layout());
    std::vector<TVfpToolSection*> sections = FSections;
    SortByOrder(sections);
    int height = 0;
    for (TVfpToolSection* section : sections) {
        TVprToolBar* bar = BarOf(section);
        if (!bar) continue;
        // Taking a bar out and adding it again moves it to the end. Done in ascending Order, this
        // leaves the layout sorted: sections with Orders 3, 1, 2 end up as 1, 2, 3.
        layout->removeWidget(bar);
        layout->addWidget(bar);
        const bool visible = !section->Hidden && bar->HasVisibleItems();
        bar->setVisible(visible);
        // Hidden bars add nothing. Two visible bars of 28 pixels make the control 56 high, and
        // with none visible it shrinks to 0.
        if (visible) height += bar->height();
    }
    Control()->setFixedHeight(height);
    RequestLayout();
}

// A negative result of the base class is passed on unchanged. Any other is replaced by the height
// that PostponedUpdate has set.
int TVprToolBarRenderer::GetPreferredHeight() const
{
    const int base = TVprAbstractRenderer::GetPreferredHeight();
    return base < 0 ? base : Control()->height();
}

void TVprToolBarRenderer::Release()
{
    // The menu is closed before the base class releases the renderer, as its buttons call back
    // into this object.
    ReleasePopup();
    TVprAbstractRenderer::Release();
}

TVprAbstractRenderer* CreateToolBarRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                            TVfpControl* model)
{
    return TVprAbstractRenderer::Make<TVprToolBarRenderer>(application, parent, model);
}

} // namespace Vek
