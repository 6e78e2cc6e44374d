#pragma once
// A pane-like store over one new radio panel of the family W, for the radio
// families' tests.
#include <array>
#include <vector>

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
    // Sets or clears the panel's registration state (new radio devices are
    // made while it is set).
    void Registering(bool on)
    {
        InTransaction([&] {
            Panel->ChangeStates(Client, on ? 0 : VfhStateMask({VfhStateRegistering}),
                                on ? VfhStateMask({VfhStateRegistering}) : 0);
        });
    }
    // Hands the panel an announcement of the radio address with its reports.
    void Announce(std::array<std::uint8_t, 6> address, std::vector<TVfhNativeMcSourceState> states = {})
    {
        TVfhNativeMcDeviceAnnouncement announcement;
        announcement.SetSerial(address);
        if (!states.empty()) {
            announcement.Flags |= TVfhNativeMcDeviceAnnouncement::HasStates;
            announcement.States = states;
        }
        Panel->ApplyDeviceAnnounce(Client, announcement);
    }
    // A report of one source with one bit of its states set.
    static TVfhNativeMcSourceState Report(std::uint8_t kind, std::uint8_t number, std::uint8_t bit)
    {
        TVfhNativeMcSourceState report;
        report.Init(kind, number);
        report.Flags |= TVfhNativeMcSourceState::HasStates;
        report.SetState(bit, true);
        return report;
    }
    std::size_t Expansions() { return VfhWirelessExpansionsOf<W>(Client, Panel).size(); }

    typename W::Group* Group(std::int32_t id) { return ById<typename W::Group>(id); }
    typename W::Zone* Zone(std::int32_t id) { return ById<typename W::Zone>(id); }
    typename W::Output* Output(std::int32_t id) { return ById<typename W::Output>(id); }
    typename W::User* User(std::int32_t id) { return ById<typename W::User>(id); }

    TPanelModel& M = *this;
    typename W::Panel* Panel = nullptr;
};

} // namespace Vek::Testing
