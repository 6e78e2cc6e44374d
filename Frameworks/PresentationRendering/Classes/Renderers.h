#pragma once
// The renderer framework: a renderer shows one model control as one widget and
// keeps the two in step, hearing the store's changes of its model object and
// posting the user's input back through the rendering application.
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/PresentationRendering/Mappers/Mappers.h"
#include "Frameworks/PresentationRendering/Qt/ControlLocker.h"

class QObject;

namespace Vek {

class TVfpControl;
class TVprApplication;

class TVprAbstractRenderer {
public:
    virtual ~TVprAbstractRenderer();
    TVprAbstractRenderer(const TVprAbstractRenderer&) = delete;
    TVprAbstractRenderer& operator=(const TVprAbstractRenderer&) = delete;

    // Makes a renderer of class T and brings it up: its widget made and put
    // into the parent's, its model applied, its subscriptions made, and the
    // renderer entered in the application's lists. A failure on the way frees
    // it again and passes the exception on.
    template <class T, class... Args>
    static T* Make(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model, Args&&... args)
    {
        auto renderer = std::make_unique<T>(application, parent, model, std::forward<Args>(args)...);
        renderer->Setup();
        return renderer.release();
    }

    TVprApplication& Application() const noexcept { return *FApplication; }
    TVprAbstractRenderer* ParentRenderer() const noexcept { return FParentRenderer; }
    QWidget* ParentControl() const noexcept { return FParentControl; }
    QWidget* Control() const noexcept { return FControl.data(); }
    TVfpControl* Model() const noexcept { return FModel; }
    TVprInstanceMapper& Mapper() noexcept { return FMapper; }
    TVprControlLocker* Locker() const noexcept { return FLocker.data(); }
    bool UpdatePending() const noexcept { return FUpdatePending; }
    bool Released() const noexcept { return FReleased; }

    // The widget the children's widgets are put into; the control itself
    // unless the renderer hosts them in an inner widget.
    virtual QWidget* ClientControl() const { return Control(); }
    // Puts a child's widget into this renderer's client area.
    virtual void PlaceChild(TVprAbstractRenderer& child);

    // Folds many changes of one commit into one update of the widget: the
    // first request queues the update (and runs BeginPostponedUpdate), later
    // ones before it runs do nothing.
    void RequestPostponedUpdate();
    // Creates or removes the dimmed cover over the parent's area.
    void SetLocked(bool locked);

    // Ends the renderer: unsubscribes, releases the children, hides the
    // widget and hands the renderer to the application to be freed after the
    // current notification. Runs once.
    virtual void Release();
    // The parent asks for a new layout of its children.
    virtual void RequestLayout();
    // The widget is no longer the renderer's to free.
    virtual void DetachControl();
    // -1 when the model asks for the rest of the space.
    virtual int GetPreferredHeight() const;
    virtual int GetPreferredWidth() const;

    // Keeps the mouse wheel from changing the value of an editor: the wheel
    // goes to the editor's parent (a scrolling list or form) instead, unless
    // the editor's drop-down list is open.
    static void DisableMouseWheel(QWidget* control);

protected:
    TVprAbstractRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);

    // Makes the widget (owned by the renderer unless detached).
    virtual QWidget* CreateControl() = 0;
    // Applies the model: Locked, and the widget shown exactly when not Hidden.
    virtual void Init();
    virtual void Subscribe();
    virtual void Unsubscribe();
    virtual void ReleaseChildren() {}
    virtual void BeginPostponedUpdate() {}
    virtual void PostponedUpdate() {}
    virtual void ModelChanged(const TVfcNotification& notification);
    virtual void ModelRemoved(const TVfcNotification& notification);

    bool Subscribed() const noexcept { return FChangedSubscription.Id != 0 || FRemovedSubscription.Id != 0; }

private:
    friend class TVprApplication;
    void Setup();
    void RunPostponedUpdate();
    void OnModelChanged(TObject* sender, const TVfcNotification& notification);
    void OnModelRemoved(TObject* sender, const TVfcNotification& notification);

    TVprApplication* FApplication;
    TVprAbstractRenderer* FParentRenderer;
    QPointer<QWidget> FParentControl;
    TVprInstanceMapper FMapper;
    QPointer<QWidget> FControl;
    TVfpControl* FModel;
    QPointer<TVprControlLocker> FLocker;
    bool FUpdatePending = false;
    bool FReleased = false;
    bool FDetached = false;
    TVfcSubscription FChangedSubscription;
    TVfcSubscription FRemovedSubscription;
};

// The factory a renderer class is registered with (see
// TVprApplication::RegisterRenderer).
template <class T>
TVprAbstractRenderer* VprMakeRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model)
{
    return TVprAbstractRenderer::Make<T>(application, parent, model);
}

// A renderer of a container with one child (a form, a page): the child is
// rendered at once, and again whenever the model's Control changes.
class TVprSimpleContainerRenderer : public TVprAbstractRenderer {
public:
    TVprAbstractRenderer* ChildRenderer() const;
    TVfpControl* ChildModel() const noexcept { return FChildModel; }

protected:
    using TVprAbstractRenderer::TVprAbstractRenderer;

    void Init() override;
    void ReleaseChildren() override;
    void ModelChanged(const TVfcNotification& notification) override;

private:
    void RenderChild();

    TVprAbstractRenderer* FChildRenderer = nullptr;
    TVfpControl* FChildModel = nullptr;
};

// A renderer of a container with many children: its children are the
// application's renderers whose parent it is.
class TVprContainerRenderer : public TVprAbstractRenderer {
protected:
    using TVprAbstractRenderer::TVprAbstractRenderer;

    void ReleaseChildren() override;
};

// The plain host widget of composite renderers: it lays its children out one
// below the other and paints the window colour.
class TVprContainer : public QWidget {
public:
    explicit TVprContainer(QWidget* owner);
};

} // namespace Vek
