#pragma once
// The domain model of the Farrin GSM control panel (device type 81, unit
// Vek.Hardware.Native.Farrin.Application): the panel with its one group and
// its GSM and GPRS settings, outputs with their trouble and zone reactions,
// three kinds of phone numbers, users with the outputs they control, and
// zones with attribute objects by zone type.
//
// The classes name their attributes otherwise than the shared panel shapes
// (Panels.h), so they are the family's own; the rules they share with the
// other panels (list kinds, user codes, captions, recomputed editors) come
// from Panels.h. Make objects with the classes' Create functions: they store
// the new object through the client and give it its defaults.
#include <cstdint>
#include <string>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Conventional/Application/Panels.h"

namespace Vek {

class TVfhFarrin;
class TVfhFarrinOutput;
class TVfhFarrinUser;
class TVfhFarrinZone;
class TVfhFarrinZoneAttributes;

inline constexpr const char* VfhFarrinUnit = "Vek.Hardware.Native.Farrin.Application";

// The Farrin model's capacities and codes.
namespace VfhFarrin {
inline constexpr std::uint16_t TypeId = 81;
inline constexpr std::int32_t Zones = 6;           // 4-6 only with the slave module
inline constexpr std::int32_t PanelZones = 3;
inline constexpr std::int32_t Outputs = 3;
inline constexpr std::int32_t Users = 10;
inline constexpr std::int32_t Admin = 9;
inline constexpr std::int32_t Engineer = 10;
inline constexpr std::int32_t CallbackNumbers = 11;
inline constexpr std::int32_t GsmNumbers = 12;
inline constexpr std::int32_t SmsNumbers = 4;
inline constexpr std::uint8_t TroubleTypeCount = 8;
inline constexpr std::uint8_t ReactionTypeCount = 5;
inline constexpr std::uint8_t ReactionBeacon = 3;  // "Маяк"

// Reaction classes: 0 no list, 1 troubles, 2 group only, 3 zones and group.
std::uint8_t ReactionClass(std::uint8_t reactionType) noexcept;
const std::vector<std::string>& ReactionTypeCaptions();
const std::vector<std::string>& TroubleTypeCaptions();
const std::vector<std::string>& CallTypeCaptions();
const std::vector<std::string>& SignalTypeCaptions();
// The zone types the zone-type list offers, in its order.
const std::vector<std::uint8_t>& OfferedZoneTypes();

inline constexpr const char* SPhoneNumberWrong =
    "Неправильный номер телефона. Он должен начинаться с \"+\", за которым следуют не менее десяти цифр";
// Empty when the number is empty or '+' and at least ten digits.
std::string CheckPhoneNumber(const std::string& number);
} // namespace VfhFarrin

// ---------------------------------------------------------------- settings objects

class TVfhFarrinEventSource : public TVfhEventSource {
    VEK_CLASS_IN(TVfhFarrinEventSource, TVfhEventSource, VfhFarrinUnit)
public:
    using TVfhEventSource::TVfhEventSource;
    // Sets the class defaults.
    virtual void InitializeDefaults(TVfcStorageAbstractClient* client);

    // A new settings object of class T with its defaults, stored.
    template <class T>
    static T* Create(TVfcStorageAbstractClient* client, std::string caption)
    {
        auto object = std::make_unique<T>(client, std::move(caption));
        object->InitializeDefaults(client);
        return client->AddInstance(std::move(object));
    }

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

class TVfhFarrinGroup : public TVfhFarrinEventSource {
    VEK_CLASS_IN(TVfhFarrinGroup, TVfhFarrinEventSource, VfhFarrinUnit)
public:
    using TVfhFarrinEventSource::TVfhFarrinEventSource;
    TVfcDuration EntranceTimeout = MakeDuration(30, TVfcDurationUnits::Seconds);
    TVfcDuration ExitTimeout = MakeDuration(30, TVfcDurationUnits::Seconds);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

class TVfhFarrinGsm : public TVfhFarrinEventSource {
    VEK_CLASS_IN(TVfhFarrinGsm, TVfhFarrinEventSource, VfhFarrinUnit)
public:
    using TVfhFarrinEventSource::TVfhFarrinEventSource;
    bool AlarmEventFinishedBySms = true;
    bool AlarmEventStartedWithSms = true;
    std::uint8_t AlarmProtocol = 0;
    bool NonAlarmEventFinishedBySms = true;
    std::uint8_t NonAlarmProtocol = 0;
    bool SmsAccessEnabled = false;
    std::string SmsAccessCode = "213046";
    bool SmsDisarmProtection = true;
    TVfcDuration TestPeriod{};
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

class TVfhFarrinGprs : public TVfhFarrinEventSource {
    VEK_CLASS_IN(TVfhFarrinGprs, TVfhFarrinEventSource, VfhFarrinUnit)
public:
    using TVfhFarrinEventSource::TVfhFarrinEventSource;
    std::string AccessPoint;
    bool Enabled = true;
    std::string Login;
    bool PacketsAttribute = false;
    std::string Password;
    std::uint16_t Port = 55004;
    std::int32_t ServerAddress1 = 0x0101A8C0;  // 192.168.1.1, first octet lowest
    std::int32_t ServerAddress2 = 0;
    std::string ServerName1;
    std::string ServerName2;
    std::uint16_t ServerPort = 55004;
    TVfcDuration TestPeriod = MakeDuration(10, TVfcDurationUnits::Seconds);
    TVfcDuration WaitTimeout = MakeDuration(10, TVfcDurationUnits::Seconds);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

// ---------------------------------------------------------------- panel

class TVfhFarrin : public TVfhNativeDevice {
    VEK_CLASS_IN(TVfhFarrin, TVfhNativeDevice, VfhFarrinUnit)
public:
    TVfhFarrin() : TVfhNativeDevice(nullptr, VfhFarrin::TypeId) {}
    explicit TVfhFarrin(TVfcStorageAbstractClient* client) : TVfhNativeDevice(client, VfhFarrin::TypeId) {}

    TVfcDuration AlarmEventCounterResetTime = MakeDuration(5, TVfcDurationUnits::Minutes);
    std::uint8_t ArmConfirmationType = 0;
    bool ButtonFireEnabled = true;
    bool ButtonPanicEnabled = true;
    bool CardReaderEnabled = true;
    bool CommunicatorMode = false;
    std::int32_t EventOverflowCounter = 6;
    bool FireCommunicator = false;
    bool FullExitTimeout = true;
    TVfhFarrinGprs* Gprs = nullptr;
    TVfhFarrinGroup* Group = nullptr;
    TVfhFarrinGsm* Gsm = nullptr;
    std::uint8_t InputTerminalResistanceType = 0;
    std::uint8_t InputSensivity = 0;
    bool KeyboardRegistered = false;
    bool PowerControl = false;
    bool RestoreEventsOnAlarmCancelEnabled = false;
    bool SlaveModuleRegistered = false;
    bool SystemEventCounterEnabled = true;
    TVfcDuration SystemEventCounterResetTime = MakeDuration(3, TVfcDurationUnits::Hours);
    std::uint8_t TestAlarmConfirmationType = 0;
    TVfcDuration TestAlarmTimeout = MakeDuration(30, TVfcDurationUnits::Seconds);
    std::uint8_t ZonesNumbering = 0;

    // A new panel in the store with the whole default configuration.
    static TVfhFarrin* Create(TVfcStorageAbstractClient* client);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // Clearing the flag deletes the zones above 3; the same value records nothing.
    void SetSlaveModuleRegistered(TVfcStorageAbstractClient* client, bool value);

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

    // The accessors and editor callbacks the metadata names.
    void WriteSlaveModuleRegistered(TObject* client, const TVfcDataContainer& value);
};

// ---------------------------------------------------------------- outputs

class TVfhFarrinOutput : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhFarrinOutput, TVfhNativeDeviceItem, VfhFarrinUnit)
public:
    TVfhFarrinOutput() = default;
    TVfhFarrinOutput(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id)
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

    // Stored, with the reaction type set as given; what the type does not
    // keep takes the value a read of the panel leaves it (VfhSettleUnkept).
    static TVfhFarrinOutput* Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id,
                                    std::uint8_t reactionType);
    // What the panel keeps of an output of the reaction type
    // (VfhMeta::TVfhOutputKept).
    static std::uint8_t Kept(std::uint8_t reactionType);
    // Brings the selections in line with the reaction type's class.
    void SetReactionType(TVfcStorageAbstractClient* client, std::uint8_t value);
    // 0 and 3 delete the output's records of the list.
    void SetReactionTroublesType(TVfcStorageAbstractClient* client, std::uint8_t value);
    void SetReactionZonesType(TVfcStorageAbstractClient* client, std::uint8_t value);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // "nn:ss, <signal>[, Инверсия]"; empty for a beacon.
    std::string GetDescription() const;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

    // The accessors and editor callbacks the metadata names.
    void WriteReactionType(TObject* client, const TVfcDataContainer& value);
    void WriteReactionTroublesType(TObject* client, const TVfcDataContainer& value);
    void WriteReactionZonesType(TObject* client, const TVfcDataContainer& value);
    void ReadDescription(TObject* client, TVfcDataContainer& value);
    static TVfcEditor* DurationEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

class TVfhFarrinOutputReactionTrouble : public TVfaObject {
    VEK_CLASS_IN(TVfhFarrinOutputReactionTrouble, TVfaObject, VfhFarrinUnit)
public:
    TVfhFarrinOutputReactionTrouble() = default;
    TVfhFarrinOutputReactionTrouble(TVfhFarrinOutput* output, std::uint8_t troubleType)
        : Output(output), TroubleType(troubleType)
    {
    }
    TVfhFarrinOutput* Output = nullptr;
    std::uint8_t TroubleType = 0;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

class TVfhFarrinOutputReactionZone : public TVfaObject {
    VEK_CLASS_IN(TVfhFarrinOutputReactionZone, TVfaObject, VfhFarrinUnit)
public:
    TVfhFarrinOutputReactionZone() = default;
    TVfhFarrinOutputReactionZone(TVfhFarrinOutput* output, TVfhFarrinZone* zone) : Output(output), Zone(zone) {}
    TVfhFarrinOutput* Output = nullptr;
    TVfhFarrinZone* Zone = nullptr;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

// A pulse output works 0 to 250 s, a following one ("Следование") not at all.
class TVfhFarrinOutputDurationEditor : public TVfhEditorRecomputedT<TVfcEditorDuration> {
    VEK_CLASS_IN(TVfhFarrinOutputDurationEditor, TVfcEditorDuration, VfhFarrinUnit)
public:
    TVfhFarrinOutputDurationEditor(TObject* client, TVfcDuration upperBound, TVfhFarrinOutput* output);
    void Recompute() override;

private:
    TVfcDuration FUpperBound;
};

// ---------------------------------------------------------------- phone numbers

// A Farrin number class: its Id range, and the number validation of all three.
template <std::int32_t MaxId>
class TVfhFarrinPhoneNumberT : public TVfhNativeDevicePhoneNumber {
public:
    static constexpr std::int32_t MaxNumberId = MaxId;
    TVfhFarrinPhoneNumberT() = default;
    TVfhFarrinPhoneNumberT(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id)
        : TVfhNativeDevicePhoneNumber(client, id, std::string(), device)
    {
    }
    static void RegisterNumberAttributes(TVfcMetadataClass* c, const char* mask);
};

class TVfhFarrinPhoneNumberCallback : public TVfhFarrinPhoneNumberT<VfhFarrin::CallbackNumbers> {
    VEK_CLASS_IN(TVfhFarrinPhoneNumberCallback, TVfhNativeDevicePhoneNumber, VfhFarrinUnit)
public:
    using TVfhFarrinPhoneNumberT::TVfhFarrinPhoneNumberT;
    std::uint8_t CallType = 0;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

class TVfhFarrinPhoneNumberGsm : public TVfhFarrinPhoneNumberT<VfhFarrin::GsmNumbers> {
    VEK_CLASS_IN(TVfhFarrinPhoneNumberGsm, TVfhNativeDevicePhoneNumber, VfhFarrinUnit)
public:
    using TVfhFarrinPhoneNumberT::TVfhFarrinPhoneNumberT;
    bool EnableAlarmMessagesPriority = false;
    bool SameOperator = false;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

class TVfhFarrinPhoneNumberSms : public TVfhFarrinPhoneNumberT<VfhFarrin::SmsNumbers> {
    VEK_CLASS_IN(TVfhFarrinPhoneNumberSms, TVfhNativeDevicePhoneNumber, VfhFarrinUnit)
public:
    using TVfhFarrinPhoneNumberT::TVfhFarrinPhoneNumberT;
    bool AllowSmsArm = false;
    bool AllowSmsControl = false;
    bool AllowSmsDisarm = false;
    bool AllowSmsQuery = false;
    bool NotifyAlarmRestore = false;
    bool NotifyArmDisarm = false;
    bool NotifyCall = false;
    bool NotifySystem = false;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

// ---------------------------------------------------------------- users

class TVfhFarrinUser : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhFarrinUser, TVfhNativeDeviceItem, VfhFarrinUnit)
public:
    TVfhFarrinUser() = default;
    TVfhFarrinUser(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id)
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
    bool AllowZonesBypass = false;
    std::string CardCode;
    std::string Code;
    bool GroupControl = false;
    std::uint8_t OutputsControlType = 0;
    // Where a code read hidden lies in the base image (DeviceImages.h).
    TVfhRecordSlot CodeSlot;
    TVfhRecordSlot* HiddenCodeSlot() noexcept override { return &CodeSlot; }

    // Stored, with the defaults of its number.
    static TVfhFarrinUser* Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    std::string DefaultCode() const override;
    // 0 and 3 delete the user's output-control records.
    void SetOutputsControlType(TVfcStorageAbstractClient* client, std::uint8_t value);
    // The code message against the other users of the same device.
    static void ValidateCode(TObject* client, TObject* instance, std::string& text);

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

    // The editor callbacks the metadata names.
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
    static TVfcEditor* RightEditor(TObject*, TObject*, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* ControlKindEditor(TObject*, TObject*, TObject* instance, const TVfcMetadataAttribute*);
};

class TVfhFarrinUserOutputControl : public TVfaObject {
    VEK_CLASS_IN(TVfhFarrinUserOutputControl, TVfaObject, VfhFarrinUnit)
public:
    TVfhFarrinUserOutputControl() = default;
    TVfhFarrinUserOutputControl(TVfhFarrinUser* user, TVfhFarrinOutput* output) : Output(output), User(user) {}
    TVfhFarrinOutput* Output = nullptr;
    TVfhFarrinUser* User = nullptr;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

// ---------------------------------------------------------------- zones

class TVfhFarrinZoneAttributes : public TVfaObject {
    VEK_CLASS_IN(TVfhFarrinZoneAttributes, TVfaObject, VfhFarrinUnit)
public:
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

class TVfhFarrinZoneAttributesArm : public TVfhFarrinZoneAttributes {
    VEK_CLASS_IN(TVfhFarrinZoneAttributesArm, TVfhFarrinZoneAttributes, VfhFarrinUnit)
public:
    std::uint8_t ArmSignalType = 0;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

class TVfhFarrinZoneAttributesCommon : public TVfhFarrinZoneAttributes {
    VEK_CLASS_IN(TVfhFarrinZoneAttributesCommon, TVfhFarrinZoneAttributes, VfhFarrinUnit)
public:
    bool AllowForcedArm = false;
    bool AllowZoneBypass = false;
    bool EnableAlarmsOverflowCounter = false;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

class TVfhFarrinZone : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhFarrinZone, TVfhNativeDeviceItem, VfhFarrinUnit)
public:
    TVfhFarrinZone() = default;
    TVfhFarrinZone(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id)
        : TVfhNativeDeviceItem(client, id, std::string(), device)
    {
    }

    TVfhFarrinZoneAttributes* Attributes = nullptr;
    std::uint8_t ZoneType = VfhZoneTypeNoDelay;

    // Stored, with its defaults, then given the zone type (and its attributes).
    static TVfhFarrinZone* Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id,
                                  std::uint8_t zoneType);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // A new attributes object of the type's class on every change of type.
    void SetZoneType(TVfcStorageAbstractClient* client, std::uint8_t value);

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

    // The accessors and editor callbacks the metadata names.
    void WriteZoneType(TObject* client, const TVfcDataContainer& value);
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

// Zone numbers 1-3, and 4-6 while the slave module is registered, less the
// numbers of the device's other zones.
class TVfhEditorFarrinZoneId : public TVfhEditorRecomputedLine {
    VEK_CLASS_IN(TVfhEditorFarrinZoneId, TVfhEditorRecomputedLine, VfhFarrinUnit)
public:
    TVfhEditorFarrinZoneId(TObject* client, TObject* zone);

protected:
    void Compute(TVfcIntegerLine& admitted) override;
};

// ---------------------------------------------------------------- lookups of the forms

// The eight trouble types an output may react to.
class TVfhEditorLookupFarrinOutputReactionTroubleItem : public TVfaEditorLookupAssociationItem {
    VEK_CLASS_IN(TVfhEditorLookupFarrinOutputReactionTroubleItem, TVfaEditorLookupAssociationItem, VfhFarrinUnit)
public:
    TVfhEditorLookupFarrinOutputReactionTroubleItem(TObject* client, TObject* output);
    void GetItemText(const TVfcDataContainer& target, std::string& text) override;
    std::int32_t GetItemOrder(const TVfcDataContainer& target) override;
    void FillItems() override;
};

// The zones of the output's device, by number.
class TVfhEditorLookupAssociationFarrinOutputReactionZone : public TVfaEditorLookupAssociationItemInstance {
    VEK_CLASS_IN(TVfhEditorLookupAssociationFarrinOutputReactionZone, TVfaEditorLookupAssociationItemInstance,
                 VfhFarrinUnit)
public:
    TVfhEditorLookupAssociationFarrinOutputReactionZone(TObject* client, TObject* output);
    bool AcceptInstance(TObject* instance) override;
    std::int32_t GetItemOrder(const TVfcDataContainer& target) override;
};

// The outputs of the user's device, by number.
class TVfhEditorLookupAssociationFarrinUserOutputControl : public TVfaEditorLookupAssociationItemInstance {
    VEK_CLASS_IN(TVfhEditorLookupAssociationFarrinUserOutputControl, TVfaEditorLookupAssociationItemInstance,
                 VfhFarrinUnit)
public:
    TVfhEditorLookupAssociationFarrinUserOutputControl(TObject* client, TObject* user);
    bool AcceptInstance(TObject* instance) override;
    std::int32_t GetItemOrder(const TVfcDataContainer& target) override;
};

// Registers the metadata of every Farrin class (the pane's catalogue).
void RegisterFarrinMetadata(TVfcMetadataCatalogue& catalogue);
// Start-up registration of the model: the class icon ids. Later calls do nothing.
void RegisterFarrinModel();

} // namespace Vek
