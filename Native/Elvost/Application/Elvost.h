#pragma once
// The domain model of the Elvost control panel (device type 48) and its
// expansion modules (unit Vek.Hardware.Native.Elvost.Application).
//
// Unlike the first families' panels, every Elvost module is one device class
// keyed by its type code and owned by the panel through Device; radio sensors
// and key fobs are modules too, the panel owns its four communication
// channels as settings objects, and nothing carries a device name. The link
// records and the zone attribute sets are the shared shapes of Panels.h.
// Make objects with the classes' Create functions: they store the new object
// through the client and give it its defaults.
#include <cstdint>
#include <string>

#include "Native/Conventional/Application/PanelFamily.h"

namespace Vek {

// A module serial the panel would give back as none.
inline constexpr const char* SVfhElvostSerialUnkept =
    "Серийный номер, начинающийся с 00:FF, панель не хранит: при чтении модуль окажется без номера";

class TVfhElvost;
class TVfhElvostExpansion;
class TVfhElvostGroup;
class TVfhElvostGroupsLinkage;
class TVfhElvostOutput;
class TVfhElvostOutputReactionGroup;
class TVfhElvostOutputReactionZone;
class TVfhElvostUser;
class TVfhElvostUserGroupControl;
class TVfhElvostUserOutputControl;
class TVfhElvostZone;
class TVfhElvostZoneAttributes;
class TVfhElvostZoneAttributesArm;
class TVfhElvostZoneAttributesCommon;

// What the shared link shapes need of the family.
struct TVfhElvostTraits {
    using Group = TVfhElvostGroup;
    using GroupsLinkage = TVfhElvostGroupsLinkage;
    using Output = TVfhElvostOutput;
    using User = TVfhElvostUser;
    using Zone = TVfhElvostZone;
    using ZoneAttributes = TVfhElvostZoneAttributes;
    using ZoneAttributesArm = TVfhElvostZoneAttributesArm;
    using ZoneAttributesCommon = TVfhElvostZoneAttributesCommon;
    using OutputReactionGroup = TVfhElvostOutputReactionGroup;
    using OutputReactionZone = TVfhElvostOutputReactionZone;
    using UserGroupControl = TVfhElvostUserGroupControl;
    using UserOutputControl = TVfhElvostUserOutputControl;
    static constexpr const char* Unit = "Vek.Hardware.Native.Elvost.Application";
    static constexpr std::uint16_t PanelTypeId = 48;
    static constexpr std::int32_t PanelZones = 8;
    static constexpr std::int32_t Zones = 128;
    static constexpr std::int32_t Groups = 16;
    static constexpr std::int32_t Outputs = 52;
    static constexpr std::int32_t Users = 64;
    static constexpr std::int32_t Admin = 63;
    static constexpr std::int32_t Engineer = 64;
    // The codes a new panel's administrator and engineer are given.
    static constexpr const char* AdminCode = "905162";
    static constexpr const char* EngineerCode = "470531";
    // Radio sensors and key fobs share the image's radio slots.
    static constexpr std::int32_t RadioSlots = 250;
    // The serial of keypad 1 in a new panel's image.
    static constexpr const char* FactoryKeypadSerial = "00:01:0A:3C:00:27";
    // Zone types 13, 14 and 20 ("Контроль сети 220", "Контроль АКБ",
    // "Неисправность") are written from this firmware on; before it they are
    // written as a disabled zone.
    static constexpr std::int32_t LateZoneTypesFirmware = 1057;
    static bool IsLateZoneType(std::uint8_t type) noexcept { return type == 13 || type == 14 || type == 20; }
    // Whether a panel of the firmware number has a code for the zone type.
    // Offline the firmware is unknown (0): every type is offered and written,
    // and the panel's own firmware, once a pane connects, names a zone whose
    // type it lacks.
    static bool KeepsZoneType(std::uint8_t type, std::int32_t firmwareNumber) noexcept
    {
        return !IsLateZoneType(type) || firmwareNumber == 0 || firmwareNumber >= LateZoneTypesFirmware;
    }
};

// Module type codes of the family.
enum : std::uint16_t {
    vfhElvostKeypad = 47,
    vfhElvostRelay = 54,
    vfhElvostTransistor = 55,
    vfhElvostWiredZones = 56,
    vfhElvostRadioExpander = 57,
    vfhElvostGsmModule = 65,
    vfhElvostEthernetModule = 66,
};

// The reaction type captions of the family (the shared table but 11 and 13).
const std::vector<std::string>& VfhElvostReactionTypeCaptions();
// The 14 trouble types of the family.
inline constexpr std::uint8_t VfhElvostTroubleTypeCount = 14;
const std::vector<std::string>& VfhElvostTroubleTypeCaptions();

// ---------------------------------------------------------------- channels

// The panel's channel settings: no number, no device, made with the panel.
class TVfhElvostObject : public TVfaObject {
    VEK_CLASS_IN(TVfhElvostObject, TVfaObject, TVfhElvostTraits::Unit)
public:
    // Sets the channel's defaults and stores it. Runs once, when the panel
    // makes the object: a copy a form caches or a commit stores keeps its
    // values.
    virtual void InitializeDefaults(TVfcStorageAbstractClient* client);
};

class TVfhElvostEthernet : public TVfhElvostObject {
    VEK_CLASS_IN(TVfhElvostEthernet, TVfhElvostObject, TVfhElvostTraits::Unit)
public:
    std::int32_t DNServer = 0;
    bool Enabled = true;
    std::int32_t Gateway1 = 0;
    std::int32_t Gateway2 = 0;
    std::int32_t IpAddress = 0;
    std::uint16_t Port = 0;
    std::int32_t ServerAddress1 = 0;
    std::int32_t ServerAddress2 = 0;
    std::string ServerName1;
    std::string ServerName2;
    std::uint16_t ServerPort = 0;
    std::int32_t SubnetMask = 0;
    TVfcDuration TestPeriod = MakeDuration(10, TVfcDurationUnits::Seconds);
    TVfcDuration WaitTimeout = MakeDuration(10, TVfcDurationUnits::Seconds);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhElvostGprs : public TVfhElvostObject {
    VEK_CLASS_IN(TVfhElvostGprs, TVfhElvostObject, TVfhElvostTraits::Unit)
public:
    std::string AccessPoint;
    bool Enabled = true;
    std::string Login;
    std::string Password;
    std::uint16_t Port = 0;
    std::int32_t ServerAddress1 = 0;
    std::int32_t ServerAddress2 = 0;
    std::string ServerName1;
    std::string ServerName2;
    std::uint16_t ServerPort = 0;
    TVfcDuration TestPeriod = MakeDuration(10, TVfcDurationUnits::Seconds);
    TVfcDuration WaitTimeout = MakeDuration(10, TVfcDurationUnits::Seconds);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhElvostGsm : public TVfhElvostObject {
    VEK_CLASS_IN(TVfhElvostGsm, TVfhElvostObject, TVfhElvostTraits::Unit)
public:
    bool AlarmEventFinishedBySms = false;
    std::uint8_t AlarmProtocol = 0;
    bool AlarmEventStartedWithSms = false;
    bool Enabled = true;
    bool GsmPriorDialup = false;
    bool NonAlarmEventFinishedBySms = false;
    std::uint8_t NonAlarmProtocol = 0;
    bool SystemEventsByGsmOnly = false;
    TVfcDuration TestPeriod = MakeDuration(0, TVfcDurationUnits::Minutes);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhElvostLine : public TVfhElvostObject {
    VEK_CLASS_IN(TVfhElvostLine, TVfhElvostObject, TVfhElvostTraits::Unit)
public:
    std::uint8_t AlarmProtocol = 0;
    std::uint8_t DialType = 0;
    bool Enabled = true;
    bool LineControl = false;
    std::uint8_t NonAlarmProtocol = 0;
    bool SendGid = false;
    TVfcDuration TestPeriod = MakeDuration(0, TVfcDurationUnits::Minutes);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// The GSM and line test periods are kept by the panel as whole hours in one
// byte and minutes in another: 255 h 59 min at most.
inline constexpr std::uint16_t VfhElvostMaxTestPeriodMinutes = 255 * 60 + 59;

// ---------------------------------------------------------------- panel

class TVfhElvost : public TVfhNativeDevice {
    VEK_CLASS_IN(TVfhElvost, TVfhNativeDevice, TVfhElvostTraits::Unit)
public:
    TVfhElvost() : TVfhNativeDevice(nullptr, TVfhElvostTraits::PanelTypeId) {}
    explicit TVfhElvost(TVfcStorageAbstractClient* client) : TVfhNativeDevice(client, TVfhElvostTraits::PanelTypeId)
    {
    }

    TVfcDuration AlarmEventCounterResetTime = MakeDuration(5, TVfcDurationUnits::Minutes);
    bool AllowUserCodeChange = false;
    std::uint8_t ArmConfirmationType = 0;
    bool BellControl = false;
    bool ButtonFireEnabled = true;
    bool ButtonPanicEnabled = true;
    bool CardReaderEnabled = false;
    TVfhElvostEthernet* Ethernet = nullptr;
    std::int32_t EventOverflowCounter = 6;
    bool FullExitTimeout = true;
    TVfhElvostGprs* Gprs = nullptr;
    TVfhElvostGsm* Gsm = nullptr;
    std::uint8_t InputTerminalResistanceType = 0;
    std::uint8_t InputSensivity = 0;
    TVfhElvostLine* Line = nullptr;
    bool NearAlarmEventEnabled = false;
    bool RearmAfterRemoteControlDisarm = false;
    bool RestoreEventsOnAlarmCancelEnabled = false;
    TVfcDuration SensorTroublesSendDelay = MakeDuration(5, TVfcDurationUnits::Minutes);
    bool SystemEventCounterEnabled = true;
    TVfcDuration SystemEventCounterResetTime = MakeDuration(3, TVfcDurationUnits::Hours);
    std::uint8_t TestAlarmConfirmationType = 0;
    TVfcDuration TestAlarmTimeout = MakeDuration(30, TVfcDurationUnits::Seconds);

    // A new panel in the store with the whole default configuration.
    static TVfhElvost* Create(TVfcStorageAbstractClient* client);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // The firmware as one number, major x 1000 + minor (2.00 is 2000, 1.57
    // is 1057).
    std::int32_t FirmwareNumber() const { return (FirmwareVersion >> 8) * 1000 + (FirmwareVersion & 0xFF); }

    static void RegisterAttributes(TVfcMetadataClass* c);
};

// ---------------------------------------------------------------- modules

class TVfhElvostExpansion : public TVfhNativeDevice {
    VEK_CLASS_IN(TVfhElvostExpansion, TVfhNativeDevice, TVfhElvostTraits::Unit)
public:
    TVfhElvostExpansion() = default;
    TVfhElvostExpansion(TVfcStorageAbstractClient* client, TVfhElvost* panel, std::uint16_t typeId, std::int32_t id)
        : TVfhNativeDevice(client, typeId), Device(panel), Id(id)
    {
    }

    TVfhElvost* Device = nullptr;
    std::int32_t Id = 0;
    // The panel that reported the module's serial and firmware version to
    // the model (a read of it); none (TypeId 0) for a module made here,
    // opened from a file or copied. Only over that same panel does a write
    // take them from the model: over any other the panel's own stay, but
    // for a serial the technician typed. No attribute: no file or copy
    // carries it.
    TVfhPanelIdentity ReportedBy;
    // The record it stood in in the images read from and generated for the
    // panel: a write lines it up with the record it was.
    TVfhRecordSlot Slot;
    // The serial as it came to the model untyped: as a panel reported it, a
    // file gave it or a new panel's keypad 1 holds it. No attribute either.
    std::string GivenSerial;
    // The serial differs from the one the model was given: the technician
    // typed it.
    bool SerialTyped() const { return Serial != GivenSerial; }

    // A new module of class T (this class for most kinds) in the store, with
    // its defaults (an output module its outputs).
    template <class T = TVfhElvostExpansion>
    static T* Create(TVfcStorageAbstractClient* client, TVfhElvost* panel, std::uint16_t typeId, std::int32_t id);

    // The caption "<model name> №<Id>", then an output module's outputs.
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // Outputs of a relay (54) or transistor (55) module of the Id; 0, 0 for
    // other kinds.
    static void GetOutputRange(std::uint16_t typeId, std::int32_t id, std::int32_t& first, std::int32_t& last);
    void GetOutputRange(std::int32_t& first, std::int32_t& last) const { GetOutputRange(TypeId, Id, first, last); }
    // An output module takes its outputs along into the new range.
    void SetId(std::int32_t id, TVfcStorageAbstractClient* client);
    // The largest Id of the kind (0: no Id editor).
    static std::int32_t MaxIdOf(std::uint16_t typeId);

    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    // "<model name> №<id>", the caption a new module of that number has.
    std::string NumberedCaption(std::int32_t id) const;
    void WriteId(TObject* client, const TVfcDataContainer& value);
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
    static TVfcEditor* SerialEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static void ValidateSerial(TObject* client, TObject* instance, std::string& text);
};

class TVfhElvostExpansionJorral : public TVfhElvostExpansion {
    VEK_CLASS_IN(TVfhElvostExpansionJorral, TVfhElvostExpansion, TVfhElvostTraits::Unit)
public:
    TVfhElvostExpansionJorral() { TypeId = vfhElvostKeypad; Descriptor = &GetDeviceDescriptor(TypeId); }
    TVfhElvostExpansionJorral(TVfcStorageAbstractClient* client, TVfhElvost* panel, std::uint16_t, std::int32_t id)
        : TVfhElvostExpansion(client, panel, vfhElvostKeypad, id)
    {
    }
    bool ConnectionControlEnabled = false;
    bool ExitBuzzerEnabled = false;
    TVfhElvostGroup* Group = nullptr;
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    static TVfcEditor* GroupEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

class TVfhElvostExpansionIstrin : public TVfhElvostExpansion {
    VEK_CLASS_IN(TVfhElvostExpansionIstrin, TVfhElvostExpansion, TVfhElvostTraits::Unit)
public:
    // The range 256..256: the expander carries key fobs only.
    static constexpr std::int32_t NoZone = 256;
    TVfhElvostExpansionIstrin() { TypeId = vfhElvostRadioExpander; Descriptor = &GetDeviceDescriptor(TypeId); }
    TVfhElvostExpansionIstrin(TVfcStorageAbstractClient* client, TVfhElvost* panel, std::uint16_t, std::int32_t id)
        : TVfhElvostExpansion(client, panel, vfhElvostRadioExpander, id)
    {
    }
    std::int32_t FirstZoneId = 0;
    std::int32_t LastZoneId = 0;
    std::uint8_t UseOption = 0;
    // Then moves each end of the range to its editor's lowest value when the
    // editor no longer admits it.
    void SetUseOption(TVfcStorageAbstractClient* client, std::uint8_t value);
    // Uses zones and covers the number.
    bool Covers(std::int32_t zoneId) const { return FirstZoneId <= zoneId && zoneId <= LastZoneId; }
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void WriteUseOption(TObject* client, const TVfcDataContainer& value);
    static TVfcEditor* FirstEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* LastEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* UseOptionEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

class TVfhElvostSensor : public TVfhElvostExpansion {
    VEK_CLASS_IN(TVfhElvostSensor, TVfhElvostExpansion, TVfhElvostTraits::Unit)
public:
    using TVfhElvostExpansion::TVfhElvostExpansion;
    std::int32_t InZoneId = 0;
    TVfhElvostZone* Zone = nullptr;
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    static TVfcEditor* InZoneIdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* ZoneEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

class TVfhElvostRemoteControl : public TVfhElvostExpansion {
    VEK_CLASS_IN(TVfhElvostRemoteControl, TVfhElvostExpansion, TVfhElvostTraits::Unit)
public:
    using TVfhElvostExpansion::TVfhElvostExpansion;
    // Button 1 for type 63, buttons 1 to 4 for 64 and 131.
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static std::int32_t ButtonsOf(std::uint16_t typeId);
    static bool IsRemoteControlType(std::uint16_t typeId) { return ButtonsOf(typeId) > 0; }
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    static void ValidateTypeId(TObject* client, TObject* instance, std::string& text);
};

class TVfhElvostRemoteControlKey : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhElvostRemoteControlKey, TVfhNativeDeviceItem, TVfhElvostTraits::Unit)
public:
    using TVfhNativeDeviceItem::TVfhNativeDeviceItem;
    std::uint8_t Action = 0;
    TVfhNativeDeviceItem* ActionSource = nullptr;
    // Output actions take the panel's first output unless the button already
    // drives one; other actions, and a change while an output is chosen,
    // clear the source.
    void SetAction(TVfcStorageAbstractClient* client, std::uint8_t value);
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void WriteAction(TObject* client, const TVfcDataContainer& value);
    static TVfcEditor* ActionSourceEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

// ---------------------------------------------------------------- groups and zones

class TVfhElvostGroup : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhElvostGroup, TVfhNativeDeviceItem, TVfhElvostTraits::Unit)
public:
    using TVfhNativeDeviceItem::TVfhNativeDeviceItem;
    std::uint16_t Account = 0;
    TVfcDuration EnterTimeout = MakeDuration(30, TVfcDurationUnits::Seconds);
    TVfcDuration ExitTimeout = MakeDuration(30, TVfcDurationUnits::Seconds);
    TVfcDuration FireDelayedZoneTimeout = MakeDuration(10, TVfcDurationUnits::Seconds);
    static TVfhElvostGroup* Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
};

class TVfhElvostGroupsLinkage : public TVfhPanelGroupsLinkageBase<TVfhElvostTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhElvostGroupsLinkage, TVfhPanelGroupsLinkageBase<TVfhElvostTraits>, TVfaObject,
                                TVfhElvostTraits)
};

class TVfhElvostZoneAttributes : public TVfaObject {
    VEK_CLASS_IN(TVfhElvostZoneAttributes, TVfaObject, TVfhElvostTraits::Unit)
};
class TVfhElvostZoneAttributesArm : public TVfhPanelZoneAttributesArmT<TVfhElvostZoneAttributes> {
    VEK_CLASS_IN(TVfhElvostZoneAttributesArm, TVfhElvostZoneAttributes, TVfhElvostTraits::Unit)
};
class TVfhElvostZoneAttributesCommon : public TVfhPanelZoneAttributesCommonT<TVfhElvostZoneAttributes> {
    VEK_CLASS_IN(TVfhElvostZoneAttributesCommon, TVfhElvostZoneAttributes, TVfhElvostTraits::Unit)
};

class TVfhElvostZone : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhElvostZone, TVfhNativeDeviceItem, TVfhElvostTraits::Unit)
public:
    using TVfhNativeDeviceItem::TVfhNativeDeviceItem;
    std::uint8_t ZoneType = VfhZoneTypeNoDelay;
    TVfhElvostGroup* Group = nullptr;
    TVfhElvostZoneAttributes* Attributes = nullptr;

    // Made on the owner of its number on the group's panel (a number without
    // owner is an assertion), then given the group and the type.
    static TVfhElvostZone* Create(TVfcStorageAbstractClient* client, TVfhElvostGroup* group, std::int32_t id,
                                  std::uint8_t zoneType, std::string caption = {});
    // Ids 1..8: the panel; above: the first radio expander of the panel whose
    // range holds it, else the wired-zone module (type 56) numbered
    // (Id - 9) div 8 + 1.
    static bool FindOwner(TVfcStorageAbstractClient* client, TVfhElvost* panel, std::int32_t id,
                          TVfhNativeDevice*& owner);
    static bool HasOwner(TVfcStorageAbstractClient* client, TVfhElvost* panel, std::int32_t id)
    {
        TVfhNativeDevice* owner = nullptr;
        return FindOwner(client, panel, id, owner);
    }
    static TVfhElvost* GetPanel(const TVfhElvostZone* zone);
    // The panel: the device, or the module's panel.
    TVfhNativeDevice* GetManagedBy() const;

    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // Follows the owner of the new number.
    void SetId(std::int32_t number, TVfcStorageAbstractClient* client) override;
    // An arm zone (11) carries an arm set, every other zone a common set; a
    // set of the right kind is kept as it is.
    void SetZoneType(TVfcStorageAbstractClient* client, std::uint8_t type);
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void WriteZoneType(TObject* client, const TVfcDataContainer& value);
    void ReadManagedBy(TObject* client, TVfcDataContainer& value);
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* GroupEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* ZoneTypeEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static void ValidateZoneType(TObject* client, TObject* instance, std::string& text);
};

// ---------------------------------------------------------------- outputs

class TVfhElvostOutput : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhElvostOutput, TVfhNativeDeviceItem, TVfhElvostTraits::Unit)
public:
    using TVfhNativeDeviceItem::TVfhNativeDeviceItem;
    std::uint8_t SignalType = 0;
    bool Inversed = false;
    bool AllowUserEditing = false;
    TVfcDuration Duration = MakeDuration(0, TVfcDurationUnits::Seconds);
    std::uint8_t ReactionGroupsType = 0;
    std::uint8_t ReactionTroublesType = 0;
    std::uint8_t ReactionType = 0;
    std::uint8_t ReactionZonesType = 0;

    // The reaction type is set as given, without resetting the lists.
    static TVfhElvostOutput* Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id,
                                    std::uint8_t reactionType, std::string caption = {});
    // What the panel keeps of an output of the reaction type
    // (VfhMeta::TVfhOutputKept): the lists of its class, the timing unless a beacon.
    static std::uint8_t Kept(std::uint8_t reactionType);
    TVfhNativeDevice* GetManagedBy() const;
    // Empty for a beacon (13); else "nn:ss, <signal>[, Инверсия][, Управление пользователем]".
    std::string GetDescription() const;
    // Lists the new reaction does not use become "Исключить все".
    void SetReactionType(TVfcStorageAbstractClient* client, std::uint8_t value);
    void SetReactionGroupsType(TVfcStorageAbstractClient* client, std::uint8_t value);
    void SetReactionTroublesType(TVfcStorageAbstractClient* client, std::uint8_t value);
    void SetReactionZonesType(TVfcStorageAbstractClient* client, std::uint8_t value);
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void WriteReactionType(TObject* client, const TVfcDataContainer& value);
    void WriteReactionGroupsType(TObject* client, const TVfcDataContainer& value);
    void WriteReactionTroublesType(TObject* client, const TVfcDataContainer& value);
    void WriteReactionZonesType(TObject* client, const TVfcDataContainer& value);
    void ReadManagedBy(TObject* client, TVfcDataContainer& value);
    void ReadDescription(TObject* client, TVfcDataContainer& value);
};

class TVfhElvostOutputReactionGroup : public TVfhPanelOutputReactionGroupBase<TVfhElvostTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhElvostOutputReactionGroup, TVfhPanelOutputReactionGroupBase<TVfhElvostTraits>,
                                TVfaObject, TVfhElvostTraits)
};
class TVfhElvostOutputReactionZone : public TVfhPanelOutputReactionZoneBase<TVfhElvostTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhElvostOutputReactionZone, TVfhPanelOutputReactionZoneBase<TVfhElvostTraits>,
                                TVfaObject, TVfhElvostTraits)
};
class TVfhElvostOutputReactionTrouble : public TVfaObject {
    VEK_CLASS_IN(TVfhElvostOutputReactionTrouble, TVfaObject, TVfhElvostTraits::Unit)
public:
    TVfhElvostOutputReactionTrouble() = default;
    TVfhElvostOutputReactionTrouble(TVfhElvostOutput* output, std::uint8_t troubleType)
        : Output(output), TroubleType(troubleType)
    {
    }
    TVfhElvostOutput* Output = nullptr;
    std::uint8_t TroubleType = 0;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// ---------------------------------------------------------------- users

class TVfhElvostUser : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhElvostUser, TVfhNativeDeviceItem, TVfhElvostTraits::Unit)
public:
    using TVfhNativeDeviceItem::TVfhNativeDeviceItem;
    std::string Code;
    // Where a code read hidden lies in the base image (DeviceImages.h).
    TVfhRecordSlot CodeSlot;
    TVfhRecordSlot* HiddenCodeSlot() noexcept override { return &CodeSlot; }
    bool AllowArm = false;
    bool AllowBurglaryAlarmCancel = false;
    bool AllowCommandMode = false;
    bool AllowDisarm = false;
    bool AllowFireAlarmCancel = false;
    bool AllowRCArm = false;
    bool AllowRCDisarm = false;
    bool AllowRCOutputManagement = false;
    bool AllowSystemAlarmCancel = false;
    bool AllowZonesBypass = false;
    std::uint8_t GroupsControlType = 0;
    std::uint8_t OutputsControlType = 0;

    static TVfhElvostUser* Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    void SetGroupsControlType(TVfcStorageAbstractClient* client, std::uint8_t value);
    void SetOutputsControlType(TVfcStorageAbstractClient* client, std::uint8_t value);
    // The message of the code against the other users of the panel (empty:
    // valid).
    std::string CheckCode(TVfcStorageAbstractClient* client) const;
    bool IsFixed() const { return Id == TVfhElvostTraits::Admin || Id == TVfhElvostTraits::Engineer; }
    // Users whose code may stay empty: the administrator and the engineer.
    bool MayHaveNoCode() const { return IsFixed(); }
    std::string DefaultCode() const override
    {
        return Id == TVfhElvostTraits::Admin      ? TVfhElvostTraits::AdminCode
               : Id == TVfhElvostTraits::Engineer ? TVfhElvostTraits::EngineerCode
                                                  : std::string();
    }
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void WriteGroupsControlType(TObject* client, const TVfcDataContainer& value);
    void WriteOutputsControlType(TObject* client, const TVfcDataContainer& value);
    static void ValidateCode(TObject* client, TObject* instance, std::string& text);
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
    static TVfcEditor* RightEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* ControlKindEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

class TVfhElvostUserGroupControl : public TVfhPanelUserGroupControlBase<TVfhElvostTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhElvostUserGroupControl, TVfhPanelUserGroupControlBase<TVfhElvostTraits>,
                                TVfaObject, TVfhElvostTraits)
};
class TVfhElvostUserOutputControl : public TVfhPanelUserOutputControlBase<TVfhElvostTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhElvostUserOutputControl, TVfhPanelUserOutputControlBase<TVfhElvostTraits>,
                                TVfaObject, TVfhElvostTraits)
};

// ---------------------------------------------------------------- phone numbers

class TVfhElvostPhoneNumberGsm : public TVfhPanelPhoneNumberT<TVfhElvostTraits, 8> {
    VEK_CLASS_IN(TVfhElvostPhoneNumberGsm, TVfhNativeDevicePhoneNumber, TVfhElvostTraits::Unit)
public:
    using TVfhPanelPhoneNumberT::TVfhPanelPhoneNumberT;
    bool EnableAlarmMessagesPriority = false;
    bool SameOperator = false;
    static void RegisterAttributes(TVfcMetadataClass* c);
};
class TVfhElvostPhoneNumberCallback : public TVfhPanelPhoneNumberT<TVfhElvostTraits, 6> {
    VEK_CLASS_IN(TVfhElvostPhoneNumberCallback, TVfhNativeDevicePhoneNumber, TVfhElvostTraits::Unit)
public:
    using TVfhPanelPhoneNumberT::TVfhPanelPhoneNumberT;
    std::uint8_t CallType = 0;
    static void RegisterAttributes(TVfcMetadataClass* c);
};
class TVfhElvostPhoneNumberLine : public TVfhPanelPhoneNumberLineT<TVfhElvostTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhElvostPhoneNumberLine, TVfhPanelPhoneNumberLineT<TVfhElvostTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhElvostTraits)
};

// ---------------------------------------------------------------- zone numbering editors

// The Id of a wired-zone module: only its own while it owns zones; else
// 1..15 less the other wired modules of the panel and the modules whose
// zones a radio expander of the panel spans.
class TVfhEditorElvostExpansionLormandId : public TVfhEditorRecomputedLine {
    VEK_CLASS_IN(TVfhEditorElvostExpansionLormandId, TVfcEditorIntegerLine, TVfhElvostTraits::Unit)
public:
    TVfhEditorElvostExpansionLormandId(TObject* client, TObject* instance);

protected:
    void Compute(TVfcIntegerLine& admitted) override;
};

// The ends of a radio expander's range: one free stretch of 9..127 (256 for
// an expander of key fobs only) that holds every zone the expander owns.
class TVfhEditorElvostExpansionIstrinZoneId : public TVfhEditorRecomputedLine {
    VEK_CLASS_IN(TVfhEditorElvostExpansionIstrinZoneId, TVfcEditorIntegerLine, TVfhElvostTraits::Unit)
public:
    TVfhEditorElvostExpansionIstrinZoneId(TObject* client, TObject* instance);
    // The numbers the expander may use, and those of its own zones.
    void Lines(TVfcIntegerLine& free, TVfcIntegerLine& bound);
};
class TVfhEditorElvostExpansionIstrinFirstZoneId : public TVfhEditorElvostExpansionIstrinZoneId {
    VEK_CLASS_IN(TVfhEditorElvostExpansionIstrinFirstZoneId, TVfhEditorElvostExpansionIstrinZoneId,
                 TVfhElvostTraits::Unit)
public:
    using TVfhEditorElvostExpansionIstrinZoneId::TVfhEditorElvostExpansionIstrinZoneId;

protected:
    void Compute(TVfcIntegerLine& admitted) override;
};
class TVfhEditorElvostExpansionIstrinLastZoneId : public TVfhEditorElvostExpansionIstrinZoneId {
    VEK_CLASS_IN(TVfhEditorElvostExpansionIstrinLastZoneId, TVfhEditorElvostExpansionIstrinZoneId,
                 TVfhElvostTraits::Unit)
public:
    using TVfhEditorElvostExpansionIstrinZoneId::TVfhEditorElvostExpansionIstrinZoneId;

protected:
    void Compute(TVfcIntegerLine& admitted) override;
};

// "Зоны и брелоки" only while some zone number 9..127 is still free.
class TVfhEditorElvostExpansionIstrinUseOption : public TVfhEditorRecomputedT<TVfcEditorLookup> {
    VEK_CLASS_IN(TVfhEditorElvostExpansionIstrinUseOption, TVfcEditorLookup, TVfhElvostTraits::Unit)
public:
    TVfhEditorElvostExpansionIstrinUseOption(TObject* client, TObject* instance);
    void Recompute() override;
};

// Zone numbers: 1..8, the ranges of the panel's radio expanders and the
// blocks of its wired modules, never 128, less the other zones' numbers.
class TVfhEditorElvostZoneId : public TVfhEditorRecomputedLine {
    VEK_CLASS_IN(TVfhEditorElvostZoneId, TVfcEditorIntegerLine, TVfhElvostTraits::Unit)
public:
    TVfhEditorElvostZoneId(TObject* client, TObject* instance);

protected:
    void Compute(TVfcIntegerLine& admitted) override;
};

// A sensor's number in its zone: 1..4 less those of the zone's other sensors.
class TVfhEditorElvostSensorInZoneId : public TVfhEditorRecomputedLine {
    VEK_CLASS_IN(TVfhEditorElvostSensorInZoneId, TVfcEditorIntegerLine, TVfhElvostTraits::Unit)
public:
    TVfhEditorElvostSensorInZoneId(TObject* client, TObject* instance);

protected:
    void Compute(TVfcIntegerLine& admitted) override;
};

// Module Ids 1..max among the modules of the same panel and type.
class TVfhEditorElvostExpansionId : public TVfcEditorIntegerAttributeExclusive {
    VEK_CLASS_IN(TVfhEditorElvostExpansionId, TVfcEditorIntegerAttributeExclusive, TVfhElvostTraits::Unit)
public:
    using TVfcEditorIntegerAttributeExclusive::TVfcEditorIntegerAttributeExclusive;
    bool AcceptInstance(TObject* instance) override;
};

// The association lookups of the output and user pages.
class TVfhEditorLookupElvostOutputReactionTroubleItem : public TVfaEditorLookupAssociationItem {
    VEK_CLASS_IN(TVfhEditorLookupElvostOutputReactionTroubleItem, TVfaEditorLookupAssociationItem,
                 TVfhElvostTraits::Unit)
public:
    TVfhEditorLookupElvostOutputReactionTroubleItem(TObject* client, TObject* output);
    void GetItemText(const TVfcDataContainer& target, std::string& text) override;
    std::int32_t GetItemOrder(const TVfcDataContainer& target) override;
    void FillItems() override;
};
using TVfhEditorLookupAssociationElvostOutputReactionGroup =
    TVfhEditorLookupAssociationPanelT<TVfhElvostTraits, vfhAssociationOutputGroup>;
using TVfhEditorLookupAssociationElvostOutputReactionZone =
    TVfhEditorLookupAssociationPanelT<TVfhElvostTraits, vfhAssociationOutputZone>;
using TVfhEditorLookupAssociationElvostUserGroupControl =
    TVfhEditorLookupAssociationPanelT<TVfhElvostTraits, vfhAssociationUserGroup>;
using TVfhEditorLookupAssociationElvostUserOutputControl =
    TVfhEditorLookupAssociationPanelT<TVfhElvostTraits, vfhAssociationUserOutput>;

using TVfhEditorElvostExpansionJorralGroup = TVfhEditorPanelGroupChoiceT<TVfhElvostTraits>;
using TVfhEditorElvostZoneGroup = TVfhEditorPanelGroupChoiceT<TVfhElvostTraits>;

// Registers the metadata of the 28 Elvost classes in a pane's catalogue, in
// the pane's order (the device model classes must be registered before).
void RegisterElvostMetadata(TVfcMetadataCatalogue& catalogue);

// Start-up registration of the Elvost model unit: the class icon ids. Later
// calls do nothing.
void RegisterElvostModel();

} // namespace Vek
