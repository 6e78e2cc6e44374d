/*
 * Declares the data model of a Brenvic device: the device itself, its settings objects, its
 * numbered items and the small objects that link them. The device points to one group, one GSM and
 * one GPRS object; outputs, users and zones instead receive their device in the constructor. Links
 * such as a user's control of an output are separate objects with a pointer to each side. Default
 * construction leaves pointers null, and the Create and InitializeDefaults methods fill them
 * through a storage client.
 */
#pragma once
// The Brenvic panel classes (unit Vek.Hardware.Native.Brenvic.Application):
// a model-only set beside the Farrin model, one class for each Farrin class,
// with no metadata, pane, image, jobs, forms or file blocks. Nothing in the
// program makes them; they keep their defaults, which follow Farrin's.
#include <cstdint>
#include <string>

#include "Native/Conventional/Application/Devices.h"

namespace Vek {

// The unit name handed to VEK_CLASS_IN by the classes below; inline keeps it one object across the
// files that include this header.
inline constexpr const char* VfhBrenvicUnit = "Vek.Hardware.Native.Brenvic.Application";

// The initial values, 30, 30 and 10 seconds, equal those TVfhBrenvic::InitializeDefaults writes,
// so a bare object already has the default timings.
class TVfhBrenvicGroup : public TVfaObject {
    VEK_CLASS_IN(TVfhBrenvicGroup, TVfaObject, VfhBrenvicUnit)
public:
    TVfcDuration EntranceTimeout = MakeDuration(30, TVfcDurationUnits::Seconds);
    TVfcDuration ExitTimeout = MakeDuration(30, TVfcDurationUnits::Seconds);
    TVfcDuration ExtraTimeout = MakeDuration(10, TVfcDurationUnits::Seconds);
};

// A bare object has its switches off. InitializeDefaults of the device turns on the three SMS
// event flags and leaves SmsAccessEnabled off.
class TVfhBrenvicGsm : public TVfaObject {
    VEK_CLASS_IN(TVfhBrenvicGsm, TVfaObject, VfhBrenvicUnit)
public:
    bool AlarmEventFinishedBySms = false;
    bool AlarmEventStartedWithSms = false;
    bool NonAlarmEventFinishedBySms = false;
    std::uint8_t AlarmProtocol = 0;
    std::uint8_t NonAlarmProtocol = 0;
    bool SmsAccessEnabled = false;
    TVfcDuration TestPeriod{};
};

// Has two server places, each with an address and a name; the device defaults fill just the first
// address. A bare object is disabled with both ports 0.
class TVfhBrenvicGprs : public TVfaObject {
    VEK_CLASS_IN(TVfhBrenvicGprs, TVfaObject, VfhBrenvicUnit)
public:
    std::string AccessPoint;
    bool Enabled = false;
    std::string Login;
    bool PacketsAttribute = false;
    std::string Password;
    // Unsigned 16 bits, 0 to 65535: the default 55004 would not fit a signed field of that size.
    std::uint16_t Port = 0;
    // Signed, so a value with its top bit set reads as negative; compare such values as 32-bit
    // patterns, not by size.
    std::int32_t ServerAddress1 = 0;
    std::int32_t ServerAddress2 = 0;
    std::string ServerName1;
    std::string ServerName2;
    std::uint16_t ServerPort = 0;
    TVfcDuration TestPeriod{};
    TVfcDuration WaitTimeout{};
};

class TVfhBrenvic : public TVfhNativeDevice {
    VEK_CLASS_IN(TVfhBrenvic, TVfhNativeDevice, VfhBrenvicUnit)
public:
    // The same device type as Farrin: the classes share its descriptor.
    TVfhBrenvic() : TVfhNativeDevice(nullptr, 81) {}
    // Sets the type number and passes the client on, but creates nothing: the settings pointers
    // remain null until InitializeDefaults runs with a client.
    explicit TVfhBrenvic(TVfcStorageAbstractClient* client) : TVfhNativeDevice(client, 81) {}

    // The zero values from here on are those of a bare object. InitializeDefaults replaces some of
    // them, this one with 5 minutes.
    TVfcDuration AlarmEventCounterResetTime{};
    std::uint8_t ArmConfirmationType = 0;
    bool ButtonFireEnabled = false;
    bool ButtonPanicEnabled = false;
    bool CardReaderEnabled = false;
    bool CommunicatorMode = false;
    // Becomes 6 in InitializeDefaults.
    std::int32_t EventOverflowCounter = 0;
    TVfcDuration ExtraTimeout{};
    bool ExtraFlag = false;
    bool FireCommunicator = false;
    bool FullExitTimeout = false;
    // This pointer, Group and Gsm refer to objects the storage client owns. The class declares no
    // destructor to free them, and code that may meet a bare device has to test for null.
    TVfhBrenvicGprs* Gprs = nullptr;
    TVfhBrenvicGroup* Group = nullptr;
    TVfhBrenvicGsm* Gsm = nullptr;
    std::uint8_t InputTerminalResistanceType = 0;
    std::uint8_t InputSensivity = 0;
    bool KeyboardRegistered = false;
    bool PowerControl = false;
    bool RestoreEventsOnAlarmCancelEnabled = false;
    bool SlaveModuleRegistered = false;
    bool SystemEventCounterEnabled = false;
    // Becomes 3 hours in InitializeDefaults, against 5 minutes for the alarm counter.
    TVfcDuration SystemEventCounterResetTime{};
    std::uint8_t TestAlarmConfirmationType = 0;
    TVfcDuration TestAlarmTimeout{};
    std::uint8_t ZonesNumbering = 0;

    // A new device in the store with its whole default configuration.
    static TVfhBrenvic* Create(TVfcStorageAbstractClient* client);
    // Accepts a null client, in which case the plain fields are set and nothing is stored or
    // linked.
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
};

// Does not override InitializeDefaults, so Create runs the inherited one and then sets the
// reaction type.
class TVfhBrenvicOutput : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhBrenvicOutput, TVfhNativeDeviceItem, VfhBrenvicUnit)
public:
    TVfhBrenvicOutput() = default;
    // The argument order differs from the base, which takes the id second and the device last.
    TVfhBrenvicOutput(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id)
        : TVfhNativeDeviceItem(client, id, std::string(), device)
    {
    }
    TVfcDuration Duration{};
    bool Inversed = false;
    bool ReactionGroupType = false;
    std::uint8_t ReactionTroublesType = 0;
    std::uint8_t ReactionType = 0;
    std::uint8_t ReactionZonesType = 0;
    std::uint8_t SignalType = 0;

    // Stored, with the reaction type set as given.
    static TVfhBrenvicOutput* Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id,
                                     std::uint8_t reactionType);
};

// One pair of an output and a trouble type. The output has no list of its own, so reacting to
// three trouble types takes three of these objects.
class TVfhBrenvicOutputReactionTrouble : public TVfaObject {
    VEK_CLASS_IN(TVfhBrenvicOutputReactionTrouble, TVfaObject, VfhBrenvicUnit)
public:
    TVfhBrenvicOutput* Output = nullptr;
    std::uint8_t TroubleType = 0;
};

// Declared ahead because the link class below points to a zone before the zone class is defined; a
// pointer needs no more than the name.
class TVfhBrenvicZone;

// One pair of an output and a zone, built like the trouble link above. Both pointers start null
// and have to be set by whoever makes the pair.
class TVfhBrenvicOutputReactionZone : public TVfaObject {
    VEK_CLASS_IN(TVfhBrenvicOutputReactionZone, TVfaObject, VfhBrenvicUnit)
public:
    TVfhBrenvicOutput* Output = nullptr;
    TVfhBrenvicZone* Zone = nullptr;
};

// Adds one field and takes its constructors from the base, so it is built with the same arguments
// as other phone numbers.
class TVfhBrenvicPhoneNumberCallback : public TVfhNativeDevicePhoneNumber {
    VEK_CLASS_IN(TVfhBrenvicPhoneNumberCallback, TVfhNativeDevicePhoneNumber, VfhBrenvicUnit)
public:
    using TVfhNativeDevicePhoneNumber::TVfhNativeDevicePhoneNumber;
    std::uint8_t CallType = 0;
};

// Both flags start off, whichever inherited constructor is used.
class TVfhBrenvicPhoneNumberGsm : public TVfhNativeDevicePhoneNumber {
    VEK_CLASS_IN(TVfhBrenvicPhoneNumberGsm, TVfhNativeDevicePhoneNumber, VfhBrenvicUnit)
public:
    using TVfhNativeDevicePhoneNumber::TVfhNativeDevicePhoneNumber;
    bool EnableAlarmMessagesPriority = false;
    bool SameOperator = false;
};

// Four permissions and four notifications, each an independent flag that starts off; a new number
// allows and reports nothing until they are set.
class TVfhBrenvicPhoneNumberSms : public TVfhNativeDevicePhoneNumber {
    VEK_CLASS_IN(TVfhBrenvicPhoneNumberSms, TVfhNativeDevicePhoneNumber, VfhBrenvicUnit)
public:
    using TVfhNativeDevicePhoneNumber::TVfhNativeDevicePhoneNumber;
    bool AllowSmsArm = false;
    bool AllowSmsControl = false;
    bool AllowSmsDisarm = false;
    bool AllowSmsQuery = false;
    bool NotifyAlarmRestore = false;
    bool NotifyArmDisarm = false;
    bool NotifyCall = false;
    bool NotifySystem = false;
};

// Permissions start off in a bare object; InitializeDefaults then applies the rules shared with
// Farrin and stores the user.
class TVfhBrenvicUser : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhBrenvicUser, TVfhNativeDeviceItem, VfhBrenvicUnit)
public:
    TVfhBrenvicUser() = default;
    TVfhBrenvicUser(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id)
        : TVfhNativeDeviceItem(client, id, std::string(), device)
    {
    }
    bool AllowArm = false;
    bool AllowBurglaryAlarmCancel = false;
    bool AllowCommandMode = false;
    bool AllowDisarm = false;
    bool AllowFireAlarmCancel = false;
    bool AllowSystemAlarmCancel = false;
    bool AllowUnderDuressCode = false;
    // Codes are text and not numbers, so leading zeros are kept: "0012" and "12" differ.
    std::string CardCode;
    std::string Code;
    bool GroupControl = false;
    std::uint8_t OutputsControlType = 0;

    static TVfhBrenvicUser* Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
};

// One pair of a user and an output; a user who controls two outputs needs two of them.
class TVfhBrenvicUserOutputControl : public TVfaObject {
    VEK_CLASS_IN(TVfhBrenvicUserOutputControl, TVfaObject, VfhBrenvicUnit)
public:
    TVfhBrenvicOutput* Output = nullptr;
    TVfhBrenvicUser* User = nullptr;
};

// Base of the two attribute kinds. A zone points to this type, so it can hold either kind, and
// code has to check the class before it casts down.
class TVfhBrenvicZoneAttributes : public TVfaObject {
    VEK_CLASS_IN(TVfhBrenvicZoneAttributes, TVfaObject, VfhBrenvicUnit)
public:
    bool Extra = false;
};

class TVfhBrenvicZoneAttributesArm : public TVfhBrenvicZoneAttributes {
    VEK_CLASS_IN(TVfhBrenvicZoneAttributesArm, TVfhBrenvicZoneAttributes, VfhBrenvicUnit)
public:
    std::uint8_t ArmSignalType = 0;
};

// The kind a new zone receives from InitializeDefaults, with its three flags off.
class TVfhBrenvicZoneAttributesCommon : public TVfhBrenvicZoneAttributes {
    VEK_CLASS_IN(TVfhBrenvicZoneAttributesCommon, TVfhBrenvicZoneAttributes, VfhBrenvicUnit)
public:
    bool AllowForcedArm = false;
    bool AllowZoneBypass = false;
    bool EnableAlarmsOverflowCounter = false;
};

class TVfhBrenvicZone : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhBrenvicZone, TVfhNativeDeviceItem, VfhBrenvicUnit)
public:
    TVfhBrenvicZone() = default;
    TVfhBrenvicZone(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id)
        : TVfhNativeDeviceItem(client, id, std::string(), device)
    {
    }
    // Owned by the client. Null in a bare zone, and still null after InitializeDefaults with no
    // client.
    TVfhBrenvicZoneAttributes* Attributes = nullptr;
    // Starts at 12 in a bare zone; InitializeDefaults assigns VfhZoneTypeNoDelay.
    std::uint8_t ZoneType = 12;

    // Needs a client, because it ends in SetZoneType, which asserts one.
    static TVfhBrenvicZone* Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id,
                                   std::uint8_t zoneType);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // Use this to change the type of a stored zone. It passes through the Farrin rules with both
    // attribute classes, which a direct write to ZoneType would bypass.
    void SetZoneType(TVfcStorageAbstractClient* client, std::uint8_t value);
};

// Start-up registration: the class icon ids. Later calls do nothing.
void RegisterBrenvicModel();

} // namespace Vek
