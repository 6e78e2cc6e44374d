/*
 * Builds and tears down the context that server objects work in, and runs domain lookups and
 * deletions through it. CreateRoot makes the resource icon and plug-in managers; CreateChild
 * borrows the same ones as plain pointers, so a child must not be used after the application that
 * owns them is gone. Binding a domain client fixes the current user and decides whether icons and
 * sounds use the root's managers or a pair of their own. The lookups and deletions assert that a
 * domain client was bound.
 */
#include "Frameworks/PresentationServer/Application.h"

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Application/Classes/Shells.h"
#include "Frameworks/Application/Classes/Users.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/ItemManagers.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Frameworks/PresentationServer/Plugins.h"

namespace Vek {

TVpsApplication::TVpsApplication(TVpsObject& owner, TVfcStorageAbstractClient& presentationClient)
    : FOwner(&owner), FPresentationClient(&presentationClient)
{
    owner.FApplication = this;
}

TVpsApplication* TVpsApplication::CreateRoot(TVpsMainForm& owner, TVfcStorageAbstractClient& presentationClient,
                                             TVfcStorageAbstractClient* domainClient, bool ownsClient)
{
    auto* application = new TVpsApplication(owner, presentationClient);
    // Set before BindDomainClient, which dereferences FRoot to decide on sharing; CreateChild
    // keeps the same order.
    application->FRoot = application;
    application->FOwnResourceIconManager = std::make_unique<TVpsResourceIconManager>(presentationClient);
    application->FResourceIconManager = application->FOwnResourceIconManager.get();
    application->FOwnPluginManager = std::make_unique<TVpsPluginManager>(presentationClient);
    application->FPluginManager = application->FOwnPluginManager.get();
    if (domainClient) application->BindDomainClient(domainClient, ownsClient);
    return application;
}

TVpsApplication* TVpsApplication::CreateChild(TVpsObject& owner, TVpsApplication& parent,
                                              TVfcStorageAbstractClient& domainClient, bool ownsClient,
                                              TVpsReferenceRestrictionEvent onReferenceRestriction)
{
    auto* application = new TVpsApplication(owner, parent.PresentationClient());
    application->FRoot = &parent.Root();
    // Only the plain pointers are copied. The child's owning pointers stay empty, so its
    // destructor leaves these managers alone.
    application->FResourceIconManager = parent.FResourceIconManager;
    application->FPluginManager = parent.FPluginManager;
    application->OnReferenceRestriction = onReferenceRestriction;
    application->BindDomainClient(&domainClient, ownsClient);
    return application;
}

TVpsApplication::~TVpsApplication()
{
    // The managers' items write the presentation store and read the domain
    // client: they go first, the client last.
    FOwnIconManager.reset();
    FOwnSoundManager.reset();
    FOwnPluginManager.reset();
    FOwnResourceIconManager.reset();
    // The owner may point to another application by now, so its pointer is cleared only when it
    // still names this one.
    if (FOwner && FOwner->FApplication == this) FOwner->FApplication = nullptr;
    FOwnedClient.reset();
}

void TVpsApplication::BindDomainClient(TVfcStorageAbstractClient* client, bool owns)
{
    FDomainClient = client;
    if (owns) FOwnedClient.reset(client);
    FIsCaching = client->Is<TVfcStorageCachingClient>();
    // Without a client user, or without an account whose CoreUser is that user, FCurrentUser stays
    // nil, and FindConfiguration then matches only keys that have no user.
    if (TVfcUser* user = client->GetUser())
        for (TObject* instance : client->GetInstances(TVfaUser::StaticClassInfo()))
            if (static_cast<TVfaUser*>(instance)->CoreUser == user) {
                FCurrentUser = static_cast<TVfaUser*>(instance);
                break;
            }

    // A child on the root's own client shares the root's managers. On a different client it shares
    // them only if neither client is caching: with a plain root client and a caching child client,
    // the child makes its own pair.
    TVpsApplication& root = *FRoot;
    // A root without domain data has no managers to share, so its children
    // mirror icons and sounds themselves.
    FOwnsItemManagers = &root == this || !root.FIconManager ||
                        (root.FDomainClient != client && (FIsCaching || root.FIsCaching));
    if (FOwnsItemManagers) {
        FOwnIconManager = std::make_unique<TVpsItemManagerManual>(*FOwner, TVpsItemIcon::StaticClassInfo(),
                                                                   TVfaIcon::StaticClassInfo(), nullptr, 0);
        FOwnSoundManager = std::make_unique<TVpsItemManagerManual>(*FOwner, TVpsItemSound::StaticClassInfo(),
                                                                    TVfaSound::StaticClassInfo(), nullptr, 0);
        FIconManager = FOwnIconManager.get();
        FSoundManager = FOwnSoundManager.get();
    } else {
        FIconManager = root.FIconManager;
        FSoundManager = root.FSoundManager;
    }
}

TObject* TVpsApplication::FindConfiguration(std::int32_t configurationId) const
{
    VFC_ASSERT(FDomainClient);
    for (TObject* instance : FDomainClient->GetInstances(TVpsConfigurationObjectId::StaticClassInfo())) {
        auto* key = static_cast<TVpsConfigurationObjectId*>(instance);
        // Both parts must match, so the same id stored for another user is passed over.
        if (key->ConfigurationId == configurationId && key->User == FCurrentUser) return key->Instance;
    }
    AssertionFailure(__FILE__, __LINE__);
}

void TVpsApplication::DeleteInstances(std::span<TObject* const> instances)
{
    VFC_ASSERT(FDomainClient);
    // The catch stands outside VfcInTransaction, so the refusal has already left the transaction
    // when the handler runs. The handler gets the owning object as sender.
    try {
        VfcInTransaction(*FDomainClient, [&] {
            TVfcInstanceDynArray deleted;
            FDomainClient->DeleteInstances(instances, deleted);
        });
    } catch (const EVfcReferenceRestriction& e) {
        if (!OnReferenceRestriction) throw;
        OnReferenceRestriction(FOwner, instances, e.References());
    }
}

TObject* TVpsApplication::TranslateInstance(TObject* instance, const TVpsApplication& other) const
{
    // Both sides need a domain client, so a root made without one can't take part.
    VFC_ASSERT(FDomainClient && other.FDomainClient);
    return other.FDomainClient->TranslateInstance(instance, FDomainClient);
}

} // namespace Vek
