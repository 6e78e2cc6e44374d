#pragma once
// The domain model of the Quendral GSM control panel, device type 265 (unit
// Vek.Hardware.Native.Quendral.Application): the panel with its settings, the
// built-in GSM/GPRS communicator with two SIM cards and their servers, the
// bridge and event-delivery settings, eight zones, up to four users informed
// by SMS, eight GSM numbers and six call-back numbers. It has no groups,
// outputs or expansion modules.
//
// The zones, their attributes and the phone numbers are the shared panel
// shapes (Panels.h) over TVfhQuendralTraits, which names only what the panel
// has; the panel, its communicator, SIM cards and bridge, and the users with
// their phone-number object are the family's own.
#include <cstdint>
#include <string>

#include "Native/Conventional/Application/Panels.h"

namespace Vek {

class TVfhQuendral;
class TVfhQuendralEventsDelivery;
class TVfhQuendralPhoneNumberCallback;
class TVfhQuendralPhoneNumberGsm;
class TVfhQuendralUser;
class TVfhQuendralZone;
class TVfhQuendralZoneAttributes;
class TVfhQuendralZoneAttributesArm;
class TVfhQuendralZoneAttributesCommon;

struct TVfhQuendralTraits {
    using Panel = TVfhQuendral;
    using EventsDelivery = TVfhQuendralEventsDelivery;
    using PhoneNumberCallback = TVfhQuendralPhoneNumberCallback;
    using PhoneNumberGsm = TVfhQuendralPhoneNumberGsm;
    using User = TVfhQuendralUser;
    using Zone = TVfhQuendralZone;
    using ZoneAttributes = TVfhQuendralZoneAttributes;
    using ZoneAttributesArm = TVfhQuendralZoneAttributesArm;
    using ZoneAttributesCommon = TVfhQuendralZoneAttributesCommon;
    // No groups: a zone's group reference stays unset and unregistered.
    using Group = TVfaObject;

    static constexpr const char* Unit = "Vek.Hardware.Native.Quendral.Application";
    static constexpr std::uint16_t PanelTypeId = 265;
    static constexpr std::int32_t PanelZones = 8;
    static constexpr std::int32_t Users = 4;
    static constexpr bool HasGroups = false;
    static constexpr bool HasExpansions = false;
    static constexpr const char* ZoneTypeCaption = "Тип зоны";
    // "Пожарная" to "Неисправность".
    static constexpr std::uint8_t ZoneTypesOffered = 21;
    // Phone numbers are kept as their digits, without a '+'.
    static constexpr bool PhoneDigitsOnly = true;
};

#define VFH_QUENDRAL_CLASS(Cls, Parent) VEK_CLASS_IN(Cls, Parent, TVfhQuendralTraits::Unit)

class TVfhQuendralEventsDelivery : public TVfhPanelEventsDeliveryBase {
    VFH_QUENDRAL_CLASS(TVfhQuendralEventsDelivery, TVfaObject)
};

class TVfhQuendralBridge : public TVfaObject {
    VFH_QUENDRAL_CLASS(TVfhQuendralBridge, TVfaObject)
public:
    // 1 "Тормин"; 0 "Режим ППК" is what a panel without a bridge code reads as.
    std::uint8_t Protocol = 1;
    TVfcDuration Handshake = MakeDuration(10, TVfcDurationUnits::Seconds);
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// One SIM card with its two servers; its Caption is "SIM1" or "SIM2".
class TVfhQuendralCommunicatorGsmSimCard : public TVfhPanelExpansionNorvathSimBase {
    VFH_QUENDRAL_CLASS(TVfhQuendralCommunicatorGsmSimCard, TVfaDomainObject)
public:
    static constexpr std::uint16_t DefaultPort = 30001;
    using TVfhPanelExpansionNorvathSimBase::TVfhPanelExpansionNorvathSimBase;
    std::string Server1Address;
    std::string Server2Address;
    std::uint16_t Server1Port = DefaultPort;
    std::uint16_t Server2Port = DefaultPort;
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    // A numeric address in any of its short forms is kept dotted, as the
    // panel holds it and gives it back.
    void WriteServer1Address(TObject* client, const TVfcDataContainer& value);
    void WriteServer2Address(TObject* client, const TVfcDataContainer& value);
};

class TVfhQuendralCommunicatorGsm : public TVfhNativeDeviceItemCommunicatorGsm {
    VFH_QUENDRAL_CLASS(TVfhQuendralCommunicatorGsm, TVfhNativeDeviceItemCommunicatorGsm)
public:
    using TVfhNativeDeviceItemCommunicatorGsm::TVfhNativeDeviceItemCommunicatorGsm;
    bool Enabled = true;
    std::uint8_t HeartBeatSendingType = 0;
    std::uint8_t InternetProtocol = 0;
    bool ReturningToPreviousSim = false;
    bool SendHeartBeatBeforeEvent = false;
    TVfhQuendralCommunicatorGsmSimCard* Sim1 = nullptr;
    TVfhQuendralCommunicatorGsmSimCard* Sim2 = nullptr;
    TVfcDuration TestPeriodGprs = MakeDuration(90, TVfcDurationUnits::Seconds);
    TVfcDuration WaitTimeout = MakeDuration(10, TVfcDurationUnits::Seconds);
    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhQuendral : public TVfhNativeDevice {
    VFH_QUENDRAL_CLASS(TVfhQuendral, TVfhNativeDevice)
public:
    TVfhQuendral() : TVfhNativeDevice(nullptr, TVfhQuendralTraits::PanelTypeId) {}
    explicit TVfhQuendral(TVfcStorageAbstractClient* client)
        : TVfhNativeDevice(client, TVfhQuendralTraits::PanelTypeId)
    {
    }

    TVfcDuration Ac220LossTimeout = MakeDuration(15, TVfcDurationUnits::Minutes);
    TVfcDuration AlarmEventCounterResetTime = MakeDuration(5, TVfcDurationUnits::Minutes);
    bool AllowUserCodeChange = false;
    std::uint8_t ArmConfirmationType = 1;
    bool ButtonFireEnabled = false;
    bool ButtonPanicEnabled = false;
    bool CardReaderEnabled = false;
    TVfhQuendralCommunicatorGsm* CommunicatorGsm = nullptr;
    std::int32_t EventOverflowCounter = 6;
    TVfhQuendralEventsDelivery* EventsDelivery = nullptr;
    bool FastExitAllowed = false;
    bool FullExitTimeout = true;
    std::uint8_t InputTerminalResistanceType = 0;
    std::uint8_t InputSensivity = 0;
    TVfcDuration KeyboardAlarmSoundDuration = MakeDuration(0, TVfcDurationUnits::Seconds);
    TVfhQuendralBridge* Bridge = nullptr;
    bool NearAlarmEventEnabled = false;
    std::uint8_t PowerCheckMode = 1;
    bool RearmAfterRemoteControlDisarm = false;
    bool RestoreEventsOnAlarmCancelEnabled = false;
    TVfcDuration SensorTroublesSendDelay = MakeDuration(5, TVfcDurationUnits::Minutes);
    bool SmsEnabled = false;
    bool SmsDisarmProtected = false;
    std::uint8_t SmsLanguage = 2;
    std::string SmsUsersCode = "213046";
    bool SystemAccountOnly = false;
    bool SystemEventCounterEnabled = true;
    TVfcDuration SystemEventCounterResetTime = MakeDuration(3, TVfcDurationUnits::Hours);
    std::uint8_t TestAlarmConfirmationType = 1;
    TVfcDuration TestAlarmTimeout = MakeDuration(30, TVfcDurationUnits::Seconds);
    TVfcDuration TestPeriodGsm = MakeDuration(180, TVfcDurationUnits::Minutes);

    // A new panel in the store with the whole default configuration.
    static TVfhQuendral* Create(TVfcStorageAbstractClient* client);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhQuendralZoneAttributes : public TVfaObject {
    VFH_QUENDRAL_CLASS(TVfhQuendralZoneAttributes, TVfaObject)
};
class TVfhQuendralZoneAttributesArm : public TVfhPanelZoneAttributesArmT<TVfhQuendralZoneAttributes> {
    VFH_QUENDRAL_CLASS(TVfhQuendralZoneAttributesArm, TVfhQuendralZoneAttributes)
};
class TVfhQuendralZoneAttributesCommon : public TVfhPanelZoneAttributesCommonT<TVfhQuendralZoneAttributes> {
    VFH_QUENDRAL_CLASS(TVfhQuendralZoneAttributesCommon, TVfhQuendralZoneAttributes)
};

// Zones 1 to 8 of the panel; type 11 carries arm attributes, every other type
// common ones.
class TVfhQuendralZone : public TVfhPanelZoneT<TVfhQuendralTraits> {
    VFH_QUENDRAL_CLASS(TVfhQuendralZone, TVfhNativeDeviceItem)
public:
    using TVfhPanelZoneT::TVfhPanelZoneT;
};

class TVfhQuendralPhoneNumberGsm : public TVfhPanelPhoneNumberGsmT<TVfhQuendralTraits> {
    VFH_QUENDRAL_CLASS(TVfhQuendralPhoneNumberGsm, TVfhNativeDevicePhoneNumber)
public:
    using TVfhPanelPhoneNumberGsmT::TVfhPanelPhoneNumberGsmT;
};

class TVfhQuendralPhoneNumberCallback : public TVfhPanelPhoneNumberCallbackT<TVfhQuendralTraits> {
    VFH_QUENDRAL_CLASS(TVfhQuendralPhoneNumberCallback, TVfhNativeDevicePhoneNumber)
public:
    using TVfhPanelPhoneNumberCallbackT::TVfhPanelPhoneNumberCallbackT;
};

// A user's own phone number and what the panel tells and allows it by SMS.
class TVfhQuendralUserPhoneNumber : public TVfaObject {
    VFH_QUENDRAL_CLASS(TVfhQuendralUserPhoneNumber, TVfaObject)
public:
    bool AlarmCallBreak = false;
    std::string Number;
    bool SendEventsAlarmRestore = false;
    bool SendEventsArmDisarm = false;
    bool SendEventsSystem = false;
    bool SmsArmAllowed = false;
    bool SmsDisarmAllowed = false;
    bool SmsManagementAllowed = false;
    bool SmsGetStateAllowed = true;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// Users 1 to 4 (keyholders), each with its phone number.
class TVfhQuendralUser : public TVfhNativeDeviceItem {
    VFH_QUENDRAL_CLASS(TVfhQuendralUser, TVfhNativeDeviceItem)
public:
    TVfhQuendralUser() = default;
    TVfhQuendralUser(TVfcStorageAbstractClient* client, std::int32_t id, std::string name, TVfhNativeDevice* device)
        : TVfhNativeDeviceItem(client, id, std::string(), device), Name(std::move(name))
    {
    }

    std::string Name;
    TVfhQuendralUserPhoneNumber* PhoneNumber = nullptr;

    // Stored with a new phone number; an empty name takes the default caption.
    static TVfhQuendralUser* Create(TVfcStorageAbstractClient* client, std::int32_t id, std::string name,
                                    TVfhNativeDevice* device);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
};

// Registers the metadata of every Quendral class in a pane's catalogue (the
// device model classes must be registered before), in the pane's order.
void RegisterQuendralMetadata(TVfcMetadataCatalogue& catalogue);

// Start-up registration of the model unit: the class icon ids. Later calls
// do nothing.
void RegisterQuendralModel();

} // namespace Vek
