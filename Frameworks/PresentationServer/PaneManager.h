#pragma once
// The pane manager of a device pane (unit Vek.PresentationServer.So.PaneManager):
// keeps the folder tree, the unit list and the detail pane in step. Selecting
// a folder fills the unit list, selecting a row opens its form, activating a
// form's page selects its folder and row again. Each device family derives
// its controller and sets up the unit list for the folder chosen.
#include <cstdint>
#include <map>
#include <memory>

#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/Core/Rtl/Delegate.h"

namespace Vek {

class TObject;
class TVfpTreeNode;
class TVpsApplication;
class TVpsDetailPane;
class TVpsForm;
class TVpsGridItem;
class TVpsPageList;
class TVpsSoUnitList;
class TVpsSoUnitListController;
class TVpsTooledGrid;
class TVpsTree;

class TVpsSoModeController {
public:
    enum : std::uint8_t { KeepFormFolders = 0x01, EditableUnitList = 0x02 };

    // The three parts must be given and share one application. The
    // constructor, Start and the destructor run inside a presentation
    // transaction of the caller.
    TVpsSoModeController(TVpsApplication& application, TVpsTree* tree, TVpsSoUnitList* unitList,
                         TVpsDetailPane* detailPane, std::uint8_t flags);
    // Removes every handler it installed and frees its unit-list controller.
    virtual ~TVpsSoModeController();
    TVpsSoModeController(const TVpsSoModeController&) = delete;
    TVpsSoModeController& operator=(const TVpsSoModeController&) = delete;

    TVpsApplication& Application() const noexcept { return *FApplication; }
    TVpsTree& Tree() const noexcept { return *FTree; }
    TVpsSoUnitList& UnitList() const noexcept { return *FUnitList; }
    TVpsDetailPane& DetailPane() const noexcept { return *FDetailPane; }
    std::uint8_t Flags() const noexcept { return FFlags; }
    TVpsSoUnitListController* UnitListController() const noexcept { return FUnitListController.get(); }
    // The folder that was selected when the form opened; nil when none.
    TVfpTreeNode* FolderOf(const TVpsForm* form) const;

    Delegate<void(TVpsSoModeController* controller)> OnStarted;

    // Once, after the three parts are built: takes the unit-list controller,
    // hooks the parts, applies the tree's selection and activates the first page.
    void Start();

protected:
    virtual std::unique_ptr<TVpsSoUnitListController> CreateUnitListController() { return nullptr; }
    virtual void ClearDetailPane();
    virtual void UpdateDetailPane();
    virtual void SetupUnitList();
    virtual void NewUnitListItem(TVpsTooledGrid* /*sender*/, TVpsGridItem*& /*item*/) {}
    // The family sets up the unit list for the selected folder.
    virtual void TreeNodeChanged() = 0;

private:
    enum TBusy : std::uint8_t { Idle = 0, BusyTree, BusyUnitList, BusyDetailPane };
    // Runs f unless another part's change is being passed on.
    template <class F>
    void Propagate(TBusy part, F&& f);
    void OnTreeChanged(TVpsTree*);
    void OnUnitListChanged(TVpsSoUnitList*);
    void OnPageChanged(TVpsPageList*);
    void OnFormOpened(TVpsForm* form);
    void OnFormClosing(TVpsForm* form, bool& flag);
    TVpsGridItem* OnAddItem(TVpsTooledGrid* sender);
    void OnNodeDeleted(TObject*, const TVfcNotification& notification);

    TVpsApplication* FApplication;
    TVpsDetailPane* FDetailPane;
    std::map<const TVpsForm*, TVfpTreeNode*> FFormAssociations;
    std::uint8_t FFlags;
    TBusy FBusy = Idle;
    TVfcSubscription FNodesDeleted;
    TVpsTree* FTree;
    TVpsSoUnitList* FUnitList;
    std::unique_ptr<TVpsSoUnitListController> FUnitListController;
    bool FStarted = false;
};

} // namespace Vek
