#pragma once
// A pane-like store for tests of the common device model: the application
// roots, the state and device classes (plus any extra classes a test adds),
// a plain client, and the state objects made by their setup step.
#include <functional>
#include <memory>

#include "Application/Setups/States.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/MetaContainers/User.h"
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
        : Store(MakeDeviceModelCatalogue(extra)),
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

} // namespace Vek::Testing
