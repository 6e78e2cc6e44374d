#pragma once
// A pane-like store for tests of the common device model: the application
// roots, the state and device classes (plus any extra classes a test adds),
// a plain client, and the state objects made by their setup step.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Application/Setups/States.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/MetaContainers/User.h"
#include "Frameworks/Core/Metadata/Validation.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Application/Events.h"

namespace Vek::Testing {

inline std::unique_ptr<TVfcMetadataCatalogue> MakeDeviceModelCatalogue(
    const std::function<void(TVfcMetadataCatalogue&)>& extra = {})
{
    auto catalogue = std::make_unique<TVfcMetadataCatalogue>();
    TVfcUser::RegisterMetadata(*catalogue);
    TVfaObject::RegisterMetadata(*catalogue);
    TVfaDomainObject::RegisterMetadata(*catalogue);
    TVfaBinaryObject::RegisterMetadata(*catalogue);
    TVfaIcon::RegisterMetadata(*catalogue);
    RegisterEventsMetadata(*catalogue);
    RegisterDevicesMetadata(*catalogue);
    if (extra) extra(*catalogue);
    catalogue->Build();
    return catalogue;
}

// The store with its states (unless told not to make them).
class TDeviceModelStore {
public:
    explicit TDeviceModelStore(bool withStates = true,
                               const std::function<void(TVfcMetadataCatalogue&)>& extra = {})
        : TDeviceModelStore(withStates, std::shared_ptr<TVfcMetadataCatalogue>(MakeDeviceModelCatalogue(extra)))
    {
    }
    // Over a catalogue other stores use too, as the panes of a class share one.
    TDeviceModelStore(bool withStates, std::shared_ptr<TVfcMetadataCatalogue> catalogue)
        : Store(std::move(catalogue)),
          Client(Store, 0, nullptr, nullptr,
                 TVfcMetadataValidationTree::TChangeEvent::Bind<&TDeviceModelStore::OnValidation>(this))
    {
        if (withStates)
            VfcInTransaction(Client, [&] {
                TVfaSetup setup(&Client, {&TVfhSetupStates::StaticClassInfo()});
                setup.Run();
            });
    }

    template <class T>
    T* Add(std::unique_ptr<T> instance)
    {
        return VfcInTransaction(Client, [&] { return Client.AddInstance(std::move(instance)); });
    }
    template <class F>
    decltype(auto) InTransaction(F&& f)
    {
        return VfcInTransaction(Client, std::forward<F>(f));
    }

    // Validation messages are read from the client's tree.
    void OnValidation(TVfcMetadataValidationTree*, const TVfcMetadataValidationMessage&, TVfcInstanceState) {}

    TVfcStorage Store;
    TVfcStorageClient Client;
};

// The attribute of the instance's class.
inline TVfcMetadataAttribute* AttributeOf(TVfcStorageAbstractClient* client, TObject* instance, const char* name)
{
    return client->Catalogue().GetMetadata(instance)->GetAttributeByName(name);
}
// The messages of a fresh validation of one instance.
inline std::vector<std::string> ValidationTexts(TVfcStorageAbstractClient* client, TObject* instance)
{
    TVfcMetadataValidationTree tree(client, {});
    client->Catalogue().GetMetadata(instance)->ValidateInstance(client, instance, tree);
    std::vector<std::string> texts;
    tree.ForEach([&](const TVfcMetadataValidationMessage& m) { texts.push_back(m.Text); });
    return texts;
}
// The editor the attribute has for the instance (nil for none).
inline TVfcAutoRef<TVfcEditor> EditorOf(TVfcStorageAbstractClient* client, TObject* instance, const char* name)
{
    TVfcMetadataClass* meta = client->Catalogue().GetMetadata(instance);
    return TVfcAutoRef<TVfcEditor>(meta->GetAttributeByName(name)->GetEditor(client, instance, *meta));
}

} // namespace Vek::Testing
