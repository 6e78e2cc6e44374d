/*
 * Passes a change of selection in one of three parts, the tree, the unit list or the detail pane,
 * on to the others. Their selection handlers run through Propagate, so the part that moved first
 * leads and the echoes from the others are dropped. FFormAssociations remembers the tree node that
 * was selected as a form opened, which lets a page activated later lead back to its folder. The
 * constructor hooks the form events; the selection hooks wait for Start, which calls virtual
 * methods and so must come after construction.
 */
#include "Frameworks/PresentationServer/PaneManager.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/UnitLists.h"

namespace Vek {

TVpsSoModeController::TVpsSoModeController(TVpsApplication& application, TVpsTree* tree, TVpsSoUnitList* unitList,
                                           TVpsDetailPane* detailPane, std::uint8_t flags)
    : FApplication(&application), FDetailPane(detailPane), FFlags(flags), FTree(tree), FUnitList(unitList)
{
    VFC_ASSERT(tree && unitList && detailPane);
    VFC_ASSERT(tree->Application() == unitList->Application() && tree->Application() == detailPane->Application());
    // Hooked before Start, so a form opened in between already gets its folder recorded.
    detailPane->OnFormOpened = Delegate<void(TVpsForm*)>::Bind<&TVpsSoModeController::OnFormOpened>(this);
    detailPane->OnFormClosing = Delegate<void(TVpsForm*, bool&)>::Bind<&TVpsSoModeController::OnFormClosing>(this);
    // FFormAssociations holds bare node pointers, so the removal of a node must be heard.
    TVfcSubscriptionRequest::ForClass<TVfpTreeNode>()
        .From(&application.PresentationClient())
        .OnState(vfcInstanceDestroyed)
        .WithOrigins(3)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsSoModeController::OnNodeDeleted>(this),
                              FNodesDeleted);
}

TVpsSoModeController::~TVpsSoModeController()
{
    // The list lets go of its controller before the reset below frees it.
    FUnitList->SetController(nullptr);
    FUnitList->OnSelectionChanged = {};
    FUnitList->OnAdd = {};
    FTree->OnSelectionChanged = {};
    FDetailPane->OnActivePageChanged = {};
    FDetailPane->OnFormOpened = {};
    FDetailPane->OnFormClosing = {};
    VfcUnsubscribe(FNodesDeleted, &FApplication->PresentationClient());
    FUnitListController.reset();
}

TVfpTreeNode* TVpsSoModeController::FolderOf(const TVpsForm* form) const
{
    auto it = FFormAssociations.find(form);
    return it == FFormAssociations.end() ? nullptr : it->second;
}

// While f runs, FBusy makes nested calls return without running theirs. When OnPageChanged selects
// a node and the tree answers with OnTreeChanged, that call finds BusyDetailPane and does nothing.
template <class F>
void TVpsSoModeController::Propagate(TBusy part, F&& f)
{
    if (FBusy != Idle) return;
    FBusy = part;
    try {
        f();
    } catch (...) {
        // Left busy after an exception, the controller would ignore later changes.
        FBusy = Idle;
        throw;
    }
    FBusy = Idle;
}

void TVpsSoModeController::Start()
{
    VFC_ASSERT(!FStarted);
    FStarted = true;
    // Made here rather than in the constructor, so that the family's override runs.
    FUnitListController = CreateUnitListController();
    FTree->OnSelectionChanged = Delegate<void(TVpsTree*)>::Bind<&TVpsSoModeController::OnTreeChanged>(this);
    SetupUnitList();
    FDetailPane->OnActivePageChanged = Delegate<void(TVpsPageList*)>::Bind<&TVpsSoModeController::OnPageChanged>(this);
    // Applies by hand the selection made before the hook was set.
    OnTreeChanged(FTree);
    // Comes before the search below, so pages a handler adds here are considered too.
    if (OnStarted) OnStarted(this);
    // The page with the lowest Order wins; with orders 2, 1, 1 the first of the two ones is kept,
    // as the comparison is strict.
    TVpsPage* first = nullptr;
    for (TVpsItem* item : FDetailPane->Pages().GetItems()) {
        auto* page = static_cast<TVpsPage*>(static_cast<TVpsItemControl*>(item)->Control());
        if (page && (!first || page->Model()->Order < first->Model()->Order)) first = page;
    }
    if (first) FDetailPane->SetActivePage(first);
}

void TVpsSoModeController::SetupUnitList()
{
    // Cleared first, so a hidden list ends up with no add handler.
    FUnitList->OnAdd = {};
    FUnitList->SetController(FUnitListController.get());
    FUnitList->OnSelectionChanged =
        Delegate<void(TVpsSoUnitList*)>::Bind<&TVpsSoModeController::OnUnitListChanged>(this);
    FUnitList->SetReadOnly(!(FFlags & EditableUnitList));
    if (!FUnitList->GetHidden())
        FUnitList->OnAdd = Delegate<TVpsGridItem*(TVpsTooledGrid*)>::Bind<&TVpsSoModeController::OnAddItem>(this);
}

TVpsGridItem* TVpsSoModeController::OnAddItem(TVpsTooledGrid* sender)
{
    TVpsGridItem* item = nullptr;
    NewUnitListItem(sender, item);
    return item;
}

void TVpsSoModeController::UpdateDetailPane()
{
    if (TObject* selected = FUnitList->GetSelectedInstance()) {
        FDetailPane->FormManager().OpenFormFor(selected);
        return;
    }
    // The row went with the object the shown form deletes: the user chose
    // nothing else, so the other open pages stay.
    if (TVpsForm* shown = TVpsDetailPane::FormOf(FDetailPane->ActivePage()); shown && shown->Deleting()) return;
    ClearDetailPane();
}

void TVpsSoModeController::ClearDetailPane() { FDetailPane->ClearActive(); }

void TVpsSoModeController::OnTreeChanged(TVpsTree*)
{
    Propagate(BusyTree, [&] {
        // Sets up the list first, because UpdateDetailPane reads the list's selection.
        TreeNodeChanged();
        UpdateDetailPane();
    });
}

void TVpsSoModeController::OnUnitListChanged(TVpsSoUnitList*)
{
    Propagate(BusyUnitList, [&] { UpdateDetailPane(); });
}

void TVpsSoModeController::OnPageChanged(TVpsPageList*)
{
    Propagate(BusyDetailPane, [&] {
        TVpsForm* form = TVpsDetailPane::FormOf(FDetailPane->ActivePage());
        if (!form) {
            if (FUnitList->GetHidden()) FTree->SelectNode(nullptr);
            FUnitList->SelectInstance(nullptr);
            return;
        }
        if (FFlags & KeepFormFolders)
            if (TVfpTreeNode* folder = FolderOf(form)) {
                TVpsItem* node = nullptr;
                if (FTree->Nodes().FindItem(folder, node) && node != FTree->SelectedNode()) {
                    FTree->SelectNode(static_cast<TVpsTreeNode*>(node));
                    // Called directly, since OnTreeChanged does nothing while FBusy is set.
                    TreeNodeChanged();
                }
            }
        // Comes last, when the list has been set up for the form's folder.
        FUnitList->SelectInstance(form->WatchedOriginal() ? form->WatchedOriginal() : form->Instance());
    });
}

// Not run through Propagate: forms open while FBusy is set and must still be recorded.
void TVpsSoModeController::OnFormOpened(TVpsForm* form)
{
    TVpsTreeNode* node = FTree->SelectedNode();
    FFormAssociations[form] = node ? node->ModelNode() : nullptr;
}

void TVpsSoModeController::OnFormClosing(TVpsForm* form, bool&) { FFormAssociations.erase(form); }

// The form stays in the map with a null node, which FolderOf reports like no folder.
void TVpsSoModeController::OnNodeDeleted(TObject*, const TVfcNotification& notification)
{
    for (auto& [form, node] : FFormAssociations)
        if (node == notification.Instance) node = nullptr;
}

} // namespace Vek
