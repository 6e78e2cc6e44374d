/*
 * Builds a varied configuration on an existing panel. Group 1, the zones and the engineer user are
 * looked up and changed, so they must be in the store beforehand; devices, ordinary users and
 * phone numbers are created. The order matters: sensors come before the outputs that are looked up
 * through them, and the outputs before the fob buttons, user control rows and panel settings that
 * point at them. Plain field writes are followed by UpdateInstance, while setters that take the
 * client are not always.
 */
#pragma once
// A Fennik panel filled to its limits: every radio device place (3 repeaters,
// 16 key fobs with button actions, 2 keypads of both models, 8 sensors of the
// three kinds, each bound to a zone), zones of both attribute kinds, the
// sensors' 7 outputs with reaction lists of every kind, all 21 users with
// codes, cards, phones and control lists, every phone number, and changed
// settings. For the file tests, the benchmark and the fuzz seeds; call inside
// a transaction.
#include <cstdio>
#include <memory>
#include <string>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Fennik/Application/Fennik.h"

namespace Vek::FennikFilesSample {

// Finds an item by its owning device as well as its Id, because Ids repeat between owners: sensors
// 1 and 2 both have an output 1. The class is tested before the casts that read Device and Id.
// Returns null when nothing matches.
template <class T>
T* ItemOf(TVfcStorageAbstractClient* c, const TVfhNativeDevice* device, std::int32_t id)
{
    for (TObject* o : c->GetInstances(T::StaticClassInfo()))
        if (o->InheritsFrom(T::StaticClassInfo()) && static_cast<T*>(o)->Device == device &&
            static_cast<T*>(o)->Id == id)
            return static_cast<T*>(o);
    return nullptr;
}

// Unlike ItemOf this ignores the owning panel, so it presumes that the store holds the zones of
// one panel only.
inline TVfhFennikZone* Zone(TVfcStorageAbstractClient* c, std::int32_t id)
{
    for (TObject* o : c->GetInstances(TVfhFennikZone::StaticClassInfo()))
        if (static_cast<TVfhFennikZone*>(o)->Id == id) return static_cast<TVfhFennikZone*>(o);
    return nullptr;
}

inline void Fill(TVfcStorageAbstractClient* c, TVfhFennik* panel)
{
    using E = TVfhFennikExpansion;
    // This one group serves again below: in two outputs' reaction lists and as the group armed by
    // a call.
    TVfhFennikGroup* group = ItemOf<TVfhFennikGroup>(c, panel, 1);
    group->Name = "Офис";
    group->Account = 1234;
    c->UpdateInstance(group);

    char serial[32];
    std::int32_t n = 0;
    auto named = [&](TVfhFennikExpansion* device) {
        ++n;
        // One byte is enough for n, which ends at 29 (1D): repeaters take 1 to 3, keypads 4 and 5,
        // sensors 6 to 13 and fobs 14 to 29.
        std::snprintf(serial, sizeof serial, "00:08:%02X:00:00:%02X", device->TypeId & 0xFF, n);
        device->Serial = serial;
        c->UpdateInstance(device);
    };

    // Zone 5 arms and disarms (arm attributes); the others keep the common ones.
    TVfhFennikZone* armZone = Zone(c, 5);
    // The type is set before Attributes is read, since the unchecked cast below counts on the kind
    // of attributes that type 11 has.
    armZone->SetZoneType(c, 11);
    armZone->Name = "Вход";
    c->UpdateInstance(armZone);
    auto* arm = static_cast<TVfhFennikZoneAttributesArm*>(armZone->Attributes);
    // Inverting the flag, rather than assigning a constant, gives a value that differs from the
    // initial one whichever that was.
    arm->AllowDisarm = !arm->AllowDisarm;
    arm->ArmSignalType = 1;
    c->UpdateInstance(arm);
    // Zone 3 keeps its type here; the cast relies on that type having the common attributes.
    auto* common = static_cast<TVfhFennikZoneAttributesCommon*>(Zone(c, 3)->Attributes);
    common->AllowBypass = !common->AllowBypass;
    c->UpdateInstance(common);

    for (std::int32_t id = 1; id <= TVfhFennikTraits::Transmitters; ++id)
        named(E::Create<TVfhFennikExpansionTavrik>(c, id, panel));
    auto* corvand = E::Create<TVfhFennikExpansionKeyboardCorvand>(c, 1, panel);
    // The keypad's own fields are set before named(), whose UpdateInstance then covers them
    // together with the serial. The null group gives the file an empty reference to carry.
    corvand->ButtonPanicEnabled = false;
    corvand->Group = nullptr;
    named(corvand);
    auto* mildrew = E::Create<TVfhFennikExpansionKeyboardMildrew>(c, 2, panel);
    mildrew->AlarmBuzzerEnabled = true;
    named(mildrew);

    // Sensors 1, 2 with a valve, 3 confirming arming, 4 to 8 plain; sensor n
    // watches zone n.
    TVfhFennikExpansionSensorWireless* sensors[9] = {};
    for (std::int32_t id = 1; id <= TVfhFennikTraits::SensorsWireless; ++id) {
        // sensors has nine slots so that a sensor's Id is its index and slot 0 stays null;
        // SensorsWireless must therefore not exceed 8. The generic sensors get a type code each,
        // from 58 for Id 4 to 62 for Id 8.
        TVfhFennikExpansionSensorWireless* sensor = nullptr;
        if (id <= 2)
            sensor = E::Create<TVfhFennikExpansionSensorPentwick>(c, id, panel, 140);
        else if (id == 3)
            sensor = E::Create<TVfhFennikExpansionSensorRundell>(c, id, panel, 145);
        else
            sensor = E::Create<TVfhFennikExpansionSensorGeneric>(c, id, panel, std::uint16_t(54 + id));
        sensor->SetZone(c, Zone(c, id));
        named(sensor);
        sensors[id] = sensor;
    }
    // Takes the sensor's Id and the output's Id within that sensor, not a through number, and
    // works only once sensors is filled.
    auto output = [&](std::int32_t sensor, std::int32_t id) { return ItemOf<TVfhFennikOutput>(c, sensors[sensor], id); };
    // Outputs of each reaction kind, with their lists.
    TVfhFennikOutput* zonesAndGroups = output(1, 1);
    zonesAndGroups->SetReactionType(c, 4);
    zonesAndGroups->SetReactionGroupsType(c, vfhListOnlyListed);
    c->AddInstance(std::make_unique<TVfhFennikOutputReactionGroup>(zonesAndGroups, group));
    c->AddInstance(std::make_unique<TVfhFennikOutputReactionZone>(zonesAndGroups, Zone(c, 4)));
    TVfhFennikOutput* troubles = output(1, 2);
    troubles->SetReactionType(c, 7);
    troubles->SetReactionTroublesType(c, vfhListOnlyListed);
    // One row per listed trouble code, three in all.
    for (std::uint8_t trouble : {0, 7, 10})
        c->AddInstance(std::make_unique<TVfhFennikOutputReactionTrouble>(troubles, trouble));
    troubles->Name = "Сбой";
    // 75 s is not a whole number of minutes, so a form that kept minutes only would show up as a
    // changed value.
    troubles->Duration = MakeDuration(75, TVfcDurationUnits::Seconds);
    troubles->Inversed = true;
    c->UpdateInstance(troubles);
    TVfhFennikOutput* groups = output(2, 2);
    groups->SetReactionType(c, 8);
    groups->SetReactionGroupsType(c, vfhListOnlyListed);
    c->AddInstance(std::make_unique<TVfhFennikOutputReactionGroup>(groups, group));
    output(2, 1)->SetReactionType(c, 2);
    output(1, 3)->SetReactionType(c, 13);
    // Within the 1 to 20 s that this kind of output takes.
    output(3, 1)->Duration = MakeDuration(15, TVfcDurationUnits::Seconds);
    c->UpdateInstance(output(3, 1));

    // Fobs: the first buttons keep their group actions; button 3 switches
    // sensor 1's relay, button 4 reports the group's state.
    for (std::int32_t id = 1; id <= TVfhFennikTraits::Pendants; ++id) {
        auto* fob = E::Create<TVfhFennikExpansionPendant>(c, id, panel, 131);
        named(fob);
        auto* toOutput = ItemOf<TVfhFennikExpansionPendantButton>(c, fob, 3);
        toOutput->SetAction(c, 6);
        // Every fob's button 3 points at the same output, the one set up above as troubles.
        toOutput->ActionSource = output(1, 2);
        c->UpdateInstance(toOutput);
        // Odd fobs get action 7 and even ones 3, so both codes occur.
        ItemOf<TVfhFennikExpansionPendantButton>(c, fob, 4)->SetAction(c, std::uint8_t(id % 2 ? 7 : 3));
    }

    // Users 1 to 16 with codes and cards; 1 to 4 with phones; every other
    // user limited to one output.
    for (std::int32_t id = 1; id <= TVfhFennikTraits::OrdinaryUsers; ++id) {
        auto* user = TVfhFennikUser::Create(c, panel, id, "Польз. " + std::to_string(id));
        user->Code = std::to_string(300000 + id);
        // Reuses the serial buffer; the Id becomes the last two hex digits, so user 10 gets
        // 00A1B20A.
        std::snprintf(serial, sizeof serial, "00A1B2%02X", id);
        user->CardCode = serial;
        user->AllowZonesBypass = id % 3 == 0;
        if (id % 2 == 0) {
            user->SetOutputsControlType(c, vfhListOnlyListed);
            // Even users spread over the three outputs of sensor 1: user 2 gets output 3, user 4
            // output 2, user 6 output 1, and then again in that order.
            c->AddInstance(std::make_unique<TVfhFennikUserOutputControl>(user, output(1, 1 + id % 3)));
        }
        if (user->PhoneNumber) {
            user->PhoneNumber->Number = "+7900000000" + std::to_string(id);
            user->PhoneNumber->SmsArmAllowed = true;
            user->PhoneNumber->SendEventsSystem = id % 2 == 0;
            c->UpdateInstance(user->PhoneNumber);
        }
        c->UpdateInstance(user);
    }
    auto* engineer = ItemOf<TVfhFennikUser>(c, panel, TVfhFennikUser::Engineer);
    engineer->Code = "777123";
    c->UpdateInstance(engineer);

    for (std::int32_t id = 1; id <= TVfhFennikPhoneNumberCallback::MaxNumberId; ++id) {
        auto* number = c->AddInstance(TVfhNativeDeviceItem::Create<TVfhFennikPhoneNumberCallback>(c, id, panel));
        number->Number = "790100000" + std::to_string(id);
        // Cycles through 0 to 3: six numbers get 1, 2, 3, 0, 1, 2.
        number->CallType = std::uint8_t(id % 4);
        c->UpdateInstance(number);
    }
    for (std::int32_t id = 1; id <= TVfhFennikPhoneNumberGsm::MaxNumberId; ++id) {
        auto* number = c->AddInstance(TVfhNativeDeviceItem::Create<TVfhFennikPhoneNumberGsm>(c, id, panel));
        number->Number = "7902000000" + std::to_string(id);
        // The two flags follow different periods so that numbers 1, 2, 3 and 6 show all four
        // combinations: priority only, neither, both, same operator only.
        number->EnableAlarmMessagesPriority = id % 2 == 1;
        number->SameOperator = id % 3 == 0;
        c->UpdateInstance(number);
    }

    panel->Account = 4321;
    panel->ArmGroupByCall = group;
    // Through numbers run on across sensors: sensor 1 has 1 to 3, so outputs 1 and 2 of sensor 2
    // are 4 and 5.
    panel->TriggerOutputByCall = output(2, 2);  // through number 5
    panel->ArmConfirmationOutput = output(2, 1);  // 4
    panel->CancelAlarmAutomatically = true;
    panel->SmsDailyLimit = 40;
    panel->CodePage = 2;
    panel->FirmwareUpdateUrl = "ftp://update.example/fennik";
    panel->RemoteUserCode = "112233";
    // The two protocols differ, so an exchange of the fields would be noticed.
    panel->EventsDelivery->AlarmProtocol = 1;
    panel->EventsDelivery->NonAlarmProtocol = 2;
    c->UpdateInstance(panel->EventsDelivery);
    panel->CommunicatorGsm->InternetProtocol = 1;
    panel->CommunicatorGsm->CloudServerName = "cloud.example";
    panel->CommunicatorGsm->Sim2->Login = "user";
    panel->CommunicatorGsm->Sim2->Enabled = true;
    // The communicator and its second SIM are objects of their own, each needing its own update
    // besides the panel's.
    c->UpdateInstance(panel->CommunicatorGsm);
    c->UpdateInstance(panel->CommunicatorGsm->Sim2);
    c->UpdateInstance(panel);
}

} // namespace Vek::FennikFilesSample
