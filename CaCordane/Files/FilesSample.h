/*
 * Fill turns a newly created panel into a sample whose settings and objects vary by number, so a
 * field lost or swapped in a file shows up as a difference. It relies on what the panel already
 * has, such as its groups, then adds modules before the zones, outputs and sensors that depend on
 * them. ById finds the objects to link and its results are used unchecked, so a step moved ahead
 * of the one that makes its object would go through a null pointer. Fields assigned directly are
 * followed by UpdateInstance, while setters given the client are not.
 */
#pragma once
// A fully populated Cordane configuration for the family's file tests and
// benchmark: every expansion module, all 64 zones, 65 users, radio sensors,
// remote controls with their keys, every kind of reaction and control link,
// phone numbers and holidays, and settings away from their defaults.
#include <cstdio>
#include <memory>
#include <string>

#include "Native/Cordane/Application/Cordane.h"

namespace Vek::CordaneFileSample {

template <class T>
T* ById(TVfcStorageAbstractClient& client, std::int32_t id)
{
    // The class must be exactly T, so an instance of a derived class is passed over even if its Id
    // matches. The class test also comes before the cast that reads Id.
    for (TObject* o : client.GetInstances(T::StaticClassInfo()))
        if (&o->GetClassInfo() == &T::StaticClassInfo() && static_cast<T*>(o)->Id == id) return static_cast<T*>(o);
    // Null means that no such object is stored; callers in Fill do not test for it.
    return nullptr;
}

// Fills the panel's store; call inside a transaction of the client.
inline void Fill(TVfcStorageAbstractClient& c, TVfhCordane* panel)
{
    using TExp = TVfhCordaneExpansion;
    panel->Ac220LossTimeout = MakeDuration(42, TVfcDurationUnits::Minutes);
    panel->Account = 0xBEEF;
    panel->AlarmEventCounterResetTime = MakeDuration(7, TVfcDurationUnits::Minutes);
    panel->EventOverflowCounter = 17;
    panel->SmsLanguage = 3;
    panel->SmsUsersCode = "123456";
    panel->TestPeriodGsm = MakeDuration(77, TVfcDurationUnits::Minutes);
    panel->Line->Enabled = true;
    panel->Line->DialType = 1;
    panel->Line->PstnAfterGsm = true;
    panel->EventsDelivery->AlarmProtocol = 1;
    panel->EventsDelivery->NonAlarmProtocol = 2;
    panel->EventsDelivery->AlarmEventStartedWithSms = true;
    panel->Schedule->Saturday = true;
    panel->Schedule->ArmDelay = MakeDuration(15, TVfcDurationUnits::Minutes);
    panel->Schedule->EnableUserEditingOfTime = false;
    // The line, delivery and schedule settings are objects of their own, so updating the panel
    // alone would not cover them.
    for (TObject* o : {static_cast<TObject*>(panel), static_cast<TObject*>(panel->Line),
                       static_cast<TObject*>(panel->EventsDelivery), static_cast<TObject*>(panel->Schedule)})
        c.UpdateInstance(o);

    auto* group3 = ById<TVfhCordaneGroup>(c, 3);
    group3->Name = "Склад";
    group3->AutomaticArmEnabled = true;
    group3->AutomaticArmTime = MakeDuration(1200, TVfcDurationUnits::Minutes);
    group3->Account = 4321;
    c.UpdateInstance(group3);
    c.AddInstance(std::make_unique<TVfhCordaneGroupsLinkage>(ById<TVfhCordaneGroup>(c, 1), group3));
    c.AddInstance(
        std::make_unique<TVfhCordaneGroupsLinkage>(ById<TVfhCordaneGroup>(c, 1), ById<TVfhCordaneGroup>(c, 4)));

    // A new panel already has keypad 1, so numbering starts at 2. Keypad 2 has no group, which
    // covers the empty reference; 3 and 4 take the group of their own number.
    for (std::int32_t id = 2; id <= 4; ++id) {
        auto* keypad = TExp::Create<TVfhCordaneExpansionJorral>(&c, panel, id);
        keypad->Group = id == 2 ? nullptr : ById<TVfhCordaneGroup>(c, id);
        keypad->Serial = "00:0C:18:AB:01:0" + std::to_string(id);
        c.UpdateInstance(keypad);
    }
    for (std::int32_t id = 1; id <= 4; ++id) TExp::Create<TVfhCordaneExpansionLormand>(&c, panel, id);
    for (std::int32_t id = 1; id <= 4; ++id) TExp::Create<TVfhCordaneExpansionMirvane>(&c, panel, id);
    for (std::int32_t id = 1; id <= 2; ++id) TExp::Create<TVfhCordaneExpansionPardel>(&c, panel, id);
    auto* ethernet = TExp::Create<TVfhCordaneExpansionKalvet>(&c, panel, 1);
    // A new module has port 30001, so a port that was not carried over would be noticed.
    ethernet->Port = 40001;
    ethernet->IpAddress = 0x0A00A8C0;
    ethernet->ServerName1 = "srv.example";
    c.UpdateInstance(ethernet);
    // Wired modules cover zones 5 to 36, the first receiver 37 to 64; the
    // second serves remote controls only.
    auto* receiver = TExp::Create<TVfhCordaneExpansionIstrin>(&c, panel, 1);
    receiver->SetUseOption(&c, 1);
    receiver->SetFirstZoneId(&c, 37);
    receiver->SetLastZoneId(&c, 64);
    auto* fobs = TExp::Create<TVfhCordaneExpansionIstrin>(&c, panel, 2);
    // NoZone at both ends leaves this receiver without a zone range.
    fobs->SetFirstZoneId(&c, TVfhCordaneExpansionIstrin::NoZone);
    fobs->SetLastZoneId(&c, TVfhCordaneExpansionIstrin::NoZone);
    // Module 1 is built into the panel, so the added one is number 2.
    auto* gsm2 = TExp::Create<TVfhCordaneExpansionNorvath>(&c, panel, 2);
    gsm2->InternetProtocol = 1;
    gsm2->SendHeartBeatBeforeEvent = true;
    gsm2->Sim2->AccessPoint = "internet";
    c.UpdateInstance(gsm2);
    c.UpdateInstance(gsm2->Sim2);

    for (std::int32_t id = 5; id <= 64; ++id) {
        // Multiples of 7 become arm zones. For the others the remainder by 22 is the type, with 17
        // put in place of 16: zone 23 gets type 1, and zones 16, 38 and 60 get 17.
        const std::uint8_t type =
            id % 7 == 0 ? VfhZoneTypeArm : static_cast<std::uint8_t>(id % 22 == 16 ? 17 : id % 22);
        // Zones go round the four groups: 5 falls in group 2, 7 in group 4 and 8 in group 1.
        TVfhCordaneZone::Create(&c, ById<TVfhCordaneGroup>(c, 1 + id % 4), id, type, "Зона " + std::to_string(id));
    }
    // The cast holds because 7 is a multiple of 7, so the loop above made this an arm zone.
    // Changing that rule means choosing another zone here.
    auto* arm = static_cast<TVfhCordaneZoneAttributesArm*>(ById<TVfhCordaneZone>(c, 7)->Attributes);
    arm->AllowDisarm = true;
    arm->ArmSignalType = 1;
    c.UpdateInstance(arm);

    for (std::int32_t id = 1; id <= TVfhCordaneTraits::OrdinaryUsers; ++id) {
        auto* user = TVfhCordaneUser::Create(&c, panel, id, "Польз. " + std::to_string(id));
        // Codes are distinct six-digit numbers: user 1 has 100007, user 2 has 100014.
        user->Code = std::to_string(100000 + id * 7);
        user->AllowSystemAlarmCancel = id % 2 == 0;
        c.UpdateInstance(user);
        // User 39 is given output 40 and user 42 wraps round to output 3. A user divisible by both
        // 3 and 5, such as 15, gets an output and a group.
        if (id % 3 == 0) {
            user->SetOutputsControlType(&c, vfhListOnlyListed);
            c.AddInstance(
                std::make_unique<TVfhCordaneUserOutputControl>(user, ById<TVfhCordaneOutput>(c, 1 + id % 40)));
        }
        if (id % 5 == 0)
            c.AddInstance(std::make_unique<TVfhCordaneUserGroupControl>(user, ById<TVfhCordaneGroup>(c, 2)));
    }

    auto* siren = ById<TVfhCordaneOutput>(c, 5);
    siren->SetReactionZonesType(&c, vfhListAllButListed);
    c.AddInstance(std::make_unique<TVfhCordaneOutputReactionZone>(siren, ById<TVfhCordaneZone>(c, 12)));
    auto* trouble = ById<TVfhCordaneOutput>(c, 3);
    trouble->SetReactionTroublesType(&c, vfhListOnlyListed);
    // Type 2 is stored in a file as code 14, so this list also exercises the conversion between
    // the two.
    for (std::uint8_t type : {0, 2, 8, 12})
        c.AddInstance(std::make_unique<TVfhCordaneOutputReactionTrouble>(trouble, type));
    auto* relay = ById<TVfhCordaneOutput>(c, 9);
    relay->Name = "Ворота";
    relay->Duration = MakeDuration(25, TVfcDurationUnits::Seconds);
    relay->Inversed = true;
    c.UpdateInstance(relay);

    for (std::int32_t id = 1; id <= 40; ++id) {
        auto* sensor = TVfhCordaneSensor::Create(&c, id, 120, panel);
        // Two sensors share a zone: 1 and 2 go to zone 37, 39 and 40 to zone 56, all inside the
        // first receiver's range.
        sensor->SetZone(&c, ById<TVfhCordaneZone>(c, 37 + (id - 1) / 2));
        char serial[32];
        std::snprintf(serial, sizeof serial, "AA:BB:CC:00:00:%02X", static_cast<unsigned>(id));
        sensor->Serial = serial;
        c.UpdateInstance(sensor);
    }
    for (std::int32_t id = 1; id <= 20; ++id) {
        auto* remote = TVfhCordaneRemoteControl::Create(&c, id, 131, panel);
        // Adding 10 keeps the last pair at two digits, from 11 to 30.
        remote->Serial = "11:22:33:44:55:" + std::to_string(10 + id);
        c.UpdateInstance(remote);
    }
    // The keys were made along with their remote controls, so they are looked up here, not
    // created.
    for (TObject* o : c.GetInstances(TVfhCordaneRemoteControlKey::StaticClassInfo())) {
        auto* key = static_cast<TVfhCordaneRemoteControlKey*>(o);
        // The remainder keeps actions within 0 to 11; a file with action 12 is refused. Key 4 of
        // remote 1 gives 13 % 12 = 1.
        key->SetAction(&c, static_cast<std::uint8_t>(
                               (key->Id * 3 + static_cast<TVfhCordaneRemoteControl*>(key->Device)->Id) % 12));
        if (key->Action == 1 || key->Action == 2) {
            // Key numbers double as group numbers here, so key 4 acts on group 4.
            key->ActionSource = ById<TVfhCordaneGroup>(c, key->Id);
            c.UpdateInstance(key);
        }
    }

    for (std::int32_t id = 1; id <= 8; ++id) {
        auto* gsm = c.AddInstance(TVfhNativeDeviceItem::Create<TVfhCordanePhoneNumberGsm>(&c, id, panel));
        gsm->Number = "+7900000000" + std::to_string(id);
        gsm->SameOperator = id % 2 == 1;
        c.UpdateInstance(gsm);
    }
    for (std::int32_t id = 1; id <= 6; ++id) {
        auto* callback = c.AddInstance(TVfhNativeDeviceItem::Create<TVfhCordanePhoneNumberCallback>(&c, id, panel));
        callback->Number = "+790000001" + std::to_string(id);
        // Call types run 1, 2, 3, 0, 1, 2, so all four values occur.
        callback->CallType = static_cast<std::uint8_t>(id % 4);
        c.UpdateInstance(callback);
    }
    for (std::int32_t id = 1; id <= 4; ++id) {
        auto* sms = c.AddInstance(TVfhNativeDeviceItem::Create<TVfhCordanePhoneNumberSms>(&c, id, panel));
        sms->Number = "+790000002" + std::to_string(id);
        sms->SmsDisarmAllowed = true;
        c.UpdateInstance(sms);
        auto* line = c.AddInstance(TVfhNativeDeviceItem::Create<TVfhCordanePhoneNumberLine>(&c, id, panel));
        line->Number = "8w495123456" + std::to_string(id);
        line->EnableAlarmMessagesPriority = id == 2;
        c.UpdateInstance(line);
    }
    for (std::int32_t id = 1; id <= 16; ++id) {
        auto* holiday = c.AddInstance(std::make_unique<TVfhCordaneScheduleHoliday>(id, panel->Schedule));
        holiday->Month = static_cast<std::uint8_t>(1 + (id - 1) % 12);
        holiday->Day = static_cast<std::uint8_t>(id == 16 ? 31 : id);
        // Without this, holiday 16 would fall on day 31 of month 4, which has 30 days.
        if (id == 16) holiday->Month = 12;
        c.UpdateInstance(holiday);
    }
}

} // namespace Vek::CordaneFileSample
