/*
 * Server objects here create, link, flag and delete the models that stand for them in the
 * presentation store. Ownership runs from a container to its child and from an item to its
 * control, and either end may be deleted first, so the destructors cut the links that would lead
 * back to them. An object is marked as destroying before its children are freed, because a child
 * reads that state to decide whether to notify its parent and delete its own model. The main form
 * creates the root application, through which server objects reach their client, and answers close
 * requests.
 */
#include "Frameworks/PresentationServer/Objects.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Forms.h"
#include "Frameworks/PresentationServer/Application.h"

namespace Vek {

void VpsDeleteModel(TVfcStorageAbstractClient& client, TObject* model)
{
    // A model that already went along with its owner is no longer in the store, so a later call
    // for it does nothing.
    if (!model || !client.Storage() || !client.ContainsInstance(model)) return;
    if (client.Depth() > 0) client.DeleteInstance(model);
    else VfcInTransaction(client, [&] { client.DeleteInstance(model); });
}

void VpsSubscribeCreated(TVfcStorageAbstractClient& client, const ClassInfo& eventClass, const char* attribute,
                         TObject* target, std::uint8_t origins, TVfcNotificationHandler handler,
                         TVfcSubscription& subscription)
{
    // The predicate reads as "instance.attribute equals target": with "Sender" and a form, only
    // events whose Sender is that very form reach the handler.
    TVfcScriptPredicateRef filter =
        TVfcScriptBuilder::EqualsInstance(TVfcScriptBuilder::Attribute(TVfcScriptBuilder::Instance(), attribute), target)
            .PreparePredicate(&client, eventClass);
    TVfcSubscriptionRequest::ForClass(eventClass)
        .From(&client)
        .OnState(vfcInstanceCreated)
        .WithOrigins(origins)
        .WhereWithOrigins(filter.Get())
        .SubscribeFiltered(handler, subscription);
}

void VpsSubscribeInstance(TObject& container, TObject* instance, TVfcInstanceState state, std::uint8_t origins,
                          TVfcNotificationHandler handler, TVfcSubscription& subscription)
{
    TVfcSubscriptionRequest::ForInstance(instance)
        .From(&container)
        .OnState(state)
        .WithOrigins(origins)
        .SubscribeWithOrigins(handler, subscription);
}

// ---------------------------------------------------------------------------
// TVpsObject

TVpsObject::TVpsObject(TVpsApplication* application) : FApplication(application) {}

TVpsObject::~TVpsObject()
{
    // This destructor body runs after those of the derived classes, which still need the
    // application to reach the client. An object that merely uses another object's application
    // leaves it alone.
    if (FApplication && &FApplication->Owner() == this) delete FApplication;
}

TVfcStorageAbstractClient& TVpsObject::PresentationClient() const
{
    VFC_ASSERT(FApplication);
    return FApplication->PresentationClient();
}

// ---------------------------------------------------------------------------
// TVpsControl

TVpsControl::~TVpsControl()
{
    BeginDestroy();
    // The state is read before the call because ChildRemoved clears FParent. The parent hears of
    // the removal while the model still exists: a page list reads the order of the dying page from
    // it.
    const bool parentAlive = FParent && !FParent->IsDestroying();
    if (parentAlive) FParent->ChildRemoved(*this);
    // A dying parent's model takes this model along (reference kinds).
    if (!FParent || parentAlive) VpsDeleteModel(PresentationClient(), FModel);
    // The item finds this control in destruction: it clears the link and
    // leaves the control alone.
    if (FItemLink && FItemLink->Manager()) FItemLink->Manager()->FreeItem(FItemLink);
}

void TVpsControl::SetFlag(bool TVfpControl::*flag, bool value)
{
    VFC_ASSERT(FModel);
    if (FModel->*flag == value) return;
    FModel->*flag = value;
    // No transaction is opened here, so the caller must hold one. Two flags set in the same
    // transaction reach the renderer as one change.
    PresentationClient().UpdateInstance(FModel);
}

void TVpsControl::SetHidden(bool hidden) { SetFlag(&TVfpControl::Hidden, hidden); }
void TVpsControl::SetDisabled(bool disabled) { SetFlag(&TVfpControl::Disabled, disabled); }
void TVpsControl::SetLocked(bool locked) { SetFlag(&TVfpControl::Locked, locked); }
void TVpsControl::SetOccupyRestSpace(bool occupy) { SetFlag(&TVfpControl::OccupyRestSpace, occupy); }

TVpsItemControl* TVpsControl::CreateItemLink(TVpsItemManager& manager)
{
    // A control has at most one item, and its model is the key, so the model must be set before
    // the link is made.
    VFC_ASSERT(!FItemLink && FModel);
    auto item = std::make_unique<TVpsItemControl>();
    item->FControl = this;
    item->SetModel(FModel);
    FItemLink = item.get();
    manager.InsertItem(std::move(item));
    return FItemLink;
}

// ---------------------------------------------------------------------------
// TVpsContainer

TVpsContainer::~TVpsContainer()
{
    // Seeing a dying parent, the child neither calls ChildRemoved nor deletes its model. One
    // deletion of the container's model in the base destructor then covers the subtree.
    BeginDestroy();
    FChild.reset();
}

void TVpsContainer::SetChild(std::unique_ptr<TVpsControl> control)
{
    if (control && control.get() == FChild.get()) {
        // The argument and FChild own the same object here. Without the release, the argument
        // would delete the control that stays hosted.
        control.release();
        return;
    }
    if (!control && !FChild) return;
    auto* model = GetModel();
    VFC_ASSERT(model && model->Is<TVfpSimpleContainer>());
    TVfcStorageAbstractClient& client = PresentationClient();
    // The model is switched first, so the old child's model is detached by the time its destructor
    // deletes it.
    static_cast<TVfpSimpleContainer*>(model)->SetControl(client, control ? control->GetModel() : nullptr);
    // The old child's model has left the container: the child deletes it.
    FChild.reset();
    FChild = std::move(control);
    if (FChild) AttachChild(*FChild);
}

void TVpsContainer::ChildRemoved(TVpsControl& child)
{
    // A child deleted from outside is already in its destructor, so ownership is dropped rather
    // than exercised; a reset would delete it twice. When SetChild frees the child, FChild is
    // already empty and the test fails.
    if (FChild.get() == &child) FChild.release();
    TVpsControl::ChildRemoved(child);
}

// ---------------------------------------------------------------------------
// TVpsItemControl

TVpsItemControl::~TVpsItemControl()
{
    // Both links are cut before the control is deleted, so its destructor finds no item and does
    // not ask the manager to free this one again.
    TVpsControl* control = FControl;
    FControl = nullptr;
    if (!control) return;
    VFC_ASSERT(control->FItemLink == this);
    control->FItemLink = nullptr;
    if (!control->IsDestroying()) delete control;
}

TVfpObject* TVpsItemControl::CreateModel()
{
    VFC_ASSERT(Manager() && Manager()->Owner().Is<TVpsControl>());
    auto& owner = static_cast<TVpsControl&>(Manager()->Owner());
    TVpsControlFactory factory = owner.GetItemControlClass();
    VFC_ASSERT(factory);
    TVpsControl* control = factory(*owner.Application());
    VFC_ASSERT(control && !control->FItemLink);
    // The links are complete before ItemCreated runs, so an override can already use ItemLink().
    FControl = control;
    control->FItemLink = this;
    control->ItemCreated();
    return control->GetModel();
}

void TVpsItemControl::ModelChanged(const TVfcNotification& notification)
{
    if (FControl) FControl->ModelChanged(notification);
}

void TVpsItemControl::Reevaluate()
{
    if (FControl) FControl->ItemInstanceChanged();
}

// ---------------------------------------------------------------------------
// TVpsMainForm

TVpsMainForm::TVpsMainForm(TVfcStorageAbstractClient& presentationClient, TVfcStorageAbstractClient* domainClient,
                           bool ownsClient)
    : TVpsContainer(nullptr)
{
    // The base was constructed with a null application, so this must come before anything that
    // calls PresentationClient().
    TVpsApplication::CreateRoot(*this, presentationClient, domainClient, ownsClient);
    FForm = presentationClient.AddInstance(std::make_unique<TVfpForm>());
    SetModel(FForm);
    // Mask 2 admits commits of other clients only. The answer in CloseQuery has the same class and
    // Sender, and would otherwise trigger the handler again.
    VpsSubscribeCreated(presentationClient, TVfpCloseQueryEvent::StaticClassInfo(), "Sender", FForm, 2,
                        TVfcNotificationHandler::Bind<&TVpsMainForm::OnCloseQuery>(this), FCloseQuery);
}

TVpsMainForm::~TVpsMainForm()
{
    BeginDestroy();
    // The subscription ends while the form's model and the application still exist; the base
    // destructors take both away.
    VfcUnsubscribe(FCloseQuery, &PresentationClient());
}

void TVpsMainForm::CloseQuery(TObject*, const TVfcNotification& notification)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        client.DeleteInstance(notification.Instance);
        client.AddInstance(std::make_unique<TVfpCloseQueryEvent>(FForm));
    });
}

} // namespace Vek
