/*
 * Registers small domain classes beside the application's in one catalogue and builds two stores
 * with their clients as members of a test fixture. The member order carries the setup: Domain
 * comes first, Setup works on it, AddUser makes the two accounts through Setup, and DomainClient
 * is then opened for Current. The helpers that write wrap the work in a transaction of its own, so
 * it has ended when the helper returns. THeard can be attached to a client of either store to
 * record notifications for counting.
 */
#pragma once
// Two stores for the tests of the presentation layers: a domain store (the
// application classes, the layout settings and the small test domain) and a
// presentation store over the model catalogue, with the server's reacting
// client and a plain client that plays the renderer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Application/Classes/Catalogs.h"
#include "Frameworks/Application/Classes/Filters.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Application/Classes/Shells.h"
#include "Frameworks/Application/Classes/Users.h"
#include "Frameworks/Core/MetaContainers/AttributeEditors.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Catalogue.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Frameworks/PresentationServer/Registration.h"
#include "Testing/StoreModel.h"

namespace Vek::Testing {

// A domain class whose attributes carry core editors: a name that must not
// be empty, a mode chosen by name, a flag and a reference to another device
// (shown by its name).
class TTestDevice : public TObject {
    VEK_CLASS(TTestDevice, TObject)
public:
    std::string Name;
    // A plain byte; the captions given in RegisterAttributes put names to it.
    std::uint8_t Mode = 0;
    bool Enabled = false;
    TTestDevice* Parent = nullptr;
    // Stored as given: the sound editor assigns the instance itself.
    TVfaSound* Sound = nullptr;
    std::string ToString() const override { return Name; }

    // Not called directly: RegisterMetadata below passes it to the class as its registration
    // event.
    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        auto* name = TVfcMetadataAttribute::Create(*c, "Name",
                                                   TVfcMetadataAttributeAccessorField<&TTestDevice::Name>::Create(),
                                                   TVfcDataAccessorString::Class());
        TVfcMetadataAttributeEditorStatic::Create(*name, *c, new TVfcEditorString(1));
        TVfcMetadataAttribute::CreateEnumeration(*c, "Mode",
                                                 TVfcMetadataAttributeAccessorField<&TTestDevice::Mode>::Create(), 1,
                                                 0, 2, {"Выключен", "Охрана", "Тревога"});
        TVfcMetadataAttribute::CreateBoolean(*c, "Enabled",
                                             TVfcMetadataAttributeAccessorField<&TTestDevice::Enabled>::Create());
        // Parent refers to the same class, so devices can form a chain. It uses vfcRefClear, where
        // the references of TTestLink use vfcRefRestrict to refuse the deletion of their target.
        TVfcMetadataObjectAttribute::Create(*c, "Parent",
                                            TVfcMetadataAttributeAccessorField<&TTestDevice::Parent>::Create(),
                                            StaticClassInfo(), vfcRefClear,
                                            0, std::make_unique<TVfcMetadataAttributeVisualizerInstance>("<Нет>"));
        TVfcMetadataObjectAttribute::Create(*c, "Sound",
                                            TVfcMetadataAttributeAccessorField<&TTestDevice::Sound>::Create(),
                                            TVfaSound::StaticClassInfo(), vfcRefClear, 0,
                                            std::make_unique<TVfcMetadataAttributeVisualizer>());
    }
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        return TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                         StaticClassInfo(), 1);
    }
};

// Refers to groups twice, both refusing the group's deletion: Target may be
// cleared instead, Fixed may not.
class TTestLink : public TObject {
    VEK_CLASS(TTestLink, TObject)
public:
    std::string Name;
    // When Target and Fixed name the same group, one link holds two references to it and takes two
    // rows in a removal plan.
    TTestGroup* Target = nullptr;
    TTestGroup* Fixed = nullptr;
    std::string ToString() const override { return Name; }

    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        // A removal plan writes the captions of the referring attributes into its field column.
        TVfcMetadataAttribute::Create(*c, "Name", TVfcMetadataAttributeAccessorField<&TTestLink::Name>::Create(),
                                      TVfcDataAccessorString::Class())
            ->Caption = "Имя";
        // vfcAttrMayBeEmpty sets Target apart from Fixed: a removal plan starts its row with the
        // clear action and offers both actions.
        TVfcMetadataObjectAttribute::Create(*c, "Target",
                                            TVfcMetadataAttributeAccessorField<&TTestLink::Target>::Create(),
                                            TTestGroup::StaticClassInfo(), vfcRefRestrict, vfcAttrMayBeEmpty)
            ->Caption = "Цель";
        // Without that flag, a removal plan can offer nothing but the deletion of the link for
        // this reference.
        TVfcMetadataObjectAttribute::Create(*c, "Fixed",
                                            TVfcMetadataAttributeAccessorField<&TTestLink::Fixed>::Create(),
                                            TTestGroup::StaticClassInfo(), vfcRefRestrict, 0)
            ->Caption = "Опора";
    }
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        TVfcMetadataClass* c = TVfcMetadataClass::Create(
            catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 1);
        // Grids of system items show this caption in their type column.
        c->Caption = "Связь";
        return c;
    }
};

// A stored layout setting with a splitter position.
class TTestSplitterSetting : public TVpsConfigurationObject {
    VEK_CLASS(TTestSplitterSetting, TVpsConfigurationObject)
public:
    double Position = 0;

    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        TVfcMetadataAttribute::Create(*c, "Position",
                                      TVfcMetadataAttributeAccessorField<&TTestSplitterSetting::Position>::Create(),
                                      TVfcDataAccessorDouble::Class());
    }
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        return TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                         StaticClassInfo(), 0);
    }
};

// The caller owns the catalogue; the fixture moves it straight into its Domain store.
inline std::unique_ptr<TVfcMetadataCatalogue> MakeDomainCatalogue()
{
    auto catalogue = std::make_unique<TVfcMetadataCatalogue>();
    TVfcUser::RegisterMetadata(*catalogue);
    TVfaPerson::RegisterMetadata(*catalogue);
    TVfaShortCut::RegisterMetadata(*catalogue);
    TVfaShortCutList::RegisterMetadata(*catalogue);
    TVfaUser::RegisterMetadata(*catalogue);
    TVfaObject::RegisterMetadata(*catalogue);
    TVfaDomainObject::RegisterMetadata(*catalogue);
    TVfaBinaryObject::RegisterMetadata(*catalogue);
    TVfaIcon::RegisterMetadata(*catalogue);
    // The registration event is empty, so no attributes are added here; TTestDevice::Sound names
    // this class as its target.
    TVfcMetadataClass::Create(*catalogue, {}, TVfaSound::StaticClassInfo(), 0);
    // Takes the class info of TTestItem, not its metadata, which is registered further down.
    TVfaFilter::RegisterMetadata(*catalogue, {&TTestItem::StaticClassInfo()});
    TVfaCatalog::RegisterMetadata(*catalogue);
    TVfaCatalogStatic::RegisterMetadata(*catalogue);
    TVfaCatalogUserDomains::RegisterMetadata(*catalogue);
    TVfaCatalogDynamic::RegisterMetadata(*catalogue);
    TVfaCatalogStaticItem::RegisterMetadata(*catalogue);
    TVfaGrid::RegisterMetadata(*catalogue, {&TTestItem::StaticClassInfo()});
    TVfaGridColumn::RegisterMetadata(*catalogue);
    RegisterConfigurationMetadata(*catalogue);
    TTestGroup::RegisterMetadata(*catalogue);
    TTestItem::RegisterMetadata(*catalogue);
    TTestSubItem::RegisterMetadata(*catalogue);
    TTestDevice::RegisterMetadata(*catalogue);
    TTestLink::RegisterMetadata(*catalogue);
    TTestSplitterSetting::RegisterMetadata(*catalogue);
    // Runs after the last class has been registered; a new test class belongs above this line.
    catalogue->Build();
    return catalogue;
}

// Counts the change reports one client's subscribers hear, by state; stops
// listening when it goes.
struct THeard {
    // Copies of the notifications in order of arrival. An Instance in here may have been destroyed
    // since, so compare its address and do not read through it.
    std::vector<TVfcNotification> Entries;
    // Null until Listen is called, and the destructor then has nothing to undo.
    TVfcStorageAbstractClient* Client = nullptr;
    std::vector<TVfcSubscription> Subscriptions;

    THeard() = default;
    THeard(const THeard&) = delete;
    THeard& operator=(const THeard&) = delete;
    ~THeard()
    {
        // A client without a store has nothing left to unsubscribe from. The client object itself
        // must still exist, because it is asked for its store.
        if (Client && Client->Storage())
            for (TVfcSubscription& s : Subscriptions) Client->Notifier().Unsubscribe(s);
    }
    void On(TObject*, const TVfcNotification& n) { Entries.push_back(n); }
    // Matches the exact instance and state: after one created and two changed reports for an
    // object, vfcInstanceChanged gives 2, whatever was heard about other objects.
    int Count(TObject* instance, TVfcInstanceState state) const
    {
        int n = 0;
        for (const TVfcNotification& e : Entries)
            if (e.Instance == instance && e.State == state) ++n;
        return n;
    }
    // Every class, the three states, the given origins.
    void Listen(TVfcStorageAbstractClient& client, std::uint8_t originMask)
    {
        // One client per object: the destructor unsubscribes everything from the client stored
        // here.
        Client = &client;
        for (TVfcInstanceState state : {vfcInstanceCreated, vfcInstanceChanged, vfcInstanceDestroyed}) {
            // The entry must exist first, as Subscribe is given the handle to fill in.
            Subscriptions.emplace_back();
            client.Notifier().Subscribe(
                TVfcSubscriptionParameters::Create(nullptr, &TObject::StaticClassInfo(), state, originMask, false,
                                                   nullptr, TVfcNotificationHandler::Bind<&THeard::On>(this)),
                Subscriptions.back());
        }
    }
};

// A control whose model is a plain grid: something to put on a form, a page
// or a splitter, or to host editors.
class TTestGridControl : public TVpsControl {
public:
    explicit TTestGridControl(TVpsApplication& application) : TVpsControl(&application)
    {
        // Adds the grid to the store during construction, so a transaction of the presentation
        // client must be open by then.
        SetModel(PresentationClient().AddInstance(std::make_unique<TVfpGrid>()));
    }
};

class PresentationFixture : public ::testing::Test {
protected:
    // Runs once per test suite. Several suites in one process call it again, which
    // RegisterPresentation allows.
    static void SetUpTestSuite()
    {
        RegisterPresentation();
    }

    // The domain store; its client works for the account Current.
    TVfcStorage Domain{MakeDomainCatalogue()};
    // Opened without an account, as this is the client that creates the accounts.
    TVfcStorageClient Setup{Domain};
    // The two accounts are made by member initialisers, so AddUser can use no more than Domain and
    // Setup, declared above.
    TVfaUser* SystemUser = AddUser("Система", true);
    TVfaUser* Current = AddUser("Оператор", false);
    // Reads Current->CoreUser and must therefore stay below Current.
    TVfcStorageClient DomainClient{Domain, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit,
                                   Current->CoreUser};

    // The presentation store: the server writes through a reacting client,
    // the renderer reads and answers through a plain one.
    TVfcStorage Presentation{BuildPresentationCatalogue()};
    // Members are destroyed in reverse order, so the clients go before the store they work on;
    // keep them declared after it.
    TVfcStorageClient Server{Presentation, TVfcStorageAbstractClient::vfcClientReacting};
    TVfcStorageClient Renderer{Presentation, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit};

    TVfaUser* AddUser(const char* name, bool system)
    {
        return VfcInTransaction(Setup, [&] {
            auto owned = std::make_unique<TVfaUser>();
            owned->LastName = name;
            // The store takes the user over, and the bare pointer it returns is what the fixture
            // keeps.
            TVfaUser* user = Setup.AddInstance(std::move(owned));
            // Must come before CoreUser is used below.
            TVfcInstanceFactory::InitializeAddedInstance(&Setup, user);
            if (system) {
                // Changed on an object already stored, so UpdateInstance has to follow. An
                // ordinary account keeps the identity it has.
                user->CoreUser->Identity = vfcUserSystem;
                Setup.UpdateInstance(user->CoreUser);
            }
            return user;
        });
    }

    template <class T>
    T* AddDomain(TVfcStorageAbstractClient& client, std::unique_ptr<T> instance)
    {
        // The store takes the instance over; the pointer returned is good until the object is
        // deleted from the store. One call is one transaction, so two calls are reported as two
        // commits.
        return VfcInTransaction(client, [&] { return client.AddInstance(std::move(instance)); });
    }
    TTestItem* AddItem(const char* name, std::int32_t value, TTestItem* owner = nullptr)
    {
        auto item = MakeItem(name, value);
        // Set before the insertion, so the item enters the store with its owner and needs no later
        // update.
        item->Owner = owner;
        return AddDomain(DomainClient, std::move(item));
    }
    void SetValue(TTestItem* item, std::int32_t value)
    {
        VfcInTransaction(DomainClient, [&] {
            // Writing the field alone tells the store nothing; UpdateInstance in the same
            // transaction reports the change.
            item->Value = value;
            DomainClient.UpdateInstance(item);
        });
    }
    // Counts what the renderer's client gets from the store, not what the server's client holds.
    std::size_t CountModel(const ClassInfo& cls) { return Renderer.GetInstances(cls).size(); }
    // The server's main form over the presentation store, working with the given domain client.
    std::unique_ptr<TVpsMainForm> MakeMainForm(TVfcStorageAbstractClient& domain)
    {
        // The form is built inside a transaction of Server. The caller owns it and should free it
        // while the fixture's clients still exist.
        return VfcInTransaction(Server, [&] { return std::make_unique<TVpsMainForm>(Server, &domain); });
    }
};

} // namespace Vek::Testing
