/*
 * Prepares one new instance at a time for a store client and holds it outside the store until the
 * caller takes it. Prepare writes the presets, runs the initialisers, copies the resulting values
 * into FTemplate and lets the restricted editors replace invalid values; the number of values left
 * invalid decides between ready and incomplete. Extraction puts the template values back and hands
 * the instance over. InitializeAddedInstance repeats the editor pass with a short-lived factory in
 * FAdded mode, which borrows the stored instance and writes its corrections through the client.
 */
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"

#include <utility>

#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Accessors.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

namespace {

TVfcMetaContainerInfo* MetaInfoOf(TObject* client)
{
    VFC_ASSERT(client);
    TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&client->GetClassInfo());
    // The inheritance check has to come before the static_cast, because the repository hands back
    // the general info type.
    VFC_ASSERT(info && info->InheritsFrom(TVfcMetaContainerInfo::StaticClassInfo()));
    auto* meta = static_cast<TVfcMetaContainerInfo*>(info);
    VFC_ASSERT(meta->GetMetadata);
    return meta;
}

} // namespace

TVfcInstanceFactory::TVfcInstanceFactory(TObject* client, const ClassInfo& instanceClass) : FClient(client)
{
    FInfo = MetaInfoOf(client);
    FMetaClass = FInfo->GetMetadata(client, &instanceClass);
    VFC_ASSERT(FMetaClass);
    FDefinitions.reserve(4);
}

TVfcInstanceFactory::TVfcInstanceFactory(TObject* client, TObject* instance, TAddedTag) : FClient(client), FAdded(true)
{
    VFC_ASSERT(instance);
    FInfo = MetaInfoOf(client);
    FMetaClass = FInfo->GetMetadata(client, &instance->GetClassInfo());
    VFC_ASSERT(FMetaClass);
    // Borrowed, not owned: FAdded makes the destructor drop this pointer instead of deleting it.
    // FState stays idle and FTemplate stays empty in this mode.
    FPending = instance;
}

TVfcInstanceFactory::~TVfcInstanceFactory()
{
    if (FAdded) {
        // The instance belongs to the store.
        ReleaseEditors();
        FPending = nullptr;
    } else {
        Discard();
    }
    // Owned presets go last, since the pending instance deleted above may still point at them.
    for (TAttributeDefinition& d : FDefinitions)
        if (d.OwnsInstance) delete TVfcDataAccessorInstance::GetValue(d.Value);
}

void TVfcInstanceFactory::AddAttributeDefinition(std::string_view attributeName, const TVfcDataContainer& value,
                                                 bool ownsInstance)
{
    TAttributeDefinition d;
    d.Attribute = FMetaClass->GetAttributeByName(attributeName);
    d.Value = value;
    // Converts d.Value in place, so Prepare can write it without converting again. A failure here
    // or above throws before push_back, which leaves the list unchanged and the instance with the
    // caller.
    VFC_ASSERT(d.Value.Convert(d.Attribute->DataAccessor()->GetKind()) == vfcConverted);
    if (ownsInstance) VFC_ASSERT(d.Value.Kind == vfcKindInstance);
    d.OwnsInstance = ownsInstance;
    FDefinitions.push_back(std::move(d));
}

const ClassInfo* TVfcInstanceFactory::GetInstanceClass() const noexcept
{
    return FMetaClass ? &FMetaClass->InstanceClass() : nullptr;
}

void TVfcInstanceFactory::SetState(std::uint8_t state)
{
    if (FState == state) return;
    // Set before the call, so a handler that reads State sees the new value.
    FState = state;
    if (OnStateChange) OnStateChange(this);
}

void TVfcInstanceFactory::Prepare()
{
    if (FState != vfcFactoryIdle) return;
    VFC_ASSERT(!FPending);
    // Held by a unique_ptr until the initialisers have run, so an exception from a write or a
    // callback frees the half-built instance and leaves the factory idle.
    std::unique_ptr<TObject> pending(FMetaClass->InstanceClass().CreateInstance());
    VFC_ASSERT(pending);
    // Presets come before the initialisers, which can therefore read or replace them.
    for (const TAttributeDefinition& d : FDefinitions) d.Attribute->Accessor().Write(pending.get(), d.Value);
    FMetaClass->InitializeInstance(FClient, pending.get(), false);
    FPending = pending.release();

    // With a reference missing, no template is taken and no editors are set up, so InvalidCount
    // stays 0 although the state is incomplete.
    if (!CheckRequiredReferences()) {
        SetState(vfcFactoryIncomplete);
        return;
    }
    // Must precede SetupEditors: the template holds the values as they were before any correction.
    FTemplate = FMetaClass->TakeCopy(FPending);
    SetupEditors();
    SetState(FInvalidCount == 0 ? vfcFactoryReady : vfcFactoryIncomplete);
}

bool TVfcInstanceFactory::CheckRequiredReferences() const
{
    for (const TVfcMetadataAttribute* a : FMetaClass->ObjectAttributes()) {
        const auto* object = static_cast<const TVfcMetadataObjectAttribute*>(a);
        if (object->MayBeEmpty || !object->UsesDefaultEditor() || object->ReferenceKind() == vfcRefOwned) continue;
        TVfcDataContainer value;
        object->Accessor().Read(FPending, value);
        if (value.IsNil()) return false;
    }
    return true;
}

void TVfcInstanceFactory::SetupEditors()
{
    for (const TVfcMetadataAttribute* a : FMetaClass->StoredAttributes()) {
        TVfcAutoRef<TVfcEditor> editor(a->GetEditor(FClient, FPending, *FMetaClass));
        if (!editor) continue;
        if (!editor->IsRestricted()) {
            // Made for this instance alone: end its subscriptions before it goes.
            if (editor->Client() && editor->RefCount() == 1) editor->Detach();
            continue;
        }
        TAttributeEditor entry;
        entry.Attribute = a;
        entry.Editor = std::move(editor);
        if (entry.Editor->IsWatchingChanges()) entry.Copy = FMetaClass->TakeCopy(FPending);
        FEditors.push_back(std::move(entry));
    }
    // Validation starts only after all entries exist, and the handlers are attached only after the
    // corrections, so changes made during setup do not re-enter OnEditorModify.
    bool corrected = false;
    for (TAttributeEditor& entry : FEditors) corrected |= ValidateEntry(entry);
    if (corrected) ReevaluateDependents();
    for (TAttributeEditor& entry : FEditors)
        entry.Editor->AddModifyHandler(TVfcEditorModifyEvent::Bind<&TVfcInstanceFactory::OnEditorModify>(this));
}

bool TVfcInstanceFactory::ValidateEntry(TAttributeEditor& entry)
{
    const bool wasInvalid = entry.Invalid;
    TVfcDataContainer value = entry.Attribute->ReadFor(FClient, FPending);
    std::string error;
    entry.Editor->Validate(value, error);
    bool corrected = false;
    bool invalid = false;
    if (!error.empty()) {
        TVfcDataContainer fallback;
        // The default is asked for only when the value is invalid. A replaced value counts as
        // valid; only an invalid value without a default marks the entry.
        if (entry.Editor->GetDefaultValue(fallback)) {
            // A stored instance is changed through the client; a pending one is in no store yet
            // and is written directly, after conversion to the attribute's kind.
            if (FAdded) {
                entry.Attribute->SetValue(FClient, FPending, fallback);
            } else {
                VFC_ASSERT(fallback.Convert(entry.Attribute->DataAccessor()->GetKind()) == vfcConverted);
                entry.Attribute->Accessor().Write(FPending, fallback);
            }
            corrected = true;
        } else {
            invalid = true;
        }
    }
    entry.Invalid = invalid;
    // Adjusts the total by the difference, so validating an entry repeatedly never counts it
    // twice: valid to invalid adds 1, invalid to invalid adds 0.
    FInvalidCount += int(invalid) - int(wasInvalid);
    return corrected;
}

void TVfcInstanceFactory::ReevaluateDependents()
{
    // Refreshing an editor can raise its modify event; the flag makes OnEditorModify ignore it
    // while this loop is running.
    FBusy = true;
    try {
        int corrections = 0;
        bool again = true;
        while (again && corrections < MaxDependentCorrections) {
            again = false;
            for (TAttributeEditor& entry : FEditors) {
                if (!entry.Copy) continue;
                // Refresh needs the old values, so the copy is synchronised only afterwards. It is
                // synchronised before validation, so a correction made below still shows as a
                // difference at the next Refresh.
                entry.Editor->Refresh(entry.Copy.get());
                FMetaClass->SyncCopy(FPending, *entry.Copy);
                if (ValidateEntry(entry)) {
                    ++corrections;
                    again = true;
                    // Starts again from the first entry, because editors already passed may depend
                    // on the value just corrected.
                    break;
                }
            }
        }
    } catch (...) {
        FBusy = false;
        throw;
    }
    FBusy = false;
}

void TVfcInstanceFactory::OnEditorModify(TVfcEditor* editor)
{
    if (FBusy || !FPending) return;
    for (TAttributeEditor& entry : FEditors) {
        if (entry.Editor.Get() != editor) continue;
        if (ValidateEntry(entry)) ReevaluateDependents();
        break;
    }
    // FState is still idle while Prepare sets up the editors, and an added instance reports no
    // state, so neither case notifies here.
    if (FState != vfcFactoryIdle && !FAdded && FTemplate)
        SetState(FInvalidCount == 0 ? vfcFactoryReady : vfcFactoryIncomplete);
}

void TVfcInstanceFactory::ReleaseEditors()
{
    // Emptied first, so that a modification told while editors are detached
    // finds nothing to re-validate.
    std::vector<TAttributeEditor> editors = std::move(FEditors);
    FEditors.clear();
    for (TAttributeEditor& entry : editors) {
        entry.Editor->RemoveModifyHandler(TVfcEditorModifyEvent::Bind<&TVfcInstanceFactory::OnEditorModify>(this));
        // A reference count of 1 means this entry is the last holder; an editor shared with others
        // stays attached.
        if (entry.Editor->Client() && entry.Editor->RefCount() == 1) entry.Editor->Detach();
    }
    editors.clear();
    FInvalidCount = 0;
}

std::unique_ptr<TObject> TVfcInstanceFactory::TakePending()
{
    ReleaseEditors();
    std::unique_ptr<TObject> instance(FPending);
    FPending = nullptr;
    FTemplate.reset();
    // A taken instance carries its owned presets away; later instances get none.
    if (instance)
        for (TAttributeDefinition& d : FDefinitions)
            if (d.OwnsInstance) {
                // Clearing the flag keeps the destructor from deleting an instance that has left,
                // and the nil value keeps the next instance from pointing at it.
                d.OwnsInstance = false;
                d.Value = TVfcDataAccessorInstance::FromValue(nullptr);
            }
    // Comes last, so a state handler already finds no pending instance and no editors.
    SetState(vfcFactoryIdle);
    return instance;
}

std::unique_ptr<TObject> TVfcInstanceFactory::ExtractInstance()
{
    if (FState != vfcFactoryReady) return nullptr;
    return ExtractInstanceForced();
}

std::unique_ptr<TObject> TVfcInstanceFactory::ExtractInstanceForced()
{
    VFC_ASSERT(!FAdded);
    // The corrections made while preparing are made again once the instance
    // is in the store, where they are recorded.
    if (FPending && FTemplate) FMetaClass->RestoreFromCopy(*FTemplate, FPending);
    return TakePending();
}

void TVfcInstanceFactory::Discard()
{
    ReleaseEditors();
    FTemplate.reset();
    delete FPending;
    FPending = nullptr;
    // Assigned directly, not through SetState, so destroying the factory does not call
    // OnStateChange.
    FState = vfcFactoryIdle;
}

void TVfcInstanceFactory::InitializeAddedInstance(TObject* client, TObject* instance)
{
    TVfcInstanceFactory factory(client, instance, TAddedTag{});
    // Here the corrections run before the initialisers, the reverse of Prepare. The handlers stay
    // attached until the factory leaves scope, so an editor modified by an initialiser is
    // validated again.
    factory.SetupEditors();
    factory.FMetaClass->InitializeInstance(client, instance, true);
}

} // namespace Vek
