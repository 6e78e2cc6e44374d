/*
 * Registers the catalogue classes' metadata, checks that captions are unique, and implements the
 * editor that offers a catalogue's items. Bind subscribes to the catalogue's destruction and
 * starts a monitor on the item class; Fill then sends the existing instances through the same
 * handler that later creations use. Each choice is keyed by its instance's address, so later
 * changes and removals find it directly. Unbind undoes Bind and has to run before another Bind,
 * while FClient is still set.
 */
#include "Frameworks/Application/Classes/Catalogs.h"

#include "Frameworks/Core/Metadata/Attributes.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Parsers/Parser.h"

namespace Vek {

namespace {

const char* const SEmptyChoice = "<Пусто>";

// Accepts the items of one catalogue.
struct TSameCatalog {
    TVfaCatalogStatic* Catalog;
    static bool Accepts(TSameCatalog* self, TObject*, TObject* instance)
    {
        // Two items without a catalogue also count as belonging together, since null equals null.
        return static_cast<TVfaCatalogStaticItem*>(instance)->Catalog == self->Catalog;
    }
};

// No instance has the address 0, which leaves that key free for the empty choice.
std::uint64_t KeyOfInstance(TObject* instance) { return reinterpret_cast<std::uintptr_t>(instance); }

} // namespace

// ---------------------------------------------------------------- catalogues

void TVfaCatalog::ValidateCaption(TObject* client, TObject* instance, std::string& text)
{
    // Passes the class TVfaCatalog and no filter, so static and dynamic catalogues share one set
    // of names.
    CheckUniqueCaption(static_cast<TVfaDomainObject*>(instance), client, StaticClassInfo(), nullptr, text);
}

void TVfaCatalog::RegisterAttributes(TVfcMetadataClass* c)
{
    // The result of the lookup is dereferenced unchecked: the inherited "Caption" attribute must
    // already exist when this callback runs.
    TVfcMetadataAttributeValidation::Create(*c->GetAttributeByName("Caption"), *c,
                                            TVfcAttributeValidationEvent::FromFunction<&ValidateCaption>());
}

TVfcMetadataClass* TVfaCatalog::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 2);
    c->Caption = "Справочник";
    return c;
}

TVfcMetadataClass* TVfaCatalogStatic::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Статический справочник";
    return c;
}

TVfcMetadataClass* TVfaCatalogUserDomains::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Статический справочник";
    return c;
}

TVfcMetadataClass* TVfaCatalogDynamic::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Динамический справочник";
    return c;
}

void TVfaCatalogStaticItem::ValidateCaption(TObject* client, TObject* instance, std::string& text)
{
    auto* item = static_cast<TVfaCatalogStaticItem*>(instance);
    // The filter keeps a pointer to this local, which is enough because the check finishes before
    // the method returns. Only items of the same catalogue are compared, so "Red" may stand in two
    // catalogues.
    TSameCatalog same{item->Catalog};
    TVfcInstanceFilter filter(TVfcInstanceFilterMethod::WithData<&TSameCatalog::Accepts>(&same));
    CheckUniqueCaption(item, client, StaticClassInfo(), &filter, text);
}

void TVfaCatalogStaticItem::RegisterAttributes(TVfcMetadataClass* c)
{
    TVfcMetadataAttributeValidation::Create(*c->GetAttributeByName("Caption"), *c,
                                            TVfcAttributeValidationEvent::FromFunction<&ValidateCaption>());
    VfcAttribute<&TVfaCatalogStaticItem::Catalog>(*c, "Catalog", "Статический справочник",
                                                  {.Reference = vfcRefCascadeUp});
}

TVfcMetadataClass* TVfaCatalogStaticItem::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Элемент статического справочника";
    return c;
}

// ---------------------------------------------------------------- catalogue editor

TVfaEditorCatalog::TVfaEditorCatalog(TObject* client, TVfaCatalog* catalog, bool emptyChoice)
    : TVfcEditorLookup(0, client, nullptr, false), FClient(client), FEmptyChoice(emptyChoice)
{
    VFC_ASSERT(client);
    FCatalog = catalog;
    // Has to come before Fill, which sends the existing instances only through a monitor that Bind
    // has set up.
    Bind();
    Fill();
}

TVfaEditorCatalog::~TVfaEditorCatalog() { Unbind(); }

void TVfaEditorCatalog::Bind()
{
    // Without a catalogue, or after Detach, nothing is subscribed, and Fill has at most the empty
    // choice to add.
    if (!FCatalog || !FClient) return;
    TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&FClient->GetClassInfo());
    VFC_ASSERT(info && info->Subscribe && info->Unsubscribe);
    // The editor holds a plain pointer to the catalogue, so it must hear of the destruction in
    // order to drop it.
    info->Subscribe(FClient,
                    TVfcSubscriptionParameters::Create(
                        FCatalog, &FCatalog->GetClassInfo(), vfcInstanceDestroyed, 3, false, nullptr,
                        TVfcNotificationHandler::Bind<&TVfaEditorCatalog::OnCatalogDestroyed>(this)),
                    FCatalogSubscription);
    const ClassInfo* itemClass = nullptr;
    // Also true for TVfaCatalogUserDomains, which derives from the static catalogue. The monitor
    // watches the items of all static catalogues; AcceptItem narrows them to this one.
    if (FCatalog->InheritsFrom(TVfaCatalogStatic::StaticClassInfo()))
        itemClass = &TVfaCatalogStaticItem::StaticClassInfo();
    else if (FCatalog->InheritsFrom(TVfaCatalogDynamic::StaticClassInfo())) {
        auto* dynamic = static_cast<TVfaCatalogDynamic*>(FCatalog);
        itemClass = dynamic->InstanceClass;
        if (dynamic->Filter && !dynamic->Filter->PredicateText.empty()) {
            // Parsed once, at binding. A condition that no longer parses offers nothing.
            try {
                // Refresh does not parse again. A changed condition takes effect when SetCatalog
                // runs Unbind and Bind.
                FPredicate = TVfcScriptParser::ParsePredicate(dynamic->Filter->PredicateText,
                                                              dynamic->Filter->TargetClass, FClient, nullptr, false);
            } catch (const Exception&) {
                FPredicate.Reset();
                // Tells a failed parse from an absent condition. Both leave FPredicate empty, but
                // the first must reject every instance and the second accept every one.
                FBroken = true;
            }
        }
    }
    // A dynamic catalogue with no InstanceClass ends here: its destruction is still watched, but
    // no items are.
    if (!itemClass) return;
    FMonitor.Init(FClient, itemClass, 3);
    FMonitor.SetOnCreated(TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfaEditorCatalog::OnCreated>(this));
    FMonitor.SetOnChanged(TVfcInstanceMonitor::TChangedHandler::Bind<&TVfaEditorCatalog::OnChanged>(this));
    FMonitor.SetOnDestroyed(TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfaEditorCatalog::OnDestroyed>(this));
}

void TVfaEditorCatalog::Unbind()
{
    FMonitor.Finalize();
    // The container info is looked up through FClient, so this must run before Detach clears that
    // pointer. An Id of 0 means that there is no subscription to end.
    if (FCatalogSubscription.Id != 0 && FClient) {
        TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&FClient->GetClassInfo());
        if (info && info->Unsubscribe) info->Unsubscribe(FClient, FCatalogSubscription);
    }
    // Resetting the subscription lets Unbind run again, as when the destructor follows Detach,
    // without unsubscribing twice.
    FCatalogSubscription = TVfcSubscription();
    FPredicate.Reset();
    FBroken = false;
}

void TVfaEditorCatalog::Fill()
{
    BeginUpdate();
    try {
        if (FEmptyChoice) AddItem(0, SEmptyChoice, 0);
        if (FMonitor.Info) FMonitor.NotifyExisting();
    } catch (...) {
        // Each BeginUpdate needs its EndUpdate, even when an item's text or the predicate throws.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

bool TVfaEditorCatalog::AcceptItem(TObject* instance)
{
    // The class is tested before the cast, because only then can Catalog be read.
    if (FCatalog && FCatalog->InheritsFrom(TVfaCatalogStatic::StaticClassInfo()))
        return instance->InheritsFrom(TVfaCatalogStaticItem::StaticClassInfo()) &&
               static_cast<TVfaCatalogStaticItem*>(instance)->Catalog == FCatalog;
    if (!FCatalog || FBroken) return false;
    return !FPredicate || FPredicate->Accepts(FClient, instance);
}

void TVfaEditorCatalog::OnCreated(TObject* instance)
{
    if (AcceptItem(instance)) AddItem(KeyOfInstance(instance), instance->ToString(), 0);
}

void TVfaEditorCatalog::OnChanged(TObject* instance, TObject*)
{
    // AddItem is called whether or not the key is already listed, so one path covers a renamed
    // item and one that has just come to qualify. An item moved to another catalogue fails the
    // test and loses its choice.
    if (AcceptItem(instance)) AddItem(KeyOfInstance(instance), instance->ToString(), 0);
    else RemoveItem(KeyOfInstance(instance));
}

// Uses only the address and does not ask AcceptItem, so the key is also removed for instances that
// were never offered.
void TVfaEditorCatalog::OnDestroyed(TObject* instance) { RemoveItem(KeyOfInstance(instance)); }

void TVfaEditorCatalog::OnCatalogDestroyed(TObject*, const TVfcNotification&) { Detach(); }

void TVfaEditorCatalog::SetCatalog(TVfaCatalog* catalog)
{
    // Must precede Bind, which overwrites the subscription and would lose the Id needed to end the
    // old one.
    Unbind();
    FCatalog = catalog;
    Bind();
    Refresh(nullptr);
}

void TVfaEditorCatalog::Refresh(TObject*)
{
    // Encloses the pair inside Fill, so clearing and refilling count as one update.
    BeginUpdate();
    try {
        ClearItems();
        Fill();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TVfaEditorCatalog::Detach()
{
    // Needs FClient, hence its place before the pointer is cleared below.
    Unbind();
    FCatalog = nullptr;
    TVfcEditorLookup::Detach();
    FClient = nullptr;
}

bool TVfaEditorCatalog::GetDefaultValue(TVfcDataContainer& value)
{
    // The empty choice wins over any item: the default is then a null instance, and the call
    // succeeds even for an empty catalogue.
    if (FEmptyChoice) {
        value = TVfcDataAccessorInstance::FromValue(nullptr);
        return true;
    }
    return TVfcEditorLookup::GetDefaultValue(value);
}

TVfcDataContainer TVfaEditorCatalog::MakeValue(std::uint64_t value) const
{
    // Reverses KeyOfInstance; the empty choice's key 0 becomes a null instance.
    return TVfcDataAccessorInstance::FromValue(reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(value)));
}

} // namespace Vek
