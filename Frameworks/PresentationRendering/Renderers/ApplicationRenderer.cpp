/*
 * Fills the program's main window from the model form: title, icon, a host for the content and a
 * status bar with one panel for a status item. CreateControl makes the host and hands back the
 * existing window, which Init then needs to apply the form, add the status items already in the
 * store and build the registered extensions. Subscribe keeps this up to date through
 * notifications, with the Mapper linking an item to its panel. Wheel turns go a separate way and
 * move the focus to the scrolling widget under the mouse. Release takes the renderer off the
 * window and leaves the window standing.
 */
#include "Frameworks/PresentationRendering/Renderers/ApplicationRenderer.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Forms.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Qt/StatusPanel.h"

#include <QAbstractScrollArea>
#include <QMainWindow>
#include <QScrollBar>
#include <QStatusBar>

namespace Vek {

namespace {

// A static inside the function is built on first use, so a factory may be registered from another
// unit's static initializer before this unit's own statics are ready. Entries are not removed
// again, and Init calls them in the order of registration.
std::vector<TVprFormExtensionFactory>& FormExtensionFactories()
{
    static std::vector<TVprFormExtensionFactory> factories;
    return factories;
}

// A scroll area answers for the bar it owns, while a free-standing QScrollBar counts if it is
// vertical. isVisible is false as long as a parent is hidden, so nothing qualifies before the
// window is shown.
bool ShowsVerticalScrollBar(QWidget* widget)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        return area->verticalScrollBar() && area->verticalScrollBar()->isVisible();
    if (auto* bar = qobject_cast<QScrollBar*>(widget)) return bar->orientation() == Qt::Vertical && bar->isVisible();
    return false;
}

} // namespace

TVprApplicationRenderer::TVprApplicationRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                                 TVfpControl* model)
    : TVprSimpleContainerRenderer(application, parent, model)
{
}

TVprApplicationRenderer::~TVprApplicationRenderer()
{
    // Extensions were made with a reference to this renderer, so they go while the status bar and
    // the host still exist. Both widgets are children of the window: if it has already deleted
    // them, the QPointers are null and the deletes do nothing.
    FExtensions.clear();
    delete FStatusBar.data();
    delete FHost.data();
}

void TVprApplicationRenderer::RegisterFormExtension(TVprFormExtensionFactory factory)
{
    // A null factory is dropped here, which lets Init call the entries without a check.
    if (factory) FormExtensionFactories().push_back(factory);
}

// The cast is unchecked: this renderer must be created for a TVfpForm model and no other.
TVfpForm* TVprApplicationRenderer::Form() const { return static_cast<TVfpForm*>(Model()); }

QWidget* TVprApplicationRenderer::ClientControl() const { return FHost.data(); }

QWidget* TVprApplicationRenderer::CreateControl()
{
    QWidget* window = Application().MainWindow();
    // The content goes into a host of its own, so that the window's own parts
    // (status bar, ribbon) stay outside it.
    FHost = new TVprContainer(window);
    // QMainWindow alone has a central area; in a plain QWidget the host simply stays a child of
    // the window.
    if (auto* main = qobject_cast<QMainWindow*>(window)) main->setCentralWidget(FHost);
    return window;
}

void TVprApplicationRenderer::ApplyForm()
{
    QWidget* window = Control();
    window->setWindowTitle(QString::fromStdString(Form()->Caption));
    // Without an icon, or when the manager gives a negative index, the window keeps the icon it
    // has.
    if (TVfpIcon* icon = Form()->Icon) {
        const int index = TVprIconsManager::Instance()->GetImageIndex(icon);
        if (index >= 0) window->setWindowIcon(TVprIconsManager::Instance()->GetIcon(index));
    }
}

void TVprApplicationRenderer::Init()
{
    // The main window's visibility is the program's: only Locked applies.
    SetLocked(Model()->Locked);
    ApplyForm();
    if (auto* main = qobject_cast<QMainWindow*>(Control())) {
        // The status bar must exist before the loop below, because AddStatusItem returns at once
        // without one. It also has to precede the extensions, whose factories can reach it through
        // StatusBar().
        FStatusBar = new QStatusBar(main);
        main->setStatusBar(FStatusBar);
    }
    // Items stored before the form was rendered are picked up here; later ones arrive through
    // StatusItemCreated.
    for (TObject* instance : Application().PresentationClient().GetInstances(TVfpStatusItem::StaticClassInfo()))
        if (auto* item = dynamic_cast<TVfpStatusItem*>(instance)) AddStatusItem(item);
    // A factory may return null when it has nothing to add to this window.
    for (TVprFormExtensionFactory factory : FormExtensionFactories())
        if (auto extension = factory(*this)) FExtensions.push_back(std::move(extension));
    TVprSimpleContainerRenderer::Init();
}

void TVprApplicationRenderer::Subscribe()
{
    TVprSimpleContainerRenderer::Subscribe();
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    // The three subscriptions differ in state, handler and the handle that Unsubscribe later
    // needs.
    auto subscribe = [&](TVfcInstanceState state, TVfcNotificationHandler handler, TVfcSubscription& subscription) {
        TVfcSubscriptionRequest::ForClass(TVfpStatusItem::StaticClassInfo())
            .From(&client)
            .OnState(state)
            .WithOrigins(2)
            .SubscribeWithOrigins(handler, subscription);
    };
    subscribe(vfcInstanceCreated, TVfcNotificationHandler::Bind<&TVprApplicationRenderer::StatusItemCreated>(this),
              FStatusCreated);
    subscribe(vfcInstanceChanged, TVfcNotificationHandler::Bind<&TVprApplicationRenderer::StatusItemChanged>(this),
              FStatusChanged);
    subscribe(vfcInstanceDestroyed, TVfcNotificationHandler::Bind<&TVprApplicationRenderer::StatusItemRemoved>(this),
              FStatusRemoved);
    TVprMouse::Instance()->Subscribe(VprMouseMaskWheel, TVprMouseActionCallback::Bind<&TVprApplicationRenderer::Wheel>(this));
    FWheelSubscribed = true;
}

void TVprApplicationRenderer::Unsubscribe()
{
    // Release may have dropped the wheel callback already; the flag keeps it from being taken off
    // twice. The callback has to be bound to the same method and object as in Subscribe.
    if (FWheelSubscribed) {
        TVprMouse::Instance()->Unsubscribe(TVprMouseActionCallback::Bind<&TVprApplicationRenderer::Wheel>(this));
        FWheelSubscribed = false;
    }
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    VfcUnsubscribe(FStatusCreated, &client);
    VfcUnsubscribe(FStatusChanged, &client);
    VfcUnsubscribe(FStatusRemoved, &client);
    TVprSimpleContainerRenderer::Unsubscribe();
}

void TVprApplicationRenderer::ModelChanged(const TVfcNotification& notification)
{
    // The notification is not examined for what changed: title and icon are set again from the
    // model, which has no effect on those that stayed the same.
    TVprSimpleContainerRenderer::ModelChanged(notification);
    ApplyForm();
}

void TVprApplicationRenderer::Release()
{
    // Makes a second call harmless. The wheel callback goes first, since Wheel asks for Control(),
    // which is about to be detached.
    if (Released()) return;
    if (FWheelSubscribed) {
        TVprMouse::Instance()->Unsubscribe(TVprMouseActionCallback::Bind<&TVprApplicationRenderer::Wheel>(this));
        FWheelSubscribed = false;
    }
    FExtensions.clear();
    // The main window is the program's; the renderer never frees it.
    DetachControl();
    TVprSimpleContainerRenderer::Release();
}

TVprStatusPanel* TVprApplicationRenderer::PanelOf(const TVfpStatusItem* item)
{
    TVprStatusPanel* panel = nullptr;
    return Mapper().TryGetTarget(item, panel) ? panel : nullptr;
}

void TVprApplicationRenderer::ApplyStatusItem(TVprStatusPanel& panel, const TVfpStatusItem& item)
{
    // A view type other than these two leaves the panel as it was inserted.
    switch (item.ViewType) {
    case TVfpStatusItem::ViewText: panel.ShowText(QString::fromStdString(item.Value.ToText(vfcTextDisplay))); break;
    case TVfpStatusItem::ViewProgress: panel.ShowProgress(item.Value.ToInteger()); break;
    default: break;
    }
}

void TVprApplicationRenderer::AddStatusItem(TVfpStatusItem* item)
{
    // An item that already has a panel is skipped, so meeting it both in Init and in a
    // notification does not double it. Order and RightSnap are read just once, at insertion;
    // StatusItemChanged refreshes what the panel shows, not its place.
    if (!FStatusBar || PanelOf(item)) return;
    TVprStatusPanel* panel = TVprStatusPanel::Insert(FStatusBar, item->Order, item->RightSnap);
    ApplyStatusItem(*panel, *item);
    Mapper().Add(item, panel);
}

void TVprApplicationRenderer::StatusItemCreated(TObject*, const TVfcNotification& notification)
{
    if (auto* item = dynamic_cast<TVfpStatusItem*>(notification.Instance)) AddStatusItem(item);
}

void TVprApplicationRenderer::StatusItemChanged(TObject*, const TVfcNotification& notification)
{
    auto* item = dynamic_cast<TVfpStatusItem*>(notification.Instance);
    // Changes of an item without a panel are ignored.
    if (TVprStatusPanel* panel = item ? PanelOf(item) : nullptr) ApplyStatusItem(*panel, *item);
}

void TVprApplicationRenderer::StatusItemRemoved(TObject*, const TVfcNotification& notification)
{
    TVprStatusPanel* panel = nullptr;
    if (!Mapper().TryGetTarget(notification.Instance, panel)) return;
    // The mapping goes before the panel, so PanelOf cannot hand out a deleted one. removeWidget
    // merely hides the widget and takes it out of the bar, hence the delete after it.
    Mapper().Remove(notification.Instance);
    if (FStatusBar) FStatusBar->removeWidget(panel);
    delete panel;
}

QWidget* TVprApplicationRenderer::WheelFocusTarget(QWidget* under, QWidget* top)
{
    // Climbs from the widget under the mouse and stops before `top`, which is not tested itself. A
    // disabled widget is passed over and the climb goes on to its parents; a null `under` gives
    // null.
    for (QWidget* w = under; w && w != top; w = w->parentWidget())
        if (w->isEnabled() && ShowsVerticalScrollBar(w)) return w;
    return nullptr;
}

void TVprApplicationRenderer::Wheel(const TVprMouseActionInfo& info)
{
    QWidget* target = WheelFocusTarget(info.Window, Control());
    // A target that refuses focus is left alone, with no search for another one further up. The
    // hasFocus test avoids setting the focus anew at each notch of the wheel.
    if (target && target->focusPolicy() != Qt::NoFocus && !target->hasFocus()) target->setFocus(Qt::MouseFocusReason);
}

} // namespace Vek
