/*
 * Page lists, trees and splitters are kept in step with their models here, in both directions. A
 * server-side call updates the server object, writes the model only where it differs and raises
 * the change event; a change from the renderer arrives through a subscription and goes through the
 * same selection methods. Comparing with the current state first is what stops such a round trip
 * from repeating. Pages and nodes belong to item managers keyed by their models, and their
 * destructors depend on whether the list or tree is itself going. A splitter can also copy its
 * position into a domain setting.
 */
#include "Frameworks/PresentationServer/Pages.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/PresentationServer/Application.h"

namespace Vek {

// ---------------------------------------------------------------------------
// TVpsPageList

TVpsPageList::TVpsPageList(TVpsApplication& application, std::uint8_t behaviour, std::uint8_t options)
    : TVpsControl(&application), FClosePagesOnRequest(options & ClosePagesOnRequest)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    auto model = std::make_unique<TVfpPageList>();
    model->Behaviour = behaviour;
    model->AllowPagesReorder = options & AllowPagesReorder;
    model->AllowPagesAutoActivate = options & AllowPagesAutoActivate;
    model->AllowMarkActivePage = options & AllowMarkActivePage;
    FModel = client.AddInstance(std::move(model));
    // FModel here keeps the typed pointer; SetModel hands the same object to the base, which uses
    // it for the flags and for deletion.
    SetModel(FModel);
    FPages = std::make_unique<TVpsItemManagerWrapper>(*this, TVpsItemControl::StaticClassInfo(), vpsFollowModelChanges);
    // Mask 3 takes in the list's own commits as well as those of others. The list's own writes end
    // at once in OnModelChanged, because SetActivePage stores the new page before it updates the
    // model.
    TVfcSubscriptionRequest::ForInstance(FModel)
        .From(&client)
        .OnState(vfcInstanceChanged)
        .WithOrigins(3)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsPageList::OnModelChanged>(this), FModelChanged);
    // No predicate is given, so close requests for other objects arrive too; OnCloseQuery sorts
    // them out by their Sender. One subscription thus serves pages that are created later.
    TVfcSubscriptionRequest::ForClass<TVfpCloseQueryEvent>()
        .From(&client)
        .OnState(vfcInstanceCreated)
        .WithOrigins(2)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsPageList::OnCloseQuery>(this), FCloseQueries);
}

TVpsPageList::~TVpsPageList()
{
    BeginDestroy();
    // The handlers use FPages and FActivePage, so both subscriptions end before these are taken
    // apart.
    VfcUnsubscribe(FModelChanged, &PresentationClient());
    VfcUnsubscribe(FCloseQueries, &PresentationClient());
    FActivePage = nullptr;
    // The pages' models go with the list's model.
    FPages.reset();
}

TVpsPage* TVpsPageList::PageOf(const TObject* model) const
{
    TVpsItem* item = nullptr;
    if (!model || !FPages->FindItem(model, item)) return nullptr;
    // The casts are unchecked: FPages must hold nothing but items whose controls are pages, as
    // TVpsPage::Create inserts them.
    return static_cast<TVpsPage*>(static_cast<TVpsItemControl*>(item)->Control());
}

void TVpsPageList::SetActivePage(TVpsPage* page)
{
    if (page == FActivePage) return;
    // The field is set before the model is written, so a notification caused by that write finds
    // nothing left to do. The caller must hold a presentation transaction open.
    FActivePage = page;
    TVfcStorageAbstractClient& client = PresentationClient();
    TVfpPage* model = page ? page->Model() : nullptr;
    // When the renderer made the switch, the model already names the page and nothing is written;
    // the highlight is still cleared and the event still raised.
    if (FModel->ActivePage != model) {
        FModel->ActivePage = model;
        client.UpdateInstance(FModel);
    }
    // A highlight ends when its page becomes active.
    if (model && model->Highlighted) {
        model->Highlighted = false;
        client.UpdateInstance(model);
    }
    if (OnActivePageChanged) OnActivePageChanged(this);
}

TVpsPage* TVpsPageList::FindNeighbour(const TVpsPage& page) const { return FindNeighbour(page, page.Model()->Order); }

TVpsPage* TVpsPageList::FindNeighbour(const TVpsControl& page, std::int32_t order) const
{
    // Picks the nearest visible page with a higher order, or else the nearest with a lower one.
    // With orders 0, 1, 2 and 4, leaving page 2 gives 4; if 4 is hidden, it gives 1. A page with
    // exactly the given order is neither after nor before and is passed over. The result is null
    // when no candidate is left.
    TVpsPage *after = nullptr, *before = nullptr;
    for (TVpsItem* item : FPages->GetItems()) {
        TVpsControl* control = static_cast<TVpsItemControl*>(item)->Control();
        // The page itself may be half destroyed already: compare it as a control only.
        if (!control || control == &page) continue;
        auto* other = static_cast<TVpsPage*>(control);
        if (other->Model()->Hidden) continue;
        const std::int32_t o = other->Model()->Order;
        if (o > order && (!after || o < after->Model()->Order)) after = other;
        if (o < order && (!before || o > before->Model()->Order)) before = other;
    }
    return after ? after : before;
}

void TVpsPageList::ChildRemoved(TVpsControl& child)
{
    if (&child == static_cast<TVpsControl*>(FActivePage) && !IsDestroying()) {
        // The page's own part is gone already; its model still tells its order.
        TVpsPage* neighbour = FindNeighbour(child, static_cast<TVfpPage*>(child.GetModel())->Order);
        // The active page is moved on while the dying page's model is still in the store, so the
        // list no longer points at that model when it is deleted. Closing the last visible page
        // leaves a null active page.
        VfcInTransaction(PresentationClient(), [&] { SetActivePage(neighbour); });
    }
    TVpsControl::ChildRemoved(child);
}

void TVpsPageList::OnModelChanged(TObject*, const TVfcNotification&)
{
    // A null ActivePage, or a model without an item in this list, gives a null page, which means
    // that no page is active.
    TVpsPage* page = PageOf(FModel->ActivePage);
    if (page == FActivePage) return;
    VfcInTransaction(PresentationClient(), [&] { SetActivePage(page); });
}

void TVpsPageList::OnCloseQuery(TObject*, const TVfcNotification& notification)
{
    auto* event = static_cast<TVfpCloseQueryEvent*>(notification.Instance);
    // Requests for forms, or for pages of another list, are left in the store for whoever answers
    // them.
    if (!event->Sender || !event->Sender->Is<TVfpPage>()) return;
    auto* pageModel = static_cast<TVfpPage*>(event->Sender);
    if (pageModel->Parent != FModel) return;
    TVpsPage* page = PageOf(pageModel);
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        // The request is removed first, while its page still exists, and also when no server page
        // belongs to the model.
        client.DeleteInstance(event);
        if (page) PageCloseRequested(*page);
    });
}

void TVpsPageList::PageCloseRequested(TVpsPage& page)
{
    // The page's destructor does the rest: it has the list choose a neighbour, deletes the model
    // and frees the item. The reference is dead afterwards, so the caller must not touch the page
    // again.
    if (FClosePagesOnRequest) delete &page;
}

// ---------------------------------------------------------------------------
// TVpsPage

TVpsPage::TVpsPage(TVpsPageList& pageList, std::string caption, TVfpIcon* icon)
    : TVpsContainer(pageList.Application()), FPageList(&pageList)
{
    auto model = std::make_unique<TVfpPage>();
    // The parent link places the page under the list's model: the page goes when that model is
    // deleted, and OnCloseQuery recognises the list's own pages by it.
    model->Parent = pageList.Model();
    model->Caption = std::move(caption);
    model->Icon = icon;
    // The new page is not in the manager yet, so the count is that of the pages before it: the
    // first page gets 0, and with two pages present the next gets 2.
    model->Order = static_cast<std::int32_t>(pageList.Pages().Count());
    FModel = PresentationClient().AddInstance(std::move(model));
    SetModel(FModel);
}

TVpsPage* TVpsPage::Create(TVpsPageList& pageList, std::string caption, TVfpIcon* icon)
{
    auto* page = new TVpsPage(pageList, std::move(caption), icon);
    // The parent is set before the item exists, so the page can report its removal to the list.
    // From the next line on the manager's item owns the page, and the pointer returned to the
    // caller is only borrowed.
    pageList.AttachChild(*page);
    page->CreateItemLink(*pageList.FPages);
    return page;
}

TVpsPage::~TVpsPage() { BeginDestroy(); }

void TVpsPage::ModelChanged(const TVfcNotification& notification)
{
    // Without an old copy there is nothing to compare with, so the change is ignored.
    auto* old = static_cast<TVfcInstanceCopy*>(notification.OldCopy);
    if (!old) return;
    const TVfcMetadataAttribute* hidden =
        PresentationClient().Catalogue().GetMetadata(FModel)->GetAttributeByName("Hidden");
    // The previous value is read from the copy through the attribute's metadata. Only a flip of
    // Hidden matters here; a new caption, for example, ends at the comparison below.
    const bool wasHidden = hidden->ReadCopy(*old).ToInteger() != 0;
    if (wasHidden == FModel->Hidden) return;
    TVpsPageList& list = *FPageList;
    VfcInTransaction(PresentationClient(), [&] {
        // Hiding the active page passes activity to its neighbour, and showing a page while none
        // is active activates it. Hiding an inactive page, or showing one beside an active page,
        // changes nothing.
        if (FModel->Hidden && list.ActivePage() == this) list.SetActivePage(list.FindNeighbour(*this));
        else if (!FModel->Hidden && !list.ActivePage()) list.SetActivePage(this);
    });
}

// ---------------------------------------------------------------------------
// TVpsTree

TVpsTree::TVpsTree(TVpsApplication& application, const ClassInfo& nodeClass) : TVpsControl(&application)
{
    // The nodes are themselves the manager's items and are cast to TVpsTreeNode without a check
    // later, so a wrong class has to be stopped here.
    VFC_ASSERT(nodeClass.InheritsFrom(TVpsTreeNode::StaticClassInfo()));
    TVfcStorageAbstractClient& client = PresentationClient();
    FModel = client.AddInstance(std::make_unique<TVfpTree>());
    SetModel(FModel);
    FNodes = std::make_unique<TVpsItemManagerWrapper>(*this, nodeClass, 0);
    // Mask 2 leaves out the server's own commits: SelectNode has already updated FSelectedNode
    // when it writes the model.
    TVfcSubscriptionRequest::ForInstance(FModel)
        .From(&client)
        .OnState(vfcInstanceChanged)
        .WithOrigins(2)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsTree::OnModelChanged>(this), FModelChanged);
}

TVpsTree::~TVpsTree()
{
    BeginDestroy();
    VfcUnsubscribe(FModelChanged, &PresentationClient());
    FSelectedNode = nullptr;
    // The nodes reach the manager while they go: clear it before it goes.
    FNodes->Clear();
    FNodes.reset();
}

void TVpsTree::OnModelChanged(TObject*, const TVfcNotification&)
{
    TVpsTreeNode* node = nullptr;
    // The manager is asked only for a real selection; a cleared one keeps node null and deselects.
    if (FModel->SelectedNode) node = static_cast<TVpsTreeNode*>(FNodes->GetItem(FModel->SelectedNode));
    if (node == FSelectedNode) return;
    VfcInTransaction(PresentationClient(), [&] { SelectNode(node); });
}

void TVpsTree::SelectNode(TVpsTreeNode* node)
{
    if (node == FSelectedNode) return;
    FSelectedNode = node;
    TVfpTreeNode* target = node ? node->ModelNode() : nullptr;
    // If the renderer selected the node, the model already agrees and no ancestor is opened. Only
    // a selection that starts on the server goes through the expansion.
    if (FModel->SelectedNode != target) {
        TVfcStorageAbstractClient& client = PresentationClient();
        // The walk begins at the parent, so the target itself keeps its state. Selecting C in A >
        // B > C expands B and then A, and ancestors that are already open are not written again.
        for (TVfpTreeNode* up = target ? target->Parent : nullptr; up; up = up->Parent)
            if (!up->Expanded) {
                up->Expanded = true;
                client.UpdateInstance(up);
            }
        FModel->SelectedNode = target;
        client.UpdateInstance(FModel);
    }
    SelectionChanged();
}

void TVpsTree::SelectionChanged()
{
    if (OnSelectionChanged) OnSelectionChanged(this);
}

void TVpsTree::SetOrdered(bool ordered)
{
    if (FModel->Ordered == ordered) return;
    FModel->Ordered = ordered;
    PresentationClient().UpdateInstance(FModel);
}

// ---------------------------------------------------------------------------
// TVpsTreeNode

void TVpsTreeNode::Insert(std::unique_ptr<TVpsTreeNode> node, TVpsTree& tree, TVpsTreeNode* parent,
                          std::string caption, TVfpIcon* icon, std::int32_t order, std::int32_t color)
{
    // A parent from another tree would join models and nodes of two managers, so it is ruled out
    // first.
    VFC_ASSERT(!parent || &parent->Tree() == &tree);
    node->FTree = &tree;
    node->FParentNode = parent;
    auto model = std::make_unique<TVfpTreeNode>();
    model->Tree = tree.Model();
    // The parent's model takes this one along when it is deleted, which the node destructor relies
    // on while the manager is being cleared.
    model->Parent = parent ? parent->ModelNode() : nullptr;
    model->Caption = std::move(caption);
    model->Icon = icon;
    model->Color = color;
    model->Order = order;
    // The model goes into the store before the node goes into the manager, because the manager
    // looks nodes up by their models.
    node->SetModel(tree.PresentationClient().AddInstance(std::move(model)));
    tree.FNodes->InsertItem(std::move(node));
}

TVpsTreeNode::~TVpsTreeNode()
{
    // A node that was never inserted has no tree, and so neither a manager nor a model to clean
    // up.
    if (!FTree) return;
    TVpsItemManager& nodes = *FTree->FNodes;
    const bool treeGoing = FTree->IsDestroying();
    // While the tree goes or all nodes are cleared, the selection is just dropped, with no write
    // and no event. Otherwise it is cleared through SelectNode, so that the model lets go of this
    // node before the node's model is deleted.
    if (FTree->FSelectedNode == this) {
        if (treeGoing || nodes.Clearing()) FTree->FSelectedNode = nullptr;
        else FTree->SelectNode(nullptr);
    }
    // During a clear the manager is already freeing every node, so a node must not free its
    // children as well. In a living tree only root nodes delete their models; in a dying one none
    // does, since the tree's own model is deleted afterwards.
    if (nodes.Clearing()) {
        // Root nodes take their subtrees' models along.
        if (!treeGoing && !FParentNode) VpsDeleteModel(FTree->PresentationClient(), Model());
        return;
    }
    for (TVpsItem* item : nodes.GetItems())
        if (static_cast<TVpsTreeNode*>(item)->FParentNode == this) nodes.FreeItem(item);
    if (!treeGoing) VpsDeleteModel(FTree->PresentationClient(), Model());
}

void TVpsTreeNode::SetExpanded(bool expanded)
{
    TVfpTreeNode* model = ModelNode();
    if (model->Expanded == expanded) return;
    model->Expanded = expanded;
    FTree->PresentationClient().UpdateInstance(model);
}

// ---------------------------------------------------------------------------
// TVpsSplitterCustom

TVpsSplitterCustom::TVpsSplitterCustom(TVpsApplication& application, std::uint8_t orientation, std::uint8_t alignment,
                                       bool resizable)
    : TVpsControl(&application)
{
    FModel = PresentationClient().AddInstance(std::make_unique<TVfpSplitter>(orientation, alignment, resizable));
    SetModel(FModel);
}

TVpsSplitterCustom::TVpsSplitterCustom(TVpsApplication& application, std::int32_t configurationId,
                                       std::uint8_t orientation, std::uint8_t alignment, bool resizable)
    : TVpsSplitterCustom(application, orientation, alignment, resizable)
{
    // With id 0 the position is not stored: FSetting stays null and there is no subscription,
    // which is what the destructor tests.
    if (configurationId == 0) return;
    // A nonzero id requires an application with a domain client, as the pointer is dereferenced
    // without a check.
    TVfcStorageAbstractClient& domain = *application.DomainClient();
    FSetting = application.FindConfiguration(configurationId);
    // The setting is reached through its metadata, so its class need not be known here, but it
    // must have an attribute named Position.
    FPosition = domain.Catalogue().GetMetadata(FSetting)->GetAttributeByName("Position");
    VFC_ASSERT(FPosition);
    const TVfcDataContainer stored = FPosition->Read(FSetting);
    // A stored value of any other kind, such as one not set yet, counts as position 0.
    const double position = stored.Kind == vfcKindDouble ? std::get<double>(stored.Value) : 0.0;
    if (FModel->Position != position) {
        FModel->Position = position;
        PresentationClient().UpdateInstance(FModel);
    }
    // Mask 2 limits this to positions set by other clients, so the write of the stored position
    // just above does not come back as a change.
    TVfcSubscriptionRequest::ForInstance(FModel)
        .From(&PresentationClient())
        .OnState(vfcInstanceChanged)
        .WithOrigins(2)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsSplitterCustom::OnPositionChanged>(this),
                              FModelChanged);
}

void TVpsSplitterCustom::OnPositionChanged(TObject*, const TVfcNotification&)
{
    const TVfcDataContainer stored = FPosition->Read(FSetting);
    // Other changes of the splitter's model end here too. With 0.25 stored and 0.25 in the model
    // no domain transaction is opened; once the model says 0.4, the setting is rewritten.
    if (stored.Kind == vfcKindDouble && std::get<double>(stored.Value) == FModel->Position) return;
    TVfcStorageAbstractClient& domain = *Application()->DomainClient();
    VfcInTransaction(domain, [&] {
        FPosition->SetValue(&domain, FSetting, TVfcDataAccessorDouble::FromValue(FModel->Position));
        domain.UpdateInstance(FSetting);
    });
}

TVpsSplitterCustom::~TVpsSplitterCustom()
{
    // The parts see a dying parent, so they skip ChildRemoved and leave their models to the
    // deletion of the splitter's model.
    BeginDestroy();
    if (FSetting) VfcUnsubscribe(FModelChanged, &PresentationClient());
    FFirst.reset();
    FSecond.reset();
}

void TVpsSplitterCustom::SetPart(std::unique_ptr<TVpsControl>& part, std::unique_ptr<TVpsControl> control, bool first)
{
    if (control && control.get() == part.get()) {
        // The caller passed the control already in place; releasing it keeps the argument from
        // deleting it on return.
        control.release();
        return;
    }
    if (!control && !part) return;
    TVfcStorageAbstractClient& client = PresentationClient();
    TVfpControl* model = control ? control->GetModel() : nullptr;
    // The flag picks the side of the model and must match the member passed as part. The model is
    // switched before the old part is freed, so that part deletes a model already detached from
    // the splitter.
    if (first) FModel->SetFirstControl(client, model);
    else FModel->SetSecondControl(client, model);
    part.reset();
    part = std::move(control);
    if (part) AttachChild(*part);
}

void TVpsSplitterCustom::SetFirstControl(std::unique_ptr<TVpsControl> control)
{
    SetPart(FFirst, std::move(control), true);
}

void TVpsSplitterCustom::SetSecondControl(std::unique_ptr<TVpsControl> control)
{
    SetPart(FSecond, std::move(control), false);
}

void TVpsSplitterCustom::ChildRemoved(TVpsControl& child)
{
    // The child is already in its destructor, so its owner only lets go of it. After a reset in
    // SetPart the member is empty and neither test matches.
    if (FFirst.get() == &child) FFirst.release();
    if (FSecond.get() == &child) FSecond.release();
    TVpsControl::ChildRemoved(child);
}

} // namespace Vek
