/*
 * Keeps grids in step with two stores: the domain instances that rows and report columns stand
 * for, and the presentation models the views draw. A grid holds a column manager and a row
 * manager; each row holds cells, each tied to a column, and columns work out the cells' values.
 * Edits run the other way: the view names the cell being edited, OnModelChanged makes an editor
 * for it, and OnCellChanged hands the typed value to that editor inside a domain transaction.
 * Columns must be bound before rows, and the grid marks itself as being destroyed before its items
 * go. Tooled grids wrap a grid with buttons whose state follows selection, rights, order and the
 * instance factory.
 */
#include "Frameworks/PresentationServer/Grids.h"

#include "Frameworks/Core/Metadata/Validation.h"
#include "Frameworks/Core/Metadata/ValidationText.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"

#include <algorithm>

#include "Frameworks/Application/Classes/AssociationEditors.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Application/Classes/Shells.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Core/Scripting/Parsers/Parser.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/Presentation/Sounds.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/DeleteQuestions.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Frameworks/PresentationServer/Media.h"

namespace Vek {

namespace {

// Asserts that the application has a domain client, so callers can use the reference unchecked.
// Code that must live with no client, such as UpdateToolsEnabled, reads the pointer itself.
TVfcStorageAbstractClient& DomainOf(const TVpsObject& object)
{
    TVfcStorageAbstractClient* domain = object.Application()->DomainClient();
    VFC_ASSERT(domain);
    return *domain;
}

// The model icon or sound that stands for a domain icon or sound in a cell.
TVfpObject* MediaModel(TVpsApplication& application, const TVfcMetadataAttribute& attribute, TObject* instance)
{
    // The cast is unchecked, so the attribute must be an object attribute;
    // TVpsGridColumnExpression::Evaluate asserts this before it calls. The attribute's declared
    // class decides, not the instance's own: an icon held by an attribute of a wider class gives
    // null, and the caller then leaves the domain instance in the value.
    const ClassInfo& target = static_cast<const TVfcMetadataObjectAttribute&>(attribute).TargetClass().InstanceClass();
    TVpsItemManagerManual* manager = nullptr;
    if (target.InheritsFrom(TVfaIcon::StaticClassInfo())) manager = application.IconManager();
    else if (target.InheritsFrom(TVfaSound::StaticClassInfo())) manager = application.SoundManager();
    else return nullptr;
    VFC_ASSERT(manager);
    return manager->Add(instance)->Model();
}

// The domain icon or sound a model icon or sound in a cell stands for.
TObject* MediaInstance(TVpsApplication& application, TObject* model)
{
    TVpsItem* item = nullptr;
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (TVpsItemManager* manager : {static_cast<TVpsItemManager*>(application.IconManager()),
                                     static_cast<TVpsItemManager*>(application.SoundManager())})
        if (manager && manager->FindItem(model, item)) return item->Instance();
    // A model that neither manager knows is returned as it came, so the caller gets the same
    // pointer back rather than null.
    return model;
}

// The instance that holds the attribute an expression ends in, for the row:
// the row's instance for a plain attribute; nil when there is none.
TObject* HolderOf(const TVfcScriptExpression* expression, TVfcStorageAbstractClient& domain, TObject* instance)
{
    // A null expression and a computed one both end here: the cast gives null, and there is no
    // attribute to hold.
    auto* path = dynamic_cast<const TVfcScriptExpressionAttribute*>(expression);
    if (!path) return nullptr;
    // For a path A.B the owner is A: evaluated on the row's instance it gives the object whose
    // attribute B the cell shows. With no owner, or with the instance itself as owner, the row's
    // instance is the holder.
    TVfcScriptExpression* owner = path->Owner();
    if (!owner || owner->Is<TVfcScriptExpressionInstance>()) return instance;
    const TVfcDataContainer value = owner->Evaluate(&domain, instance);
    // The instance may itself be null when a link on the path is not set, so callers test the
    // result.
    return value.Kind == vfcKindInstance ? std::get<TObject*>(value.Value) : nullptr;
}

// Whether the cell of the column in the row opens an editor, told without
// making one: the column ends in an attribute of an instance the row holds,
// and that attribute has an editor. A stored column marked read-only never
// opens one.
bool CellTakesEdits(TVpsGridColumn& column, TVpsGridItem& row)
{
    auto* expression = dynamic_cast<TVpsGridColumnExpression*>(&column);
    // Parse sets the attribute only for an expression that is an attribute path, so computed
    // columns and sections stop here.
    if (!expression || !expression->Attribute()) return false;
    // The same rule as in TVpsGridColumnReport::CreateEditor. The two must agree, or the column
    // would be drawn as a field for which no editor is made.
    if (auto* report = dynamic_cast<TVpsGridColumnReport*>(&column); report && report->Definition()->ReadOnly)
        return false;
    TVfcStorageAbstractClient& domain = DomainOf(column.Grid());
    // The holder is looked up for each row, since one row's path may lead to an object while
    // another's leads to nothing.
    TObject* holder = HolderOf(expression->Expression(), domain, row.Instance());
    if (!holder) return false;
    const TVfcMetadataAttribute& attribute = *expression->Attribute();
    // Metadata is asked for the holder, not for the column's instance class, so whether the
    // attribute is fixed and which editors it has are judged on the object the edit would change.
    const TVfcMetadataClass* metaClass = domain.Catalogue().GetMetadata(holder);
    if (!metaClass || attribute.IsFixed(&domain, holder, *metaClass)) return false;
    const TVfcMetadataAttributeQualifiers* set = metaClass->GetQualifiers(&attribute);
    return set && (set->DefaultEditor || !set->ContextEditors.empty());
}

// The column tells the views whether its values open an editor: a line
// without one is drawn read-only rather than as a field that takes nothing.
// It takes edits while any row's cell does.
void UpdateEditorClass(TVpsGridColumn& column, TVpsGridItem& row)
{
    TVfpGridField* field = column.Column();
    if (!field || field->IsSection) return;
    bool takes = CellTakesEdits(column, row);
    // The other rows are searched only when this row says no while the column still says yes. If
    // row 1 has just become fixed and row 2 still takes edits, the search finds row 2 and the
    // column stays as it is. A yes from this row needs no search.
    if (!takes && field->EditorClass)
        if (TVpsItemManagerApplication* rows = column.Grid().Rows())
            for (TVpsItem* other : rows->GetItems())
                if (other != &row && other->Instance() && CellTakesEdits(column, *static_cast<TVpsGridItem*>(other))) {
                    takes = true;
                    break;
                }
    // Runs for each evaluated cell, so an unchanged answer must not send an update of the column.
    if (takes == (field->EditorClass != nullptr)) return;
    // The class serves as a mark here: it is the string editor whatever the attribute's type, and
    // the real editor is made by CreateEditor once a cell is being edited.
    field->EditorClass = takes ? &TVfpEditorString::StaticClassInfo() : nullptr;
    column.Grid().PresentationClient().UpdateInstance(field);
}

} // namespace

// ---------------------------------------------------------------------------
// TVpsGridItem

TVpsGridItem::~TVpsGridItem()
{
    // FGrid is null when CreateModel has never run. While the grid itself is being destroyed, the
    // row leaves its model alone, because that goes with the grid's model.
    if (!FGrid || FGrid->IsDestroying()) return;
    // The selection is cleared before the row's model is deleted, so that neither FSelected nor
    // the model's SelectedItem is left pointing at the row. SelectRow also drops the cell editor.
    if (FGrid->FSelected == this) FGrid->SelectRow(nullptr);
    VpsDeleteModel(FGrid->PresentationClient(), Row());
}

// Null when the row has no cell for the column, which DefinitionChanged allows for.
TVfpGridItemField* TVpsGridItem::Cell(const TVfpGridField* column) const
{
    for (const auto& [field, cell] : FCells)
        if (field == column) return cell;
    return nullptr;
}

// Builds the row's model in a fixed order. SetModel comes first because ApplyLook reads the model
// through Row(); the look is applied before AddInstance, so the row enters the store with its
// colours and order and needs no update after; the cells come last, as they refer to the row.
TVfpObject* TVpsGridItem::CreateModel()
{
    // The row manager is created with the grid as its owner, in BindRowManager, which is what
    // makes this cast right.
    FGrid = static_cast<TVpsGrid*>(&Manager()->Owner());
    TVfcStorageAbstractClient& client = FGrid->PresentationClient();
    auto row = std::make_unique<TVfpGridItem>(FGrid->Model());
    SetModel(row.get());
    ApplyLook();
    client.AddInstance(std::move(row));
    // Covers the columns that exist now. A column made later adds its own cell to each existing
    // row.
    for (TVpsItem* column : FGrid->Columns()->GetItems()) AddCell(*static_cast<TVpsGridColumn*>(column));
    return Row();
}

// The cell is evaluated before it is stored, so it arrives complete in one step. The result of
// EvaluateCell is not needed, because a new cell is added whether or not its value differs from
// the default. FCells keeps a plain pointer; the store owns the cell.
void TVpsGridItem::AddCell(TVpsGridColumn& column)
{
    auto cell = std::make_unique<TVfpGridItemField>(Row(), column.Column());
    column.EvaluateCell(*this, *cell);
    FCells.emplace_back(column.Column(), FGrid->PresentationClient().AddInstance(std::move(cell)));
}

// Brings colours, highlight and order up to date and tells whether any of them changed; the caller
// sends the update. The present values go in as starting values, so what GetRowAppearance leaves
// alone stays as it was.
bool TVpsGridItem::ApplyLook()
{
    TVfpGridItem* row = Row();
    std::int32_t background = row->BackgroundColor;
    std::int32_t text = row->TextColor;
    bool highlighted = row->Highlighted;
    if (FGrid->FOptions & TVpsGrid::StyledRows) FGrid->GetRowAppearance(Instance(), background, text, highlighted);
    // The order is compared along with the colours: a row with the same look but a new position
    // still counts as changed.
    if (background == row->BackgroundColor && text == row->TextColor && highlighted == row->Highlighted &&
        row->Order == Position())
        return false;
    row->BackgroundColor = background;
    row->TextColor = text;
    row->Highlighted = highlighted;
    row->Order = Position();
    return true;
}

void TVpsGridItem::PositionChanged()
{
    Row()->Order = Position();
    FGrid->PresentationClient().UpdateInstance(Row());
    // Up and Down depend on where the selected row stands, so its move can turn either of them on
    // or off.
    if (FGrid->FTooledGrid && FGrid->FSelected == this) FGrid->FTooledGrid->UpdateToolsEnabled();
}

// Refreshes the look and the columns' editor marks only; cell values are left to Reevaluate.
void TVpsGridItem::InstanceChanged()
{
    if (ApplyLook()) FGrid->PresentationClient().UpdateInstance(Row());
    // Whether a line keeps its value may follow more of the row's instance
    // than the line shows (a user's number decides over its phone fields).
    for (const auto& [field, cell] : FCells)
        if (TVpsGridColumn* column = FGrid->ColumnOf(field)) UpdateEditorClass(*column, *this);
}

// Works out the look and then each cell again, and sends an update just for what differs, so a
// re-evaluation that finds nothing new costs the views nothing.
void TVpsGridItem::Reevaluate()
{
    TVfcStorageAbstractClient& client = FGrid->PresentationClient();
    if (ApplyLook()) {
        client.UpdateInstance(Row());
        if (FGrid->FTooledGrid) FGrid->FTooledGrid->UpdateToolsEnabled();
    }
    for (const auto& [field, cell] : FCells)
        if (TVpsGridColumn* column = FGrid->ColumnOf(field))
            if (column->EvaluateCell(*this, *cell)) client.UpdateInstance(cell);
}

// ---------------------------------------------------------------------------
// TVpsGrid

void TVpsGrid::RefreshCells()
{
    // A grid may exist before its rows are bound; there is nothing to refresh then.
    if (!FRows) return;
    for (TVpsItem* item : FRows->GetItems()) static_cast<TVpsGridItem*>(item)->Reevaluate();
}

// The model is stored before the subscriptions are made, because two of them name it: the
// double-click events sent by this model, and changes of the model itself.
TVpsGrid::TVpsGrid(TVpsApplication& application, std::uint8_t options)
    : TVpsControl(&application), FOptions(options)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    FModel = client.AddInstance(std::make_unique<TVfpGrid>((options & ReadOnly) != 0));
    SetModel(FModel);
    VpsSubscribeCreated(client, TVfpGridDoubleClickEvent::StaticClassInfo(), "Sender", FModel, 2,
                        TVfcNotificationHandler::Bind<&TVpsGrid::OnDoubleClickEvent>(this), FDoubleClicks);
    VpsSubscribeInstance(client, FModel, vfcInstanceChanged, 2,
                         TVfcNotificationHandler::Bind<&TVpsGrid::OnModelChanged>(this), FModelChanged);
    // This subscription is for the class, so it also reports cells of other grids; OnCellChanged
    // sorts them out. With NoWriteBack it is not made, and values typed into cells do not reach an
    // editor.
    if (!(options & NoWriteBack))
        TVfcSubscriptionRequest::ForClass<TVfpGridItemField>()
            .From(&client)
            .OnState(vfcInstanceChanged)
            .WithOrigins(2)
            .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsGrid::OnCellChanged>(this), FCellChanged);
}

TVpsGrid::~TVpsGrid()
{
    // Must come first: the destructors of rows and columns ask IsDestroying and then skip deleting
    // models and changing the selection. Without it each row would do that work on a grid that is
    // going away.
    BeginDestroy();
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcUnsubscribe(FDoubleClicks, &client);
    VfcUnsubscribe(FModelChanged, &client);
    VfcUnsubscribe(FCellChanged, &client);
    // The editor goes after the handlers that use it are unsubscribed, and before the rows.
    FCellEditor.reset();
    // The rows' and columns' models go with the grid's model.
    FRows.reset();
    FColumns.reset();
}

std::uint8_t TVpsGrid::RowManagerFlags() const noexcept
{
    return (FOptions & NoDependencies) ? vpsFollowModelChanges | vpsKeepPointerMap
                                       : vpsFollowModelChanges | vpsKeepPointerMap | vpsKeepDependencyTree;
}

// Takes ownership. A grid gets its columns once; a second call trips the assertion.
void TVpsGrid::BindColumns(std::unique_ptr<TVpsItemManager> columns)
{
    VFC_ASSERT(columns && !FColumns);
    FColumns = std::move(columns);
}

void TVpsGrid::BindRows(std::unique_ptr<TVpsItemManagerApplication> rows)
{
    VFC_ASSERT(rows && !FRows);
    FRows = std::move(rows);
    // Rows may be bound before or after the grid is put into its tooled grid. This branch serves
    // the second case, where SetGrid found no rows to take the hints from; SetGrid itself serves
    // the first.
    if (FTooledGrid) {
        FTooledGrid->SetHintsFor(FRows->InstanceClass());
        FTooledGrid->UpdateToolsEnabled();
        FTooledGrid->UpdateToolsVisible();
    }
}

// Chooses between rows that follow a filter over the domain and rows that the owner adds by hand.
// The filter is used only for monitored rows.
void TVpsGrid::BindRowManager(const ClassInfo& instanceClass, TVfcScriptExpression* order, bool monitored,
                              TVfcScriptPredicate* filter)
{
    // Columns must be there already, because each row walks them in CreateModel to make its cells.
    VFC_ASSERT(FColumns && !FRows);
    if (monitored)
        BindRows(std::make_unique<TVpsItemManagerMonitored>(*this, TVpsGridItem::StaticClassInfo(), instanceClass,
                                                            filter, order, TVpsItemEvent(), RowManagerFlags()));
    else
        BindRows(std::make_unique<TVpsItemManagerManual>(*this, TVpsGridItem::StaticClassInfo(), instanceClass, order,
                                                         RowManagerFlags()));
}

// Call before the rows are bound: a new row asks for its look at once, and GetRowAppearance
// changes nothing while the metadata is missing.
void TVpsGrid::SetRowMetadata(const ClassInfo& instanceClass)
{
    FRowMetadata = DomainOf(*this).Catalogue().GetMetadataByInstanceClass(&instanceClass);
}

void TVpsGrid::SetBehaviour(std::uint8_t behaviour)
{
    if (FModel->Behaviour == behaviour) return;
    FModel->Behaviour = behaviour;
    PresentationClient().UpdateInstance(FModel);
}

void TVpsGrid::SetEmptyText(const std::string& text)
{
    // UpdateToolsEnabled calls this each time it runs, usually with the text already shown, so the
    // comparison keeps those calls from sending updates.
    if (FModel->EmptyText == text) return;
    FModel->EmptyText = text;
    PresentationClient().UpdateInstance(FModel);
}

void TVpsGrid::SetOrdered(bool ordered)
{
    if (FModel->Ordered == ordered) return;
    FModel->Ordered = ordered;
    PresentationClient().UpdateInstance(FModel);
}

// Gives null for a null model, for a model that is not one of this grid's columns, and before the
// columns are bound, so callers need no checks of their own beforehand.
TVpsGridColumn* TVpsGrid::ColumnOf(const TObject* modelColumn) const
{
    TVpsItem* item = nullptr;
    return FColumns && modelColumn && FColumns->FindItem(modelColumn, item) ? static_cast<TVpsGridColumn*>(item)
                                                                            : nullptr;
}

// Null in the same cases as ColumnOf. OnModelChanged relies on it: a cleared SelectedItem becomes
// a null row, which clears the selection.
TVpsGridItem* TVpsGrid::RowOf(const TObject* modelRow) const
{
    TVpsItem* item = nullptr;
    return FRows && modelRow && FRows->FindItem(modelRow, item) ? static_cast<TVpsGridItem*>(item) : nullptr;
}

// Moves the selection on the server side and in the model, then tells the tools and the listener.
// Null clears it; choosing the same row again does nothing, not even a notice.
void TVpsGrid::SelectRow(TVpsGridItem* row)
{
    if (row == FSelected) return;
    FSelected = row;
    TVfpGridItem* model = row ? row->Row() : nullptr;
    // The view may have written SelectedItem already, as when OnModelChanged calls in. Then only
    // the server side has to catch up and no update is sent.
    if (FModel->SelectedItem != model) {
        FModel->SelectedItem = model;
        PresentationClient().UpdateInstance(FModel);
    }
    // The editor was made for a cell under the former selection and must not take values for the
    // new one.
    FCellEditor.reset();
    SelectionNotify();
}

void TVpsGrid::SelectInstance(TObject* instance)
{
    if (!FRows) return;
    // A null instance, or one without a row, leaves the present selection alone rather than
    // clearing it.
    if (TVpsItem* item = instance ? FRows->FindItemByInstance(instance) : nullptr)
        SelectRow(static_cast<TVpsGridItem*>(item));
}

TObject* TVpsGrid::GetSelectedInstance() const { return FSelected ? FSelected->Instance() : nullptr; }

void TVpsGrid::SelectionNotify()
{
    // The tools are refreshed before the listener runs, so the listener finds them matching the
    // new selection.
    if (FTooledGrid) FTooledGrid->UpdateToolsEnabled();
    if (OnSelectionChanged) OnSelectionChanged(this);
}

void TVpsGrid::WriteCellValue(const TVfcDataContainer& value)
{
    if (FCellEditor) FCellEditor->AssignValue(value);
}

std::unique_ptr<TVpsEditor> TVpsGrid::CreateCellEditor(TVpsGridItem& row, TVfpGridField* column)
{
    TVpsGridColumn* item = ColumnOf(column);
    return item ? item->CreateEditor(row) : nullptr;
}

void TVpsGrid::GetRowAppearance(TObject* instance, std::int32_t& background, std::int32_t& text, bool& highlighted)
{
    if (!FRowMetadata) return;
    // The metadata works with unsigned colours and the model with signed ones. The casts keep the
    // bits: -1 goes in as 4294967295 and, if left alone, comes back as -1.
    auto b = static_cast<std::uint32_t>(background);
    auto t = static_cast<std::uint32_t>(text);
    FRowMetadata->GetInstanceAppearance(&DomainOf(*this), instance, b, t, highlighted);
    background = static_cast<std::int32_t>(b);
    text = static_cast<std::int32_t>(t);
}

// Answers what the view writes into the grid's model: first the cell being edited, then the
// selected row. One transaction holds all the updates this causes.
void TVpsGrid::OnModelChanged(TObject*, const TVfcNotification&)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        // FEditingCell is the editing cell last seen. Comparing with it tells a change of cell
        // from other changes to the model, which must not rebuild the editor and lose its state.
        if (FModel->EditingItemField != FEditingCell) {
            FEditingCell = FModel->EditingItemField;
            // The former editor is kept alive while the new one is made, so that when another cell
            // is opened FModel->Editor is switched to the new descriptor before the old editor's
            // destructor runs.
            std::unique_ptr<TVpsEditor> old = std::move(FCellEditor);
            if (TVfpGridItemField* cell = FEditingCell) {
                TVpsGridItem* row = RowOf(cell->GridItem);
                // A cell being edited in this grid must belong to one of its rows; the row is
                // dereferenced just below.
                VFC_ASSERT(row);
                FCellEditor = CreateCellEditor(*row, cell->GridField);
                // A column without an editor gives a null descriptor, which takes the former
                // editor off the model.
                TVfpEditor* descriptor = FCellEditor ? FCellEditor->GetModel() : nullptr;
                if (FModel->Editor != descriptor) {
                    FModel->Editor = descriptor;
                    client.UpdateInstance(FModel);
                }
            }
            old.reset();
        }
        // Say the view moves SelectedItem from row A to row B. FSelected still gives A's model,
        // the two differ, and SelectRow is called with B; it finds the model right already and
        // just updates FSelected and notifies.
        TVfpGridItem* selected = FSelected ? FSelected->Row() : nullptr;
        if (FModel->SelectedItem != selected) SelectRow(RowOf(FModel->SelectedItem));
    });
}

void TVpsGrid::OnCellChanged(TObject*, const TVfcNotification& notification)
{
    auto* cell = static_cast<TVfpGridItemField*>(notification.Instance);
    // Leaves out cells of other grids, which the class-wide subscription also reports, and cells
    // without a row.
    if (!cell->GridItem || cell->GridItem->Grid != FModel) return;
    // A reported change in this grid must be to the cell being edited, since the value goes to
    // FCellEditor, which was made for that cell alone.
    VFC_ASSERT(cell == FModel->EditingItemField);
    if (!FCellEditor) return;
    // A copy, because an icon or sound has to be swapped: the view puts a presentation model into
    // the cell, while the editor works on domain instances. This undoes what MediaModel did when
    // the cell was evaluated.
    TVfcDataContainer value = cell->Value;
    if (value.Kind == vfcKindInstance)
        if (TObject* model = std::get<TObject*>(value.Value))
            if (model->Is<TVfpIcon>() || model->Is<TVfpSound>())
                value = TVfcDataAccessorInstance::FromValue(MediaInstance(*Application(), model));
    TVfcStorageAbstractClient& domain = DomainOf(*this);
    VfcInTransaction(domain, [&] { WriteCellValue(value); });
}

void TVpsGrid::OnDoubleClickEvent(TObject*, const TVfcNotification& notification)
{
    auto* event = static_cast<TVfpGridDoubleClickEvent*>(notification.Instance);
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        // The clicked row is looked up before the event is deleted, because it is read from the
        // event.
        TVpsGridItem* row = RowOf(event->ClickedGridItem);
        // The event is an instance in the presentation store and is used up here, even when the
        // click hit no row of this grid.
        client.DeleteInstance(event);
        if (!row) return;
        // The renderer has written SelectedItem already.
        if (FSelected != row) {
            // The rest of SelectRow's work is done here, so by the time OnDoubleClick runs the
            // selection is already the clicked row.
            FSelected = row;
            FCellEditor.reset();
            SelectionNotify();
        }
        if (OnDoubleClick) OnDoubleClick(row);
    });
}

// ---------------------------------------------------------------------------
// Columns

TVpsGridColumn::~TVpsGridColumn()
{
    // As with rows: no grid was ever set, or the grid is going and takes the column's model with
    // it.
    if (!FGrid || FGrid->IsDestroying()) return;
    TVfpGridField* column = Column();
    if (TVpsItemManagerApplication* rows = FGrid->Rows())
        for (TVpsItem* item : rows->GetItems()) {
            auto& cells = static_cast<TVpsGridItem*>(item)->FCells;
            // Rows keep plain pointers to their cells. The entries must be dropped before the
            // column's model is deleted, or the next Reevaluate would write to cells that no
            // longer exist.
            cells.erase(std::remove_if(cells.begin(), cells.end(), [&](const auto& c) { return c.first == column; }),
                        cells.end());
        }
    // The cells go with the column.
    VpsDeleteModel(FGrid->PresentationClient(), column);
}

// Also sets FGrid, which most of the column's other methods use. A column that must parse before
// it has a model, as in TVpsGridColumnCustom::Create, has to set FGrid itself first. A section is
// a column without an expression.
std::unique_ptr<TVfpGridField> TVpsGridColumn::MakeColumn(TVpsGrid& grid, bool section)
{
    FGrid = &grid;
    return std::make_unique<TVfpGridField>(grid.Model(), section);
}

// Works out value, hint, text and validity for one cell and returns whether anything changed. It
// does not send the cell's update; that is left to the caller, because AddCell uses it on a cell
// that is not yet stored.
bool TVpsGridColumn::EvaluateCell(TVpsGridItem& row, TVfpGridItemField& cell)
{
    TVfcDataContainer value;
    Evaluate(row, value);
    std::string hint;
    if (FGrid->OnGetCellHint) FGrid->OnGetCellHint(&row, this, hint);
    std::string text;
    if (FGrid->OnGetCellText) FGrid->OnGetCellText(&row, this, text);
    std::string failure;
    const bool invalid = FailingValidation(row, failure);
    // The reason for a failed validation replaces the hint from OnGetCellHint, so the user sees
    // what is wrong.
    if (invalid) hint = std::move(failure);
    // Done before the early return below: whether the cell takes edits can change while its value
    // stays the same.
    UpdateEditorClass(*this, row);
    // Two empty values count as equal without asking Equals.
    const bool same = value.IsEmpty() ? cell.Value.IsEmpty() : value.Equals(cell.Value);
    if (same && hint == cell.Hint && invalid == cell.Invalid && text == cell.Text) return false;
    cell.SetValue(value);
    cell.Hint = std::move(hint);
    cell.Invalid = invalid;
    cell.Text = std::move(text);
    return true;
}

// A column without an expression has no attribute to look up, so it reports no failure and leaves
// the text as it is.
bool TVpsGridColumn::FailingValidation(TVpsGridItem&, std::string&)
{
    return false;
}

bool TVpsGridColumnExpression::FailingValidation(TVpsGridItem& row, std::string& text)
{
    if (!FAttribute) return false;
    // The domain client validates each commit before it tells of it, so the
    // row's re-evaluation sees the verdict on the value it shows.
    const TVfcMetadataValidationTree* tree = DomainOf(*FGrid).ValidationTree();
    // With no messages at all, the holder need not be worked out, which for a path means
    // evaluating its owner for each cell.
    if (!tree || tree->IsEmpty()) return false;
    TObject* holder = AttributeHolder(row);
    if (!holder) return false;
    // Messages are looked up by holder and attribute, so a column with the path A.B shows the
    // verdict on the object A leads to, not on the row's instance.
    const TVfcMetadataValidationMessage* message = tree->Find(holder, FAttribute);
    // Said as the validation strip says it, with the values allowed.
    if (message) text = VfcValidationReason(&DomainOf(*FGrid), *message);
    return message != nullptr;
}

bool TVpsGridColumnExpression::Parse(const std::string& text, const ClassInfo& instanceClass,
                                     TVfcScriptVariableList* variables, bool strict)
{
    // Both results are cleared first, so a text that fails to parse leaves the column empty rather
    // than showing the former expression. FParsedText is kept even on failure, so the same bad
    // text is not tried again; FParsedOnce tells an empty text already handled from one never
    // seen.
    FExpression = TVfcScriptExpressionRef();
    FAttribute = nullptr;
    FParsedText = text;
    FParsedOnce = true;
    // An empty text is a section, not an error.
    if (text.empty()) return true;
    try {
        FExpression = TVfcScriptParser::ParseExpression(text, &instanceClass, &DomainOf(*FGrid), variables, strict);
    } catch (const Exception&) {
        return false;
    }
    // Path A.B yields attribute B, the one the cell shows. For other expressions FAttribute stays
    // null, which switches off editors, validation and the icon and sound models for the column.
    if (auto* path = dynamic_cast<TVfcScriptExpressionAttribute*>(FExpression.Get())) FAttribute = path->Attribute();
    return true;
}

TObject* TVpsGridColumnExpression::AttributeHolder(TVpsGridItem& row) const
{
    return HolderOf(FExpression.Get(), DomainOf(*FGrid), row.Instance());
}

std::unique_ptr<TVpsEditor> TVpsGridColumnExpression::CreateEditor(TVpsGridItem& row)
{
    if (!FAttribute) return nullptr;
    // The editor is bound to the holder, so along a path the edit changes the linked object and
    // not the row's own.
    TObject* holder = AttributeHolder(row);
    return holder ? CreateServerEditorForAttribute(*FGrid, holder, *FAttribute) : nullptr;
}

void TVpsGridColumnExpression::Evaluate(TVpsGridItem& row, TVfcDataContainer& value)
{
    // Cleared first, so a column without an expression yields an empty value.
    value = TVfcDataContainer();
    if (!FExpression) return;
    // BindRows accepts only a TVpsItemManagerApplication, so a row's manager can be cast to it.
    static_cast<TVpsItemManagerApplication*>(row.Manager())->EvaluateForItem(row, *FExpression, value);
    // Plain values are finished here, and so are instances from computed expressions, where no
    // attribute tells the class.
    if (value.Kind != vfcKindInstance || !FAttribute) return;
    VFC_ASSERT(FAttribute->IsObject());
    // A null link stays as it is, and so does an instance that is neither icon nor sound; only the
    // latter two are replaced by the model the view can draw.
    if (TObject* instance = std::get<TObject*>(value.Value))
        if (TVfpObject* model = MediaModel(*FGrid->Application(), *FAttribute, instance))
            value = TVfcDataAccessorInstance::FromValue(model);
}

// ---------------------------------------------------------------------------
// Report columns

TVfaGridColumn* TVpsGridColumnReport::Definition() const { return static_cast<TVfaGridColumn*>(Instance()); }

// Makes the column for one definition. The definition is copied before the model is stored, so it
// arrives complete; parsing waits until after, because a failed parse clears the caption and sends
// an update, which needs a stored model.
TVfpObject* TVpsGridColumnReport::CreateModel()
{
    auto& grid = static_cast<TVpsGrid&>(Manager()->Owner());
    TVfaGridColumn* definition = Definition();
    auto column = MakeColumn(grid, definition->ExpressionText.empty());
    SetModel(column.get());
    CopyDefinition();
    grid.PresentationClient().AddInstance(std::move(column));
    ParseDefinition();
    // While Bind runs, the rows do not exist yet and will make their own cells. This loop serves a
    // column that appears in a grid already filled.
    if (TVpsItemManagerApplication* rows = grid.Rows())
        for (TVpsItem* row : rows->GetItems()) static_cast<TVpsGridItem*>(row)->AddCell(*this);
    return Column();
}

bool TVpsGridColumnReport::CopyDefinition()
{
    TVfaGridColumn& d = *Definition();
    TVfpGridField& c = *Column();
    // Tells whether the view needs an update. A field added to the copying below must be added
    // here too, or a change to that field alone would be taken for none. The comparison also stops
    // an echo: values just written back by ModelChanged are found equal.
    const bool same = c.Caption == d.Caption && c.RowIndex == d.RowIndex && c.ColIndex == d.ColIndex &&
                      c.SortingIndex == d.SortingIndex && c.SortingDirection == d.SortingDirection &&
                      c.GroupingIndex == d.GroupingIndex && c.WidthType == d.WidthType && c.Width == d.Width &&
                      c.FullHeight == d.FullHeight && c.HideCaption == d.HideCaption && c.ViewType == d.ViewType &&
                      c.Visible == d.Visible;
    if (same) return false;
    c.Caption = d.Caption;
    c.RowIndex = d.RowIndex;
    c.ColIndex = d.ColIndex;
    c.SortingIndex = d.SortingIndex;
    c.SortingDirection = d.SortingDirection;
    c.GroupingIndex = d.GroupingIndex;
    c.WidthType = d.WidthType;
    c.Width = d.Width;
    c.FullHeight = d.FullHeight;
    c.HideCaption = d.HideCaption;
    c.ViewType = d.ViewType;
    c.Visible = d.Visible;
    return true;
}

void TVpsGridColumnReport::ParseDefinition()
{
    TVfaGridColumn& d = *Definition();
    // The text is parsed once for each change. FParsedOnce is needed because an empty text would
    // otherwise equal the initial FParsedText before any parse.
    if (FParsedOnce && d.ExpressionText == FParsedText) return;
    auto& report = static_cast<TVpsGridReport&>(*FGrid);
    // Without a class in the definition, the text is parsed against the root class TObject.
    const ClassInfo* instanceClass = d.Grid && d.Grid->InstanceClass ? d.Grid->InstanceClass : &TObject::StaticClassInfo();
    if (Parse(d.ExpressionText, *instanceClass, report.Variables(), true)) return;
    // A text that does not parse shows an empty column without caption.
    Column()->Caption.clear();
    FGrid->PresentationClient().UpdateInstance(Column());
}

// Adds the definition's read-only mark to the rule of expression columns.
std::unique_ptr<TVpsEditor> TVpsGridColumnReport::CreateEditor(TVpsGridItem& row)
{
    if (Definition()->ReadOnly) return nullptr;
    return TVpsGridColumnExpression::CreateEditor(row);
}

// The reverse of CopyDefinition: what the user changes in the view, such as width or sorting, is
// stored in the definition. ViewType is not written back, so it travels only from the definition
// to the view.
void TVpsGridColumnReport::ModelChanged(const TVfcNotification&)
{
    TVfaGridColumn& d = *Definition();
    const TVfpGridField& c = *Column();
    TVfcStorageAbstractClient& domain = DomainOf(*FGrid);
    VfcInTransaction(domain, [&] {
        d.Caption = c.Caption;
        d.RowIndex = c.RowIndex;
        d.ColIndex = c.ColIndex;
        d.SortingIndex = c.SortingIndex;
        d.SortingDirection = c.SortingDirection;
        d.GroupingIndex = c.GroupingIndex;
        d.WidthType = c.WidthType;
        d.Width = c.Width;
        d.FullHeight = c.FullHeight;
        d.HideCaption = c.HideCaption;
        d.Visible = c.Visible;
        domain.UpdateInstance(&d);
    });
}

void TVpsGridColumnReport::InstanceChanged() { DefinitionChanged(); }
void TVpsGridColumnReport::Reevaluate() { DefinitionChanged(); }

// Answers a change of the definition. New layout values update just the column; the cells are
// worked out again only when the expression text has changed.
void TVpsGridColumnReport::DefinitionChanged()
{
    TVfcStorageAbstractClient& client = FGrid->PresentationClient();
    if (CopyDefinition()) client.UpdateInstance(Column());
    // Tested before ParseDefinition, which overwrites FParsedText; afterwards nothing would tell
    // that the cells are out of date.
    if (FParsedOnce && Definition()->ExpressionText == FParsedText) return;
    ParseDefinition();
    if (TVpsItemManagerApplication* rows = FGrid->Rows())
        for (TVpsItem* item : rows->GetItems()) {
            auto* row = static_cast<TVpsGridItem*>(item);
            if (TVfpGridItemField* cell = row->Cell(Column()))
                if (EvaluateCell(*row, *cell)) client.UpdateInstance(cell);
        }
}

// ---------------------------------------------------------------------------
// Custom columns

TVpsGridColumnCustom* TVpsGridColumnCustom::Create(TVpsGridCustom& grid, const std::string& expressionText,
                                                   std::int32_t rowIndex, std::int32_t colIndex, const TLook& look)
{
    auto owned = std::unique_ptr<TVpsGridColumnCustom>(new TVpsGridColumnCustom());
    TVpsGridColumnCustom& column = *owned;
    // Set before Parse, which reaches the domain client through the grid.
    column.FGrid = &grid;
    column.Parse(expressionText, grid.InstanceClass(), nullptr, false);
    // The result of Parse is not used: a text that is empty or does not parse leaves no
    // expression, and the column becomes a section.
    auto model = column.MakeColumn(grid, !column.FExpression);
    // The attribute's caption is the default; a caption given in the look replaces it a few lines
    // below.
    if (column.FAttribute) model->Caption = column.FAttribute->Caption;
    model->RowIndex = rowIndex;
    model->ColIndex = colIndex;
    model->SortingIndex = look.SortingIndex;
    if (!look.Caption.empty()) model->Caption = look.Caption;
    model->ViewType = look.ViewType;
    model->SortingDirection = look.SortingDirection;
    model->GroupingIndex = look.GroupingIndex;
    model->WidthType = look.WidthType;
    model->Width = look.Width;
    model->Visible = look.Visible;
    model->HideCaption = look.HideCaption;
    model->FullHeight = look.FullHeight;
    // The model is stored and set before the column joins the manager, so the manager receives a
    // column that is already complete.
    column.SetModel(grid.PresentationClient().AddInstance(std::move(model)));
    // Ownership passes to the column manager. The reference taken above stays valid, because the
    // object itself does not move.
    grid.Columns()->InsertItem(std::move(owned));
    if (TVpsItemManagerApplication* rows = grid.Rows())
        for (TVpsItem* row : rows->GetItems()) static_cast<TVpsGridItem*>(row)->AddCell(column);
    return &column;
}

// ---------------------------------------------------------------------------
// Report grids

TVpsGridReport::TVpsGridReport(TVpsApplication& application, std::int32_t configurationId, std::uint8_t options)
    : TVpsGrid(application, options)
{
    TObject* definition = application.FindConfiguration(configurationId);
    // The identifier must name a stored grid definition; any other object trips the assertion
    // before the cast.
    VFC_ASSERT(definition && definition->Is<TVfaGrid>());
    auto* grid = static_cast<TVfaGrid*>(definition);
    // Rows here are added by hand, so the definition's predicate text is not read.
    Bind(grid, nullptr, grid->InstanceClass, false, nullptr);
}

std::unique_ptr<TVpsGridReport> TVpsGridReport::CreateForDefinition(TVpsApplication& application,
                                                                    const ClassInfo& instanceClass,
                                                                    TVfaGrid* definition,
                                                                    TVfcScriptPredicate* predicate,
                                                                    TVfcScriptVariableList* variables,
                                                                    std::uint8_t options)
{
    // The constructor with the tag does not call Bind, so the function that makes the grid must
    // call it, once, before handing the grid out.
    std::unique_ptr<TVpsGridReport> grid(new TVpsGridReport(application, options, TTag{}));
    grid->Bind(definition, variables, &instanceClass, true, predicate);
    return grid;
}

std::unique_ptr<TVpsGridReport> TVpsGridReport::CreateMonitored(TVpsApplication& application,
                                                                std::int32_t configurationId,
                                                                TVfcScriptPredicate* predicate,
                                                                TVfcScriptVariableList* variables,
                                                                std::uint8_t options)
{
    TObject* definition = application.FindConfiguration(configurationId);
    VFC_ASSERT(definition && definition->Is<TVfaGrid>());
    auto* grid = static_cast<TVfaGrid*>(definition);
    std::unique_ptr<TVpsGridReport> report(new TVpsGridReport(application, options, TTag{}));
    // A null predicate falls back to the predicate text of the definition, if there is one.
    report->Bind(grid, variables, grid->InstanceClass, true, predicate);
    return report;
}

// Turns a stored definition into a working grid: behaviour, then columns, then row metadata, then
// rows. Rows come last because each one makes its cells from the columns and takes its look from
// the metadata as soon as it is created.
void TVpsGridReport::Bind(TVfaGrid* definition, TVfcScriptVariableList* variables, const ClassInfo* instanceClass,
                          bool monitored, TVfcScriptPredicate* predicate)
{
    VFC_ASSERT(definition);
    if (!instanceClass) instanceClass = &TObject::StaticClassInfo();
    FDefinition = definition;
    FVariables = variables;
    TVfcStorageAbstractClient& domain = DomainOf(*this);
    // Two classes may be in play. If the definition is for a base class and the caller asks for a
    // derived one, the order expression and row looks use the base class, while the row filter and
    // the row manager use the derived one.
    const ClassInfo* definitionClass = definition->InstanceClass ? definition->InstanceClass : instanceClass;
    TVfcScriptExpressionRef order;
    if (!definition->OrderExpressionText.empty())
        order = TVfcScriptParser::ParseExpression(definition->OrderExpressionText, definitionClass, &domain, nullptr,
                                                  false);
    SetBehaviour(definition->Behaviour);
    SetOrdered(order.Get() != nullptr);

    // Picks the column definitions whose Grid is this definition; without it the manager would
    // take the columns of other grids too.
    TVfcScriptPredicateRef ofThisGrid =
        TVfcScriptBuilder::EqualsInstance(TVfcScriptBuilder::Attribute(TVfcScriptBuilder::Instance(), "Grid"),
                                          definition)
            .PreparePredicate(&domain, TVfaGridColumn::StaticClassInfo());
    // The columns are monitored as well, so they follow the column definitions in the domain.
    BindColumns(std::make_unique<TVpsItemManagerMonitored>(
        *this, TVpsGridColumnReport::StaticClassInfo(), TVfaGridColumn::StaticClassInfo(), ofThisGrid.Get(), nullptr,
        TVpsItemEvent(), vpsFollowModelChanges | vpsKeepPointerMap));
    SetRowMetadata(*definitionClass);

    // A predicate from the caller wins. The definition's text is parsed only when there is none
    // and the rows are monitored.
    TVfcScriptPredicateRef filter(predicate);
    if (monitored && !predicate && !definition->PredicateText.empty())
        filter = TVfcScriptParser::ParsePredicate(definition->PredicateText, instanceClass, &domain, variables, true);
    // The variables belong to the caller and are only borrowed while the grid is being bound, so
    // the pointer is dropped.
    FVariables = nullptr;
    BindRowManager(*instanceClass, order.Get(), monitored, filter.Get());
}

// ---------------------------------------------------------------------------
// Custom grids

TVpsGridCustom::TVpsGridCustom(TVpsApplication& application, std::uint8_t options, const ClassInfo& instanceClass,
                               std::uint8_t behaviour)
    : TVpsGrid(application, options), FInstanceClass(&instanceClass)
{
    SetBehaviour(behaviour);
    // Starts empty: TVpsGridColumnCustom::Create inserts columns into this manager one by one.
    BindColumns(std::make_unique<TVpsItemManagerWrapper>(*this, TVpsGridColumnCustom::StaticClassInfo(), 0));
    SetRowMetadata(instanceClass);
}

// After construction either this or SetMonitoredRows is to be called, and only once, as a second
// row manager trips an assertion.
void TVpsGridCustom::SetManualRows(TVfcScriptExpression* order) { BindRowManager(*FInstanceClass, order, false, nullptr); }

void TVpsGridCustom::SetMonitoredRows(TVfcScriptPredicate* filter, TVfcScriptExpression* order)
{
    // Tells the views that the rows have an order of their own before the first row arrives.
    SetOrdered(order != nullptr);
    BindRowManager(*FInstanceClass, order, true, filter);
}

// ---------------------------------------------------------------------------
// TVpsTooledGrid

namespace {

constexpr const char* AddHint = "Добавить новую запись в таблицу";
constexpr const char* RemoveHint = "Удалить выбранную запись из таблицы";

// Whether another row lies before (or after) the row in the manager's order.
bool HasNeighbour(const TVpsItemManagerApplication& rows, const TVpsItem& row, bool before)
{
    // Only the comparison counts, so gaps between positions do no harm. With rows at 1, 2 and 5,
    // the row at 5 has a neighbour before it and none after: Up is enabled and Down is not.
    for (TVpsItem* other : rows.GetItems())
        if (other != &row && (before ? other->Position() < row.Position() : other->Position() > row.Position()))
            return true;
    return false;
}

} // namespace

TVpsTooledGrid::TVpsTooledGrid(TVpsApplication& application) : TVpsTooledControl(application)
{
    TVpsResourceIconManager& icons = application.ResourceIconManager();
    FEditGroup = new TVpsToolGroup(Section());
    // Groups are numbered from 1 here; TVpsTooledGridAssociations gives its group for new items 0.
    FEditGroup->SetOrder(1);
    FAdd = new TVpsToolButton(*FEditGroup, "Добавить", icons.GetIcon("Vek.PresentationServer.Forms.Common.ToolButtonAdd"),
                              AddHint, 0, false);
    // Kept apart from the button because UpdateToolsEnabled swaps the shown hint and needs the
    // normal one to return to.
    FAddHint = AddHint;
    FRemove = new TVpsToolButton(*FEditGroup, "Удалить",
                                 icons.GetIcon("Vek.PresentationServer.Forms.Common.ToolButtonRemove"), RemoveHint, 0,
                                 false);
    FMoveGroup = new TVpsToolGroup(Section());
    FMoveGroup->SetOrder(2);
    FUp = new TVpsToolButton(*FMoveGroup, "Выше", icons.GetIcon("Vek.PresentationServer.Forms.Common.ToolButtonUp"),
                             "Переместить выбранную в таблице запись на одну позицию выше", 0, false);
    FDown = new TVpsToolButton(*FMoveGroup, "Ниже", icons.GetIcon("Vek.PresentationServer.Forms.Common.ToolButtonDown"),
                               "Переместить выбранную в таблице запись на одну позицию ниже", 0, false);
    FAdd->OnClick = TVpsNotifyEvent::Bind<&TVpsTooledGrid::OnAddClick>(this);
    FRemove->OnClick = TVpsNotifyEvent::Bind<&TVpsTooledGrid::OnRemoveClick>(this);
    FUp->OnClick = TVpsNotifyEvent::Bind<&TVpsTooledGrid::OnUpClick>(this);
    FDown->OnClick = TVpsNotifyEvent::Bind<&TVpsTooledGrid::OnDownClick>(this);
    // This class's own: a subclass that overrides them calls its own at the
    // end of its constructor.
    TVpsTooledGrid::UpdateToolsEnabled();
    TVpsTooledGrid::UpdateToolsVisible();
}

TVpsTooledGrid::~TVpsTooledGrid()
{
    BeginDestroy();
    // The grid may still exist at this point. Cutting the link keeps it from calling into tools
    // that are being destroyed.
    if (FGrid) FGrid->FTooledGrid = nullptr;
    FFactory.reset();
}

void TVpsTooledGrid::ChildRemoved(TVpsControl& child)
{
    // Forgets a grid that is taken out from under this control, so the tools do not go on using a
    // pointer to it.
    if (&child == static_cast<TVpsControl*>(FGrid)) FGrid = nullptr;
    TVpsTooledControl::ChildRemoved(child);
}

void TVpsTooledGrid::SetGrid(std::unique_ptr<TVpsGrid> grid)
{
    TVpsGrid* raw = grid.get();
    // The control owns this grid already. The second owner must let go of it, or it would be
    // deleted while in use.
    if (raw && raw == FGrid) {
        grid.release();
        return;
    }
    SetSecondControl(std::move(grid));
    FGrid = raw;
    if (raw) {
        raw->FTooledGrid = this;
        // If the rows are not bound yet, BindRows sets the hints later through the link made
        // above.
        if (raw->Rows()) SetHintsFor(raw->Rows()->InstanceClass());
    }
    UpdateToolsEnabled();
    UpdateToolsVisible();
}

// Takes the texts for a class from its management strings, or falls back to the general ones with
// no question. The Add hint is only stored; UpdateToolsEnabled decides which hint the button
// shows.
void TVpsTooledGrid::SetHintsFor(const ClassInfo& cls)
{
    std::string addHint, deleteHint, deleteQuestion;
    if (TVfaClassManagementStrings::Find(cls, addHint, deleteHint, deleteQuestion)) {
        FAddHint = addHint;
        FRemove->SetHint(deleteHint);
        FRemoveQuestion = deleteQuestion;
    } else {
        FAddHint = AddHint;
        FRemove->SetHint(RemoveHint);
        FRemoveQuestion.clear();
    }
    UpdateToolsEnabled();
}

// Works out the state of the tools afresh from the flags, the selection, the domain rights and the
// factory. It is called after a change to any of these and keeps no state of its own.
void TVpsTooledGrid::UpdateToolsEnabled()
{
    // A factory counts only when there is one: without it Add follows the flags alone, and with it
    // Add stays disabled until an instance is ready.
    const bool addable = !FReadOnly && FCanAdd && FGrid &&
                         !(FFactory && FFactory->State() != TVfcInstanceFactory::vfcFactoryReady);
    FAdd->SetDisabled(!addable);
    // A tool that cannot be used says why, when the list knows.
    FAdd->SetHint(!addable && FCanAdd == false && !FAddRefusal.empty() ? FAddRefusal
                  : !FAddHintNow.empty()                                 ? FAddHintNow
                                                                         : FAddHint);
    // An empty list explains why nothing can be added. When read-only there is no Add tool to
    // explain, so the text is cleared.
    if (FGrid) FGrid->SetEmptyText(FCanAdd || FReadOnly ? std::string() : FAddRefusal);
    TVpsGridItem* selected = FGrid ? FGrid->Selected() : nullptr;
    TVfcStorageAbstractClient* domain = Application()->DomainClient();
    // The right to delete is asked for the selected instance, so Remove can change from row to
    // row. When this is true, both the domain and the selection are present, which the
    // confirmation text below depends on.
    const bool removable = !FReadOnly && FCanRemove && selected && domain &&
                           (domain->GetInstanceRights(selected->Instance()) & VpsRightDelete) != 0;
    FRemove->SetDisabled(!removable);
    // The question names what goes, as the list shows it.
    FRemove->SetConfirmation(removable ? VpsNamedDeleteQuestion(FRemoveQuestion, domain->Catalogue(),
                                                                selected->Instance())
                                       : FRemoveQuestion);
    const bool movable = !FReadOnly && FCanMove && selected && FGrid->Rows();
    // The first row cannot go up and the last cannot go down; a single row can do neither.
    FUp->SetDisabled(!(movable && HasNeighbour(*FGrid->Rows(), *selected, true)));
    FDown->SetDisabled(!(movable && HasNeighbour(*FGrid->Rows(), *selected, false)));
}

void TVpsTooledGrid::UpdateToolsVisible()
{
    // Moving makes sense only for rows kept by an order, so Up and Down are hidden, not just
    // disabled, without one.
    const bool ordered = FGrid && FGrid->Rows() && FGrid->Rows()->Orderer();
    FUp->SetHidden(FReadOnly || !ordered);
    FDown->SetHidden(FReadOnly || !ordered);
    FAdd->SetHidden(FReadOnly || !FGrid);
    FRemove->SetHidden(FReadOnly || !FGrid);
}

void TVpsTooledGrid::SetReadOnly(bool readOnly)
{
    if (FReadOnly == readOnly) return;
    FReadOnly = readOnly;
    UpdateToolsEnabled();
    UpdateToolsVisible();
}

// Keeps the refusal only while adding is refused and the special hint only while it is allowed.
// Clearing the other one stops an old reason from showing up after the state has changed back.
void TVpsTooledGrid::SetCanAdd(bool canAdd, const std::string& whyNot, const std::string& hint)
{
    FCanAdd = canAdd;
    FAddRefusal = canAdd ? std::string() : whyNot;
    FAddHintNow = canAdd ? hint : std::string();
    UpdateToolsEnabled();
}

void TVpsTooledGrid::SetCanRemove(bool canRemove)
{
    FCanRemove = canRemove;
    UpdateToolsEnabled();
}

void TVpsTooledGrid::SetCanMove(bool canMove)
{
    FCanMove = canMove;
    UpdateToolsEnabled();
}

void TVpsTooledGrid::SetInstanceFactory(std::unique_ptr<TVfcInstanceFactory> factory)
{
    // The former factory goes before the new one is set up. Passing null just removes it, and Add
    // then follows the flags.
    FFactory.reset();
    if (factory) {
        // The factory must not have started, because this method starts it.
        VFC_ASSERT(factory->State() == TVfcInstanceFactory::vfcFactoryIdle);
        VFC_ASSERT(factory->Client() == Application()->DomainClient());
        FFactory = std::move(factory);
        // Bound before Prepare, so a change of state during that call is already heard.
        FFactory->OnStateChange = TVfcInstanceFactoryStateEvent::Bind<&TVpsTooledGrid::OnFactoryState>(this);
        FFactory->Prepare();
        if (const ClassInfo* cls = FFactory->GetInstanceClass()) SetHintsFor(*cls);
    }
    UpdateToolsEnabled();
}

void TVpsTooledGrid::OnFactoryState(TVfcInstanceFactory*)
{
    // The refresh may touch several buttons and the grid's text; the transaction sends them
    // together.
    VfcInTransaction(PresentationClient(), [&] { UpdateToolsEnabled(); });
}

void TVpsTooledGrid::AddClicked()
{
    // A handler replaces the factory altogether: it makes the row itself and returns it to be
    // selected, or null to leave the selection as it is.
    if (OnAdd) {
        TVpsGridItem* row = OnAdd(this);
        if (row && FGrid) FGrid->SelectRow(row);
        return;
    }
    if (!FFactory) return;
    TVfcStorageAbstractClient& domain = DomainOf(*this);
    // Adding and initialising share one transaction, so others do not see the instance stored but
    // not yet initialised. If the factory has nothing to give, nothing is stored and null is
    // returned.
    TObject* added = VfcInTransaction(domain, [&]() -> TObject* {
        std::unique_ptr<TObject> instance = FFactory->ExtractInstance();
        if (!instance) return nullptr;
        TObject* stored = domain.AddInstance(std::move(instance));
        TVfcInstanceFactory::InitializeAddedInstance(&domain, stored);
        return stored;
    });
    // Done after the transaction has ended; if the new instance has no row in this grid, the
    // selection stays.
    if (added && FGrid) FGrid->SelectInstance(added);
    // Readies the next instance, also when this attempt gave none.
    FFactory->Prepare();
}

void TVpsTooledGrid::OnRemoveClick(TObject*)
{
    TObject* instance = FGrid ? FGrid->GetSelectedInstance() : nullptr;
    // Nothing may be selected by the time the click is handled. The row is not removed here: only
    // its instance is deleted, and the row's destructor clears the selection.
    if (!instance) return;
    TObject* instances[] = {instance};
    Application()->DeleteInstances(instances);
}

void TVpsTooledGrid::OnUpClick(TObject*)
{
    if (FGrid && FGrid->Selected() && FGrid->Rows()) FGrid->Rows()->MoveUp(FGrid->Selected());
}

void TVpsTooledGrid::OnDownClick(TObject*)
{
    if (FGrid && FGrid->Selected() && FGrid->Rows()) FGrid->Rows()->MoveDown(FGrid->Selected());
}

// ---------------------------------------------------------------------------
// TVpsTooledGridAssociations

TVpsTooledGridAssociations::TVpsTooledGridAssociations(TVpsApplication& application,
                                                       const std::string& attributeName,
                                                       TVfaEditorLookupAssociationItem* editor)
    : TVpsTooledGrid(application), FEditor(editor)
{
    // The owner is needed from here on: its metadata gives the governing attribute, and its
    // changes are watched.
    VFC_ASSERT(editor && editor->Owner());
    editor->AddModifyHandler(TVfcEditorModifyEvent::Bind<&TVpsTooledGridAssociations::OnEditorModified>(this));
    TVfcStorageAbstractClient& domain = DomainOf(*this);
    FAttribute = domain.Catalogue().GetMetadata(editor->Owner())->GetAttributeByName(attributeName);
    VFC_ASSERT(FAttribute);
    FNewItemGroup = new TVpsToolGroup(Section());
    FNewItemGroup->SetOrder(0);
    FNewItem = new TVpsToolEditor(*FNewItemGroup, "Новый элемент", nullptr, "Выберите элемент для добавления в список",
                                  0, true);
    std::unique_ptr<TVpsEditor> lookup = CreateServerEditor(*FNewItem, editor);
    // AddClicked casts the tool's editor to a lookup without a check and relies on this.
    VFC_ASSERT(lookup && lookup->Is<TVpsEditorLookup>());
    FNewItem->SetEditor(std::move(lookup));
    VpsSubscribeInstance(domain, editor->Owner(), vfcInstanceChanged, 3,
                         TVfcNotificationHandler::Bind<&TVpsTooledGridAssociations::OnOwnerChanged>(this),
                         FOwnerChanged);
    TVfcDataContainer choice;
    // Only whether there is a default value matters, not which: without one there is nothing left
    // to add.
    FCanAdd = editor->GetDefaultValue(choice);
    TVpsTooledGridAssociations::UpdateToolsEnabled();
    TVpsTooledGridAssociations::UpdateToolsVisible();
}

TVpsTooledGridAssociations::~TVpsTooledGridAssociations()
{
    BeginDestroy();
    // The domain client may already be gone here, so it is tested rather than asserted.
    if (TVfcStorageAbstractClient* domain = Application()->DomainClient()) VfcUnsubscribe(FOwnerChanged, domain);
    // The editor is not owned by this control and may outlive it, so the handler must be taken
    // off.
    FEditor->RemoveModifyHandler(TVfcEditorModifyEvent::Bind<&TVpsTooledGridAssociations::OnEditorModified>(this));
}

// Reads the named attribute of the owner and keeps its low byte: 2 stays 2, and 258 also becomes
// 2.
std::uint8_t TVpsTooledGridAssociations::GoverningValue() const
{
    return static_cast<std::uint8_t>(FAttribute->Read(FEditor->Owner()).ToInteger() & 0xFF);
}

void TVpsTooledGridAssociations::UpdateToolsVisible()
{
    TVpsTooledGrid::UpdateToolsVisible();
    // Null until the constructor has looked the attribute up; there is nothing to judge by before
    // that.
    if (!FAttribute) return;
    const std::uint8_t value = GoverningValue();
    // The groups show only for the values 1 and 2. Hiding the edit group takes Add and Remove away
    // together, whatever the base class has set for each.
    const bool hidden = IsReadOnly() || value == 0 || value > 2;
    EditGroup()->SetHidden(hidden);
    FNewItemGroup->SetHidden(hidden);
}

void TVpsTooledGridAssociations::OnEditorModified(TVfcEditor*)
{
    VfcInTransaction(PresentationClient(), [&] {
        TVfcDataContainer choice;
        // A change in the editor may use up or bring back choices, so it is asked again whether
        // one is left.
        SetCanAdd(FEditor->GetDefaultValue(choice));
    });
}

void TVpsTooledGridAssociations::OnOwnerChanged(TObject*, const TVfcNotification& notification)
{
    auto* old = static_cast<TVfcInstanceCopy*>(notification.OldCopy);
    // The owner reports changes to any of its attributes; only the governing one affects the
    // tools. Without an old copy there is nothing to compare, so the tools are refreshed anyway.
    if (old && FAttribute->ReadCopy(*old).Equals(FAttribute->Read(notification.Instance))) return;
    VfcInTransaction(PresentationClient(), [&] { UpdateToolsVisible(); });
}

// Makes an association instance that links the editor's owner to the chosen item. It replaces the
// base method, so neither OnAdd nor the factory plays a part here.
void TVpsTooledGridAssociations::AddClicked()
{
    auto* lookup = static_cast<TVpsEditorLookup*>(FNewItem->ServerEditor());
    TVpsEditorLookupItem* selected = lookup ? lookup->Selected() : nullptr;
    if (!selected) return;
    TVfcStorageAbstractClient& domain = DomainOf(*this);
    const TVfcMetadataAttribute& owner = FEditor->OwnerAttribute();
    const TVfcMetadataAttribute& target = FEditor->TargetAttribute();
    // The association class is the one that declares the owner attribute.
    TVfcMetadataClass& association = owner.DeclaringClass();
    std::unique_ptr<TObject> instance(association.InstanceClass().CreateInstance());
    VFC_ASSERT(instance);
    owner.Accessor().Write(instance.get(), TVfcDataAccessorInstance::FromValue(FEditor->Owner()));
    TVfcDataContainer candidate;
    // The choice is turned back into an instance through its caption. If that fails, the method
    // leaves before anything is stored, and the new instance is freed with its pointer.
    if (!selected->ModelItem() ||
        !FEditor->ParseDisplayValue(TVfcDataAccessorString::FromValue(selected->ModelItem()->Caption),
                                    target.DataAccessor(), candidate))
        return;
    target.Accessor().Write(instance.get(), candidate);
    // Both ends of the link are written before this call, so initialisation can read them. It runs
    // once on the loose instance and again, with true, on the stored one inside the transaction.
    association.InitializeInstance(&domain, instance.get(), false);
    TObject* added = VfcInTransaction(domain, [&] {
        TObject* stored = domain.AddInstance(std::move(instance));
        association.InitializeInstance(&domain, stored, true);
        return stored;
    });
    if (Grid()) Grid()->SelectInstance(added);
    // The editor tells of a removed choice while the choice is still listed:
    // ask again now that the new link has taken it away.
    TVfcDataContainer choice;
    SetCanAdd(FEditor->GetDefaultValue(choice));
}

} // namespace Vek
