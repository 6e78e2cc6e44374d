#pragma once
// The configuration-file blocks every panel family of the first shapes
// repeats, written once over the family's traits (Native/Conventional/
// Application/PanelFamily.h): which objects are the panel's, the module record
// (Id and serial, then the class's fields; GSM records carry the panel's GSM
// settings, applied from module 1 only), sensors, remote controls and keys,
// groups and their links, zones with their type pair and parameters,
// outputs and reactions, users and control links, and the phone lists.
//
// A family declares its registered classes over these (each with its own class
// name and unit) and keeps as data what differs: field tables, versions.
// The templates hold no metadata of their own: they are shared bodies, not
// block classes.
#include "Application/Files/Records.h"

#include <iterator>
#include <map>
#include <memory>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "Native/Conventional/Application/PanelFamily.h"

namespace Vek {

// A registered block class of a family that is one of the shared shapes as it
// is: its own name and unit (Meta: the block base its metadata names), the
// shape's constructors.
#define VFH_CA_FILE_BLOCK_CLASS(Name, Meta, Unit, ...)                                                               \
    class Name : public __VA_ARGS__ {                                                                                \
        VEK_CLASS_IN(Name, Meta, Unit)                                                                               \
        using TShape = __VA_ARGS__;                                                                                  \
                                                                                                                     \
    public:                                                                                                          \
        using TShape::TShape;                                                                                        \
    };

// ---------------------------------------------------------------------------
// Code tables shared by the families' files

// Zone types as the pair (type code, sub-code) a file holds.
struct TVfhPanelZoneTypeCode {
    std::uint8_t Type;
    std::uint8_t SubCode;
};

inline constexpr TVfhPanelZoneTypeCode kVfhPanelZoneCodes[] = {
    {2, 0}, {9, 0}, {12, 0}, {2, 1}, {6, 0}, {1, 0}, {3, 0}, {13, 0}, {10, 0}, {11, 0}, {7, 0}, {14, 0},
    {4, 0}, {16, 0}, {17, 0}, {4, 2}, {0, 0}, {5, 0}, {5, 2}, {15, 0}, {8, 3}, {18, 0}, {19, 0},
};

// By type code (0..19) and sub-code (0..3); -1: the pair names no type.
inline constexpr std::int8_t kVfhPanelZoneTypes[20][4] = {
    {16, -1, -1, -1}, {5, 5, 5, 5},     {0, 3, 0, 0},     {6, 6, 6, 6},     {12, 12, 15, 12},
    {17, 17, 18, 17}, {4, 4, 4, 4},     {10, 10, 10, 10}, {19, 19, 19, 20}, {1, 1, 1, 1},
    {8, 8, 8, 8},     {9, 9, 9, 9},     {2, 2, 2, 2},     {7, 7, 7, 7},     {11, 11, 11, 11},
    {19, 19, 19, 19}, {13, 13, 13, 13}, {14, 14, 14, 14}, {21, 21, 21, 21}, {-1, -1, -1, -1},
};

// A family's table of the zone type each pair reads as (20 rows of 4
// columns, -1 for none).
using TVfhPanelZoneTypeTable = std::int8_t[20][4];

// The type of a pair by a family's table, or -1. The sub-code byte has room
// for 127 values but the table for 4: a pair past the table is no zone type,
// never a read beyond it.
inline std::int32_t VfhPanelZoneTypeFromCodeIn(const TVfhPanelZoneTypeTable& table, std::uint8_t type,
                                               std::uint8_t subCode)
{
    subCode &= 0x7F;
    if (type >= std::size(table) || subCode >= std::size(table[0])) return -1;
    return table[type][subCode];
}

// A family's zone-type pairs: the pair written for each zone type (by type)
// and the type each pair reads as.
struct TVfhPanelZonePairs {
    std::span<const TVfhPanelZoneTypeCode> Codes;
    const TVfhPanelZoneTypeTable& Types;

    TVfhPanelZoneTypeCode ToCode(std::uint8_t zoneType) const
    {
        VFC_ASSERT(zoneType < Codes.size());
        return Codes[zoneType];
    }
    std::int32_t FromCode(std::uint8_t type, std::uint8_t subCode) const
    {
        return VfhPanelZoneTypeFromCodeIn(Types, type, subCode);
    }
};

inline constexpr TVfhPanelZonePairs kVfhPanelZonePairs{kVfhPanelZoneCodes, kVfhPanelZoneTypes};

// The reading table of the families whose zones take the types 0..20 alone:
// the pairs of 21 and 22 name no type there.
inline constexpr std::int8_t kVfhPanelZoneTypesTo20[20][4] = {
    {16, -1, -1, -1}, {5, 5, 5, 5},     {0, 3, 0, 0},     {6, 6, 6, 6},     {12, 12, 15, 12},
    {17, 17, 18, 17}, {4, 4, 4, 4},     {10, 10, 10, 10}, {19, 19, 19, 20}, {1, 1, 1, 1},
    {8, 8, 8, 8},     {9, 9, 9, 9},     {2, 2, 2, 2},     {7, 7, 7, 7},     {11, 11, 11, 11},
    {19, 19, 19, 19}, {13, 13, 13, 13}, {14, 14, 14, 14}, {-1, -1, -1, -1}, {-1, -1, -1, -1},
};
inline constexpr TVfhPanelZonePairs kVfhPanelZonePairsTo20{kVfhPanelZoneCodes, kVfhPanelZoneTypesTo20};

inline TVfhPanelZoneTypeCode VfhPanelZoneTypeToCode(std::uint8_t zoneType)
{
    return kVfhPanelZonePairs.ToCode(zoneType);
}

inline std::int32_t VfhPanelZoneTypeFromCode(std::uint8_t type, std::uint8_t subCode)
{
    return kVfhPanelZonePairs.FromCode(type, subCode);
}

// Event-delivery protocols: 0 "Не используется", 1 "GSM CSD", 2 "GSM DTMF",
// 3 "Bell 110"; unknown codes read as 0.
inline constexpr std::int16_t kVfhPanelProtocolCodes[] = {0, 1, 4, 5};
inline constexpr std::int16_t kVfhPanelProtocolValues[] = {0, 1, 0, 0, 2, 3};
inline constexpr TVfhCaFileCodeTable kVfhPanelProtocols{kVfhPanelProtocolCodes, kVfhPanelProtocolValues, 0};

// Reaction types 0..13 are their own codes; codes 14..17 have no type (the
// output keeps its own) and codes past 17 refuse the file.
inline constexpr std::int16_t kVfhPanelReactionCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
inline constexpr std::int16_t kVfhPanelReactionValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8,
                                                           9, 10, 11, 12, 13, -1, -1, -1, -1};
inline constexpr TVfhCaFileCodeTable kVfhPanelReactionTypes{kVfhPanelReactionCodes, kVfhPanelReactionValues};

// Trouble kinds and their device codes; codes past 17 refuse the file.
inline constexpr std::int16_t kVfhPanelTroubleCodes[] = {0, 1, 14, 15, 16, 2, 3, 4, 17, 7, 8, 9, 10};
inline constexpr std::int16_t kVfhPanelTroubleValues[] = {0, 1, 5, 6, 7, -1, -1, 9, 10,
                                                          11, 12, -1, -1, -1, 2, 3, 4, 8};
inline constexpr TVfhCaFileCodeTable kVfhPanelTroubles{kVfhPanelTroubleCodes, kVfhPanelTroubleValues};

// Call types 0 "Сервисный", 1 "Опрос состояния", 2 "Подтверждение
// постановки", 3 "Подтверждение КТС"; unknown codes read as 0.
inline constexpr std::int16_t kVfhPanelCallTypeCodes[] = {0, 2, 3, 4};
inline constexpr std::int16_t kVfhPanelCallTypeValues[] = {0, 0, 1, 2, 3};
inline constexpr TVfhCaFileCodeTable kVfhPanelCallTypes{kVfhPanelCallTypeCodes, kVfhPanelCallTypeValues, 0};

// ---------------------------------------------------------------------------
// Field tables shared by the families' records

inline constexpr TVfhCaFileField kVfhPanelJorralFields[] = {
    VfhField("AlarmBuzzerEnabled"),
    VfhField("ConnectionControlEnabled"),
    VfhField("ExitBuzzerEnabled"),
    VfhKey("Group"),
};

// The ports are 16-bit attributes the blocks have always written as int32.
inline constexpr TVfhCaFileField kVfhPanelKalvetFields[] = {
    VfhField("Enabled"),        VfhField("TestPeriod"),     VfhField("IpAddress"),      VfhField("SubnetMask"),
    VfhField("Gateway1"),       VfhField("Gateway2"),       VfhField("DNServer"),       VfhWord32("Port"),
    VfhWord32("ServerPort"),    VfhField("ServerName1"),    VfhField("ServerName2"),    VfhField("WaitTimeout"),
    VfhField("ServerAddress1"), VfhField("ServerAddress2"),
};

inline constexpr TVfhCaFileField kVfhPanelIstrinFields[] = {VfhField("FirstZoneId"), VfhField("LastZoneId")};

// Version 1 is the first 26 fields, version 2 the first 28, version 3 all.
inline constexpr TVfhCaFileField kVfhPanelNorvathFields[] = {
    VfhField("Enabled"),
    VfhField("ReturningToPreviousSim"),
    VfhField("ServerAddress1"),
    VfhField("ServerAddress2"),
    VfhField("ServerName1"),
    VfhField("ServerName2"),
    VfhField("Server1Port"),
    VfhField("Server2Port"),
    VfhField("TestPeriodGprs"),
    VfhFieldHeld("TestPeriodGsm", "Master"),
    VfhField("WaitTimeout"),
    VfhFieldHeld("AlarmEventFinishedBySms", "Master.EventsDelivery"),
    VfhFieldHeld("AlarmEventStartedWithSms", "Master.EventsDelivery"),
    VfhFieldHeld("NonAlarmEventFinishedBySms", "Master.EventsDelivery"),
    {.Form = TVfhCaFileForm::Code,
     .Name = "AlarmProtocol",
     .Owner = "Master.EventsDelivery",
     .Codes = &kVfhPanelProtocols,
     .Held = true},
    {.Form = TVfhCaFileForm::Code,
     .Name = "NonAlarmProtocol",
     .Owner = "Master.EventsDelivery",
     .Codes = &kVfhPanelProtocols,
     .Held = true},
    VfhField("AccessPoint", "Sim1"),
    VfhField("Enabled", "Sim1"),
    VfhField("GprsAllowed", "Sim1"),
    VfhField("Login", "Sim1"),
    VfhField("Password", "Sim1"),
    VfhField("AccessPoint", "Sim2"),
    VfhField("Enabled", "Sim2"),
    VfhField("GprsAllowed", "Sim2"),
    VfhField("Login", "Sim2"),
    VfhField("Password", "Sim2"),
    VfhField("SendHeartBeatBeforeEvent"),
    VfhField("HeartBeatSendingType"),
    VfhField("InternetProtocol"),
};

inline constexpr TVfhCaFileField kVfhPanelGroupLinkFields[] = {VfhKey("Master"), VfhKey("Slave")};

inline constexpr TVfhCaFileField kVfhPanelZoneArmFields[] = {
    VfhField("AllowArm", "Attributes"),
    VfhField("AllowDisarm", "Attributes"),
    VfhField("AllowFireAlarmCancel", "Attributes"),
    VfhField("AllowBurglaryAlarmCancel", "Attributes"),
    VfhField("AllowSystemAlarmCancel", "Attributes"),
    VfhField("ArmSignalType", "Attributes"),
};

inline constexpr TVfhCaFileField kVfhPanelZoneCommonFields[] = {
    VfhField("AllowAlarmsOverflowCounter", "Attributes"),
    VfhField("AllowBypass", "Attributes"),
    VfhField("AllowForcedArm", "Attributes"),
};

inline constexpr TVfhCaFileField kVfhPanelOutputFields[] = {
    VfhCode("ReactionType", kVfhPanelReactionTypes, false),
    VfhField("ReactionTroublesType"),
    VfhField("ReactionGroupsType"),
    VfhField("ReactionZonesType"),
    VfhField("Name"),
};

inline constexpr TVfhCaFileField kVfhPanelOutputParameterFields[] = {
    VfhField("Duration"),
    VfhField("Inversed"),
    VfhField("SignalType"),
    VfhField("AllowUserEditing"),
};

inline constexpr TVfhCaFileField kVfhPanelTroubleReactionFields[] = {
    VfhKey("Output"), VfhCode("TroubleType", kVfhPanelTroubles, true)};
inline constexpr TVfhCaFileField kVfhPanelGroupReactionFields[] = {VfhKey("Output"), VfhKey("Group")};
inline constexpr TVfhCaFileField kVfhPanelZoneReactionFields[] = {VfhKey("Output"), VfhKey("Zone")};

// After Id, name and kind byte. The record ends with a reserved 0 and the
// system-alarm right once more, which readers drop.
// A user's code and rights, as every family's user record begins.
#define VFH_PANEL_FILE_USER_RIGHTS                                                                                    \
    VfhField("Code"), VfhField("AllowArm"), VfhField("AllowBurglaryAlarmCancel"), VfhField("AllowCommandMode"),       \
        VfhField("AllowDisarm"), VfhField("AllowFireAlarmCancel"), VfhField("AllowSystemAlarmCancel"),                \
        VfhField("AllowZonesBypass"), VfhField("AllowRCArm"), VfhField("AllowRCDisarm")
inline constexpr TVfhCaFileField kVfhPanelUserFields[] = {
    VFH_PANEL_FILE_USER_RIGHTS,
    VfhField("AllowRCOutputManagement"),
    VfhField("GroupsControlType"),
    VfhField("OutputsControlType"),
    VfhReserved(),
    VfhDropped("AllowSystemAlarmCancel"),
};

inline constexpr TVfhCaFileField kVfhPanelUserOutputControlFields[] = {VfhKey("User"), VfhKey("Output")};
inline constexpr TVfhCaFileField kVfhPanelUserGroupControlFields[] = {VfhKey("User"), VfhKey("Group")};

// Each phone list's record: the first form of a block is the record without
// its first field (the Id, which reading renumbers anyway).
inline constexpr TVfhCaFileField kVfhPanelPhoneGsmFields[] = {
    VfhField("Id"),
    VfhField("Number"),
    VfhFlag("EnableAlarmMessagesPriority"),
    VfhFlag("SameOperator"),
};
inline constexpr TVfhCaFileField kVfhPanelPhoneCallbackFields[] = {
    VfhField("Id"),
    VfhField("Number"),
    VfhCode("CallType", kVfhPanelCallTypes, true),
};
// A number and its SMS rights on the object the path reaches.
#define VFH_PANEL_FILE_SMS_RIGHTS(owner)                                                                              \
    VfhField("Number", owner), VfhField("SmsArmAllowed", owner), VfhField("SmsManagementAllowed", owner),             \
        VfhField("SmsDisarmAllowed", owner), VfhField("SmsGetStateAllowed", owner),                                   \
        VfhField("SendEventsAlarmRestore", owner), VfhField("SendEventsArmDisarm", owner),                            \
        VfhField("AlarmCallBreak", owner), VfhField("SendEventsSystem", owner)
inline constexpr TVfhCaFileField kVfhPanelPhoneSmsFields[] = {
    VfhField("Id"),
    VFH_PANEL_FILE_SMS_RIGHTS(""),
};

// What a family's files hold otherwise than the first families': a family
// specialises TVfhPanelFileCodesOf with its own tables and checks.
struct TVfhPanelFileCodes {
    const TVfhPanelZoneTypeTable* ZoneTypes = &kVfhPanelZoneTypes;
    TVfhCaFileFields OutputFields = kVfhPanelOutputFields;
    TVfhCaFileFields TroubleReactionFields = kVfhPanelTroubleReactionFields;
    const TVfhCaFileCodeTable* Troubles = &kVfhPanelTroubles;
    // The output reaction types of the radio panels' output blocks.
    const TVfhCaFileCodeTable* ReactionTypes = &kVfhPanelReactionTypes;
    // What of a reaction or trouble code byte the radio panels' output blocks
    // read (a family whose files may set the high bit masks it off).
    std::uint8_t CodeMask = 0xFF;
    // Key actions 1, 2, 7, 10 and 11 take a group as their target.
    bool KeyGroupTargets = true;
    // Numbers the panel's image cannot hold refuse the file, or the model
    // would load and never be written: sensors past the radio slots or the
    // four places of a zone, key fobs and groups past the panel's, a module
    // number twice. 0: no such check.
    std::int32_t RadioSlots = 0;
};
template <class F>
struct TVfhPanelFileCodesOf {
    static constexpr TVfhPanelFileCodes Codes{};
};

// The panel settings the families of these shapes hold in their device
// block, in file order; the alarm-event counter reset time is held twice
// (field 18), as the format has always had it. A family appends its own.
#define VFH_PANEL_FILE_SETTINGS_FIELDS VFH_PANEL_FILE_SETTINGS_HEAD(VfhField("BellControl")), VFH_PANEL_FILE_SETTINGS_TAIL
// Fields 1 to 25, field 6 given (a family without siren control reserves it),
// and fields 26 to 29.
#define VFH_PANEL_FILE_SETTINGS_HEAD(sixth)                                                                           \
    VfhField("Ac220LossTimeout"), VfhField("Account"), VfhField("AlarmEventCounterResetTime"),                        \
        VfhField("AllowUserCodeChange"), VfhField("ArmConfirmationType"), sixth, VfhField("ButtonFireEnabled"),       \
        VfhField("ButtonPanicEnabled"), VfhField("CardReaderEnabled"), VfhField("EventOverflowCounter"),              \
        VfhField("FastExitAllowed"), VfhField("FullExitTimeout"), VfhField("InputTerminalResistanceType"),            \
        VfhField("InputSensivity"), VfhField("KeyboardAlarmSoundDuration"), VfhField("NearAlarmEventEnabled"),        \
        VfhField("PowerCheckMode"), VfhField("AlarmEventCounterResetTime"), VfhField("RearmAfterRemoteControlDisarm"), \
        VfhField("RestoreEventsOnAlarmCancelEnabled"), VfhField("SensorTroublesSendDelay"), VfhField("SmsEnabled"),   \
        VfhField("SmsDisarmProtected"), VfhField("SmsLanguage"), VfhField("SmsUsersCode")
#define VFH_PANEL_FILE_SETTINGS_TAIL                                                                                  \
    VfhField("SystemEventCounterEnabled"), VfhField("SystemEventCounterResetTime"),                                   \
        VfhField("TestAlarmConfirmationType"), VfhField("TestAlarmTimeout")

// What the GSM modules' records alone carried of the panel's own settings
// (and only module 1's counted, so a panel without that module lost them):
// the GSM test period and the events delivery, every protocol value as it is.
// The later settings versions append them.
#define VFH_PANEL_FILE_DELIVERY_FIELDS                                                                                \
    VfhField("TestPeriodGsm"), VfhField("AlarmEventFinishedBySms", "EventsDelivery"),                                \
        VfhField("AlarmEventStartedWithSms", "EventsDelivery"), VfhField("NonAlarmEventFinishedBySms", "EventsDelivery"), \
        VfhField("AlarmProtocol", "EventsDelivery"), VfhField("NonAlarmProtocol", "EventsDelivery")

// The user kind byte of a record: 1 the administrators, 2 the engineer, 3 the
// remote user, 4 the system user, 0 every ordinary user.
template <class F>
std::uint8_t VfhPanelUserKind(std::int32_t userId)
{
    using User = typename F::User;
    if (userId == User::Admin || userId == User::Admin2) return 1;
    if (userId == User::Engineer) return 2;
    if (userId == User::Remote) return 3;
    if (userId == User::System) return 4;
    return 0;
}

// ---------------------------------------------------------------------------
// Ownership

// The device is the panel itself or one of its expansion modules.
template <class F>
bool VfhPanelOfPanelOrModules(const TVfhNativeDevice* device, const TVfhNativeDevice* panel)
{
    if (!device || !panel) return false;
    if (device == panel) return true;
    return device->InheritsFrom(F::Expansion::StaticClassInfo()) &&
           static_cast<const typename F::Expansion*>(device)->Master == panel;
}

// The family's panel of a block's device; any other device is a programming
// error.
template <class F>
typename F::Panel& VfhPanelFilePanel(TVfhNativeDevice& device)
{
    VFC_ASSERT(device.InheritsFrom(F::Panel::StaticClassInfo()));
    return static_cast<typename F::Panel&>(device);
}

// Whether an object a record names by Id is the panel's: groups and users are
// the panel's own, zones and outputs the panel's or its modules'.
template <class F, class T>
bool VfhPanelOwns(const TVfhNativeDevice* panel, const T* object)
{
    if constexpr (!VfhPanelHasExpansions<F>())
        return object->Device == panel;
    else if constexpr (std::is_base_of_v<typename F::Zone, T> || std::is_base_of_v<typename F::Output, T>)
        return VfhPanelOfPanelOrModules<F>(object->Device, panel);
    else
        return object->Device == panel;
}

template <class F, class T>
T* VfhPanelFind(TVfcStorageAbstractClient& client, const TVfhNativeDevice* panel, std::int32_t id)
{
    return VfhCaFileFind<T>(client, id, [panel](T* o) { return VfhPanelOwns<F>(panel, o); });
}

template <class F, class T>
void VfhPanelSelect(const TVfhNativeDevice* panel, const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                    std::string& order)
{
    VfhCaFileSelect<T>(instanceClass, filter, order, [panel](T* o) { return VfhPanelOwns<F>(panel, o); });
}

// A new ordinary user is given group 1 to control; a user read from a file
// controls what the file's control records say, and nothing more.
template <class F>
void VfhPanelForgetUserControls(TVfcStorageAbstractClient& client, typename F::User* user)
{
    std::vector<TObject*> made;
    for (TObject* o : client.GetInstances(F::UserGroupControl::StaticClassInfo()))
        if (static_cast<typename F::UserGroupControl*>(o)->User == user) made.push_back(o);
    for (TObject* o : client.GetInstances(F::UserOutputControl::StaticClassInfo()))
        if (static_cast<typename F::UserOutputControl*>(o)->User == user) made.push_back(o);
    VfhDeleteAll(&client, made);
}

// The name a record holds, as it was saved: making an object gives an empty
// name its default, and the special users their own, whatever the user named
// them.
template <class T>
void VfhPanelFileKeepName(TVfcStorageAbstractClient& client, T* object, const std::string& name)
{
    if (!object || object->Name == name) return;
    object->Name = name;
    client.UpdateInstance(object);
}

// ---------------------------------------------------------------------------
// Blocks

// Links between two of the panel's objects.
template <class F, class TBase, class TLink, class TFrom, class TTo>
class TVfhCaPanelFileBlockLinksT : public TVfhCaFileBlockLinks<TBase, TLink, TFrom, TTo> {
public:
    using TVfhCaFileBlockLinks<TBase, TLink, TFrom, TTo>::TVfhCaFileBlockLinks;

protected:
    bool HasFrom(TFrom* from) const override { return VfhPanelOwns<F>(&this->GetDevice(), from); }
    bool HasTo(TTo* to) const override { return VfhPanelOwns<F>(&this->GetDevice(), to); }
};

// The modules of one class, replaced by the file's. A record is the module's
// Id and serial text, then the fields of its class (Fields, the first Count).
template <class F, class T, const TVfhCaFileField* Fields = nullptr, std::size_t Count = 0>
class TVfhCaPanelFileBlockExtensionsT : public TVfhCaFileBlockCycleWithReplace {
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

    const ClassInfo& GetExpansionClass() const { return T::StaticClassInfo(); }
    // The module type code of that class; the records do not hold it.
    std::uint16_t GetExpansionDeviceCode() const { return T::ExpansionTypeId; }
    TVfhCaFileFields GetExpansionFields() const
    {
        if constexpr (Count == 0)
            return {};
        else
            return TVfhCaFileFields(Fields, Count);
    }

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override
    {
        instanceClass = &GetExpansionClass();
        const TVfhNativeDevice* panel = &GetDevice();
        filter = new TVfhCaFileFilter([panel](TObject* o) {
            return o->InheritsFrom(F::Expansion::StaticClassInfo()) &&
                   static_cast<typename F::Expansion*>(o)->Master == panel;
        });
        order = "Id";
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        auto* module = static_cast<T*>(instance);
        WriteInteger(buffer, position, module->Id);
        WriteAttribute(module, "Serial", buffer, position);
        TVfhCaFileRecord(*this, GetClient()).Write(module, GetExpansionFields(), buffer, position);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        const std::int32_t id = ReadInteger(bytes, position);
        // A module's number places its zones and outputs: one no panel can
        // have cannot be read.
        if (id < 1 || id > T::MaxModuleId) throw EVfhCaFileUnknownFormat();
        if constexpr (TVfhPanelFileCodesOf<F>::Codes.RadioSlots != 0) {
            // The block replaced the panel's modules of its class: one already
            // there came from this file.
            const TVfhNativeDevice* panel = &GetDevice();
            if (VfhCaFileFind<T>(GetClient(), id, [panel](T* m) { return m->Master == panel; }))
                throw EVfhCaFileUnknownFormat();
        }
        T* module = F::Expansion::template Create<T>(&GetClient(), &VfhPanelFilePanel<F>(GetDevice()), id);
        ReadAttribute(module, "Serial", bytes, position);
        ReadExpansionFields(module, bytes, position);
        GetClient().UpdateInstance(module);
    }
    virtual void ReadExpansionFields(T* module, const TVfhCaFileBytes& bytes, size_t& position)
    {
        TVfhCaFileRecord record(*this, GetClient());
        std::vector<TVfcDataContainer> held;
        const TVfhCaFileFields fields = GetExpansionFields();
        record.Read(module, fields, bytes, position, &held);
        if constexpr (std::is_base_of_v<typename F::ExpansionJorral, T> && TVfhPanelTables<F>::KeypadSettings) {
            // No such group (0 included): a keypad of every group.
            auto* group =
                VfhPanelFind<F, typename F::Group>(GetClient(), &GetDevice(), static_cast<std::int32_t>(held.at(0).ToInteger()));
            record.StoreDirect(module, "Group", TVfcDataAccessorInstance::FromValue(group));
        } else if constexpr (std::is_base_of_v<typename F::ExpansionIstrin, T>) {
            // The option is not in the record: a receiver of remote controls
            // only has the first zone number 256. Zone numbers go into the
            // panel's zone arithmetic: only the panel's own range, 0 (none
            // yet) and 256 (no zones) can be read.
            for (std::int32_t zone : {module->FirstZoneId, module->LastZoneId})
                if (zone < 0 || zone > T::NoZone) throw EVfhCaFileUnknownFormat();
            module->SetUseOption(&GetClient(), module->FirstZoneId != T::NoZone ? 1 : 0);
        } else if constexpr (std::is_base_of_v<typename F::ExpansionNorvath, T>) {
            // Every GSM module's record carries the panel's settings; the
            // built-in module's copy is the one that counts.
            if (module->Id != 1) return;
            size_t next = 0;
            for (const TVfhCaFileField& field : fields) {
                if (!field.Held) continue;
                TObject* target = record.Follow(module, field.Owner);
                const TVfcDataContainer& value = held.at(next++);
                if (!target) continue;
                if (field.Codes) {
                    TVfcDataContainer code;
                    TVfcDataAccessorOrdinal8U::Class()->Store(code, static_cast<std::uint64_t>(value.ToInteger()));
                    record.StoreDirect(target, field.Name, code);
                } else {
                    record.StoreDirect(target, field.Name, value);
                }
            }
        }
    }
};

// What the first module records lost: the module's own account and whether it
// still holds its factory settings.
inline constexpr TVfhCaFileField kVfhPanelModuleTailFields[] = {VfhField("Account"), VfhField("Default")};

// The later form of a module block: the first form's record, then the
// module's account and its factory-settings mark.
template <class F, class T, const TVfhCaFileField* Fields = nullptr, std::size_t Count = 0>
class TVfhCaPanelFileBlockExtensionsKeptT : public TVfhCaPanelFileBlockExtensionsT<F, T, Fields, Count> {
    using Base = TVfhCaPanelFileBlockExtensionsT<F, T, Fields, Count>;

public:
    using Base::Base;

protected:
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        Base::WriteRecord(instance, buffer, position);
        TVfhCaFileRecord(*this, this->GetClient()).Write(instance, kVfhPanelModuleTailFields, buffer, position);
    }
    void ReadExpansionFields(T* module, const TVfhCaFileBytes& bytes, size_t& position) override
    {
        Base::ReadExpansionFields(module, bytes, position);
        TVfhCaFileRecord(*this, this->GetClient()).Read(module, kVfhPanelModuleTailFields, bytes, position);
    }
};

// A family's later module blocks: Name##Version over the kept form, for each
// class of the family's modules (the families of the Delvan shapes).
#define VFH_PANEL_FILE_KEPT_MODULES(Family, Traits, Unit, JorralFields, JorralCount, Jorral, Lormand, Mirvane, Kalvet, \
                                    Istrin, Norvath, Pardel)                                                          \
    VFH_CA_FILE_BLOCK_CLASS(TVfhCa##Family##FileBlockExtensionsJorral##Jorral, TVfhCaFileBlockCycleWithReplace, Unit,  \
                            TVfhCaPanelFileBlockExtensionsKeptT<Traits, TVfh##Family##ExpansionJorral,              \
                                                                JorralFields, JorralCount>)                           \
    VFH_CA_FILE_BLOCK_CLASS(TVfhCa##Family##FileBlockExtensionsLormand##Lormand, TVfhCaFileBlockCycleWithReplace,    \
                            Unit, TVfhCaPanelFileBlockExtensionsKeptT<Traits, TVfh##Family##ExpansionLormand>)       \
    VFH_CA_FILE_BLOCK_CLASS(TVfhCa##Family##FileBlockExtensionsMirvane##Mirvane, TVfhCaFileBlockCycleWithReplace,    \
                            Unit, TVfhCaPanelFileBlockExtensionsKeptT<Traits, TVfh##Family##ExpansionMirvane>)       \
    VFH_CA_FILE_BLOCK_CLASS(TVfhCa##Family##FileBlockExtensionsKalvet##Kalvet, TVfhCaFileBlockCycleWithReplace, Unit,  \
                            TVfhCaPanelFileBlockExtensionsKeptT<Traits, TVfh##Family##ExpansionKalvet,              \
                                                                kVfhPanelKalvetFields, 14>)                           \
    VFH_CA_FILE_BLOCK_CLASS(TVfhCa##Family##FileBlockExtensionsIstrin##Istrin, TVfhCaFileBlockCycleWithReplace, Unit,  \
                            TVfhCaPanelFileBlockExtensionsKeptT<Traits, TVfh##Family##ExpansionIstrin,              \
                                                                kVfhPanelIstrinFields, 2>)                            \
    VFH_CA_FILE_BLOCK_CLASS(TVfhCa##Family##FileBlockExtensionsNorvath##Norvath, TVfhCaFileBlockCycleWithReplace,    \
                            Unit,                                                                                     \
                            TVfhCaPanelFileBlockExtensionsKeptT<Traits, TVfh##Family##ExpansionNorvath,             \
                                                                kVfhPanelNorvathFields, 29>)                          \
    VFH_CA_FILE_BLOCK_CLASS(TVfhCa##Family##FileBlockExtensionsPardel##Pardel, TVfhCaFileBlockCycleWithReplace, Unit,  \
                            TVfhCaPanelFileBlockExtensionsKeptT<Traits, TVfh##Family##ExpansionPardel>)

// Radio sensors, replaced by the file's.
template <class F>
class TVfhCaPanelFileBlockSensorsT : public TVfhCaFileBlockCycleWithReplace {
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    using Sensor = typename F::Sensor;
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override
    {
        const TVfhNativeDevice* panel = &GetDevice();
        VfhCaFileSelect<Sensor>(instanceClass, filter, order, [panel](Sensor* o) { return o->Master == panel; });
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        auto* sensor = static_cast<Sensor*>(instance);
        WriteWord(buffer, position, sensor->TypeId);
        WriteInteger(buffer, position, sensor->Id);
        // A sensor left without a zone is written with zone 0, which reads
        // back as no zone.
        WriteInteger(buffer, position, sensor->Zone ? sensor->Zone->Id : 0);
        WriteAttribute(sensor, "InZoneId", buffer, position);
        WriteMacAddress(buffer, position, sensor->Serial);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        TVfcStorageAbstractClient& client = GetClient();
        auto& panel = VfhPanelFilePanel<F>(GetDevice());
        const std::uint16_t type = ReadWord(bytes, position);
        const std::int32_t id = ReadInteger(bytes, position);
        constexpr std::int32_t slots = TVfhPanelFileCodesOf<F>::Codes.RadioSlots;
        if (slots != 0 && (id < 1 || id > slots)) throw EVfhCaFileUnknownFormat();
        Sensor* sensor = Sensor::Create(&client, id, type, &panel);
        const std::int32_t zoneId = ReadInteger(bytes, position);
        auto* zone = VfhPanelFind<F, typename F::Zone>(client, &panel, zoneId);
        TVfhCaFileRecord record(*this, client);
        record.StoreDirect(sensor, "Zone", TVfcDataAccessorInstance::FromValue(zone));
        ReadAttribute(sensor, "InZoneId", bytes, position);
        if (slots != 0 && (sensor->InZoneId < 0 || sensor->InZoneId > 4)) throw EVfhCaFileUnknownFormat();
        record.StoreDirect(sensor, "Serial", TVfcDataAccessorString::FromValue(ReadMacAddress(bytes, position)));
        client.UpdateInstance(sensor);
    }
};

// Remote controls, replaced by the file's (each with its four keys).
template <class F>
class TVfhCaPanelFileBlockRemoteControlsT : public TVfhCaFileBlockCycleWithReplace {
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    using Remote = typename F::RemoteControl;
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override
    {
        const TVfhNativeDevice* panel = &GetDevice();
        VfhCaFileSelect<Remote>(instanceClass, filter, order, [panel](Remote* o) { return o->Master == panel; });
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        auto* remote = static_cast<Remote*>(instance);
        WriteWord(buffer, position, remote->TypeId);
        WriteInteger(buffer, position, remote->Id);
        WriteMacAddress(buffer, position, remote->Serial);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        TVfcStorageAbstractClient& client = GetClient();
        const std::uint16_t type = ReadWord(bytes, position);
        const std::int32_t id = ReadInteger(bytes, position);
        if (TVfhPanelFileCodesOf<F>::Codes.RadioSlots != 0 && (id < 1 || id > F::RemoteControls))
            throw EVfhCaFileUnknownFormat();
        Remote* remote = Remote::Create(&client, id, type, &VfhPanelFilePanel<F>(GetDevice()));
        TVfhCaFileRecord(*this, client)
            .StoreDirect(remote, "Serial", TVfcDataAccessorString::FromValue(ReadMacAddress(bytes, position)));
        client.UpdateInstance(remote);
    }
};

// The action and target of each key of the panel's key holders (remote
// controls, key fobs): holder Id, key Id, action byte, target Id. R gives the
// holder and key classes (Holder, Key), the class of each action's target
// (Targets, actions 0..11), whether an action past the table reads as none
// (else it refuses the file), how a target is found, and how a key takes its
// action and target (Apply). Rules that name a target's owner (TargetOwner,
// FindTargetOf) put the owner's int32 before the target Id.
enum TVfhCaFileKeyTarget : std::uint8_t { vfhKeyNoTarget, vfhKeyGroupTarget, vfhKeyOutputTarget };

template <class R>
class TVfhCaFileBlockKeyActionsT : public TVfhCaFileBlockCycle {
public:
    using TVfhCaFileBlockCycle::TVfhCaFileBlockCycle;

protected:
    using Holder = typename R::Holder;
    using Key = typename R::Key;
    static constexpr bool KeepsOwner = requires { &R::TargetOwner; };

    bool OfPanel(Key* key) const
    {
        return key->Device && key->Device->InheritsFrom(Holder::StaticClassInfo()) &&
               static_cast<Holder*>(key->Device)->Master == &GetDevice();
    }
    // A record names its key by holder and key number: the panel's keys are
    // listed once for the body (the first in the store's order answering each
    // pair), not walked for every record. The records set actions and
    // targets alone, so the list holds while they are read.
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override
    {
        FKeys.clear();
        for (TObject* instance : GetClient().GetInstances(Key::StaticClassInfo()))
            if (instance->InheritsFrom(Key::StaticClassInfo()) && OfPanel(static_cast<Key*>(instance))) {
                auto* key = static_cast<Key*>(instance);
                FKeys.try_emplace({static_cast<Holder*>(key->Device)->Id, key->Id}, key);
            }
        try {
            ReadRecords(bytes, position, length);
        } catch (...) {
            FKeys.clear();
            throw;
        }
        FKeys.clear();
    }
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override
    {
        VfhCaFileSelect<Key>(instanceClass, filter, order, [this](Key* k) { return OfPanel(k); });
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        auto* key = static_cast<Key*>(instance);
        WriteInteger(buffer, position, static_cast<Holder*>(key->Device)->Id);
        WriteInteger(buffer, position, key->Id);
        WriteByte(buffer, position, key->Action);
        if constexpr (KeepsOwner) {
            const TVfhCaFileKeyTarget kind = key->Action < std::size(R::Targets) ? R::Targets[key->Action] : vfhKeyNoTarget;
            WriteInteger(buffer, position, R::TargetOwner(kind, key->ActionSource));
        }
        WriteInteger(buffer, position, key->ActionSource ? key->ActionSource->Id : 0);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        TVfcStorageAbstractClient& client = GetClient();
        const TVfhNativeDevice* panel = &GetDevice();
        const std::int32_t holderId = ReadInteger(bytes, position);
        const std::int32_t keyId = ReadInteger(bytes, position);
        std::uint8_t action = ReadByte(bytes, position);
        [[maybe_unused]] const std::int32_t owner = KeepsOwner ? ReadInteger(bytes, position) : 0;
        const std::int32_t targetId = ReadInteger(bytes, position);
        if (action >= std::size(R::Targets)) {
            if (!R::UnknownActionIsNone) throw EVfhCaFileUnknownFormat();
            action = 0;
        }
        const auto found = FKeys.find({holderId, keyId});
        if (found == FKeys.end()) return;
        Key* key = found->second;
        const TVfhCaFileKeyTarget kind = R::Targets[action];
        TVfhNativeDeviceItem* target = nullptr;
        if constexpr (KeepsOwner)
            target = targetId != 0 ? R::FindTargetOf(client, panel, kind, owner, targetId) : nullptr;
        else
            target = targetId != 0 ? R::FindTarget(client, panel, kind, targetId) : nullptr;
        TVfhCaFileRecord record(*this, client);
        R::Apply(record, client, key, action, kind, target);
        client.UpdateInstance(key);
    }

private:
    std::map<std::pair<std::int32_t, std::int32_t>, Key*> FKeys;
};

// Remote-control keys: an action the model does not know has no place on a
// key; the setter's choice gives way to the file's target.
template <class F>
struct TVfhPanelFileRemoteKeyRules {
    using Holder = typename F::RemoteControl;
    using Key = typename F::RemoteControlKey;
    static constexpr TVfhCaFileKeyTarget Targets[] = {
        vfhKeyNoTarget,     vfhKeyGroupTarget,  vfhKeyGroupTarget, vfhKeyNoTarget,
        vfhKeyOutputTarget, vfhKeyOutputTarget, vfhKeyOutputTarget, vfhKeyGroupTarget,
        vfhKeyNoTarget,     vfhKeyNoTarget,     vfhKeyGroupTarget, vfhKeyGroupTarget};
    static constexpr bool UnknownActionIsNone = false;
    static TVfhNativeDeviceItem* FindTarget(TVfcStorageAbstractClient& client, const TVfhNativeDevice* panel,
                                            TVfhCaFileKeyTarget kind, std::int32_t id)
    {
        if (kind == vfhKeyGroupTarget && TVfhPanelFileCodesOf<F>::Codes.KeyGroupTargets)
            return VfhPanelFind<F, typename F::Group>(client, panel, id);
        if (kind == vfhKeyOutputTarget) return VfhPanelFind<F, typename F::Output>(client, panel, id);
        return nullptr;
    }
    static void Apply(TVfhCaFileRecord& record, TVfcStorageAbstractClient& client, Key* key, std::uint8_t action,
                      TVfhCaFileKeyTarget, TVfhNativeDeviceItem* target)
    {
        key->SetAction(&client, action);
        record.StoreDirect(key, "ActionSource", TVfcDataAccessorInstance::FromValue(target));
    }
};

// The action and target of each remote-control key.
template <class F>
class TVfhCaPanelFileBlockRemoteControlKeysT : public TVfhCaFileBlockKeyActionsT<TVfhPanelFileRemoteKeyRules<F>> {
public:
    using TVfhCaFileBlockKeyActionsT<TVfhPanelFileRemoteKeyRules<F>>::TVfhCaFileBlockKeyActionsT;
};

// The panel's groups, replaced by the file's: Id, name, then the group fields.
template <class F>
class TVfhCaPanelFileBlockGroupsT : public TVfhCaFileBlockCycleWithReplace {
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    using Group = typename F::Group;
    // The fields after Id and name.
    virtual TVfhCaFileFields GetGroupFields() const = 0;

    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override
    {
        VfhPanelSelect<F, Group>(&GetDevice(), instanceClass, filter, order);
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        auto* group = static_cast<Group*>(instance);
        WriteInteger(buffer, position, group->Id);
        WriteAttribute(group, "Name", buffer, position);
        TVfhCaFileRecord(*this, GetClient()).Write(group, GetGroupFields(), buffer, position);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        const std::int32_t id = ReadInteger(bytes, position);
        std::string name = ReadString(bytes, position);
        if (TVfhPanelFileCodesOf<F>::Codes.RadioSlots != 0 && (id < 1 || id > F::Groups))
            throw EVfhCaFileUnknownFormat();
        Group* group = Group::Create(&GetClient(), &GetDevice(), id, name);
        VfhPanelFileKeepName(GetClient(), group, name);
        TVfhCaFileRecord(*this, GetClient()).Read(group, GetGroupFields(), bytes, position);
        GetClient().UpdateInstance(group);
    }
};

// Master/slave links between groups; reading only adds links.
template <class F>
class TVfhCaPanelFileBlockMasterGroupsT
    : public TVfhCaPanelFileBlockLinksT<F, TVfhCaFileBlockCycle, typename F::GroupsLinkage, typename F::Group,
                                        typename F::Group> {
public:
    using TVfhCaPanelFileBlockLinksT<F, TVfhCaFileBlockCycle, typename F::GroupsLinkage, typename F::Group,
                                     typename F::Group>::TVfhCaPanelFileBlockLinksT;

protected:
    TVfhCaFileFields GetLinkFields() const override { return kVfhPanelGroupLinkFields; }
    // Only links whose two groups are the panel's.
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string&) override
    {
        using Link = typename F::GroupsLinkage;
        instanceClass = &Link::StaticClassInfo();
        const TVfhNativeDevice* panel = &this->GetDevice();
        filter = new TVfhCaFileFilter([panel](TObject* o) {
            auto* link = static_cast<Link*>(o);
            return link->Master && link->Slave && link->Master->Device == panel && link->Slave->Device == panel;
        });
    }
};

// The zones of the panel and its modules, replaced by the file's. A zone whose
// group, type or managing module the file does not hold refuses the file.
template <class F>
class TVfhCaPanelFileBlockZonesT : public TVfhCaFileBlockCycleWithReplace {
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    using Zone = typename F::Zone;
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override
    {
        VfhPanelSelect<F, Zone>(&GetDevice(), instanceClass, filter, order);
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        auto* zone = static_cast<Zone*>(instance);
        WriteInteger(buffer, position, zone->Id);
        WriteAttribute(zone, "Name", buffer, position);
        WriteInteger(buffer, position, zone->Group ? zone->Group->Id : 0);
        const TVfhPanelZoneTypeCode code = VfhPanelZoneTypeToCode(zone->ZoneType);
        WriteByte(buffer, position, code.Type);
        WriteByte(buffer, position, code.SubCode);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        TVfcStorageAbstractClient& client = GetClient();
        auto& panel = VfhPanelFilePanel<F>(GetDevice());
        const std::int32_t id = ReadInteger(bytes, position);
        std::string name = ReadString(bytes, position);
        const std::int32_t groupId = ReadInteger(bytes, position);
        const std::uint8_t type = ReadByte(bytes, position);
        const std::uint8_t subCode = ReadByte(bytes, position);
        // A group, a type or a managing module the file does not hold is a
        // file that cannot be read, not a fault of the program.
        auto* group = VfhPanelFind<F, typename F::Group>(client, &panel, groupId);
        const std::int32_t zoneType =
            VfhPanelZoneTypeFromCodeIn(*TVfhPanelFileCodesOf<F>::Codes.ZoneTypes, type, subCode);
        if (!group || zoneType < 0 || !Zone::HasManagingDevice(&client, &panel, id))
            throw EVfhCaFileUnknownFormat();
        VfhPanelFileKeepName(client, Zone::Create(&client, group, id, static_cast<std::uint8_t>(zoneType), name),
                             name);
    }
};

// The attributes of the zones whose attributes object is of one class; a
// record whose zone is missing or of the other class refuses the file.
template <class F, class TAttributes, const TVfhCaFileField* Fields, std::size_t Count>
class TVfhCaPanelFileBlockZoneParametersT : public TVfhCaFileBlockRecordsOf<TVfhCaFileBlockCycle, typename F::Zone> {
public:
    using TVfhCaFileBlockRecordsOf<TVfhCaFileBlockCycle, typename F::Zone>::TVfhCaFileBlockRecordsOf;

protected:
    TVfhCaFileFields GetFields() const override { return TVfhCaFileFields(Fields, Count); }
    bool Has(typename F::Zone* zone) const override
    {
        return VfhPanelOwns<F>(&this->GetDevice(), zone) && zone->Attributes &&
               zone->Attributes->InheritsFrom(TAttributes::StaticClassInfo());
    }
};

// The outputs of the panel and its modules: one the file names but does not
// hold means the file cannot be read.
template <class F>
class TVfhCaPanelFileBlockOutputsT : public TVfhCaFileBlockRecordsOf<TVfhCaFileBlockCycle, typename F::Output> {
public:
    using TVfhCaFileBlockRecordsOf<TVfhCaFileBlockCycle, typename F::Output>::TVfhCaFileBlockRecordsOf;

protected:
    TVfhCaFileFields GetFields() const override { return TVfhPanelFileCodesOf<F>::Codes.OutputFields; }
    bool Has(typename F::Output* output) const override { return VfhPanelOwns<F>(&this->GetDevice(), output); }
};

// The later form of the outputs block: each output's record, then its timing,
// inversion, signal and user editing, whatever its reaction type. The
// parameters block leaves out the outputs showing status, and a file whose
// parameters block comes before its outputs block had them reset by the
// reaction type's setter; read here, after the reaction type, they stay.
template <class F>
class TVfhCaPanelFileBlockOutputsKeptT : public TVfhCaPanelFileBlockOutputsT<F> {
    using Base = TVfhCaPanelFileBlockOutputsT<F>;

public:
    using Base::Base;

protected:
    virtual TVfhCaFileFields GetParameterFields() const { return kVfhPanelOutputParameterFields; }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        Base::WriteRecord(instance, buffer, position);
        TVfhCaFileRecord(*this, this->GetClient()).Write(instance, GetParameterFields(), buffer, position);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        using Output = typename F::Output;
        TVfhCaFileRecord record(*this, this->GetClient());
        const std::int32_t id = this->ReadInteger(bytes, position);
        Output* output = VfhCaFileFind<Output>(this->GetClient(), id, [this](Output* o) { return this->Has(o); });
        if (!output) throw EVfhCaFileUnknownFormat();
        record.Read(output, this->GetFields(), bytes, position);
        record.Read(output, GetParameterFields(), bytes, position);
        record.MarkChanged(output, this->GetFields());
        record.MarkChanged(output, GetParameterFields());
    }
};

// Timing and signal of the outputs not showing status; a record of any other
// output is stepped over.
template <class F>
class TVfhCaPanelFileBlockOutputParametersT
    : public TVfhCaFileBlockRecordsOf<TVfhCaFileBlockCycle, typename F::Output> {
public:
    using TVfhCaFileBlockRecordsOf<TVfhCaFileBlockCycle, typename F::Output>::TVfhCaFileBlockRecordsOf;

protected:
    static constexpr std::uint8_t StatusReaction = TVfhPanelTables<F>::StatusReaction;
    TVfhCaFileFields GetFields() const override { return kVfhPanelOutputParameterFields; }
    bool Has(typename F::Output* output) const override
    {
        return VfhPanelOwns<F>(&this->GetDevice(), output) && output->ReactionType != StatusReaction;
    }
    bool SkipsMissing() const override { return true; }
};

// The reaction links of one class (output and target), replaced by the file's.
template <class F, class TLink, class TTo, const TVfhCaFileField* Fields>
class TVfhCaPanelFileBlockOutputReactionsT
    : public TVfhCaPanelFileBlockLinksT<F, TVfhCaFileBlockCycleWithReplace, TLink, typename F::Output, TTo> {
public:
    using TVfhCaPanelFileBlockLinksT<F, TVfhCaFileBlockCycleWithReplace, TLink, typename F::Output,
                                     TTo>::TVfhCaPanelFileBlockLinksT;

protected:
    TVfhCaFileFields GetLinkFields() const override { return TVfhCaFileFields(Fields, 2); }
};

// Trouble reactions: the output and the trouble's device code. A code past the
// table refuses the file; one without a trouble kind drops the record.
template <class F>
class TVfhCaPanelFileBlockOutputReactionTroublesT
    : public TVfhCaFileBlockLinksFrom<TVfhCaFileBlockCycleWithReplace, typename F::OutputReactionTrouble,
                                      typename F::Output> {
public:
    using TVfhCaFileBlockLinksFrom<TVfhCaFileBlockCycleWithReplace, typename F::OutputReactionTrouble,
                                   typename F::Output>::TVfhCaFileBlockLinksFrom;

protected:
    TVfhCaFileFields GetLinkFields() const override { return TVfhPanelFileCodesOf<F>::Codes.TroubleReactionFields; }
    bool HasFrom(typename F::Output* output) const override { return VfhPanelOwns<F>(&this->GetDevice(), output); }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        TVfcStorageAbstractClient& client = this->GetClient();
        const std::int32_t outputId = this->ReadInteger(bytes, position);
        const std::int32_t trouble = TVfhPanelFileCodesOf<F>::Codes.Troubles->ToValue(this->ReadByte(bytes, position));
        auto* output = VfhPanelFind<F, typename F::Output>(client, &this->GetDevice(), outputId);
        if (output && trouble >= 0)
            client.AddInstance(
                std::make_unique<typename F::OutputReactionTrouble>(output, static_cast<std::uint8_t>(trouble)));
    }
};

// The panel's users, replaced by the file's.
template <class F>
class TVfhCaPanelFileBlockUsersT : public TVfhCaFileBlockCycleWithReplace {
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    using User = typename F::User;
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override
    {
        VfhPanelSelect<F, User>(&GetDevice(), instanceClass, filter, order);
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        auto* user = static_cast<User*>(instance);
        WriteInteger(buffer, position, user->Id);
        WriteAttribute(user, "Name", buffer, position);
        WriteByte(buffer, position, VfhPanelUserKind<F>(user->Id));
        TVfhCaFileRecord(*this, GetClient()).Write(user, kVfhPanelUserFields, buffer, position);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        TVfcStorageAbstractClient& client = GetClient();
        const std::int32_t id = ReadInteger(bytes, position);
        std::string name = ReadString(bytes, position);
        ReadByte(bytes, position);
        // The defaults and rights of a user follow from its number: one no
        // panel has cannot be read.
        if (id < 1 || id > User::System) throw EVfhCaFileUnknownFormat();
        User* user = User::Create(&client, &GetDevice(), id, name);
        VfhPanelFileKeepName(client, user, name);
        VfhPanelForgetUserControls<F>(client, user);
        TVfhCaFileRecord(*this, client).Read(user, kVfhPanelUserFields, bytes, position);
        client.UpdateInstance(user);
    }
};

// User control links (user and target); reading only adds links.
template <class F, class TLink, class TTo, const TVfhCaFileField* Fields>
class TVfhCaPanelFileBlockUserControlsT
    : public TVfhCaPanelFileBlockLinksT<F, TVfhCaFileBlockCycle, TLink, typename F::User, TTo> {
public:
    using TVfhCaPanelFileBlockLinksT<F, TVfhCaFileBlockCycle, TLink, typename F::User,
                                     TTo>::TVfhCaPanelFileBlockLinksT;

protected:
    TVfhCaFileFields GetLinkFields() const override { return TVfhCaFileFields(Fields, 2); }
};

// The numbers of one list, replaced by the file's. The first form of each
// list's block holds no Id, and its numbers are numbered from 1 in file
// order; the later form (WithId) keeps each number in its own place, so a
// list whose number 2 alone is set comes back so, and is written to the same
// place of the panel. A family registers the later form after the first, and
// files carry both. More numbers than the panel has places for is no file
// this program wrote: the image could not hold them.
template <class T, const TVfhCaFileField* Fields, std::size_t Count, bool WithId>
class TVfhCaPanelFileBlockPhonesT : public TVfhCaFileBlockCycleWithReplace {
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

    const ClassInfo& GetPhoneClass() const { return T::StaticClassInfo(); }

    // A new number of the list for the panel, numbered after the highest.
    T* CreateNextPhone()
    {
        std::int32_t highest = 0;
        const TVfhNativeDevice* panel = &GetDevice();
        for (TObject* o : GetClient().GetInstances(GetPhoneClass())) {
            auto* number = static_cast<TVfhNativeDeviceItem*>(o);
            if (&o->GetClassInfo() == &GetPhoneClass() && number->Device == panel && number->Id > highest)
                highest = number->Id;
        }
        // Made as the model makes its items, defaults (the number's name among
        // them) included: the record holds only what the panel stores.
        TVfcStorageAbstractClient& client = GetClient();
        return static_cast<T*>(client.AddInstance(TVfhNativeDeviceItem::Create<T>(&client, highest + 1, &GetDevice())));
    }

protected:
    TVfhCaFileFields GetFields() const
    {
        const TVfhCaFileFields all(Fields, Count);
        return WithId ? all : all.subspan(1);
    }
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override
    {
        instanceClass = &GetPhoneClass();
        const TVfhNativeDevice* panel = &GetDevice();
        const ClassInfo* exact = instanceClass;
        filter = new TVfhCaFileFilter([panel, exact](TObject* o) {
            return &o->GetClassInfo() == exact && static_cast<TVfhNativeDeviceItem*>(o)->Device == panel;
        });
        order = "Id";
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        TVfhCaFileRecord(*this, GetClient()).Write(instance, GetFields(), buffer, position);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        T* number = CreateNextPhone();
        TVfhCaFileRecord(*this, GetClient()).Read(number, GetFields(), bytes, position);
        // A record's own Id (the later forms hold one) may name no place, or
        // one place twice.
        if (number->Id < 1 || number->Id > T::MaxNumberId) throw EVfhCaFileUnknownFormat();
        for (TObject* o : GetClient().GetInstances(GetPhoneClass())) {
            const auto* other = static_cast<TVfhNativeDeviceItem*>(o);
            if (o != number && &o->GetClassInfo() == &GetPhoneClass() && other->Device == number->Device &&
                other->Id == number->Id)
                throw EVfhCaFileUnknownFormat();
        }
        GetClient().UpdateInstance(number);
    }
};

} // namespace Vek
