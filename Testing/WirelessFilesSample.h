#pragma once
// A radio panel of the family W filled to its limits, for the families' file
// tests, benchmarks and fuzz seeds: its groups (linked), its zones with both
// attribute kinds, every radio device place (repeaters, the Ethernet/Wi-Fi
// module where the family has one, key fobs with button actions, keypads of
// both models, sensors of the three kinds each bound to a zone), the sensors'
// outputs with reaction lists of every kind, all users with codes, cards,
// phones and control lists, every phone number, and changed settings. Call
// inside a transaction.
#include <cstdio>
#include <memory>
#include <string>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Conventional/Application/Wireless.h"

namespace Vek::Testing {

namespace WirelessFilesSample {

template <class T>
T* ItemOf(TVfcStorageAbstractClient* c, const TVfhNativeDevice* device, std::int32_t id)
{
    for (TObject* o : c->GetInstances(T::StaticClassInfo()))
        if (o->InheritsFrom(T::StaticClassInfo()) && static_cast<T*>(o)->Device == device &&
            static_cast<T*>(o)->Id == id)
            return static_cast<T*>(o);
    return nullptr;
}

template <class W>
typename W::Zone* Zone(TVfcStorageAbstractClient* c, std::int32_t id)
{
    for (TObject* o : c->GetInstances(W::Zone::StaticClassInfo()))
        if (static_cast<typename W::Zone*>(o)->Id == id) return static_cast<typename W::Zone*>(o);
    return nullptr;
}

} // namespace WirelessFilesSample

template <class W>
void FillWirelessPanel(TVfcStorageAbstractClient* c, typename W::Panel* panel)
{
    using namespace WirelessFilesSample;
    using E = typename W::Expansion;
    auto* group = ItemOf<typename W::Group>(c, panel, 1);
    group->Name = "Офис";
    group->Account = 1234;
    c->UpdateInstance(group);
    // A second group, linked to the first, holds the zones past the first 8.
    typename W::Group* store = group;
    if constexpr (W::Groups > 1) {
        store = ItemOf<typename W::Group>(c, panel, 2);
        if (!store) store = W::Group::Create(c, panel, 2, "Склад");
        store->Account = 5678;
        c->UpdateInstance(store);
        c->AddInstance(std::make_unique<typename W::GroupsLinkage>(group, store));
    }
    for (std::int32_t id = 1; id <= W::LastZoneId; ++id)
        if (!Zone<W>(c, id)) W::Zone::Create(c, store, id, 12, "Зона " + std::to_string(id));

    char serial[32];
    std::int32_t n = 0;
    auto named = [&](typename W::Expansion* device) {
        ++n;
        std::snprintf(serial, sizeof serial, "00:08:%02X:00:00:%02X", device->TypeId & 0xFF, n);
        device->Serial = serial;
        c->UpdateInstance(device);
    };

    // Zone 5 arms and disarms (arm attributes); the others keep the common ones.
    auto* armZone = Zone<W>(c, 5);
    armZone->SetZoneType(c, 11);
    armZone->Name = "Вход";
    c->UpdateInstance(armZone);
    auto* arm = static_cast<typename W::ZoneAttributesArm*>(armZone->Attributes);
    arm->AllowDisarm = !arm->AllowDisarm;
    arm->ArmSignalType = 1;
    c->UpdateInstance(arm);
    auto* common = static_cast<typename W::ZoneAttributesCommon*>(Zone<W>(c, 3)->Attributes);
    common->AllowBypass = !common->AllowBypass;
    c->UpdateInstance(common);

    for (std::int32_t id = 1; id <= W::Transmitters; ++id)
        named(E::template Create<typename W::Transmitter>(c, id, panel));
    auto* corvand = E::template Create<typename W::KeyboardCorvand>(c, 1, panel);
    corvand->ButtonPanicEnabled = false;
    // A keypad of every group, or one serving the second group alone.
    if constexpr (requires { corvand->Group; }) {
        corvand->Group = nullptr;
    } else {
        corvand->SetGroupsAssignmentType(c, vfhListOnlyListed);
        c->AddInstance(std::make_unique<typename W::KeyboardGroup>(corvand, store));
    }
    named(corvand);
    auto* mildrew = E::template Create<typename W::KeyboardMildrew>(c, 2, panel);
    mildrew->AlarmBuzzerEnabled = true;
    named(mildrew);
    if constexpr (requires { typename W::ExpansionVesprin; }) {
        auto* module = E::template Create<typename W::ExpansionVesprin>(c, 1, panel);
        module->IPAddress = 0x0A000001;
        module->Gateway = 0x0A0000FE;
        named(module);
    }

    // Sensors 1, 2 with a valve, 3 confirming arming, the others plain;
    // sensor n watches zone n.
    typename W::SensorWireless* sensors[W::SensorsWireless + 1] = {};
    for (std::int32_t id = 1; id <= W::SensorsWireless; ++id) {
        typename W::SensorWireless* sensor = nullptr;
        if (id <= 2)
            sensor = E::template Create<typename W::SensorValve>(c, id, panel, 140);
        else if (id == 3)
            sensor = E::template Create<typename W::SensorArmConfirmation>(c, id, panel, 145);
        else
            sensor = E::template Create<typename W::SensorGeneric>(c, id, panel, std::uint16_t(58 + id % 5));
        sensor->SetZone(c, Zone<W>(c, id));
        named(sensor);
        sensors[id] = sensor;
    }
    auto output = [&](std::int32_t sensor, std::int32_t id) { return ItemOf<typename W::Output>(c, sensors[sensor], id); };
    // Outputs of each reaction kind, with their lists.
    typename W::Output* zonesAndGroups = output(1, 1);
    zonesAndGroups->SetReactionType(c, 4);
    zonesAndGroups->SetReactionGroupsType(c, vfhListOnlyListed);
    c->AddInstance(std::make_unique<typename W::OutputReactionGroup>(zonesAndGroups, group));
    c->AddInstance(std::make_unique<typename W::OutputReactionZone>(zonesAndGroups, Zone<W>(c, 4)));
    typename W::Output* troubles = output(1, 2);
    troubles->SetReactionType(c, 7);
    troubles->SetReactionTroublesType(c, vfhListOnlyListed);
    for (std::uint8_t trouble : {0, 7, 10})
        c->AddInstance(std::make_unique<typename W::OutputReactionTrouble>(troubles, trouble));
    troubles->Name = "Сбой";
    troubles->Duration = MakeDuration(75, TVfcDurationUnits::Seconds);
    troubles->Inversed = true;
    c->UpdateInstance(troubles);
    typename W::Output* groups = output(2, 2);
    groups->SetReactionType(c, 8);
    groups->SetReactionGroupsType(c, vfhListOnlyListed);
    c->AddInstance(std::make_unique<typename W::OutputReactionGroup>(groups, group));
    output(2, 1)->SetReactionType(c, 2);
    output(1, 3)->SetReactionType(c, 13);
    output(3, 1)->Duration = MakeDuration(15, TVfcDurationUnits::Seconds);
    c->UpdateInstance(output(3, 1));

    // Fobs, as many as the panel's radio table still holds: the first
    // buttons keep their group actions; button 3 switches sensor 1's relay,
    // button 4 reports the group's state.
    const std::size_t slots = std::size_t(W::ExpansionSlots);
    for (std::int32_t id = 1; id <= W::Pendants && VfhWirelessExpansionsOf<W>(c, panel).size() < slots; ++id) {
        auto* fob = E::template Create<typename W::Pendant>(c, id, panel, 131);
        named(fob);
        auto* toOutput = ItemOf<typename W::PendantButton>(c, fob, 3);
        toOutput->SetAction(c, 6);
        toOutput->ActionSource = output(1, 2);
        c->UpdateInstance(toOutput);
        ItemOf<typename W::PendantButton>(c, fob, 4)->SetAction(c, std::uint8_t(id % 2 ? 7 : 3));
    }

    // Users 1 to 16 with codes and cards; 1 to 4 with phones; every other
    // user limited to one output.
    for (std::int32_t id = 1; id <= W::OrdinaryUsers; ++id) {
        auto* user = W::User::Create(c, panel, id, "Польз. " + std::to_string(id));
        user->Code = std::to_string(300000 + id);
        std::snprintf(serial, sizeof serial, "00A1B2%02X", id);
        user->CardCode = serial;
        user->AllowZonesBypass = id % 3 == 0;
        if (id % 2 == 0) {
            user->SetOutputsControlType(c, vfhListOnlyListed);
            c->AddInstance(std::make_unique<typename W::UserOutputControl>(user, output(1, 1 + id % 3)));
        }
        if (user->PhoneNumber) {
            user->PhoneNumber->Number = "+7900000000" + std::to_string(id);
            user->PhoneNumber->SmsArmAllowed = true;
            user->PhoneNumber->SendEventsSystem = id % 2 == 0;
            c->UpdateInstance(user->PhoneNumber);
        }
        c->UpdateInstance(user);
    }
    auto* engineer = ItemOf<typename W::User>(c, panel, W::User::Engineer);
    engineer->Code = "777123";
    c->UpdateInstance(engineer);

    for (std::int32_t id = 1; id <= W::PhoneNumberCallback::MaxNumberId; ++id) {
        auto* number = c->AddInstance(TVfhNativeDeviceItem::Create<typename W::PhoneNumberCallback>(c, id, panel));
        number->Number = "790100000" + std::to_string(id);
        number->CallType = std::uint8_t(id % 4);
        c->UpdateInstance(number);
    }
    for (std::int32_t id = 1; id <= W::PhoneNumberGsm::MaxNumberId; ++id) {
        auto* number = c->AddInstance(TVfhNativeDeviceItem::Create<typename W::PhoneNumberGsm>(c, id, panel));
        number->Number = "7902000000" + std::to_string(id);
        number->EnableAlarmMessagesPriority = id % 2 == 1;
        number->SameOperator = id % 3 == 0;
        c->UpdateInstance(number);
    }

    panel->Account = 4321;
    panel->ArmGroupByCall = group;
    panel->TriggerOutputByCall = output(2, 2);  // through number 5
    panel->ArmConfirmationOutput = output(2, 1);  // 4
    panel->CancelAlarmAutomatically = true;
    panel->SmsDailyLimit = 40;
    // 1251, the page that holds the names given here and the default ones.
    panel->CodePage = 1;
    panel->FirmwareUpdateUrl = "ftp://update.example/fennik";
    panel->RemoteUserCode = "112233";
    panel->EventsDelivery->AlarmProtocol = 1;
    panel->EventsDelivery->NonAlarmProtocol = 2;
    c->UpdateInstance(panel->EventsDelivery);
    panel->CommunicatorGsm->InternetProtocol = 1;
    panel->CommunicatorGsm->CloudServerName = "cloud.example";
    panel->CommunicatorGsm->Sim2->Login = "user";
    panel->CommunicatorGsm->Sim2->Enabled = true;
    c->UpdateInstance(panel->CommunicatorGsm);
    c->UpdateInstance(panel->CommunicatorGsm->Sim2);
    c->UpdateInstance(panel);
}

} // namespace Vek::Testing
