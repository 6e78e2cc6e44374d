/*
 * Keeps the groups of a navigation widget in step with the items of a bar model, in both
 * directions. On start the bar creates a renderer for each item, that renderer adds a group to the
 * widget, and the pair is recorded in a mapper which later turns groups into items and back. Model
 * notifications reorder and reselect groups, while the widget's callbacks write the user's changes
 * to the model, but only when the application is idle and the renderer is not released. The
 * callbacks capture the renderer, so Release clears them before the base class lets go. The two
 * bar kinds differ in widget style, item class and the state they write back.
 */
#include "Frameworks/PresentationRendering/Renderers/NavBar.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Bars.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Qt/NavBar.h"

#include <algorithm>

namespace Vek {

// ---------------------------------------------------------------------------
// TVprBarRenderer

TVprBarRenderer::TVprBarRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model)
    : TVprContainerRenderer(application, parent, model)
{
}

// The cast holds because both bar renderers create a TVprNavBar as their control. Release still
// checks the result for null.
TVprNavBar* TVprBarRenderer::Bar() const
{
    return static_cast<TVprNavBar*>(Control());
}

// Returns null for a null group or one that was never mapped. The cast back from void relies on
// AddItem having put the item in as a TVfpBarItem pointer.
TVfpBarItem* TVprBarRenderer::ItemOfGroup(const TVprNavBarGroup* group) const
{
    const void* model = nullptr;
    if (!group || !const_cast<TVprBarRenderer*>(this)->Mapper().TryGetModel(group, model)) return nullptr;
    return static_cast<TVfpBarItem*>(const_cast<void*>(model));
}

TVprNavBarGroup* TVprBarRenderer::GroupOfItem(const TVfpBarItem* item) const
{
    TVprNavBarGroup* group = nullptr;
    if (!item) return nullptr;
    return const_cast<TVprBarRenderer*>(this)->Mapper().TryGetTarget(item, group) ? group : nullptr;
}

void TVprBarRenderer::PlaceChild(TVprAbstractRenderer&)
{
    // An item's group went into the bar when the item renderer made it.
}

// The client hands out the instances of the item class for all bars, so those of other parents are
// dropped here. The stable sort leaves items of equal Order in the sequence the client gave.
std::vector<TVfpBarItem*> TVprBarRenderer::Items() const
{
    std::vector<TVfpBarItem*> items;
    for (TObject* o : Application().PresentationClient().GetInstances(GetItemClass())) {
        auto* item = static_cast<TVfpBarItem*>(o);
        if (item->Parent == Model()) items.push_back(item);
    }
    std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->Order < b->Order; });
    return items;
}

// The bar stays hidden while its groups are added one by one and is shown at the end, unless the
// model is hidden. ApplyView and AddItem are virtual, so the derived bars take part in this
// sequence.
void TVprBarRenderer::Init()
{
    TVprContainerRenderer::Init();
    Bar()->setFocusPolicy(Qt::TabFocus);
    ApplyView();
    Bar()->hide();
    for (TVfpBarItem* item : Items()) AddItem(item);
    Bar()->setVisible(!Model()->Hidden);
}

// The pair can be mapped only after CreateRenderer, since the item's renderer makes the group. An
// item drawn by another kind of renderer stays unmapped, and lookups for it give null.
void TVprBarRenderer::AddItem(TVfpBarItem* item)
{
    TVprAbstractRenderer* renderer = Application().CreateRenderer(this, item);
    if (auto* itemRenderer = dynamic_cast<TVprBarItemRenderer*>(renderer)) Mapper().Add(item, itemRenderer->Group());
}

// The subscription covers the common item class, not this bar's items alone, so ItemChanged has to
// filter by parent. FItemChanged is kept for Unsubscribe.
void TVprBarRenderer::Subscribe()
{
    TVprContainerRenderer::Subscribe();
    TVfcSubscriptionRequest::ForClass(TVfpBarItem::StaticClassInfo())
        .From(&Application().PresentationClient())
        .OnState(vfcInstanceChanged)
        .WithOrigins(2)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVprBarRenderer::ItemChanged>(this), FItemChanged);
    Bar()->OnGroupsReordered = [this] { GroupsReordered(); };
}

void TVprBarRenderer::Unsubscribe()
{
    VfcUnsubscribe(FItemChanged, &Application().PresentationClient());
    TVprContainerRenderer::Unsubscribe();
}

// A second call returns at once.
void TVprBarRenderer::Release()
{
    if (Released()) return;
    if (TVprNavBar* bar = Bar()) bar->OnGroupsReordered = nullptr;
    TVprContainerRenderer::Release();
}

void TVprBarRenderer::ModelChanged(const TVfcNotification& notification)
{
    TVprContainerRenderer::ModelChanged(notification);
    ActivateSelected();
}

void TVprBarRenderer::ItemChanged(TObject*, const TVfcNotification& notification)
{
    auto* item = static_cast<TVfpBarItem*>(notification.Instance);
    if (item->Parent != Model()) return;
    // The groups follow the items' order.
    int index = 0;
    // The index grows only for items that have a group, so positions have no gaps: orders 5, 10
    // and 20 become 0, 1 and 2.
    for (TVfpBarItem* i : Items())
        if (TVprNavBarGroup* group = GroupOfItem(i)) Bar()->SetGroupIndex(group, index++);
}

// The reverse of ItemChanged: the groups' positions become the items' Order, all within one
// change. Items already in place are skipped, so swapping the last two of three groups updates two
// items, while moving the last to the front updates all three.
void TVprBarRenderer::GroupsReordered()
{
    if (Released() || !Application().IsIdle()) return;
    TVprApplication& app = Application();
    try {
        app.InChange([&] {
            for (int i = 0; i < Bar()->GroupCount(); ++i) {
                TVfpBarItem* item = ItemOfGroup(Bar()->Group(i));
                if (!item || item->Order == i) continue;
                item->Order = i;
                app.PresentationClient().UpdateInstance(item);
            }
        });
    } catch (const std::exception& e) {
        // This runs inside a widget callback, so the exception is dealt with here and does not
        // travel up through Qt's event handling.
        TVprApplication::HandleException(e);
    }
}

// ---------------------------------------------------------------------------
// TVprNavigationBarRenderer

TVprNavigationBarRenderer::TVprNavigationBarRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                                     TVfpControl* model)
    : TVprBarRenderer(application, parent, model)
{
}

TVfpNavigationBar* TVprNavigationBarRenderer::NavigationBar() const
{
    return static_cast<TVfpNavigationBar*>(Model());
}

QWidget* TVprNavigationBarRenderer::CreateControl()
{
    return new TVprNavBar(TVprNavBar::NavigationPane, ParentControl());
}

const ClassInfo& TVprNavigationBarRenderer::GetItemClass() const
{
    return TVfpNavigationBarItem::StaticClassInfo();
}

void TVprNavigationBarRenderer::ApplyView()
{
    TVfpNavigationBar* model = NavigationBar();
    Bar()->SetShowGroupCaptions(model->Behaviour != TVfpNavigationBar::BehaviourCompact);
    Bar()->SetCollapsible(model->Collapsable);
    Bar()->SetCollapsed(model->Collapsed);
}

// The selected item's group does not exist until that item has been added, so activation is tried
// after each one. If the third item is selected, the first two calls find no group and do nothing.
void TVprNavigationBarRenderer::AddItem(TVfpBarItem* item)
{
    TVprBarRenderer::AddItem(item);
    if (TVprNavBarGroup* group = GroupOfItem(NavigationBar()->SelectedItem)) Bar()->SetActiveGroup(group);
}

void TVprNavigationBarRenderer::ActivateSelected()
{
    if (TVprNavBarGroup* group = GroupOfItem(NavigationBar()->SelectedItem)) Bar()->SetActiveGroup(group);
}

void TVprNavigationBarRenderer::Subscribe()
{
    TVprBarRenderer::Subscribe();
    Bar()->OnActiveGroupChanged = [this](TVprNavBarGroup* group) { ActiveGroupChanged(group); };
    Bar()->OnCollapsedChanged = [this](bool collapsed) { CollapsedChanged(collapsed); };
}

void TVprNavigationBarRenderer::Release()
{
    if (Released()) return;
    if (TVprNavBar* bar = Bar()) {
        bar->OnActiveGroupChanged = nullptr;
        bar->OnCollapsedChanged = nullptr;
    }
    TVprBarRenderer::Release();
}

// The comparison with SelectedItem stops the echo: when ActivateSelected moves the widget to the
// model's own choice, nothing is written back.
void TVprNavigationBarRenderer::ActiveGroupChanged(TVprNavBarGroup* group)
{
    if (Released() || !Application().IsIdle()) return;
    TVfpBarItem* item = ItemOfGroup(group);
    if (!item || item == NavigationBar()->SelectedItem) return;
    try {
        NavigationBar()->SelectedItem = item;
        Application().PostModelChange(NavigationBar());
    } catch (const std::exception& e) {
        TVprApplication::HandleException(e);
    }
}

void TVprNavigationBarRenderer::CollapsedChanged(bool collapsed)
{
    if (Released() || !Application().IsIdle()) return;
    if (collapsed == NavigationBar()->Collapsed) return;
    try {
        NavigationBar()->Collapsed = collapsed;
        Application().PostModelChange(NavigationBar());
    } catch (const std::exception& e) {
        TVprApplication::HandleException(e);
    }
    // Reached even if the write to the model failed, because the widget itself has already
    // collapsed or expanded.
    RequestLayout();
}

// ---------------------------------------------------------------------------
// TVprExplorerBarRenderer

TVprExplorerBarRenderer::TVprExplorerBarRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                                 TVfpControl* model)
    : TVprBarRenderer(application, parent, model)
{
}

TVfpExplorerBar* TVprExplorerBarRenderer::ExplorerBar() const
{
    return static_cast<TVfpExplorerBar*>(Model());
}

QWidget* TVprExplorerBarRenderer::CreateControl()
{
    return new TVprNavBar(TVprNavBar::ExplorerBar, ParentControl());
}

const ClassInfo& TVprExplorerBarRenderer::GetItemClass() const
{
    return TVfpExplorerBarItem::StaticClassInfo();
}

// Empty because collapsing is a property of each item here, applied in AddItem, and not of the
// bar.
void TVprExplorerBarRenderer::ApplyView()
{
}

// The initial state is set before the callback is attached, so it is not reported back as a change
// made by the user.
void TVprExplorerBarRenderer::AddItem(TVfpBarItem* item)
{
    TVprBarRenderer::AddItem(item);
    TVprNavBarGroup* group = GroupOfItem(item);
    if (!group) return;
    auto* explorerItem = static_cast<TVfpExplorerBarItem*>(item);
    group->SetExpandable(explorerItem->Collapsable);
    group->SetExpanded(!explorerItem->Collapsed);
    group->OnExpandedChanged = [this, group](bool expanded) { GroupExpanded(group, expanded); };
}

void TVprExplorerBarRenderer::Release()
{
    if (Released()) return;
    if (TVprNavBar* bar = Bar())
        for (int i = 0; i < bar->GroupCount(); ++i) bar->Group(i)->OnExpandedChanged = nullptr;
    TVprBarRenderer::Release();
}

// Collapsed and expanded are opposites: expanding a group whose item has Collapsed false changes
// nothing and returns early. The change is posted for the item, not for the bar.
void TVprExplorerBarRenderer::GroupExpanded(TVprNavBarGroup* group, bool expanded)
{
    if (Released() || !Application().IsIdle()) return;
    auto* item = static_cast<TVfpExplorerBarItem*>(ItemOfGroup(group));
    if (!item || item->Collapsed == !expanded) return;
    try {
        item->Collapsed = !expanded;
        Application().PostModelChange(item);
    } catch (const std::exception& e) {
        TVprApplication::HandleException(e);
    }
}

// ---------------------------------------------------------------------------
// TVprBarItemRenderer

TVprBarItemRenderer::TVprBarItemRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                         TVfpControl* model)
    : TVprSimpleContainerRenderer(application, parent, model)
{
}

TVfpBarItem* TVprBarItemRenderer::Item() const
{
    return static_cast<TVfpBarItem*>(Model());
}

TVprNavBarGroup* TVprBarItemRenderer::Group() const
{
    return static_cast<TVprNavBarGroup*>(Control());
}

// Content goes into the group's inner control, not into the group itself.
QWidget* TVprBarItemRenderer::ClientControl() const
{
    return Group() ? Group()->Control() : nullptr;
}

// The parent's control must be a TVprNavBar. AddGroup both creates the group and places it in the
// bar, which is why the bar has nothing to do in PlaceChild.
QWidget* TVprBarItemRenderer::CreateControl()
{
    auto* bar = dynamic_cast<TVprNavBar*>(ParentControl());
    VFC_ASSERT(bar != nullptr);
    return bar->AddGroup();
}

void TVprBarItemRenderer::Init()
{
    TVprSimpleContainerRenderer::Init();
    ApplyItem();
}

void TVprBarItemRenderer::ModelChanged(const TVfcNotification& notification)
{
    TVprSimpleContainerRenderer::ModelChanged(notification);
    ApplyItem();
}

// Runs at start and after every change of the item. Without an icon, or with one the manager gives
// no index for, an empty QIcon is set, which also removes an icon shown earlier.
void TVprBarItemRenderer::ApplyItem()
{
    TVfpBarItem* item = Item();
    TVprNavBarGroup* group = Group();
    const int image = item->Icon ? TVprIconsManager::Instance()->GetImageIndex(item->Icon) : -1;
    group->SetIcon(image >= 0 ? TVprIconsManager::Instance()->GetIcon(image) : QIcon());
    group->SetCaption(QString::fromStdString(item->Caption));
    group->SetHidden(item->Hidden);
}

// An item that takes the remaining space answers -1 in place of a height, and RequestLayout passes
// that on to the group unchanged. Otherwise the child decides, and without a child the base class
// does.
int TVprBarItemRenderer::GetPreferredHeight() const
{
    if (Model()->OccupyRestSpace) return -1;
    if (TVprAbstractRenderer* child = ChildRenderer()) return child->GetPreferredHeight();
    return TVprSimpleContainerRenderer::GetPreferredHeight();
}

void TVprBarItemRenderer::RequestLayout()
{
    if (TVprNavBarGroup* group = Group()) group->SetContentHeight(GetPreferredHeight());
}

void TVprBarItemRenderer::Subscribe()
{
    TVprSimpleContainerRenderer::Subscribe();
    // The content's height may depend on its width: measured once the width settles.
    Group()->Control()->OnWidthChanged = [this] { RequestLayout(); };
}

void TVprBarItemRenderer::Release()
{
    if (Released()) return;
    if (TVprNavBarGroup* group = Group()) group->Control()->OnWidthChanged = nullptr;
    TVprSimpleContainerRenderer::Release();
}

} // namespace Vek
