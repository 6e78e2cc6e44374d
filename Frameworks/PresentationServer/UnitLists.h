#pragma once
// The unit list of a device pane (unit Vek.PresentationServer.So.UnitLists):
// the objects of the selected folder as a read-only report grid with tools,
// shown through a stored view (a named grid definition) and an optional
// stored filter that the user picks in the tool bar, and searched by a find
// text. A controller of the device family decides which objects belong.
#include <cstdint>
#include <memory>

#include "Frameworks/Core/Scripting/Predicates.h"
#include "Frameworks/PresentationServer/Grids.h"

namespace Vek {

class TVfaFilter;
class TVpsEditorLookup;
class TVpsSoConfigurationUnitList;
class TVpsSoConfigurationUnitListView;
class TVpsSoUnitList;

// The family's part of a unit list.
class TVpsSoUnitListController {
public:
    TVpsSoUnitListController() = default;
    // Leaves the list it is attached to.
    virtual ~TVpsSoUnitListController();
    TVpsSoUnitListController(const TVpsSoUnitListController&) = delete;
    TVpsSoUnitListController& operator=(const TVpsSoUnitListController&) = delete;

    TVpsSoUnitList* UnitList() const noexcept { return FUnitList; }

    virtual void Attached() {}
    // A grid of the family's own; nil lets the list build its grid.
    virtual std::unique_ptr<TVpsGrid> CreateGrid() { return nullptr; }
    virtual void Detached() {}
    // Whether the object belongs in the list (besides the view's filter).
    virtual bool AcceptInstance(TObject* /*instance*/, TObject* /*container*/) { return true; }
    virtual void Update() = 0;

private:
    friend class TVpsSoUnitList;
    TVpsSoUnitList* FUnitList = nullptr;
};

class TVpsSoUnitList : public TVpsTooledGrid {
    VEK_CLASS_IN(TVpsSoUnitList, TVpsTooledGrid, "Vek.PresentationServer.So.UnitLists")
public:
    enum : std::uint8_t { ViewChoice = 0x01, FilterChoice = 0x02, FindText = 0x04 };
    static constexpr const char* AllFilters = "<Все>";

    // The caller holds a presentation transaction open.
    TVpsSoUnitList(TVpsApplication& application, std::uint8_t options);
    ~TVpsSoUnitList() override;

    const ClassInfo* InstanceClass() const noexcept { return FInstanceClass; }
    TVpsToolEditor* ViewEditor() const noexcept { return FViewEditor; }
    TVpsToolEditor* FilterEditor() const noexcept { return FFilterEditor; }
    TVpsToolEditor* FindEditor() const noexcept { return FFindEditor; }
    TVpsToolGroup* ViewGroup() const noexcept { return FViewGroup; }
    TVpsSoConfigurationUnitListView* SelectedView() const noexcept { return FSelectedView; }
    TVfaFilter* SelectedFilter() const noexcept { return FSelectedFilter; }
    TVpsSoConfigurationUnitList* Setting() const noexcept { return FSetting; }
    TVpsSoUnitListController* Controller() const noexcept { return FController; }
    // Grids made by the list take their row looks from the rows' class
    // (grid options 3 instead of 1); off after construction.
    bool Ordered = false;

    Delegate<void(TVpsSoUnitList* list)> OnSelectionChanged;

    // Shows the class through the view and filter when offered (else the
    // most derived view of the class, no filter); nil for all empties the list.
    virtual void Configure(const ClassInfo* instanceClass, TVpsSoConfigurationUnitListView* view, TVfaFilter* filter);
    // Configures from a stored setting (nil: none) and follows it from now on.
    void SetView(const ClassInfo* instanceClass, TVpsSoConfigurationUnitList* setting);
    void SetController(TVpsSoUnitListController* controller);
    TObject* GetSelectedInstance() const;
    void SelectInstance(TObject* instance);

    void UpdateToolsVisible() override;

private:
    class TFilter;
    void Rebuild();
    void SaveSetting();
    void OnViewChosen(TVpsEditorLookup*);
    void OnFilterChosen(TVpsEditorLookup*);
    void OnFindChanged(TObject*);
    void OnGridSelection(TVpsGrid*);
    bool AcceptRow(TObject* container, TObject* instance) const;
    bool AcceptView(TObject* container, TObject* instance) const;
    bool AcceptFilter(TObject* container, TObject* instance) const;
    TVpsEditorLookup* ViewLookup() const;
    TVpsEditorLookup* FilterLookup() const;

    const ClassInfo* FInstanceClass = nullptr;
    TVpsToolGroup* FViewGroup = nullptr;
    TVpsToolEditor* FViewEditor = nullptr;
    TVpsToolSection* FSearchSection = nullptr;
    TVpsToolGroup* FSearchGroup = nullptr;
    TVpsToolEditor* FFindEditor = nullptr;
    TVpsToolEditor* FFilterEditor = nullptr;
    TVfcScriptPredicateRef FRowFilter;
    TVfcScriptPredicateRef FViewChoiceFilter;
    TVfcScriptPredicateRef FFilterChoiceFilter;
    TVfaFilter* FSelectedFilter = nullptr;
    TVpsSoConfigurationUnitListView* FSelectedView = nullptr;
    TVpsSoConfigurationUnitList* FSetting = nullptr;
    TVfcScriptPredicateRef FViewPredicate;
    TVfcScriptPredicateRef FFilterPredicate;
    TVpsSoUnitListController* FController = nullptr;
    bool FConfiguring = false;
};

} // namespace Vek
