#pragma once
// A pane-like store over the Fennik model for the family's tests.
#include "Native/Cordane/Application/CordaneFixture.h"
#include "Native/Fennik/Application/Fennik.h"

namespace Vek::Testing {

inline void RegisterFennikFamily(TVfcMetadataCatalogue& catalogue) { RegisterFennikMetadata(catalogue); }

// A store holding one new Fennik panel.
class TFennikModel : public TPanelModel {
public:
    explicit TFennikModel(bool caching = false) : TPanelModel(caching, &RegisterFennikFamily)
    {
        Panel = InTransaction([&] { return TVfhFennik::Create(Client); });
    }

    template <class T>
    T* NewExpansion(std::int32_t id, std::uint16_t typeId)
    {
        return InTransaction([&] { return TVfhFennikExpansion::Create<T>(Client, id, Panel, typeId); });
    }
    template <class T>
    T* NewExpansion(std::int32_t id)
    {
        return InTransaction([&] { return TVfhFennikExpansion::Create<T>(Client, id, Panel); });
    }
    // The item of class T (a relay, an input, a button) of the device.
    template <class T>
    T* Item(const TVfhNativeDevice* device, std::int32_t id)
    {
        for (TObject* instance : Client->GetInstances(T::StaticClassInfo())) {
            auto* item = static_cast<T*>(instance);
            if (instance->InheritsFrom(T::StaticClassInfo()) && item->Device == device && item->Id == id) return item;
        }
        return nullptr;
    }
    TVfhFennikGroup* Group(std::int32_t id) { return ById<TVfhFennikGroup>(id); }
    TVfhFennikZone* Zone(std::int32_t id) { return ById<TVfhFennikZone>(id); }
    TVfhFennikOutput* Output(std::int32_t id) { return ById<TVfhFennikOutput>(id); }
    TVfhFennikUser* User(std::int32_t id) { return ById<TVfhFennikUser>(id); }

    TPanelModel& M = *this;
    TVfhFennik* Panel = nullptr;
};

} // namespace Vek::Testing
