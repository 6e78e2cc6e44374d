/*
 * Shows the instances of one class in a grid defined by a chosen view and narrowed by a chosen
 * filter, with optional tool editors for picking both and for searching. SetView goes through
 * Configure, which matches the requested view and filter against those that fit the class, and
 * then Rebuild, which replaces the grid. A choice made in a lookup goes straight to Rebuild. Both
 * paths end in SaveSetting, which stores the resulting choice in the domain store. An attached
 * controller can supply the grid and veto rows; changing it empties the list until the next
 * SetView.
 */
#include "Frameworks/PresentationServer/UnitLists.h"

#include "Frameworks/Application/Classes/Filters.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Parsers/Parser.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Frameworks/PresentationServer/Media.h"

namespace Vek {

// A predicate answered by the list itself (which views, filters and rows it admits).
class TVpsSoUnitList::TFilter : public TVfcScriptPredicate {
public:
    // The method is also kept in FVerdict because TranslatePredicate builds an equal filter from
    // it. It is bound to the list, so the filter must not be evaluated once the list is gone.
    explicit TFilter(TVfcInstanceFilterMethod method) : FVerdict(method) { SetHandler(method); }
    void Prepare(TObject*, TVfcMetadataClass*) override {}
    std::uint32_t GetDependencies() override { return VfcOpaqueFilterDependencies; }

protected:
    TVfcScriptPredicate* TranslatePredicate(TObject*, bool&, TVfcInstanceMapFunction, void*) override
    {
        return new TFilter(FVerdict);
    }

private:
    TVfcInstanceFilterMethod FVerdict;
};

// ---------------------------------------------------------------------------
// TVpsSoUnitListController

TVpsSoUnitListController::~TVpsSoUnitListController()
{
    // Takes the ordinary detach path, which drops the grid and clears the links on both sides, so
    // the list keeps no pointer to a dead controller.
    if (FUnitList) FUnitList->SetController(nullptr);
}

// ---------------------------------------------------------------------------
// TVpsSoUnitList

TVpsSoUnitList::TVpsSoUnitList(TVpsApplication& application, std::uint8_t options) : TVpsTooledGrid(application)
{
    TVpsResourceIconManager& icons = application.ResourceIconManager();
    AddButton()->SetIcon(icons.GetIcon("Vek.PresentationServer.UnitList.ToolButtonNew"));
    RemoveButton()->SetIcon(icons.GetIcon("Vek.PresentationServer.UnitList.ToolButtonDelete"));
    // The three filters are made once and call back into this list, so a change of class, view or
    // controller alters their verdicts without new filter objects.
    FRowFilter = TVfcScriptPredicateRef(new TFilter(TVfcInstanceFilterMethod::Bind<&TVpsSoUnitList::AcceptRow>(this)));
    FViewChoiceFilter =
        TVfcScriptPredicateRef(new TFilter(TVfcInstanceFilterMethod::Bind<&TVpsSoUnitList::AcceptView>(this)));
    FFilterChoiceFilter =
        TVfcScriptPredicateRef(new TFilter(TVfcInstanceFilterMethod::Bind<&TVpsSoUnitList::AcceptFilter>(this)));
    // Either choice needs this group. Items take their order from its size, so with both options
    // the view editor gets 1 and the filter editor 2, although the search field is created between
    // them.
    if (options & (ViewChoice | FilterChoice)) FViewGroup = new TVpsToolGroup(Section());
    if (options & ViewChoice) {
        FViewEditor = new TVpsToolEditor(*FViewGroup, "Изменить представление",
                                         icons.GetIcon("Vek.PresentationServer.UnitList.ToolButtonView"),
                                         "Выбор представления для элементов папки", 0, true);
        FViewEditor->SetDisabled(true);
    }
    FSearchSection = new TVpsToolSection(ToolBar(), std::string());
    FSearchGroup = new TVpsToolGroup(*FSearchSection);
    if (options & FindText) {
        FFindEditor = new TVpsToolEditor(*FSearchGroup, "Поиск в списке",
                                         icons.GetIcon("Vek.PresentationServer.Common.ToolButtonFind"),
                                         "Поиск тех записей в списке, которые содержат текст, введенный в поле", 1006,
                                         false);
        FFindEditor->SetEditor(std::make_unique<TVpsEditorString>(*FFindEditor, std::uint8_t(0)));
        FFindEditor->SetHidden(true);
        FFindEditor->OnChange = TVpsNotifyEvent::Bind<&TVpsSoUnitList::OnFindChanged>(this);
    }
    if (options & FilterChoice) {
        FFilterEditor = new TVpsToolEditor(*FViewGroup, "Фильтр",
                                           icons.GetIcon("Vek.PresentationServer.Common.ToolButtonFilterApply"),
                                           "Выбор фильтра для элементов папки", 0, true);
        FFilterEditor->SetDisabled(true);
    }
    TVpsSoUnitList::UpdateToolsEnabled();
    TVpsSoUnitList::UpdateToolsVisible();
}

TVpsSoUnitList::~TVpsSoUnitList()
{
    BeginDestroy();
    // A controller may outlive its list. Clearing its link here means its own destructor later
    // finds nothing to detach from.
    if (FController) {
        FController->Detached();
        FController->FUnitList = nullptr;
    }
}

bool TVpsSoUnitList::AcceptRow(TObject* container, TObject* instance) const
{
    // A missing controller or predicate admits the row; those present must all agree.
    // AcceptInstance takes the instance first, Evaluate the container first.
    if (FController && !FController->AcceptInstance(instance, container)) return false;
    if (FViewPredicate && !FViewPredicate->Evaluate(container, instance)) return false;
    return !FFilterPredicate || FFilterPredicate->Evaluate(container, instance);
}

bool TVpsSoUnitList::AcceptView(TObject*, TObject* instance) const
{
    auto* view = static_cast<TVpsSoConfigurationUnitListView*>(instance);
    // A view made for a base class also fits a list of a derived class. Views without a grid or a
    // grid class are turned away, which lets Configure read offered->Grid->InstanceClass
    // unchecked.
    return FInstanceClass && view->Grid && view->Grid->InstanceClass &&
           FInstanceClass->InheritsFrom(view->Grid->InstanceClass);
}

bool TVpsSoUnitList::AcceptFilter(TObject*, TObject* instance) const
{
    auto* filter = static_cast<TVfaFilter*>(instance);
    return FInstanceClass && filter->TargetClass && FInstanceClass->InheritsFrom(filter->TargetClass);
}

TVpsEditorLookup* TVpsSoUnitList::ViewLookup() const
{
    return FViewEditor ? static_cast<TVpsEditorLookup*>(FViewEditor->ServerEditor()) : nullptr;
}

TVpsEditorLookup* TVpsSoUnitList::FilterLookup() const
{
    return FFilterEditor ? static_cast<TVpsEditorLookup*>(FFilterEditor->ServerEditor()) : nullptr;
}

void TVpsSoUnitList::Configure(const ClassInfo* instanceClass, TVpsSoConfigurationUnitListView* view,
                               TVfaFilter* filter)
{
    // The old grid goes first because its row filter reads state that changes below. FSetting is
    // cleared next so that the old setting is not overwritten with choices meant for another.
    SetGrid(nullptr);
    FSetting = nullptr;
    // Selecting an item below can fire a lookup's OnChange. While this is set, the two handlers
    // return at once, so the grid is built only once, at the end.
    FConfiguring = true;
    if (instanceClass != FInstanceClass) {
        // Must be set before the lookups are created, since their choice filters compare against
        // it. With an unchanged class the lookups are kept and only the selection is redone.
        FInstanceClass = instanceClass;
        if (FViewEditor) {
            std::unique_ptr<TVpsEditorLookup> lookup;
            if (instanceClass) {
                lookup = TVpsEditorLookup::CreateForInstances(*FViewEditor, 0,
                                                              TVpsSoConfigurationUnitListView::StaticClassInfo(),
                                                              FViewChoiceFilter.Get(), nullptr, nullptr);
                lookup->OnChange = Delegate<void(TVpsEditorLookup*)>::Bind<&TVpsSoUnitList::OnViewChosen>(this);
            }
            const bool empty = !lookup || lookup->Items().Count() == 0;
            FViewEditor->SetEditor(std::move(lookup));
            FViewEditor->SetDisabled(empty);
        }
        if (FFilterEditor) {
            std::unique_ptr<TVpsEditorLookup> lookup;
            if (instanceClass) {
                lookup = TVpsEditorLookup::CreateForInstances(*FFilterEditor, 0, TVfaFilter::StaticClassInfo(),
                                                              FFilterChoiceFilter.Get(), nullptr, AllFilters);
                lookup->OnChange = Delegate<void(TVpsEditorLookup*)>::Bind<&TVpsSoUnitList::OnFilterChosen>(this);
            }
            const bool empty = !lookup || lookup->Items().Count() == 0;
            FFilterEditor->SetEditor(std::move(lookup));
            FFilterEditor->SetDisabled(empty);
        }
    }

    FSelectedView = nullptr;
    if (TVpsEditorLookup* lookup = ViewLookup()) {
        TVpsEditorLookupItem* chosen = nullptr;
        std::size_t chosenDepth = 0;
        for (TVpsItem* item : lookup->Items().GetItems()) {
            auto* offered = static_cast<TVpsSoConfigurationUnitListView*>(item->Instance());
            // A requested view that is not offered leaves chosen null, and the list ends up
            // without a grid; it does not fall back to another view.
            if (offered == view) {
                chosen = static_cast<TVpsEditorLookupItem*>(item);
                break;
            }
            // The most derived grid class wins; of equally derived ones the last.
            std::size_t depth = 0;
            // Depth counts the class and its ancestors. With root R, A below it and B below A,
            // views on A and B have depths 2 and 3, so B wins; a second view on B also has 3 and
            // replaces the first.
            for (const ClassInfo* c = offered->Grid->InstanceClass; c; c = c->Parent()) ++depth;
            if (!view && depth >= chosenDepth) {
                chosen = static_cast<TVpsEditorLookupItem*>(item);
                chosenDepth = depth;
            }
        }
        if (chosen) FSelectedView = static_cast<TVpsSoConfigurationUnitListView*>(chosen->Instance());
        lookup->SelectItem(chosen);
    } else {
        // Without a lookup the requested view is taken as it stands, with no check against the
        // class and no default for null.
        FSelectedView = view;
    }

    FSelectedFilter = nullptr;
    if (TVpsEditorLookup* lookup = FilterLookup()) {
        TVpsEditorLookupItem* chosen = nullptr;
        // Unlike the view, the filter has no default: null or one not offered leaves the list
        // unfiltered.
        for (TVpsItem* item : lookup->Items().GetItems())
            if (filter && item->Instance() == filter) chosen = static_cast<TVpsEditorLookupItem*>(item);
        if (chosen) FSelectedFilter = filter;
        lookup->SelectItem(chosen);
    } else if (!FFilterEditor) {
        FSelectedFilter = filter;
    }
    FConfiguring = false;
    Rebuild();
    if (FFindEditor) FFindEditor->SetHidden(Grid() == nullptr);
}

void TVpsSoUnitList::SetView(const ClassInfo* instanceClass, TVpsSoConfigurationUnitList* setting)
{
    Configure(instanceClass, setting ? setting->View : nullptr, setting ? setting->Filter : nullptr);
    // Assigned only now because Configure clears it. Saving then records the resolved choice: with
    // a view lookup, a setting without a view receives the most derived one offered.
    FSetting = setting;
    SaveSetting();
}

void TVpsSoUnitList::SaveSetting()
{
    if (!FSetting || (FSetting->View == FSelectedView && FSetting->Filter == FSelectedFilter)) return;
    TVfcStorageAbstractClient& domain = *Application()->DomainClient();
    VfcInTransaction(domain, [&] {
        FSetting->View = FSelectedView;
        FSetting->Filter = FSelectedFilter;
        domain.UpdateInstance(FSetting);
    });
}

void TVpsSoUnitList::SetController(TVpsSoUnitListController* controller)
{
    if (controller == FController) return;
    // The grid may come from the old controller and its rows are tested through it, so it goes
    // before that controller is detached.
    Configure(nullptr, nullptr, nullptr);
    if (FController) {
        FController->Detached();
        FController->FUnitList = nullptr;
    }
    FController = controller;
    if (controller) {
        // A controller serves one list at a time. Its former list lets go first, which also clears
        // FUnitList, and Attached runs once both links are in place.
        if (controller->FUnitList) controller->FUnitList->SetController(nullptr);
        controller->FUnitList = this;
        controller->Attached();
    }
}

TObject* TVpsSoUnitList::GetSelectedInstance() const { return Grid() ? Grid()->GetSelectedInstance() : nullptr; }

void TVpsSoUnitList::SelectInstance(TObject* instance)
{
    TVpsGrid* grid = Grid();
    if (!grid || !grid->Rows()) return;
    TVpsItem* row = instance ? grid->Rows()->FindItemByInstance(instance) : nullptr;
    grid->SelectRow(static_cast<TVpsGridItem*>(row));
}

void TVpsSoUnitList::Rebuild()
{
    // Read before the old grid goes, so that choosing another view or filter can keep the selected
    // row. When called from Configure it is null, as the grid is already gone.
    TObject* selected = GetSelectedInstance();
    SetGrid(nullptr);
    FViewPredicate = TVfcScriptPredicateRef();
    FFilterPredicate = TVfcScriptPredicateRef();
    if (!FSelectedView || !FInstanceClass) return;
    TVfcStorageAbstractClient& domain = *Application()->DomainClient();
    // Both predicates are set before the grid is made, because its rows are tested against them
    // through AcceptRow.
    TVfaGrid* definition = FSelectedView->Grid;
    if (definition && !definition->PredicateText.empty())
        FViewPredicate = TVfcScriptParser::ParsePredicate(definition->PredicateText, FInstanceClass, &domain, nullptr,
                                                          false);
    if (FSelectedFilter && !FSelectedFilter->PredicateText.empty())
        FFilterPredicate = TVfcScriptParser::ParsePredicate(FSelectedFilter->PredicateText, FInstanceClass, &domain,
                                                            nullptr, false);
    // Null from the controller means the default report grid.
    std::unique_ptr<TVpsGrid> grid = FController ? FController->CreateGrid() : nullptr;
    if (!grid)
        grid = TVpsGridReport::CreateForDefinition(*Application(), *FInstanceClass, definition, FRowFilter.Get(),
                                                   nullptr, Ordered ? 3 : 1);
    if (FFindEditor) {
        // Text typed earlier outlives the grid, so the new one takes it over.
        const std::string text = FFindEditor->GetValue().ToText(vfcTextDisplay);
        if (grid->Model()->SearchText != text) {
            grid->Model()->SearchText = text;
            PresentationClient().UpdateInstance(grid->Model());
        }
    }
    TVpsGrid* raw = grid.get();
    SetGrid(std::move(grid));
    // Done before the handler is bound below, so restoring the row is not reported as a change.
    if (selected) SelectInstance(selected);
    raw->SetOccupyRestSpace(true);
    raw->OnSelectionChanged = Delegate<void(TVpsGrid*)>::Bind<&TVpsSoUnitList::OnGridSelection>(this);
    const bool highlighted = FSelectedFilter && FFilterEditor;
    if (raw->Model()->Highlighted != highlighted) {
        raw->Model()->Highlighted = highlighted;
        PresentationClient().UpdateInstance(raw->Model());
    }
    // Told by comparison: if the new filter hides the row selected before, the selection differs
    // and the owner is notified; if the row was restored, nothing is raised.
    if (GetSelectedInstance() != selected && OnSelectionChanged) OnSelectionChanged(this);
}

void TVpsSoUnitList::UpdateToolsVisible()
{
    AddButton()->SetHidden(IsReadOnly() || !Grid());
    RemoveButton()->SetHidden(true);
    UpButton()->SetHidden(true);
    DownButton()->SetHidden(true);
}

void TVpsSoUnitList::OnViewChosen(TVpsEditorLookup* lookup)
{
    if (FConfiguring) return;
    TVpsEditorLookupItem* item = lookup->Selected();
    // An empty choice leaves no view, so Rebuild makes no grid and the search field is hidden with
    // it.
    FSelectedView = item ? static_cast<TVpsSoConfigurationUnitListView*>(item->Instance()) : nullptr;
    Rebuild();
    if (FFindEditor) FFindEditor->SetHidden(Grid() == nullptr);
    SaveSetting();
}

void TVpsSoUnitList::OnFilterChosen(TVpsEditorLookup* lookup)
{
    if (FConfiguring) return;
    TVpsEditorLookupItem* item = lookup->Selected();
    FSelectedFilter = item ? static_cast<TVfaFilter*>(item->Instance()) : nullptr;
    // The search field needs no update here, since whether a grid exists depends on the class and
    // the view, not on the filter.
    Rebuild();
    SaveSetting();
}

void TVpsSoUnitList::OnFindChanged(TObject*)
{
    TVpsGrid* grid = Grid();
    // Text typed without a grid is not lost: it stays in the field and Rebuild passes it to the
    // next grid.
    if (!grid) return;
    const std::string text = FFindEditor->GetValue().ToText(vfcTextDisplay);
    if (grid->Model()->SearchText == text) return;
    grid->Model()->SearchText = text;
    PresentationClient().UpdateInstance(grid->Model());
}

void TVpsSoUnitList::OnGridSelection(TVpsGrid*)
{
    if (OnSelectionChanged) OnSelectionChanged(this);
}

} // namespace Vek
