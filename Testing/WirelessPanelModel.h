#pragma once
// A pane-like store over one new radio panel of the family W, for the radio
// families' tests.
#include "Native/Cordane/Application/CordaneFixture.h"
#include "Native/Conventional/Application/Wireless.h"

namespace Vek::Testing {

template <class W, void (*Register)(TVfcMetadataCatalogue&)>
class TWirelessPanelModel : public TPanelModel {
public:
    explicit TWirelessPanelModel(bool caching = false) : TPanelModel(caching, Register)
    {
        Panel = InTransaction([&] { return W::Panel::Create(Client); });
    }

    template <class T>
    T* NewExpansion(std::int32_t id, std::uint16_t typeId)
    {
        return InTransaction([&] { return W::Expansion::template Create<T>(Client, id, Panel, typeId); });
    }
    template <class T>
    T* NewExpansion(std::int32_t id)
    {
        return InTransaction([&] { return W::Expansion::template Create<T>(Client, id, Panel); });
    }
    // The item of class T (a relay, an input, a button, an output) of the
    // device.
    template <class T>
    T* Item(const TVfhNativeDevice* device, std::int32_t id)
    {
        for (TObject* instance : Client->GetInstances(T::StaticClassInfo())) {
            auto* item = static_cast<T*>(instance);
            if (instance->InheritsFrom(T::StaticClassInfo()) && item->Device == device && item->Id == id) return item;
        }
        return nullptr;
    }
    typename W::Group* Group(std::int32_t id) { return ById<typename W::Group>(id); }
    typename W::Zone* Zone(std::int32_t id) { return ById<typename W::Zone>(id); }
    typename W::Output* Output(std::int32_t id) { return ById<typename W::Output>(id); }
    typename W::User* User(std::int32_t id) { return ById<typename W::User>(id); }

    TPanelModel& M = *this;
    typename W::Panel* Panel = nullptr;
};

} // namespace Vek::Testing
