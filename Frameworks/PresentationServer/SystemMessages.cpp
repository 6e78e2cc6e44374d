/*
 * Shows objects of the domain store as grid rows and turns the store's notifications into cell
 * updates or the removal of rows. TVpsGridSystem holds the rows in FRows and indexes them by
 * object in FIndex; a row makes its own model objects and leaves the index when destroyed. In the
 * removal plan, a row adds a reference and an action, which the user picks through a lookup
 * editor. TVpsTooledGridRemovalPlan puts buttons beside the plan and carries it out in one domain
 * transaction, showing a new plan when references still refuse.
 */
#include "Frameworks/PresentationServer/SystemMessages.h"

#include <algorithm>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Media.h"

namespace Vek {

namespace {

// The attribute's visualizer works on the value before it is turned into text, so the cell shows
// its rendering and not the raw field.
std::string ValueText(TVfcStorageAbstractClient* client, TObject* instance, const TVfcMetadataAttribute& attribute)
{
    TVfcDataContainer value = attribute.ReadFor(client, instance);
    attribute.Visualizer().Visualize(value);
    return value.ToText(vfcTextDisplay);
}

} // namespace

// ---------------------------------------------------------------------------
// TVpsGridSystemItem

TVpsGridSystemItem* TVpsGridSystemItem::Create(TVpsGridSystem& grid, TObject* instance,
                                               const TVfcMetadataAttribute* attribute, std::string message,
                                               std::int32_t backgroundColor)
{
    // The removal plan takes the same path through Insert with rows of its own class.
    return Insert(std::unique_ptr<TVpsGridSystemItem>(new TVpsGridSystemItem()), grid, instance, attribute,
                  std::move(message), backgroundColor);
}

// Makes an item into a live row. The fields come first, then the model, then the insertion into
// FRows and the index, and the cells last, since AddCell needs FRow and the grid.
void TVpsGridSystemItem::Setup(std::unique_ptr<TVpsGridSystemItem> item, TVpsGridSystem& grid, TObject* instance,
                               const TVfcMetadataAttribute* attribute, std::string message,
                               std::int32_t backgroundColor)
{
    // Kept because item is moved away below, while the row is still being set up.
    TVpsGridSystemItem* raw = item.get();
    raw->FGrid = &grid;
    raw->FSubject = instance;
    raw->FAttribute = attribute;
    raw->FMessage = std::move(message);
    raw->FBackgroundColor = backgroundColor;
    auto row = std::make_unique<TVfpGridItem>(grid.FGrid);
    // Set before the insertion, so the new row needs no separate update.
    row->BackgroundColor = backgroundColor;
    raw->FRow = grid.PresentationClient().AddInstance(std::move(row));
    // RowOf looks items up in FRows by this model object, so it is set before the item goes in.
    raw->SetModel(raw->FRow);
    grid.FRows->InsertItem(std::move(item));
    // An object may have several rows, one for each message or reference, so the index allows
    // duplicates. Rows without an object are left out.
    if (instance) grid.FIndex.emplace(instance, raw);
    // Reaches the derived row's version, which is why a plan row must have its action set before
    // it is inserted.
    raw->FillCells();
}

TVpsGridSystemItem::~TVpsGridSystemItem()
{
    // An item that never went through Setup has nothing to undo.
    if (!FGrid) return;
    // Of the rows sharing this object just the own entry is removed: with two rows for one object,
    // the other stays indexed. The loop must stop after the erase, which invalidates the iterator.
    for (auto [it, end] = FGrid->FIndex.equal_range(FSubject); it != end; ++it)
        if (it->second == this) {
            FGrid->FIndex.erase(it);
            break;
        }
    // When the whole grid goes, the row's model is left to go with the grid's model.
    if (!FGrid->IsDestroying()) VpsDeleteModel(FGrid->PresentationClient(), FRow);
}

// Gives null for a column in which this row got no cell, such as the value column of a row without
// an attribute.
TVfpGridItemField* TVpsGridSystemItem::Cell(const TVfpGridField* column) const
{
    auto it = FCells.find(column);
    return it == FCells.end() ? nullptr : it->second;
}

void TVpsGridSystemItem::AddCell(const TVfpGridField* column, const std::string& text)
{
    // A column the grid's options left out is null, and its cell is simply skipped.
    if (!column) return;
    auto cell = std::make_unique<TVfpGridItemField>(FRow, const_cast<TVfpGridField*>(column));
    cell->SetValue(TVfcDataAccessorString::FromValue(text));
    // Remembered by column, so SetCell can later update this cell instead of adding another.
    FCells[column] = FGrid->PresentationClient().AddInstance(std::move(cell));
}

void TVpsGridSystemItem::FillCells()
{
    TVpsGridSystem& grid = *FGrid;
    if (FSubject) {
        TVfcStorageAbstractClient* domain = grid.Application()->DomainClient();
        // A row about an object needs the domain client for its class caption and value; a row
        // with a bare message does not.
        VFC_ASSERT(domain);
        AddCell(grid.FTypeColumn, domain->Catalogue().GetMetadata(FSubject)->Caption);
        AddCell(grid.FElementColumn, FSubject->ToString());
        // The field and value columns are made together, so checking one covers both.
        if (FAttribute && grid.FFieldColumn) {
            AddCell(grid.FFieldColumn, FAttribute->Caption);
            AddCell(grid.FValueColumn, ValueText(domain, FSubject, *FAttribute));
        }
    }
    if (grid.FMessageColumn) AddCell(grid.FMessageColumn, FMessage);
}

void TVpsGridSystemItem::SetCell(const TVfpGridField* column, const std::string& text)
{
    TVfpGridItemField* cell = Cell(column);
    // Updates an existing cell and never adds one: callers must pass a column that FillCells has
    // filled for this row.
    VFC_ASSERT(cell);
    // An unchanged text causes no update, so the renderer is not sent a change that shows nothing
    // new.
    if (cell->Value.Kind == vfcKindString && TVfcDataAccessorString::GetValue(cell->Value) == text) return;
    cell->SetValue(TVfcDataAccessorString::FromValue(text));
    FGrid->PresentationClient().UpdateInstance(cell);
}

void TVpsGridSystemItem::SetBackgroundColor(std::int32_t color)
{
    FBackgroundColor = color;
    Reevaluate();
}

// FBackgroundColor is the colour wanted and FRow's the one last written; the model is updated just
// when they differ.
void TVpsGridSystemItem::Reevaluate()
{
    if (FRow->BackgroundColor == FBackgroundColor) return;
    FRow->BackgroundColor = FBackgroundColor;
    FGrid->PresentationClient().UpdateInstance(FRow);
}

// ---------------------------------------------------------------------------
// TVpsGridSystem

TVpsGridSystem::TVpsGridSystem(TVpsApplication& application, std::uint8_t options,
                               std::span<const std::int32_t> widths)
    : TVpsControl(&application), FWidths(widths.begin(), widths.end())
{
    TVfcStorageAbstractClient& client = PresentationClient();
    FGrid = client.AddInstance(std::make_unique<TVfpGrid>((options & ReadOnly) != 0));
    SetModel(FGrid);
    // The last argument is an index into the widths passed in, not a width.
    FTypeColumn = AddColumn("Тип элемента", 0, 0);
    FElementColumn = AddColumn("Элемент", 1, 1);
    if (options & FieldColumns) {
        FFieldColumn = AddColumn("Поле", 2, 2);
        FValueColumn = AddColumn("Значение поля", -1, 3);
    }
    // FColumnCount is read before AddColumn raises it: the message column takes widths[2] without
    // the field columns and widths[4] with them.
    if (options & MessageColumn) FMessageColumn = AddColumn("Сообщение", -1, FColumnCount);
    FRows = std::make_unique<TVpsItemManagerWrapper>(*this, TVpsGridSystemItem::StaticClassInfo(), 0);

    // Without a domain client the grid follows no objects, and rows may carry messages but no
    // object.
    if (TVfcStorageAbstractClient* domain = application.DomainClient()) {
        // Subscribes for TObject, so changes of unrelated objects arrive as well; the handlers
        // sort them out through RowsOf.
        const auto anything = TVfcSubscriptionRequest::ForClass<TObject>().From(domain).WithOrigins(3);
        anything.OnState(vfcInstanceChanged)
            .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsGridSystem::OnDomainChanged>(this),
                                  FDomainChanged);
        anything.OnState(vfcInstanceDestroyed)
            .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsGridSystem::OnDomainDestroyed>(this),
                                  FDomainDestroyed);
    }
    // Mask 2 lets through what the renderer does, so the grid's own updates made through this
    // client do not come back as edits.
    VpsSubscribeInstance(client, FGrid, vfcInstanceChanged, 2,
                         TVfcNotificationHandler::Bind<&TVpsGridSystem::OnGridChanged>(this), FGridChanged);
    VpsSubscribeCreated(client, TVfpGridDoubleClickEvent::StaticClassInfo(), "Sender", FGrid, 2,
                        TVfcNotificationHandler::Bind<&TVpsGridSystem::OnDoubleClick>(this), FDoubleClicks);
    TVfcSubscriptionRequest::ForClass<TVfpGridItemField>()
        .From(&client)
        .OnState(vfcInstanceChanged)
        .WithOrigins(2)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsGridSystem::OnCellChanged>(this), FCellChanged);
}

TVpsGridSystem::~TVpsGridSystem()
{
    // Must precede the reset of FRows: the row destructors ask IsDestroying to decide whether to
    // delete their models. The rows are freed here while FIndex, which they also use, still
    // exists.
    BeginDestroy();
    TVfcStorageAbstractClient& client = PresentationClient();
    if (TVfcStorageAbstractClient* domain = Application()->DomainClient()) {
        VfcUnsubscribe(FDomainChanged, domain);
        VfcUnsubscribe(FDomainDestroyed, domain);
    }
    VfcUnsubscribe(FGridChanged, &client);
    VfcUnsubscribe(FDoubleClicks, &client);
    VfcUnsubscribe(FCellChanged, &client);
    // The rows' models go with the grid's model.
    FRows.reset();
}

TVfpGridField* TVpsGridSystem::AddColumn(std::string caption, std::int32_t sortingIndex, std::int32_t width)
{
    // The columns are numbered in the order of the calls, starting at 0.
    const std::int32_t index = FColumnCount++;
    auto column = std::make_unique<TVfpGridField>(FGrid);
    column->Caption = std::move(caption);
    column->ColIndex = index;
    column->SortingIndex = sortingIndex;
    column->WidthType = TVfpGridField::Relative;
    // An index of -1 or past the end gives width 0: with three widths, index 2 takes the last and
    // index 3 gives 0.
    column->Width = width >= 0 && static_cast<std::size_t>(width) < FWidths.size() ? FWidths[width] : 0;
    return PresentationClient().AddInstance(std::move(column));
}

// Goes from the row's model object, as the renderer names it in events, to the item; null or an
// unknown row gives null.
TVpsGridSystemItem* TVpsGridSystem::RowOf(const TObject* row) const
{
    TVpsItem* item = nullptr;
    return row && FRows->FindItem(row, item) ? static_cast<TVpsGridSystemItem*>(item) : nullptr;
}

// Returns a copy, because OnDomainDestroyed frees the rows while looping and each one erases
// itself from FIndex.
std::vector<TVpsGridSystemItem*> TVpsGridSystem::RowsOf(const TObject* instance) const
{
    std::vector<TVpsGridSystemItem*> rows;
    for (auto [it, end] = FIndex.equal_range(instance); it != end; ++it) rows.push_back(it->second);
    return rows;
}

void TVpsGridSystem::OnDomainChanged(TObject*, const TVfcNotification& notification)
{
    const std::vector<TVpsGridSystemItem*> rows = RowsOf(notification.Instance);
    // Leaves before opening a presentation transaction when no row shows the object.
    if (rows.empty()) return;
    TVfcStorageAbstractClient* domain = Application()->DomainClient();
    VfcInTransaction(PresentationClient(), [&] {
        for (TVpsGridSystemItem* row : rows) {
            row->SetCell(FElementColumn, notification.Instance->ToString());
            // Rows without an attribute got no value cell, and SetCell would fail its assertion on
            // them.
            if (FFieldColumn && row->FAttribute)
                row->SetCell(FValueColumn, ValueText(domain, notification.Instance, *row->FAttribute));
        }
    });
}

void TVpsGridSystem::OnDomainDestroyed(TObject*, const TVfcNotification& notification)
{
    const std::vector<TVpsGridSystemItem*> rows = RowsOf(notification.Instance);
    if (rows.empty()) return;
    VfcInTransaction(PresentationClient(), [&] {
        // The row's destructor takes care of the index entry and the model.
        for (TVpsGridSystemItem* row : rows) FRows->FreeItem(row);
    });
}

void TVpsGridSystem::OnGridChanged(TObject*, const TVfcNotification&) { GridChanged(); }

void TVpsGridSystem::OnDoubleClick(TObject*, const TVfcNotification& notification)
{
    auto* event = static_cast<TVfpGridDoubleClickEvent*>(notification.Instance);
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        // The row is looked up before the event is deleted, since the clicked item is read from
        // it.
        TVpsGridSystemItem* row = RowOf(event->ClickedGridItem);
        client.DeleteInstance(event);
        // The handler runs inside the presentation transaction, after the event has been consumed.
        if (row && OnRowDoubleClick) OnRowDoubleClick(row);
    });
}

void TVpsGridSystem::OnCellChanged(TObject*, const TVfcNotification& notification)
{
    auto* cell = static_cast<TVfpGridItemField*>(notification.Instance);
    // The subscription covers the cells of every grid in the store, so cells of other grids are
    // dropped here.
    if (cell->GridItem && cell->GridItem->Grid == FGrid) CellChanged(cell);
}

// ---------------------------------------------------------------------------
// Removal plan

bool TVpsGridRemovalPlanItem::Clearable() const { return FReference.Attribute && FReference.Attribute->MayBeEmpty; }

void TVpsGridRemovalPlanItem::FillCells()
{
    TVpsGridSystemItem::FillCells();
    // The column already exists, because the plan's constructor adds it before inserting rows.
    auto& plan = static_cast<TVpsGridRemovalPlan&>(GridSystem());
    AddCell(plan.ActionColumn(),
            FAction == ClearReference ? TVpsGridRemovalPlan::ClearText : TVpsGridRemovalPlan::DeleteText);
}

void TVpsGridRemovalPlanItem::SetAction(std::uint8_t action)
{
    // A reference that may not be cleared can only go with its element.
    if (action == ClearReference && !Clearable()) return;
    FAction = action;
    auto& plan = static_cast<TVpsGridRemovalPlan&>(GridSystem());
    // If the cell already holds this text, as after the renderer's own edit, SetCell writes
    // nothing.
    SetCell(plan.ActionColumn(),
            action == ClearReference ? TVpsGridRemovalPlan::ClearText : TVpsGridRemovalPlan::DeleteText);
}

TVpsGridRemovalPlan::TVpsGridRemovalPlan(TVpsApplication& application, const TVfcReferenceDynArray& references)
    : TVpsGridSystem(application, FieldColumns, std::array<std::int32_t, 4>{20, 20, 20, 20})
{
    // The four widths above serve columns 0 to 3. This fifth column passes -1, gets 0 and then has
    // its width set directly.
    FActionColumn = AddColumn("Действие", -1, -1);
    FActionColumn->Width = 20;
    for (const TVfcReference& reference : references) {
        auto item = std::unique_ptr<TVpsGridRemovalPlanItem>(new TVpsGridRemovalPlanItem());
        item->FReference = reference;
        // Clearing is proposed where the attribute allows it, as it spares the referring object;
        // otherwise that object has to be deleted.
        item->FAction = reference.Attribute && reference.Attribute->MayBeEmpty ? TVpsGridRemovalPlanItem::ClearReference
                                                                               : TVpsGridRemovalPlanItem::DeleteElement;
        // The row stands for the referring object, not the one to be deleted, so it disappears if
        // the referring object is destroyed meanwhile.
        TVpsGridSystemItem::Insert(std::move(item), *this, reference.Source, reference.Attribute, std::string(), 0xFFFFFF);
    }
}

TVpsGridRemovalPlan::~TVpsGridRemovalPlan() { BeginDestroy(); }

std::vector<TVpsGridRemovalPlanItem*> TVpsGridRemovalPlan::PlanRows() const
{
    std::vector<TVpsGridRemovalPlanItem*> rows;
    // The cast holds because the plan's constructor inserts rows of this class alone.
    for (TVpsItem* item : Rows().GetItems()) rows.push_back(static_cast<TVpsGridRemovalPlanItem*>(item));
    return rows;
}

// Follows the cell the renderer is editing: an action cell gets a lookup of its possible actions,
// and moving to another column takes the lookup away again.
void TVpsGridRemovalPlan::GridChanged()
{
    TVfpGrid* grid = Grid();
    TVfpGridItemField* cell = grid->EditingItemField;
    TVpsGridRemovalPlanItem* row = nullptr;
    if (cell && cell->GridField == FActionColumn)
        row = static_cast<TVpsGridRemovalPlanItem*>(RowOf(cell->GridItem));
    TVfpEditor* old = grid->Editor;
    // The lookup offered already belongs to this cell: keep it.
    if (!row && !old) return;
    // The entries carry the action as their Order, so comparing it with the row's action shows
    // whether the selection is still right. FEditorCell tells apart two rows with the same action.
    if (row && old && old->Is<TVfpEditorLookup>()) {
        auto* lookup = static_cast<TVfpEditorLookup*>(old);
        if (lookup->SelectedItem && lookup->SelectedItem->Order == static_cast<std::int32_t>(row->Action()) &&
            FEditorCell == cell)
            return;
    }
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        TVfpEditorLookup* lookup = nullptr;
        if (row) {
            lookup = client.AddInstance(std::make_unique<TVfpEditorLookup>(1));
            const auto add = [&](const char* text, std::int32_t order) {
                auto item = std::make_unique<TVfpEditorLookupItem>(lookup);
                item->Caption = text;
                item->Order = order;
                TVfpEditorLookupItem* stored = client.AddInstance(std::move(item));
                // The entry that matches the row's present action becomes the selected one.
                if (order != row->Action()) return;
                lookup->SelectedItem = stored;
                client.UpdateInstance(lookup);
            };
            // A reference that must not be empty gets the delete entry alone, as with
            // TTestLink::Fixed in the tests.
            if (row->Clearable()) add(ClearText, TVpsGridRemovalPlanItem::ClearReference);
            add(DeleteText, TVpsGridRemovalPlanItem::DeleteElement);
        }
        grid->Editor = lookup;
        FEditorCell = row ? cell : nullptr;
        client.UpdateInstance(grid);
        // Deleted last, once the grid no longer refers to it.
        if (old) client.DeleteInstance(old);
    });
}

void TVpsGridRemovalPlan::CellChanged(TVfpGridItemField* cell)
{
    // Accepts the renderer's answer for the action cell under edit and nothing else.
    if (cell != Grid()->EditingItemField || cell->GridField != FActionColumn) return;
    auto* row = static_cast<TVpsGridRemovalPlanItem*>(RowOf(cell->GridItem));
    if (!row || cell->Value.Kind != vfcKindString) return;
    const std::string& text = TVfcDataAccessorString::GetValue(cell->Value);
    VfcInTransaction(PresentationClient(), [&] {
        // The answer arrives as text and is matched against the two captions; any other text
        // leaves the action as it was.
        if (TVfcDataAccessorString::CompareText(text, ClearText) == 0) row->SetAction(TVpsGridRemovalPlanItem::ClearReference);
        else if (TVfcDataAccessorString::CompareText(text, DeleteText) == 0)
            row->SetAction(TVpsGridRemovalPlanItem::DeleteElement);
    });
}

// ---------------------------------------------------------------------------
// TVpsTooledGridRemovalPlan

TVpsTooledGridRemovalPlan::TVpsTooledGridRemovalPlan(TVpsApplication& application,
                                                     std::span<TObject* const> instances,
                                                     TVfcReferenceDynArray references)
    : TVpsTooledControl(application), FAlive(std::make_shared<bool>(true))
{
    VFC_ASSERT(instances.size() <= MaxInstances);
    // Copied, because Execute runs on a later click, when the caller's array may be gone.
    FInstances.assign(instances.begin(), instances.end());
    TVfcReferenceTree::SortReferences(references);
    ShowPlan(std::move(references));
    auto* group = new TVpsToolGroup(Section());
    group->SetOrder(1);
    TVpsResourceIconManager& icons = application.ResourceIconManager();
    FApply = new TVpsToolButton(*group, "Выполнить удаление", icons.GetIcon("Vek.PresentationServer.RemovalPlan.ButtonApply"),
                                "", 0, true);
    FApply->OnClick = TVpsNotifyEvent::Bind<&TVpsTooledGridRemovalPlan::OnApplyClick>(this);
    FCancel = new TVpsToolButton(*group, "Отмена", icons.GetIcon("Vek.PresentationServer.RemovalPlan.ButtonCancel"),
                                 "", 0, true);
    FCancel->OnClick = TVpsNotifyEvent::Bind<&TVpsTooledGridRemovalPlan::OnCancelClick>(this);
}

// Execute holds its own share of this flag and reads it after the object may have been destroyed.
TVpsTooledGridRemovalPlan::~TVpsTooledGridRemovalPlan() { *FAlive = false; }

TVpsGridRemovalPlan* TVpsTooledGridRemovalPlan::Plan() const
{
    // Null while no plan is shown, as during Execute.
    TVpsControl* control = GetControl();
    return control ? static_cast<TVpsGridRemovalPlan*>(control) : nullptr;
}

void TVpsTooledGridRemovalPlan::ShowPlan(TVfcReferenceDynArray references)
{
    auto plan = std::make_unique<TVpsGridRemovalPlan>(*Application(), references);
    plan->SetOccupyRestSpace(true);
    SetSecondControl(std::move(plan));
}

void TVpsTooledGridRemovalPlan::Execute()
{
    // The objects first asked for are deleted along with those the rows add.
    std::vector<TObject*> toDelete = FInstances;
    TVfcReferenceDynArray toClear;
    if (TVpsGridRemovalPlan* plan = Plan())
        for (TVpsGridRemovalPlanItem* row : plan->PlanRows()) {
            if (row->Action() == TVpsGridRemovalPlanItem::DeleteElement) {
                // One object can have several rows. If a link is marked for deletion in both its
                // Target and its Fixed row, it must enter the list once.
                if (std::find(toDelete.begin(), toDelete.end(), row->Reference().Source) == toDelete.end())
                    toDelete.push_back(row->Reference().Source);
            } else {
                // Its object may also be on the deletion list through another row; it is then
                // cleared first and deleted afterwards.
                toClear.push_back(row->Reference());
            }
        }
    // The choices have been copied out by now. Taking the plan down first keeps its rows from
    // reacting to the changes that follow.
    SetSecondControl(nullptr);
    TVfcStorageAbstractClient& domain = *Application()->DomainClient();
    // Deleting may close what shows this plan: nothing of it is touched then.
    const std::shared_ptr<bool> alive = FAlive;
    try {
        // Clearing and deleting share one transaction. The references are emptied first, so they
        // no longer stand in the way of the deletion.
        VfcInTransaction(domain, [&] {
            for (const TVfcReference& reference : toClear)
                reference.Attribute->SetValue(&domain, reference.Source, reference.Attribute->EmptyValue());
            TVfcInstanceDynArray deleted;
            domain.DeleteInstances(toDelete, deleted);
        });
    } catch (const EVfcReferenceRestriction& e) {
        // With this object gone there is nowhere to show a new plan, so the caller gets the
        // exception.
        if (!*alive) throw;
        // The references meant to be cleared go into the new plan beside those that refused. They
        // may all be empty, so they start with the clear action again.
        TVfcReferenceDynArray references = toClear;
        references.insert(references.end(), e.References().begin(), e.References().end());
        TVfcReferenceTree::SortReferences(references);
        // Objects chosen for deletion now count as given: they need no row in the new plan and are
        // deleted by the next Execute.
        FInstances = std::move(toDelete);
        ShowPlan(std::move(references));
        return;
    }
    // Reached just when the transaction succeeded; a refused attempt returns above and leaves the
    // user with the new plan.
    if (*alive && OnFinished) OnFinished(this, true);
}

// Reports false and leaves the domain store untouched.
void TVpsTooledGridRemovalPlan::Cancel()
{
    if (OnFinished) OnFinished(this, false);
}

} // namespace Vek
