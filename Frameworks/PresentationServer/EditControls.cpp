/*
 * Keeps a control in step with one attribute of a domain object, in both directions, and offers a
 * text that can be clicked. A domain change is checked against the dependency tree, and one that
 * touches the evaluated path leads to RefreshValue, which writes the model. A changed model goes
 * the other way: OnModelChanged looks up the object now holding the attribute, binds the editor to
 * it and assigns the value in a domain transaction.
 */
#include "Frameworks/PresentationServer/EditControls.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Core/Scripting/Parsers/Parser.h"
#include "Frameworks/Presentation/Events.h"
#include "Frameworks/PresentationServer/Application.h"

namespace Vek {

// ---------------------------------------------------------------------------
// TVpsEditControl

TVpsEditControl::TVpsEditControl(TVpsApplication& application, TObject* instance, const std::string& expressionText,
                                 bool readOnly, bool occupyRestSpace)
    : TVpsControl(&application), FInstance(instance)
{
    TVfcStorageAbstractClient* domain = application.DomainClient();
    VFC_ASSERT(domain && instance);
    FDependencies = std::make_unique<TVfcInstanceValueDependencyTree>(domain);
    // Parsing and the assertions below come before the model control is inserted, so a refused
    // path leaves none behind.
    FExpression = TVfcScriptParser::ParseExpression(expressionText, &instance->GetClassInfo(), domain, nullptr, false);
    // FPath is the last step of the path, and its owner is what stands before it: for
    // "$.[Parent].[Name]" it is [Name], owned by "$.[Parent]". A bare "$" parses but is no
    // attribute, so the cast gives null.
    FPath = dynamic_cast<TVfcScriptExpressionAttribute*>(FExpression.Get());
    VFC_ASSERT(FPath);

    TObject* holder = Holder();
    // An empty reference on the way is refused here, since the editor is made for an existing
    // object. Later the path may become empty; OnModelChanged then does nothing.
    VFC_ASSERT(holder);
    FEditor = CreateServerEditorForAttribute(*this, holder, *FPath->Attribute());
    VFC_ASSERT(FEditor);

    TVfcStorageAbstractClient& client = PresentationClient();
    auto model = std::make_unique<TVfpEditControl>(FEditor->GetModel());
    model->ReadOnly = readOnly;
    model->OccupyRestSpace = occupyRestSpace;
    FModel = client.AddInstance(std::move(model));
    SetModel(FModel);
    // Needs FModel, and fills the dependency tree that the domain handlers consult.
    RefreshValue();

    TVfcSubscriptionRequest::ForInstance(FModel)
        .From(&client)
        .OnState(vfcInstanceChanged)
        .WithOrigins(2)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsEditControl::OnModelChanged>(this), FModelChanged);
    // Listens to objects of any class, because the path may run through several and change its
    // course; CheckDependencies does the sorting out.
    const auto anything = TVfcSubscriptionRequest::ForClass<TObject>().From(domain).WithOrigins(3);
    anything.OnState(vfcInstanceChanged)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsEditControl::OnDomainChanged>(this), FDomainChanged);
    anything.OnState(vfcInstanceDestroyed)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsEditControl::OnDomainRemoved>(this), FDomainRemoved);
    VpsSubscribeCreated(client, TVfpKeyPressEvent::StaticClassInfo(), "Sender", FModel, 2,
                        TVfcNotificationHandler::Bind<&TVpsEditControl::OnKeyPress>(this), FKeyPresses);
}

TVpsEditControl::~TVpsEditControl()
{
    BeginDestroy();
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcUnsubscribe(FModelChanged, &client);
    VfcUnsubscribe(FKeyPresses, &client);
    // The domain store may be gone before the control, so its subscriptions are ended only while
    // the client still has a storage.
    if (TVfcStorageAbstractClient* domain = Application()->DomainClient(); domain && domain->Storage()) {
        VfcUnsubscribe(FDomainChanged, domain);
        VfcUnsubscribe(FDomainRemoved, domain);
    }
    // The model control only refers to its descriptor: without this the
    // descriptor would stay in the store, one orphan per edit control.
    TVfpEditor* descriptor = FEditor ? FEditor->GetModel() : nullptr;
    FEditor.reset();
    VpsDeleteModel(client, descriptor);
    FDependencies->RemoveEntries(FDependencyKey);
}

// For "$.[Name]" the owner is the instance itself and nothing is evaluated. For
// "$.[Parent].[Name]" the owner "$.[Parent]" is evaluated afresh on each call, so the result
// follows a changed reference.
TObject* TVpsEditControl::Holder() const
{
    TVfcScriptExpression* owner = FPath->Owner();
    if (owner->Is<TVfcScriptExpressionInstance>()) return FInstance;
    const TVfcDataContainer value = owner->Evaluate(Application()->DomainClient(), FInstance);
    return value.Kind == vfcKindInstance ? std::get<TObject*>(value.Value) : nullptr;
}

void TVpsEditControl::RefreshValue()
{
    TVfcScriptContext context;
    // The old entries go before each evaluation and the context records new ones under its own
    // key. Otherwise objects the path no longer passes through would still cause refreshes.
    FDependencies->RemoveEntries(FDependencyKey);
    context.Init(FInstance, FDependencies.get(), this, nullptr, true);
    FExpression->EvaluateInContext(context);
    FDependencyKey = context.Key;
    // Leaving here on an equal value saves the renderer a needless change; the new dependencies
    // are already stored.
    if (context.Result.Equals(FModel->Value)) return;
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        FModel->SetValue(context.Result);
        client.UpdateInstance(FModel);
    });
}

void TVpsEditControl::CheckDependencies(TObject* instance, TVfcInstanceState state)
{
    if (FDependencies->CollectDependents(instance, state).empty()) return;
    RefreshValue();
}

void TVpsEditControl::OnDomainChanged(TObject*, const TVfcNotification& notification)
{
    CheckDependencies(notification.Instance, vfcInstanceChanged);
}

void TVpsEditControl::OnDomainRemoved(TObject*, const TVfcNotification& notification)
{
    if (notification.Instance != FInstance) {
        CheckDependencies(notification.Instance, vfcInstanceDestroyed);
        return;
    }
    TVfcStorageAbstractClient& client = PresentationClient();
    // The destructor deletes model objects, hence the transaction. The client reference is fetched
    // beforehand because no member may be used after the delete.
    VfcInTransaction(client, [&] { delete this; });
}

void TVpsEditControl::OnModelChanged(TObject*, const TVfcNotification&)
{
    TObject* holder = Holder();
    // With no object at the end of the path there is nowhere to store the value, and the domain
    // stays untouched.
    if (!holder) return;
    // The path may lead to another object than when the editor was made.
    FEditor->Bind(holder, FPath->Attribute());
    TVfcStorageAbstractClient& domain = *Application()->DomainClient();
    VfcInTransaction(domain, [&] { FEditor->AssignValue(FModel->Value); });
}

void TVpsEditControl::OnKeyPress(TObject*, const TVfcNotification& notification)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] { client.DeleteInstance(notification.Instance); });
}

// ---------------------------------------------------------------------------
// TVpsStaticText

TVpsStaticText::TVpsStaticText(TVpsApplication& application, std::string text, std::uint8_t textType)
    : TVpsControl(&application)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    auto model = std::make_unique<TVfpStaticText>();
    model->Text = std::move(text);
    model->TextType = textType;
    model->ReadOnly = true;
    FModel = client.AddInstance(std::move(model));
    SetModel(FModel);
    VpsSubscribeCreated(client, TVfpStaticTextClickEvent::StaticClassInfo(), "Sender", FModel, 2,
                        TVfcNotificationHandler::Bind<&TVpsStaticText::OnClickEvent>(this), FClicks);
}

TVpsStaticText::~TVpsStaticText()
{
    BeginDestroy();
    VfcUnsubscribe(FClicks, &PresentationClient());
}

// ReadOnly is the opposite of having a handler. Swapping one handler for another leaves the flag
// as it was and sends no update. No transaction is opened here, so the caller provides it.
void TVpsStaticText::SetOnClick(TClickEvent handler)
{
    FOnClick = handler;
    const bool readOnly = !handler;
    if (FModel->ReadOnly == readOnly) return;
    FModel->ReadOnly = readOnly;
    PresentationClient().UpdateInstance(FModel);
}

void TVpsStaticText::OnClickEvent(TObject*, const TVfcNotification& notification)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        // The line index is copied out before the event is deleted, and the handler runs once the
        // event has been removed.
        const std::int32_t line = static_cast<TVfpStaticTextClickEvent*>(notification.Instance)->LineIndex;
        client.DeleteInstance(notification.Instance);
        if (FOnClick) FOnClick(line);
    });
}

} // namespace Vek
