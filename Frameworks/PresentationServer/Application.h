#pragma once
// The context every server object works in (unit
// Vek.PresentationServer.Application): the presentation client, the domain
// client, the current user and the shared icon, sound and plug-in managers.
#include <cstdint>
#include <memory>
#include <span>

#include "Frameworks/Core/MetaContainers/References.h"
#include "Frameworks/Core/Rtl/Delegate.h"

namespace Vek {

class TVfaUser;
class TVfcStorageAbstractClient;
class TVpsItemManagerManual;
class TVpsMainForm;
class TVpsObject;
class TVpsPluginManager;
class TVpsResourceIconManager;

// (sender application, the instances whose deletion was refused, the references that refused it).
using TVpsReferenceRestrictionEvent =
    Delegate<void(TObject* sender, std::span<TObject* const> instances, const TVfcReferenceDynArray& references)>;

class TVpsApplication {
public:
    // The root application of a main form, which owns it from now on: it
    // makes the resource icon and plug-in managers on the presentation
    // client and binds the domain client when one is given.
    static TVpsApplication* CreateRoot(TVpsMainForm& owner, TVfcStorageAbstractClient& presentationClient,
                                       TVfcStorageAbstractClient* domainClient, bool ownsClient);
    // An application of its own for a server object (a form, a device pane),
    // which owns it from now on; it shares the parent's presentation client
    // and managers and works on its own domain client.
    static TVpsApplication* CreateChild(TVpsObject& owner, TVpsApplication& parent,
                                        TVfcStorageAbstractClient& domainClient, bool ownsClient,
                                        TVpsReferenceRestrictionEvent onReferenceRestriction = {});
    ~TVpsApplication();
    TVpsApplication(const TVpsApplication&) = delete;
    TVpsApplication& operator=(const TVpsApplication&) = delete;

    TVpsApplication& Root() const noexcept { return *FRoot; }
    TVpsObject& Owner() const noexcept { return *FOwner; }
    TVfcStorageAbstractClient& PresentationClient() const noexcept { return *FPresentationClient; }
    // Nil for an application without domain data (the workbench's root).
    TVfcStorageAbstractClient* DomainClient() const noexcept { return FDomainClient; }
    // The account whose core user is the domain client's user; nil when the
    // client has no user.
    TVfaUser* CurrentUser() const noexcept { return FCurrentUser; }
    bool IsCaching() const noexcept { return FIsCaching; }
    bool OwnsClient() const noexcept { return FOwnedClient != nullptr; }
    bool OwnsItemManagers() const noexcept { return FOwnsItemManagers; }
    // Mirror the domain icons and sounds into model icons and sounds; nil
    // without a domain client.
    TVpsItemManagerManual* IconManager() const noexcept { return FIconManager; }
    TVpsItemManagerManual* SoundManager() const noexcept { return FSoundManager; }
    TVpsResourceIconManager& ResourceIconManager() const noexcept { return *FResourceIconManager; }
    TVpsPluginManager& PluginManager() const noexcept { return *FPluginManager; }

    TVpsReferenceRestrictionEvent OnReferenceRestriction;

    // The stored layout setting of the current user under the id; a missing
    // one is a programming error.
    TObject* FindConfiguration(std::int32_t configurationId) const;
    // Deletes the instances in one domain transaction. A deletion refused
    // by references goes to OnReferenceRestriction when it is set (the
    // refusal is then absorbed); every other failure is raised again.
    void DeleteInstances(std::span<TObject* const> instances);
    // The same domain object as seen through the other application's client.
    TObject* TranslateInstance(TObject* instance, const TVpsApplication& other) const;

private:
    TVpsApplication(TVpsObject& owner, TVfcStorageAbstractClient& presentationClient);
    void BindDomainClient(TVfcStorageAbstractClient* client, bool owns);

    TVpsApplication* FRoot = nullptr;
    TVpsObject* FOwner;
    TVfcStorageAbstractClient* FPresentationClient;
    TVfcStorageAbstractClient* FDomainClient = nullptr;
    std::unique_ptr<TVfcStorageAbstractClient> FOwnedClient;
    TVfaUser* FCurrentUser = nullptr;
    bool FIsCaching = false;
    bool FOwnsItemManagers = false;
    TVpsItemManagerManual* FIconManager = nullptr;
    TVpsItemManagerManual* FSoundManager = nullptr;
    std::unique_ptr<TVpsItemManagerManual> FOwnIconManager;
    std::unique_ptr<TVpsItemManagerManual> FOwnSoundManager;
    TVpsResourceIconManager* FResourceIconManager = nullptr;
    TVpsPluginManager* FPluginManager = nullptr;
    std::unique_ptr<TVpsResourceIconManager> FOwnResourceIconManager;
    std::unique_ptr<TVpsPluginManager> FOwnPluginManager;
};

} // namespace Vek
