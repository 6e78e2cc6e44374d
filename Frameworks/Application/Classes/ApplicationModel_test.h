/*
 * Gives tests an in-memory store whose catalogue knows the application classes, with a client to
 * work through. Tests add and change instances with the helpers, each call in a transaction of its
 * own, and then read the validation messages left in the client's tree.
 */
#pragma once
// A store over the application classes, for the tests of this folder.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Application/Classes/Catalogs.h"
#include "Frameworks/Application/Classes/Filters.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Application/Classes/Users.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Validation.h"

namespace Vek::Testing {

// Each class a test stores must be registered here before Build is called, which completes the
// catalogue once all of them are known.
inline std::unique_ptr<TVfcMetadataCatalogue> MakeApplicationCatalogue()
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
    TVfaFilter::RegisterMetadata(*catalogue, {&TVfaUser::StaticClassInfo(), &TVfaCatalogStaticItem::StaticClassInfo()});
    TVfaCatalog::RegisterMetadata(*catalogue);
    TVfaCatalogStatic::RegisterMetadata(*catalogue);
    TVfaCatalogUserDomains::RegisterMetadata(*catalogue);
    TVfaCatalogDynamic::RegisterMetadata(*catalogue);
    TVfaCatalogStaticItem::RegisterMetadata(*catalogue);
    TVfaGrid::RegisterMetadata(*catalogue, {&TVfaUser::StaticClassInfo(), &TVfaFilter::StaticClassInfo()});
    TVfaGridColumn::RegisterMetadata(*catalogue);
    catalogue->Build();
    return catalogue;
}

// A store, a client that collects validation messages, and helpers.
class TApplicationStore {
public:
    // The store must stay declared before the client, which is built on it; members are destroyed
    // in reverse order, so the client also goes first.
    TVfcStorage Store{MakeApplicationCatalogue()};
    // The handler is bound to this object's address, so the fixture must stay where it was
    // constructed.
    TVfcStorageClient Client{Store, 0, nullptr, nullptr,
                             TVfcMetadataValidationTree::TChangeEvent::Bind<&TApplicationStore::OnMessage>(this)};

    template <class T>
    T* Add(std::unique_ptr<T> instance)
    {
        // The instance is initialised in the transaction that adds it, so no commit falls between
        // the two steps. The client takes over ownership, and the returned pointer is only
        // borrowed.
        return VfcInTransaction(Client, [&] {
            T* added = Client.AddInstance(std::move(instance));
            TVfcInstanceFactory::InitializeAddedInstance(&Client, added);
            return added;
        });
    }
    // The change is made on the stored instance itself and then reported by UpdateInstance, both
    // inside one transaction.
    template <class T, class F>
    void Change(T* instance, F&& change)
    {
        VfcInTransaction(Client, [&] {
            change(*instance);
            Client.UpdateInstance(instance);
        });
    }
    // The messages now held for the instance, sorted.
    std::vector<std::string> MessagesOf(TObject* instance) const
    {
        std::vector<std::string> texts;
        Client.ValidationTree()->ForEach([&](const TVfcMetadataValidationMessage& m) {
            if (m.Instance == instance) texts.push_back(m.Text);
        });
        // Sorting lets tests compare against a fixed list whatever order the tree is walked in.
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    // Does nothing on purpose of the lookup above: MessagesOf reads the tree when asked, so there
    // is nothing to record here.
    void OnMessage(TVfcMetadataValidationTree*, const TVfcMetadataValidationMessage&, TVfcInstanceState) {}
};

} // namespace Vek::Testing
