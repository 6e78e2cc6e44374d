/*
 * Keeps a tree widget in step with the nodes of one model tree, in both directions. Init() builds
 * the items recursively; after that the storage notifications for created, changed and destroyed
 * nodes add, refresh, move or remove single items. The mapper leads from node to item, and a
 * pointer stored in the item leads back, so both must be kept together. Selecting or expanding in
 * the widget is written to the model. The counter FApplying is raised while the code itself
 * changes the widget, so that the signals this causes are not taken for the user's.
 */
#include "Frameworks/PresentationRendering/Renderers/Trees.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Trees.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/Applying.h"
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Qt/TreeView.h"

#include <algorithm>

namespace Vek {

namespace {

// Item data under this role holds the address of the model node; NodeOf() reads it back.
constexpr int NodeRole = Qt::UserRole + 1;

// The nodes of a tree under a parent (nil: the root nodes), in no particular order.
std::vector<TVfpTreeNode*> ChildrenOf(TVfcStorageAbstractClient& client, const TVfpTree* tree, const TVfpTreeNode* parent)
{
    std::vector<TVfpTreeNode*> out;
    // This walks through the nodes of every tree in the storage, and AddNode() calls it once per
    // node. Loading a tree of 100 nodes therefore takes 101 such walks.
    for (TObject* o : client.GetInstances(TVfpTreeNode::StaticClassInfo())) {
        auto* node = static_cast<TVfpTreeNode*>(o);
        // The tree must be compared too: root nodes of different trees all have a nil parent.
        if (node->Tree == tree && node->Parent == parent) out.push_back(node);
    }
    return out;
}

} // namespace

TVprTreeRenderer::TVprTreeRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model)
    : TVprAbstractRenderer(application, parent, model)
{
}

TVprTreeRenderer::~TVprTreeRenderer() = default;

TVfpTree* TVprTreeRenderer::Tree() const
{
    return static_cast<TVfpTree*>(Model());
}

TVprTreeWidget* TVprTreeRenderer::TreeControl() const
{
    return static_cast<TVprTreeWidget*>(Control());
}

TVprTreeItem* TVprTreeRenderer::ItemOf(const TVfpTreeNode* node) const
{
    TVprTreeItem* item = nullptr;
    if (!node) return nullptr;
    // The lookup changes nothing here, but Mapper() is not const, hence the cast.
    return const_cast<TVprTreeRenderer*>(this)->Mapper().TryGetTarget(node, item) ? item : nullptr;
}

TVfpTreeNode* TVprTreeRenderer::NodeOf(const QTreeWidgetItem* item)
{
    // An item without stored data yields 0 and so nil. The address is not checked against the
    // storage, so an item must go when its node does.
    return item ? reinterpret_cast<TVfpTreeNode*>(item->data(TVprTreeWidget::CaptionColumn, NodeRole).value<quintptr>())
                : nullptr;
}

// The cast is unchecked: callers must pass a tree node or nil.
bool TVprTreeRenderer::Ours(const TObject* instance) const
{
    return instance && static_cast<const TVfpTreeNode*>(instance)->Tree == Tree();
}

QWidget* TVprTreeRenderer::CreateControl()
{
    auto* tree = new TVprTreeWidget(ParentControl());
    // The widget is also the context object of the connections, so they end with it, and Release()
    // can cut them by naming the widget as both sender and receiver.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                     [this](QTreeWidgetItem* current, QTreeWidgetItem*) { CurrentChanged(current); });
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [this](QTreeWidgetItem* item) { ExpandedChanged(item, true); });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, [this](QTreeWidgetItem* item) { ExpandedChanged(item, false); });
    return tree;
}

void TVprTreeRenderer::Init()
{
    // Covers the whole build-up: adding, expanding and focusing items all emit signals that must
    // not reach the model.
    TVprApplying applying(FApplying);
    TreeControl()->setUpdatesEnabled(false);
    TVprAbstractRenderer::Init();
    Load();
    ApplySort();
    TreeControl()->setUpdatesEnabled(true);
}

void TVprTreeRenderer::Load()
{
    for (TVfpTreeNode* node : ChildrenOf(Application().PresentationClient(), Tree(), nullptr)) AddNode(node, nullptr);
    // Comes after the loading, because ItemOf() finds a node only once it has been mapped.
    FocusSelected();
}

void TVprTreeRenderer::AddNode(TVfpTreeNode* node, QTreeWidgetItem* parent)
{
    auto* item = new TVprTreeItem;
    item->setData(TVprTreeWidget::CaptionColumn, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    // Attached before anything else is applied: Qt ignores setExpanded() on an item that is in no
    // widget.
    if (parent) parent->addChild(item);
    else TreeControl()->addTopLevelItem(item);
    ApplyNode(node, item);
    Mapper().Add(node, item);
    for (TVfpTreeNode* child : ChildrenOf(Application().PresentationClient(), Tree(), node)) AddNode(child, item);
    item->setExpanded(node->Expanded);
}

void TVprTreeRenderer::ApplyNode(TVfpTreeNode* node, TVprTreeItem* item)
{
    item->setText(TVprTreeWidget::CaptionColumn, QString::fromStdString(node->Caption));
    item->SetOrder(node->Order);
    // No icon and an unknown icon both end as -1, and the empty QIcon then clears a picture set
    // earlier.
    const int image = node->Icon ? TVprIconsManager::Instance()->GetImageIndex(node->Icon) : -1;
    item->setIcon(TVprTreeWidget::CaptionColumn, image >= 0 ? TVprIconsManager::Instance()->GetIcon(image) : QIcon());
    // Starts from the tree's font, not the item's, so the bold goes away when the highlight is
    // taken back.
    QFont font = TreeControl()->font();
    font.setBold(node->Highlighted);
    item->setFont(TVprTreeWidget::CaptionColumn, font);
    // White is the tree's own background: only other colours are drawn.
    if (node->Color == TVfpTreeNode::White || node->Color == VprDefaultColor)
        item->setData(TVprTreeWidget::CaptionColumn, Qt::BackgroundRole, QVariant());
    else
        item->setBackground(TVprTreeWidget::CaptionColumn, VprColor(node->Color, Qt::white));
}

void TVprTreeRenderer::RemoveItem(QTreeWidgetItem* item)
{
    // Children first, each unmapped before it goes.
    while (item->childCount() > 0) RemoveItem(item->child(item->childCount() - 1));
    // Unmapped while the item still exists, as the mapper would otherwise keep a pointer to a
    // deleted item.
    if (TVfpTreeNode* node = NodeOf(item)) Mapper().Remove(node);
    // Deleting an item also takes it out of its parent or the widget.
    delete item;
}

void TVprTreeRenderer::ApplySort()
{
    TreeControl()->SetOrdered(Tree()->Ordered);
}

void TVprTreeRenderer::FocusSelected()
{
    // The guard is a counter, so it can be raised here again although Init() and NodeChanged()
    // already hold it.
    TVprApplying applying(FApplying);
    if (TVprTreeItem* item = ItemOf(Tree()->SelectedNode)) {
        TreeControl()->setCurrentItem(item);
        TreeControl()->scrollToItem(item);
    } else {
        // Reached when no node is selected or the selected one has no item yet. Qt keeps the
        // current item and the selection apart, so both are cleared.
        TreeControl()->setCurrentItem(nullptr);
        TreeControl()->clearSelection();
    }
}

void TVprTreeRenderer::Subscribe()
{
    TVprAbstractRenderer::Subscribe();
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    // Mask 3: the tree also hears its own writes (expanding, the selection),
    // so that the items stay what the model says.
    auto subscribe = [&](TVfcInstanceState state, TVfcNotificationHandler handler, TVfcSubscription& subscription) {
        TVfcSubscriptionRequest::ForClass(TVfpTreeNode::StaticClassInfo())
            .From(&client)
            .OnState(state)
            .WithOrigins(3)
            .SubscribeWithOrigins(handler, subscription);
    };
    subscribe(vfcInstanceCreated, TVfcNotificationHandler::Bind<&TVprTreeRenderer::NodeCreated>(this), FCreated);
    subscribe(vfcInstanceChanged, TVfcNotificationHandler::Bind<&TVprTreeRenderer::NodeChanged>(this), FChanged);
    subscribe(vfcInstanceDestroyed, TVfcNotificationHandler::Bind<&TVprTreeRenderer::NodeRemoved>(this), FRemoved);
}

void TVprTreeRenderer::Unsubscribe()
{
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    // Own subscriptions end before the base class drops its own, the reverse of Subscribe().
    VfcUnsubscribe(FCreated, &client);
    VfcUnsubscribe(FChanged, &client);
    VfcUnsubscribe(FRemoved, &client);
    TVprAbstractRenderer::Unsubscribe();
}

void TVprTreeRenderer::Release()
{
    if (Released()) return;
    // The connected lambdas hold this renderer, so they are cut before the base class releases the
    // rest.
    if (QWidget* control = Control()) QObject::disconnect(control, nullptr, control, nullptr);
    TVprAbstractRenderer::Release();
}

void TVprTreeRenderer::ModelChanged(const TVfcNotification& notification)
{
    TVprAbstractRenderer::ModelChanged(notification);
    FocusSelected();
    ApplySort();
}

void TVprTreeRenderer::NodeCreated(TObject*, const TVfcNotification& notification)
{
    auto* node = static_cast<TVfpTreeNode*>(notification.Instance);
    // A node may already have an item, because AddNode() brings in its children. If parent and
    // child are created together and the parent is reported first, the child's own notice ends
    // here.
    if (!Ours(node) || ItemOf(node)) return;
    TVprApplying applying(FApplying);
    if (!node->Parent) {
        AddNode(node, nullptr);
        return;
    }
    // A node whose parent is not shown yet comes with its parent.
    if (TVprTreeItem* parent = ItemOf(node->Parent)) AddNode(node, parent);
}

void TVprTreeRenderer::NodeChanged(TObject*, const TVfcNotification& notification)
{
    auto* node = static_cast<TVfpTreeNode*>(notification.Instance);
    if (!Ours(node)) return;
    TVprTreeItem* item = ItemOf(node);
    if (!item) return;
    TVprApplying applying(FApplying);
    ApplyNode(node, item);
    // ItemOf(nil) is nil, just as parent() is for a top-level item, so a root node that stays a
    // root does not count as moved.
    QTreeWidgetItem* parent = ItemOf(node->Parent);
    if (parent != item->parent()) {
        // Moved with its whole subtree.
        const bool wasCurrent = TreeControl()->currentItem() == item;
        QTreeWidgetItem* from = item->parent();
        if (from) from->removeChild(item);
        else TreeControl()->takeTopLevelItem(TreeControl()->indexOfTopLevelItem(item));
        if (parent) parent->addChild(item);
        else TreeControl()->addTopLevelItem(item);
        // Taking out the current item makes Qt choose another one, so the focus is put back.
        if (wasCurrent) TreeControl()->setCurrentItem(item);
    }
    // Follows the move, since an item loses its expanded state when it leaves the widget.
    item->setExpanded(node->Expanded);
    // The focus stays on the model's selected node: a changed caption or icon is
    // no reason for the tree to show another node as selected than the one the
    // model and the pages beside it have.
    FocusSelected();
}

void TVprTreeRenderer::NodeRemoved(TObject*, const TVfcNotification& notification)
{
    auto* node = static_cast<TVfpTreeNode*>(notification.Instance);
    // No check for the tree is needed, as the mapper holds only nodes shown here. A child whose
    // parent went first is already unmapped and ends at the next line.
    TVprTreeItem* item = ItemOf(node);
    if (!item) return;
    TVprApplying applying(FApplying);
    RemoveItem(item);
}

void TVprTreeRenderer::CurrentChanged(QTreeWidgetItem* current)
{
    // Passes on nothing but the user's own choice: not while the code moves the focus, not after
    // the release and not while the application is busy.
    if (FApplying || Released() || !Application().IsIdle()) return;
    TVfpTreeNode* node = NodeOf(current);
    if (Tree()->SelectedNode == node) return;
    // An exception must not escape into the Qt code that emitted the signal.
    try {
        Tree()->SelectedNode = node;
        Application().PostModelChange(Tree());
    } catch (const std::exception& e) {
        TVprApplication::HandleException(e);
    }
}

void TVprTreeRenderer::ExpandedChanged(QTreeWidgetItem* item, bool expanded)
{
    if (FApplying || Released() || !Application().IsIdle()) return;
    TVfpTreeNode* node = NodeOf(item);
    // Stops when the model already agrees. The change posted below comes back to NodeChanged(),
    // which sets the same state under the FApplying guard, and so the circle ends.
    if (!node || node->Expanded == expanded) return;
    try {
        node->Expanded = expanded;
        Application().PostModelChange(node);
    } catch (const std::exception& e) {
        TVprApplication::HandleException(e);
    }
}

} // namespace Vek
