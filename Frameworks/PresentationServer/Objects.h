#pragma once
// Server objects (unit Vek.PresentationServer.Objects): each piece of user
// interface is a server object that owns one model object in the
// presentation store and keeps it in step with the domain data. Server
// objects never touch controls: they write the model inside transactions of
// their application's presentation client and react to what the renderers
// change in it.
//
// Server objects are created and destroyed inside a presentation transaction
// that the caller holds open (a destructor that finds none opens its own).
#include <cstdint>
#include <memory>

#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Delegate.h"
#include "Frameworks/Presentation/Definitions.h"
#include "Frameworks/PresentationServer/ItemManagers.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfpForm;
class TVpsApplication;
class TVpsContainer;
class TVpsControl;
class TVpsItemControl;

// Deletes a model object from the store when it is still there, inside the
// client's open transaction or, when none is open, a transaction of its own.
void VpsDeleteModel(TVfcStorageAbstractClient& client, TObject* model);

// A handler that gets the object it concerns.
using TVpsNotifyEvent = Delegate<void(TObject* sender)>;

// Subscribes to the creation of events (or other objects) of the class whose
// reference attribute names the target, committed with one of the origins.
void VpsSubscribeCreated(TVfcStorageAbstractClient& client, const ClassInfo& eventClass, const char* attribute,
                         TObject* target, std::uint8_t origins, TVfcNotificationHandler handler,
                         TVfcSubscription& subscription);
// Subscribes to one instance's changes (or destruction) with the origins.
void VpsSubscribeInstance(TObject& container, TObject* instance, TVfcInstanceState state, std::uint8_t origins,
                          TVfcNotificationHandler handler, TVfcSubscription& subscription);

// Root of all server objects.
class TVpsObject : public TObject {
    VEK_CLASS_IN(TVpsObject, TObject, "Vek.PresentationServer.Objects")
public:
    enum TState : std::uint8_t { Constructing = 0, Constructed = 1, Destroying = 2 };

    explicit TVpsObject(TVpsApplication* application);
    // Frees the application when this object is its owner.
    ~TVpsObject() override;
    TVpsObject(const TVpsObject&) = delete;
    TVpsObject& operator=(const TVpsObject&) = delete;

    TVpsApplication* Application() const noexcept { return FApplication; }
    TState State() const noexcept { return FState; }
    bool IsDestroying() const noexcept { return FState == Destroying; }
    // The presentation client of the application.
    TVfcStorageAbstractClient& PresentationClient() const;

protected:
    friend class TVpsApplication;
    // Every destructor that frees children or writes the model calls this
    // first, so that children see their parent going away.
    void BeginDestroy() noexcept { FState = Destroying; }

    TVpsApplication* FApplication;
    TState FState = Constructed;
};

// Makes the server control an item manager creates for one of its items.
using TVpsControlFactory = TVpsControl* (*)(TVpsApplication& application);

// A server control: owns one model control (a TVfpControl in the store).
class TVpsControl : public TVpsObject {
    VEK_CLASS_IN(TVpsControl, TVpsObject, "Vek.PresentationServer.Objects")
public:
    explicit TVpsControl(TVpsApplication* application) : TVpsObject(application) {}
    // Tells a living parent, deletes the model unless the parent's model
    // takes it along, and frees the item link.
    ~TVpsControl() override;

    TVfpControl* GetModel() const noexcept { return FModel; }
    TVpsControl* Parent() const noexcept { return FParent; }
    TVpsItemControl* ItemLink() const noexcept { return FItemLink; }

    // The model flags; each records a change only when the value differs.
    void SetHidden(bool hidden);
    // Keeps the control on view under a cover that takes no input.
    void SetLocked(bool locked);
    void SetDisabled(bool disabled);
    void SetOccupyRestSpace(bool occupy);
    bool GetHidden() const { return FModel && FModel->Hidden; }
    bool GetDisabled() const { return FModel && FModel->Disabled; }

    // Makes this control an item of a wrapper manager, keyed by its model.
    TVpsItemControl* CreateItemLink(TVpsItemManager& manager);

    // The controls an item manager of this control makes for its items; nil
    // when it makes none.
    virtual TVpsControlFactory GetItemControlClass() const { return nullptr; }
    // Right after the control was made as an item.
    virtual void ItemCreated() {}
    // The domain instance behind this item control, or a value it depends on, changed.
    virtual void ItemInstanceChanged() {}
    virtual void AttachChild(TVpsControl& child) { child.FParent = this; }
    // The child is going away.
    virtual void ChildRemoved(TVpsControl& child)
    {
        if (child.FParent == this) child.FParent = nullptr;
    }
    // The renderer changed this control's model.
    virtual void ModelChanged(const TVfcNotification&) {}

protected:
    friend class TVpsItemControl;
    // Kept by the control from now on; the model must already be in the store.
    void SetModel(TVfpControl* model) noexcept { FModel = model; }

private:
    void SetFlag(bool TVfpControl::*flag, bool value);

    TVfpControl* FModel = nullptr;
    TVpsControl* FParent = nullptr;
    TVpsItemControl* FItemLink = nullptr;
};

// Hosts one server control; its model is a TVfpSimpleContainer.
class TVpsContainer : public TVpsControl {
    VEK_CLASS_IN(TVpsContainer, TVpsControl, "Vek.PresentationServer.Objects")
public:
    using TVpsControl::TVpsControl;
    // Frees the hosted control first.
    ~TVpsContainer() override;

    TVpsControl* Child() const noexcept { return FChild.get(); }
    // Replaces the hosted control (nil for none): the model's Control
    // follows, the old control is freed. The same control again does nothing.
    virtual void SetChild(std::unique_ptr<TVpsControl> control);
    void ChildRemoved(TVpsControl& child) override;

private:
    std::unique_ptr<TVpsControl> FChild;
};

// The item that stands for a server control in an item manager. Removing
// the item frees the control; freeing the control removes the item.
class TVpsItemControl : public TVpsItem {
    VEK_CLASS_IN(TVpsItemControl, TVpsItem, "Vek.PresentationServer.Objects")
public:
    TVpsItemControl() = default;
    ~TVpsItemControl() override;

    TVpsControl* Control() const noexcept { return FControl; }

protected:
    TVfpObject* CreateModel() override;
    void ModelChanged(const TVfcNotification& notification) override;
    void Reevaluate() override;

private:
    friend class TVpsControl;
    TVpsControl* FControl = nullptr;
};

// The server side of a window: creates the root application and the model
// form, and answers close requests for the form.
class TVpsMainForm : public TVpsContainer {
    VEK_CLASS_IN(TVpsMainForm, TVpsContainer, "Vek.PresentationServer.Objects")
public:
    // The root application works on the presentation client, with the
    // domain client when one is given (freed with it when owned). The
    // caller holds a presentation transaction open.
    explicit TVpsMainForm(TVfcStorageAbstractClient& presentationClient,
                          TVfcStorageAbstractClient* domainClient = nullptr, bool ownsClient = false);
    ~TVpsMainForm() override;

    TVfpForm* Form() const noexcept { return FForm; }

protected:
    // A close request for the form committed by another client. The base
    // answers it at once: the request goes and a close event whose Sender
    // is the form comes back. A form that must ask first answers only when
    // closing is allowed.
    virtual void CloseQuery(TObject* sender, const TVfcNotification& notification);

private:
    void OnCloseQuery(TObject* sender, const TVfcNotification& notification) { CloseQuery(sender, notification); }

    TVfpForm* FForm = nullptr;
    TVfcSubscription FCloseQuery;
};

} // namespace Vek
