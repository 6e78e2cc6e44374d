/*
 * Brings a renderer's widget up, keeps it in step with its model object and takes both down again.
 * Setup makes the widget, places it through the parent's PlaceChild, applies the model, and only
 * then subscribes and registers; later notifications from the store arrive at ModelChanged or
 * ModelRemoved. Release drops the subscriptions and the children at once but leaves the freeing to
 * the application, so a released renderer lives on for a while and its callbacks test FReleased.
 * Container renderers add the making and releasing of child renderers, and a shared event filter
 * turns the wheel away from editors.
 */
#include "Frameworks/PresentationRendering/Classes/Renderers.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Definitions.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace Vek {

namespace {

// Hands wheel turns over an editor to the editor's parent.
class TWheelGuard : public QObject {
public:
    static TWheelGuard* Instance()
    {
        // One filter without state serves every guarded editor; Qt moves a filter that is
        // installed twice on the same object, so repeated calls do not stack up.
        static TWheelGuard guard;
        return &guard;
    }

protected:
    // Returning true ends the event here, so the editor stays unchanged even when no ancestor took
    // the turn. Other event types, and a combo box whose list is open, go on to the widget as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->view() && combo->view()->isVisible())
            return false;
        // Sent events do not travel up by themselves: offer the turn to each
        // ancestor until one takes it.
        auto* wheel = static_cast<QWheelEvent*>(event);
        for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
            // Each ancestor gets a fresh event with the position in its own coordinates; the
            // global position stays the same.
            const QPointF at = parent->mapFromGlobal(wheel->globalPosition());
            QWheelEvent forwarded(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                                  wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                                  wheel->source());
            forwarded.setAccepted(false);
            QCoreApplication::sendEvent(parent, &forwarded);
            // The walk ends at the window, so a turn inside a dialog does not scroll the window
            // that owns the dialog.
            if (forwarded.isAccepted() || parent->isWindow()) break;
        }
        return true;
    }
};

} // namespace

TVprAbstractRenderer::TVprAbstractRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                           TVfpControl* model)
    : FApplication(&application), FParentRenderer(parent), FModel(model)
{
    if (parent) {
        // A child can be made only once its parent has a client widget, which for the base
        // ClientControl means from the parent's Init onwards.
        VFC_ASSERT(parent->ClientControl() != nullptr);
        FParentControl = parent->ClientControl();
    }
}

// Runs after construction because CreateControl and Init are virtual and would not reach the
// derived class from the base constructor. FControl is set before PlaceChild, which reads it back
// through Control().
void TVprAbstractRenderer::Setup()
{
    QWidget* control = CreateControl();
    VFC_ASSERT(control != nullptr);
    FControl = control;
    // A renderer may work directly on the parent's client widget; that widget must not be put into
    // its own layout.
    if (FParentRenderer && control != FParentControl.data()) FParentRenderer->PlaceChild(*this);
    Init();
    RequestLayout();
    Subscribe();
    FApplication->InstanceMapper().Add(FModel, this);
    FApplication->AddRenderer(this);
}

TVprAbstractRenderer::~TVprAbstractRenderer()
{
    // A renderer freed without its release (the application going away)
    // had its own subscriptions ended by the application; what is left here
    // is this class's.
    if (Subscribed() && FApplication->PresentationClient().Storage()) {
        try {
            // Named with its class because the derived parts are already destroyed; no exception
            // may leave a destructor, hence the empty catch.
            TVprAbstractRenderer::Unsubscribe();
        } catch (...) {
        }
    }
    FApplication->RemoveRenderer(this);
    FMapper.Clear(false);
    // Both members are QPointers: if Qt has already deleted the widget along with its parent they
    // read null, and deleting null does nothing.
    delete FLocker.data();
    if (!FDetached) delete FControl.data();
}

void TVprAbstractRenderer::PlaceChild(TVprAbstractRenderer& child)
{
    QWidget* host = ClientControl();
    QWidget* widget = child.Control();
    if (!host || !widget) return;
    // A host that brings its own layout keeps it; otherwise the first child placed creates a
    // vertical one without margins.
    if (!host->layout()) {
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    widget->setParent(host);
    host->layout()->addWidget(widget);
}

void TVprAbstractRenderer::Init()
{
    SetLocked(FModel->Locked);
    if (QWidget* control = Control()) control->setVisible(!FModel->Hidden);
}

void TVprAbstractRenderer::Subscribe()
{
    TVfcStorageAbstractClient& client = FApplication->PresentationClient();
    TVfcSubscriptionRequest::ForInstance(FModel)
        .From(&client)
        .OnState(vfcInstanceChanged)
        .WithOrigins(2)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVprAbstractRenderer::OnModelChanged>(this),
                              FChangedSubscription);
    TVfcSubscriptionRequest::ForInstance(FModel)
        .From(&client)
        .OnState(vfcInstanceDestroyed)
        .WithOrigins(2)
        .SkipFlagged()
        .SubscribeSkipFlagged(TVfcNotificationHandler::Bind<&TVprAbstractRenderer::OnModelRemoved>(this),
                              FRemovedSubscription);
}

void TVprAbstractRenderer::Unsubscribe()
{
    TVfcStorageAbstractClient& client = FApplication->PresentationClient();
    VfcUnsubscribe(FChangedSubscription, &client);
    VfcUnsubscribe(FRemovedSubscription, &client);
}

void TVprAbstractRenderer::OnModelChanged(TObject*, const TVfcNotification& notification)
{
    // A notification that still arrives between Release and the actual freeing is dropped.
    if (!FReleased) ModelChanged(notification);
}

void TVprAbstractRenderer::OnModelRemoved(TObject*, const TVfcNotification& notification)
{
    if (!FReleased) ModelRemoved(notification);
}

void TVprAbstractRenderer::ModelChanged(const TVfcNotification&)
{
    SetLocked(FModel->Locked);
    QWidget* control = Control();
    // isHidden tells the widget's own flag, while isVisible is also false under a hidden ancestor
    // and would report a difference that is not there. A new layout is requested only when the
    // flag really flips.
    if (control && control->isHidden() != FModel->Hidden) {
        control->setVisible(!FModel->Hidden);
        RequestLayout();
    }
}

void TVprAbstractRenderer::ModelRemoved(const TVfcNotification&) { Release(); }

int TVprAbstractRenderer::GetPreferredHeight() const
{
    if (FModel->OccupyRestSpace) return -1;
    return Control() ? Control()->height() : 0;
}

int TVprAbstractRenderer::GetPreferredWidth() const
{
    if (FModel->OccupyRestSpace) return -1;
    return Control() ? Control()->width() : 0;
}

void TVprAbstractRenderer::Release()
{
    if (FReleased) return;
    if (FApplication->PresentationClient().Storage()) Unsubscribe();
    ReleaseChildren();
    FApplication->InstanceMapper().Remove(FModel);
    // The widget would otherwise stay on screen until the application frees the renderer; a
    // detached one is no longer ours to hide.
    if (QWidget* control = Control(); control && !FDetached) control->hide();
    FApplication->FreeLater(this);
    FReleased = true;
}

void TVprAbstractRenderer::RequestLayout()
{
    if (FParentRenderer) FParentRenderer->RequestLayout();
}

void TVprAbstractRenderer::DetachControl()
{
    FDetached = true;
}

void TVprAbstractRenderer::RequestPostponedUpdate()
{
    if (FUpdatePending) return;
    // Set before Postpone and BeginPostponedUpdate, so a request made from inside either is folded
    // into this one.
    FUpdatePending = true;
    FApplication->Postpone(this, [this] { RunPostponedUpdate(); });
    BeginPostponedUpdate();
}

void TVprAbstractRenderer::RunPostponedUpdate()
{
    if (FReleased) {
        FUpdatePending = false;
        return;
    }
    if (!FUpdatePending) return;
    // Cleared first, so that a request made during PostponedUpdate queues another run instead of
    // being lost.
    FUpdatePending = false;
    PostponedUpdate();
}

void TVprAbstractRenderer::SetLocked(bool locked)
{
    // FLocker itself is the state: if the cover was deleted together with the parent's widget it
    // reads null, and the next lock makes a new one. Without a parent widget there is nothing to
    // cover and locking has no effect.
    if (locked == (FLocker != nullptr)) return;
    if (locked) {
        if (FParentControl) FLocker = new TVprControlLocker(FParentControl.data());
    } else {
        delete FLocker.data();
    }
}

void TVprAbstractRenderer::DisableMouseWheel(QWidget* control)
{
    if (control) control->installEventFilter(TWheelGuard::Instance());
}

// ---------------------------------------------------------------------------

TVprAbstractRenderer* TVprSimpleContainerRenderer::ChildRenderer() const
{
    // The child may have been released and freed on its own (its model deleted).
    return FChildRenderer && Application().HasRenderer(FChildRenderer) ? FChildRenderer : nullptr;
}

void TVprSimpleContainerRenderer::RenderChild()
{
    FChildModel = static_cast<TVfpSimpleContainer*>(Model())->Control;
    FChildRenderer = FChildModel ? Application().CreateRenderer(this, FChildModel) : nullptr;
}

void TVprSimpleContainerRenderer::Init()
{
    TVprAbstractRenderer::Init();
    VFC_ASSERT(ClientControl() != nullptr);
    RenderChild();
}

void TVprSimpleContainerRenderer::ReleaseChildren()
{
    if (TVprAbstractRenderer* child = ChildRenderer()) child->Release();
    FChildRenderer = nullptr;
}

void TVprSimpleContainerRenderer::ModelChanged(const TVfcNotification& notification)
{
    TVprAbstractRenderer::ModelChanged(notification);
    // FChildModel remembers what was rendered last, so a change of another property, such as
    // Hidden, does not rebuild the child.
    if (static_cast<TVfpSimpleContainer*>(Model())->Control == FChildModel) return;
    // The old child's renderer goes when the server deletes its model.
    FChildRenderer = nullptr;
    RenderChild();
    RequestLayout();
}

// ---------------------------------------------------------------------------

void TVprContainerRenderer::ReleaseChildren()
{
    // Iterates over a copy, since releasing a child may change the application's own list. Only
    // direct children are released here; deeper ones go through their own parent's Release.
    const std::vector<TVprAbstractRenderer*> renderers = Application().Renderers();
    for (TVprAbstractRenderer* r : renderers)
        if (r->ParentRenderer() == this && Application().HasRenderer(r)) r->Release();
}

// ---------------------------------------------------------------------------

TVprContainer::TVprContainer(QWidget* owner) : QWidget(owner)
{
    VFC_ASSERT(owner != nullptr);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

} // namespace Vek
