/*
 * Writes a fixed set of known values into an existing panel and the objects that hang off it, so
 * that a test can compare what it reads back with data it knows. The panel's settings come first,
 * then the GSM communicator and its SIM cards, the zones, the users and the phone numbers.
 * Settings objects and zones are already there and are changed in place, while users and numbers
 * are created. Objects edited by plain assignment are handed to UpdateInstance one by one after
 * their fields are set.
 */
#pragma once
// A Quendral model a user would have filled in (every kind of item, settings
// off their defaults), for the family's tests and benchmarks.
#include <cstdint>
#include <string>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Quendral/Application/Quendral.h"

namespace Vek::QuendralSample {

// Fills a panel as a user would: settings, zones of both attribute kinds,
// users with phones, GSM numbers 2, 5 and 7, call-back numbers, SIM texts and
// servers by address and by name (inside the caller's transaction).
inline void Fill(TVfcStorageAbstractClient* c, TVfhQuendral* p)
{
    p->Account = 0x1234;
    p->AllowUserCodeChange = true;
    p->ButtonPanicEnabled = true;
    p->CardReaderEnabled = true;
    p->FastExitAllowed = true;
    p->InputTerminalResistanceType = 1;
    p->PowerCheckMode = 0;
    p->SmsEnabled = true;
    p->SmsLanguage = 3;
    p->SmsUsersCode = "ABC123";
    p->SystemAccountOnly = true;
    p->TestAlarmConfirmationType = 0;
    p->TestAlarmTimeout = MakeDuration(200, TVfcDurationUnits::Seconds);
    p->TestPeriodGsm = MakeDuration(95, TVfcDurationUnits::Minutes);
    p->KeyboardAlarmSoundDuration = MakeDuration(45, TVfcDurationUnits::Seconds);
    p->SystemEventCounterResetTime = MakeDuration(120, TVfcDurationUnits::Minutes);
    p->EventOverflowCounter = 42;
    p->Bridge->Handshake = MakeDuration(17, TVfcDurationUnits::Seconds);
    p->EventsDelivery->AlarmProtocol = 2;
    p->EventsDelivery->NonAlarmProtocol = 1;
    p->EventsDelivery->AlarmEventStartedWithSms = true;
    p->EventsDelivery->NonAlarmEventFinishedBySms = true;
    // Bridge and EventsDelivery are instances of their own, so each is passed to UpdateInstance
    // beside the panel.
    c->UpdateInstance(p);
    c->UpdateInstance(p->Bridge);
    c->UpdateInstance(p->EventsDelivery);

    auto* gsm = p->CommunicatorGsm;
    gsm->TestPeriodGprs = MakeDuration(600, TVfcDurationUnits::Seconds);
    gsm->WaitTimeout = MakeDuration(25, TVfcDurationUnits::Seconds);
    gsm->HeartBeatSendingType = 1;
    gsm->InternetProtocol = 1;
    gsm->ReturningToPreviousSim = true;
    gsm->Sim2->Enabled = true;
    gsm->Sim2->GprsAllowed = false;
    gsm->Sim1->AccessPoint = "internet.example";
    gsm->Sim1->Login = "user";
    gsm->Sim1->Password = "secret";
    gsm->Sim1->Server1Address = "10.0.0.5";
    // 40000 is above 32767, so a port read back as a signed 16-bit number would show up as -25536.
    gsm->Sim1->Server1Port = 40000;
    gsm->Sim1->Server2Address = "monitor.example.net";
    gsm->Sim2->Server1Address = "192.168.1.200";
    // The highest 16-bit port. Server2Address is not set for this SIM, so the port is set here
    // without an address.
    gsm->Sim2->Server2Port = 65535;
    c->UpdateInstance(gsm);
    c->UpdateInstance(gsm->Sim1);
    c->UpdateInstance(gsm->Sim2);

    // Matches on Id alone among the zones the client returns, so the client should hold one
    // Quendral panel. A missing Id gives null, and the results are dereferenced directly below:
    // zones 1 to 4 and 7 must exist beforehand.
    auto zone = [&](std::int32_t id) {
        for (TObject* o : c->GetInstances(TVfhQuendralZone::StaticClassInfo()))
            if (static_cast<TVfhQuendralZone*>(o)->Id == id) return static_cast<TVfhQuendralZone*>(o);
        return static_cast<TVfhQuendralZone*>(nullptr);
    };
    zone(1)->Name = "Кухня";
    zone(1)->SetZoneType(c, 10);
    zone(2)->SetZoneType(c, VfhZoneTypeArm);
    // The cast is unchecked, so Attributes is read only after SetZoneType has chosen the arm type.
    auto* arm = static_cast<TVfhQuendralZoneAttributesArm*>(zone(2)->Attributes);
    arm->AllowArm = true;
    arm->AllowSystemAlarmCancel = true;
    arm->ArmSignalType = 1;
    c->UpdateInstance(arm);
    zone(3)->SetZoneType(c, 0);
    auto* common = static_cast<TVfhQuendralZoneAttributesCommon*>(zone(3)->Attributes);
    common->AllowBypass = true;
    common->AllowForcedArm = true;
    c->UpdateInstance(common);
    zone(4)->SetZoneType(c, 20);
    zone(7)->Name = "Гараж";
    c->UpdateInstance(zone(7));
    c->DeleteInstance(zone(8));

    auto* first = TVfhQuendralUser::Create(c, 1, "Иванов", p);
    first->PhoneNumber->Number = "79001234567";
    first->PhoneNumber->SmsArmAllowed = true;
    first->PhoneNumber->SendEventsSystem = true;
    c->UpdateInstance(first->PhoneNumber);
    // User 2 is skipped and user 3 has an empty name, which gives a gap in the Ids and a nameless
    // user.
    auto* third = TVfhQuendralUser::Create(c, 3, "", p);
    third->PhoneNumber->SmsGetStateAllowed = false;
    third->PhoneNumber->AlarmCallBreak = true;
    c->UpdateInstance(third->PhoneNumber);

    std::int32_t n = 0;
    for (std::int32_t id : {2, 5, 7}) {
        auto* number = c->AddInstance(TVfhNativeDeviceItem::Create<TVfhQuendralPhoneNumberGsm>(c, id, p));
        number->Number = "7900000000" + std::to_string(id);
        // n counts the passes, not the Ids, and goes up in the next line. Ids 2 and 7 (n = 0 and
        // 2) get both flags true, Id 5 (n = 1) gets both false.
        number->EnableAlarmMessagesPriority = n % 2 == 0;
        number->SameOperator = n++ != 1;
        c->UpdateInstance(number);
    }
    for (std::int32_t id : {1, 6}) {
        auto* number = c->AddInstance(TVfhNativeDeviceItem::Create<TVfhQuendralPhoneNumberCallback>(c, id, p));
        // Id 1 gives 4951234510 and Id 6 gives 4951234560.
        number->Number = "49512345" + std::to_string(id) + "0";
        number->CallType = std::uint8_t(id == 1 ? 2 : 3);
        c->UpdateInstance(number);
    }
}

} // namespace Vek::QuendralSample
