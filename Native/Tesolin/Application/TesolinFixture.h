#pragma once
// A pane-like store over the Tesolin model for the family's tests.
#include "Native/Cordane/Application/CordaneFixture.h"
#include "Native/Tesolin/Application/Tesolin.h"

namespace Vek::Testing {

inline void RegisterTesolinFamily(TVfcMetadataCatalogue& catalogue) { RegisterTesolinMetadata(catalogue); }

// A store holding one new Tesolin panel.
class TTesolinModel : public TPanelModel {
public:
    explicit TTesolinModel(bool caching = false) : TPanelModel(caching, &RegisterTesolinFamily)
    {
        Panel = InTransaction([&] { return TVfhTesolin::Create(Client); });
    }

    template <class T>
    T* NewExpansion(std::int32_t id, std::uint16_t typeId)
    {
        return InTransaction([&] { return TVfhTesolinExpansion::Create<T>(Client, id, Panel, typeId); });
    }
    template <class T>
    T* NewExpansion(std::int32_t id)
    {
        return InTransaction([&] { return TVfhTesolinExpansion::Create<T>(Client, id, Panel); });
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
    TVfhTesolinGroup* Group(std::int32_t id) { return ById<TVfhTesolinGroup>(id); }
    TVfhTesolinZone* Zone(std::int32_t id) { return ById<TVfhTesolinZone>(id); }
    TVfhTesolinOutput* Output(std::int32_t id) { return ById<TVfhTesolinOutput>(id); }
    TVfhTesolinUser* User(std::int32_t id) { return ById<TVfhTesolinUser>(id); }

    TPanelModel& M = *this;
    TVfhTesolin* Panel = nullptr;
};

} // namespace Vek::Testing
