#pragma once
// The model shapes the control-panel families share: the panel with its owned
// settings objects, expansion modules, groups, outputs with their reaction
// lists, phone numbers, radio sensors, key fobs, users with their control
// lists, zones with their attributes, the weekly schedule and its holidays,
// and the editors that keep numbers, ranges and association choices current.
//
// Each shape is a class template over a family's traits (F). A family names
// its classes (TVfhCordaneZone derives from TVfhPanelZoneT<TVfhCordaneTraits>)
// and states in its traits what differs: capacities, numbering, defaults and
// which rules it has. The bodies live in PanelsImpl.h, which only a family's
// source includes, so each family compiles its instantiation once.
//
// What a traits type gives (see Native/Cordane/Application/Cordane.h):
//   using Panel, EventsDelivery, Line, Schedule, Holiday, Group, GroupsLinkage,
//         Output, OutputReactionGroup, OutputReactionTrouble, OutputReactionZone,
//         PhoneNumberCallback, PhoneNumberGsm, PhoneNumberSms, PhoneNumberLine,
//         Sensor, RemoteControl, RemoteControlKey, User, UserGroupControl,
//         UserOutputControl, Zone, ZoneAttributes, ZoneAttributesArm,
//         ZoneAttributesCommon, Expansion, ExpansionJorral, ExpansionLormand,
//         ExpansionMirvane, ExpansionKalvet, ExpansionIstrin, ExpansionNorvath,
//         ExpansionNorvathSim, ExpansionPardel;
//   constants Unit, PanelTypeId, PanelZones, LastZoneId, Groups, PanelOutputs,
//         OrdinaryUsers, RelayOutputOffset, TransistorOutputOffset, HasSchedule,
//         GroupAutomatic, OutputRules, Sim2Installed, KeypadFlags,
//         Zone2ForcedArm, OrdinaryUserRights, OrdinaryUserRemoteRights, AdminCode, EngineerCode,
//         SmsUsersCode, DefaultOutputs, ModuleIds, ModuleOutputsFixed, Sensors,
//         RemoteControls, HasLine, HasCommunicatorMode, SmsLanguages,
//         PowerCheckModeDefault, SystemEventCounterDefault, GsmEnabled,
//         GsmServerPort, Sim1Installed.
#include <algorithm>
#include <array>
#include <iterator>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Frameworks/Application/Classes/AssociationEditors.h"
#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/MetaContainers/AttributeEditors.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Application/FixedAttributes.h"

namespace Vek {

class TVfcStorageAbstractClient;

// ---------------------------------------------------------------- shared tables

// The kinds of an association list (output reactions, user controls).
enum TVfhListKind : std::uint8_t {
    vfhListAll = 0,
    vfhListOnlyListed = 1,
    vfhListAllButListed = 2,
    vfhListNone = 3,
};
const std::vector<std::string>& VfhListKindCaptions();

// Output reaction types with the lists each uses: 0 none, 1 groups,
// 2 troubles, 3 groups and zones.
inline constexpr std::uint8_t VfhReactionTypeCount = 14;
const std::vector<std::string>& VfhReactionTypeCaptions();
std::uint8_t VfhReactionClass(std::uint8_t reactionType) noexcept;

inline constexpr std::uint8_t VfhTroubleTypeCount = 13;
const std::vector<std::string>& VfhTroubleTypeCaptions();

// Zone types 0..22; the zone-type editor offers all but 16 and 22.
inline constexpr std::uint8_t VfhZoneTypeArm = 11;
inline constexpr std::uint8_t VfhZoneTypeNoDelay = 12;
inline constexpr std::uint8_t VfhZoneTypeCorridor = 15;
inline constexpr std::uint8_t VfhZoneTypePanicButton = 6;
const std::vector<std::string>& VfhZoneTypeCaptions();

// Key fob key actions 0..11; 4, 5 and 6 drive an output.
const std::vector<std::string>& VfhKeyActionCaptions();
inline bool VfhIsOutputAction(std::uint8_t action) noexcept { return action >= 4 && action <= 6; }

// Days of a month for holidays: February counts 29.
std::int32_t VfhHolidayMonthDays(std::int32_t month) noexcept;
// The month of the local date today, 1..12.
std::uint8_t VfhCurrentMonth();

// "nn:ss, <signal>[, Инверсия][, Управление пользователем]".
std::string VfhOutputDescription(const TVfcDuration& duration, std::uint8_t signalType, bool inversed,
                                 bool allowUserEditing);

// The messages of the model rules.
inline constexpr const char* SVfhUserCodeLength = "Введите %d символов";
inline constexpr const char* SVfhUserCodeExists = "Пользователь с указанным кодом уже существует";
inline constexpr const char* SVfhUserCodeIsDuress =
    "Указанный код уже используется в качестве кода \"под принуждением\" другого пользователя";
inline constexpr const char* SVfhUserCodeNoDuress =
    "Для указанного кода невозможно сгенерировать код \"под принуждением\"";
inline constexpr const char* SVfhSensorInZoneNotUnique =
    "Значение поля должно быть уникальным в пределах выбранной зоны";
inline constexpr const char* SVfhRemoteControlTypeUnknown = "Неизвестный тип брелка";
inline constexpr const char* SVfhGlobalGroup = "<Глобальный>";
inline constexpr const char* SVfhUndefined = "<Не определено>";

// An ordinary user the panel keeps only with a code holds none: read so from
// a panel, or cleared here. Deleting the user is how its access is revoked.
inline constexpr const char* SVfhUserCodeMissing =
    "У пользователя нет PIN кода, а без кода панель его не хранит: введите код или удалите пользователя "
    "(удаление отзывает его доступ)";

// The code message of a user code against the codes of the other users of
// its device (empty: accepted). Codes that are not numbers pass: a hidden
// code read from a device is six '*'.
std::string VfhCheckUserCode(const std::string& code, std::span<const std::string> otherCodes);
// The same for a user who may or may not be without a code: an empty code
// of one who may not is named as such, never as a bare empty field.
std::string VfhCheckUserCode(const std::string& code, std::span<const std::string> otherCodes, bool mayHaveNoCode);
// The editor of a user's code now holding the code: up to six digits, or the
// hidden code a read shows where the user holds it, hidden, and an empty code
// taken (the code's validation says when the user may not be without one).
TVfcEditor* VfhUserCodeEditor(const std::string& code);
// The same for any write-only code of up to six digits, shown as typed
// (echoMode 0) or masked (1).
TVfcEditor* VfhHiddenCodeEditor(const std::string& code, std::uint8_t echoMode);
// The editor event of an object's code member: the editor above, over the
// code the object holds now (an editor shared by every object would refuse
// the stars of a code read hidden).
template <class T, std::string T::*Code, std::uint8_t EchoMode = 1>
TVfcEditor* VfhCodeEditorOf(TObject*, TObject*, TObject* instance, const TVfcMetadataAttribute*)
{
    auto* object = static_cast<T*>(instance);
    return VfhHiddenCodeEditor(object ? object->*Code : std::string(), EchoMode);
}

// Records a change of an instance the client already holds. A new instance
// still owned by its maker is stored by that maker, never here.
void VfhStore(TVfcStorageAbstractClient* client, TObject* instance);
// Deletes the instances together (one deletion with its cascade).
void VfhDeleteAll(TVfcStorageAbstractClient* client, const std::vector<TObject*>& instances);
template <class T>
void VfhDeleteAll(TVfcStorageAbstractClient* client, const std::vector<T*>& instances)
{
    VfhDeleteAll(client, std::vector<TObject*>(instances.begin(), instances.end()));
}
// Gives what an output's reaction type does not keep on the panel (O::Kept)
// the one value a read of the panel leaves it: lists "Исключить все" without
// records (through the output's own list setters), the group flag off, the
// timing of a new output. Run when the reaction type changes and when an
// output is made, so that a value the panel cannot hold never differs between
// the configuration written and the one read back: the editors leave these
// values read-only (VfhMeta::OutputKeptFixed), so nothing typed is lost here.
template <class TOutput>
void VfhSettleUnkept(TVfcStorageAbstractClient* client, TOutput& output)
{
    using namespace VfhMeta;
    const std::uint8_t kept = TOutput::Kept(output.ReactionType);
    if (!(kept & vfhKeptZones)) output.SetReactionZonesType(client, vfhListNone);
    if (!(kept & vfhKeptGroups)) {
        if constexpr (requires { output.ReactionGroupType; })
            output.ReactionGroupType = false;
        else if constexpr (requires { output.ReactionGroupsType; })
            output.SetReactionGroupsType(client, vfhListNone);
    }
    if (!(kept & vfhKeptTroubles)) output.SetReactionTroublesType(client, vfhListNone);
    if (!(kept & vfhKeptTiming)) {
        output.Duration = MakeDuration(0, TVfcDurationUnits::Seconds);
        output.SignalType = 0;
        output.Inversed = false;
        if constexpr (requires { output.AllowUserEditing; }) output.AllowUserEditing = false;
    }
}

// Sets a list kind; 0 and 3 then delete every association whose owner
// attribute names the owner. False when the value was already set.
bool VfhSetListKind(TVfcStorageAbstractClient* client, TObject* owner, std::uint8_t& kind, std::uint8_t value,
                    const ClassInfo& associationClass, const char* ownerAttribute);

// A code of up to `length` decimal digits (the SMS users code): refused when
// typed otherwise, and reported by validation when stored otherwise.
class TVfhEditorDigitsCode : public TVfcEditorStringMasked {
    VEK_CLASS_IN(TVfhEditorDigitsCode, TVfcEditorStringMasked, "Vek.Hardware.Native.Application.Panels")
public:
    // Hexadecimal: the digits of a code a panel stores as packed hexadecimal
    // digits (either case).
    explicit TVfhEditorDigitsCode(std::int32_t length, bool hexadecimal = false);
    // Longer: "Длина значения поля не может превышать %d"; other than digits:
    // "Значение поля выходит за границы".
    void Validate(const TVfcDataContainer& value, std::string& error) override;

private:
    std::int32_t FLength;
    bool FHexadecimal;
};

// One output a new panel starts with.
struct TVfhPanelDefaultOutput {
    std::int32_t Id;
    const char* Name;  // empty: the default name
    std::uint8_t ReactionType;
    bool ReactsToGroup1;            // groups list "only listed" with group 1
    bool Following;                 // signal type 1
    std::uint16_t DurationSeconds;  // 0: none
    std::uint16_t DurationMinutes;
};

// The largest Id of each module class on one panel.
struct TVfhPanelModuleIds {
    std::int32_t Keypads;
    std::int32_t WiredZone;
    std::int32_t Transistor;
    std::int32_t Ethernet;
    std::int32_t Wireless;
    std::int32_t Gsm;
    std::int32_t Relay;
};

// The numbers the shapes had fixed before a second family shared them: the
// Cordane family and its twins take them as they are.
struct TVfhPanelTraitsFirstShapes {
    static constexpr TVfhPanelModuleIds ModuleIds{.Keypads = 4, .WiredZone = 4, .Transistor = 4, .Ethernet = 1,
                                                  .Wireless = 2, .Gsm = 2, .Relay = 2};
    static constexpr bool ModuleOutputsFixed = false;
    static constexpr std::int32_t Sensors = 68;
    static constexpr std::int32_t RemoteControls = 60;
    static constexpr bool HasLine = true;
    static constexpr bool HasCommunicatorMode = false;
    static constexpr std::size_t SmsLanguages = 4;
    static constexpr std::uint8_t PowerCheckModeDefault = 0;
    static constexpr bool SystemEventCounterDefault = true;
    static constexpr bool GsmEnabled = true;
    static constexpr std::uint16_t GsmServerPort = 30001;
    static constexpr bool Sim1Installed = true;
    static constexpr bool OrdinaryUserRemoteRights = false;
};

// Which output rules a family has.
enum TVfhOutputRules : std::uint8_t {
    vfhOutputRulesNone = 0,    // plain attributes
    vfhOutputRulesGroups = 1,  // only the groups list kind deletes its reactions
    vfhOutputRulesAll = 2,     // reaction type resets the lists; every list kind deletes
};

// Switches a family's traits may leave out; the first shapes' values hold then.
//   HasGroups      zones belong to a group (false: a family without groups
//                  names Group = TVfaObject and its zones have none)
//   HasExpansions  zones and outputs may sit on expansion modules (false:
//                  every zone is the panel's own, 1..PanelZones)
//   ZoneTypeCaption, ZoneTypesOffered  the zone type's caption, and the
//                  types 0..ZoneTypesOffered-1 its list offers (by default
//                  every type but 16 and 22)
template <class F>
constexpr bool VfhPanelHasGroups()
{
    if constexpr (requires { F::HasGroups; })
        return F::HasGroups;
    else
        return true;
}
template <class F>
constexpr bool VfhPanelHasExpansions()
{
    if constexpr (requires { F::HasExpansions; })
        return F::HasExpansions;
    else
        return true;
}

// What a family's traits may state beyond the first families' numbers, with
// the value those families have when the traits leave it out:
//   using Bridge (the pairing-channel settings object), HasBellControl,
//   ReactionCaptions and ReactionClasses (arrays of the output reaction
//   types), StatusReaction (the type with no description), StatusKeepsGroups
//   (whether that type still lists groups), TroubleCaptions, ZoneTypesHidden
//   and KeyActionsOffered (the values the lookups leave out or offer),
//   ModuleOutputReaction (the reaction of outputs an output module makes),
//   DefaultZoneTypes, DefaultKeypad, ButtonsEnabled, InputSensivityDefault,
//   KeypadAlarmSeconds, KeypadSettings, ZoneTypeCaption, GprsTestMayBeOff (a GPRS test period
//   of 0 switches the test off) and SensorsInRadioZonesOnly (a sensor takes
//   a place only in a radio expander's zone),
//   NameLength (of name fields) and ZonesOnPanel (every zone number lies on
//   the panel itself: a radio panel's zone is bound to a sensor, not made by
//   a module).
// Tables a family computes rather than lists may be stated as functions
// instead: ReactionTypeCaptions(), ReactionClass(type), ReactionUndescribed(type),
// TroubleTypeCaptions() and ZoneTypeOffered(type).
template <class F>
struct TVfhPanelTables {
    static constexpr bool HasBridge = requires { typename F::Bridge; };
    static constexpr bool HasBellControl = [] {
        if constexpr (requires { F::HasBellControl; }) return F::HasBellControl;
        return true;
    }();
    static constexpr std::uint8_t StatusReaction = [] {
        if constexpr (requires { F::StatusReaction; }) return std::uint8_t(F::StatusReaction);
        return std::uint8_t(13);
    }();
    static constexpr bool StatusKeepsGroups = [] {
        if constexpr (requires { F::StatusKeepsGroups; }) return F::StatusKeepsGroups;
        return true;
    }();
    static constexpr std::uint8_t ModuleOutputReaction = [] {
        if constexpr (requires { F::ModuleOutputReaction; }) return std::uint8_t(F::ModuleOutputReaction);
        return std::uint8_t(2);
    }();
    static constexpr bool DefaultKeypad = [] {
        if constexpr (requires { F::DefaultKeypad; }) return F::DefaultKeypad;
        return true;
    }();
    static constexpr bool ButtonsEnabled = [] {
        if constexpr (requires { F::ButtonsEnabled; }) return F::ButtonsEnabled;
        return true;
    }();
    static constexpr std::uint8_t InputSensivityDefault = [] {
        if constexpr (requires { F::InputSensivityDefault; }) return std::uint8_t(F::InputSensivityDefault);
        return std::uint8_t(1);
    }();
    static constexpr std::uint16_t KeypadAlarmSeconds = [] {
        if constexpr (requires { F::KeypadAlarmSeconds; }) return std::uint16_t(F::KeypadAlarmSeconds);
        return std::uint16_t(90);
    }();
    static constexpr bool KeypadSettings = [] {
        if constexpr (requires { F::KeypadSettings; }) return F::KeypadSettings;
        return true;
    }();
    static constexpr bool GprsTestMayBeOff = [] {
        if constexpr (requires { F::GprsTestMayBeOff; }) return F::GprsTestMayBeOff;
        return false;
    }();
    // The phone-number page shows remote arming and disarming of SMS numbers.
    static constexpr bool SmsArmColumns = [] {
        if constexpr (requires { F::SmsArmColumns; }) return F::SmsArmColumns;
        return true;
    }();
    static constexpr const char* ZoneTypeCaption = [] {
        if constexpr (requires { F::ZoneTypeCaption; }) return F::ZoneTypeCaption;
        return "Тип охранной зоны";
    }();
    static constexpr bool SensorsInRadioZonesOnly = [] {
        if constexpr (requires { F::SensorsInRadioZonesOnly; }) return F::SensorsInRadioZonesOnly;
        return false;
    }();
    static constexpr std::int32_t NameLength = [] {
        if constexpr (requires { F::NameLength; }) return std::int32_t(F::NameLength);
        return std::int32_t(12);
    }();
    // A family without modules has its zones on the panel too.
    static constexpr bool ZonesOnPanel = [] {
        if constexpr (requires { F::ZonesOnPanel; }) return bool(F::ZonesOnPanel);
        return !VfhPanelHasExpansions<F>();
    }();

    static std::uint8_t ReactionClass(std::uint8_t type) noexcept
    {
        if constexpr (requires { F::ReactionClasses; })
            return type < std::size(F::ReactionClasses) ? F::ReactionClasses[type] : 0;
        else if constexpr (requires { F::ReactionClass(type); })
            return F::ReactionClass(type);
        else
            return VfhReactionClass(type);
    }
    static std::uint8_t ReactionTypeCount() noexcept
    {
        if constexpr (requires { F::ReactionClasses; })
            return std::uint8_t(std::size(F::ReactionClasses));
        else if constexpr (requires { F::ReactionTypeCaptions(); })
            return std::uint8_t(F::ReactionTypeCaptions().size());
        else
            return VfhReactionTypeCount;
    }
    static const std::vector<std::string>& ReactionCaptions()
    {
        if constexpr (requires { F::ReactionCaptions; }) {
            static const std::vector<std::string> captions(std::begin(F::ReactionCaptions),
                                                           std::end(F::ReactionCaptions));
            return captions;
        } else if constexpr (requires { F::ReactionTypeCaptions(); }) {
            return F::ReactionTypeCaptions();
        } else {
            return VfhReactionTypeCaptions();
        }
    }
    // A reaction type whose output shows no description.
    static bool Undescribed(std::uint8_t type) noexcept
    {
        if constexpr (requires { F::ReactionUndescribed(type); })
            return F::ReactionUndescribed(type);
        else
            return type == StatusReaction;
    }
    static const std::vector<std::string>& TroubleCaptions()
    {
        if constexpr (requires { F::TroubleCaptions; }) {
            static const std::vector<std::string> captions(std::begin(F::TroubleCaptions),
                                                           std::end(F::TroubleCaptions));
            return captions;
        } else if constexpr (requires { F::TroubleTypeCaptions(); }) {
            return F::TroubleTypeCaptions();
        } else {
            return VfhTroubleTypeCaptions();
        }
    }
    static bool OffersZoneType(std::uint8_t type) noexcept
    {
        if constexpr (requires { F::ZoneTypesHidden; })
            return std::find(std::begin(F::ZoneTypesHidden), std::end(F::ZoneTypesHidden), type) ==
                   std::end(F::ZoneTypesHidden);
        else if constexpr (requires { F::ZoneTypeOffered(type); })
            return F::ZoneTypeOffered(type);
        else if constexpr (requires { F::ZoneTypesOffered; })
            return type < F::ZoneTypesOffered;
        else
            return type != 16 && type != 22;
    }
    static std::span<const std::uint8_t> KeyActionsOffered() noexcept
    {
        // Arrival of a patrol and alarm cancel are shown but not offered.
        static constexpr std::uint8_t first[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11};
        if constexpr (requires { F::KeyActionsOffered; })
            return F::KeyActionsOffered;
        else
            return first;
    }
    // The zone types of the panel's own zones in a new panel: zone n takes
    // entry n - 1; none given, the first families' pattern.
    static std::uint8_t DefaultZoneType(std::int32_t id) noexcept
    {
        if constexpr (requires { F::DefaultZoneTypes; }) {
            return id >= 1 && std::size_t(id) <= std::size(F::DefaultZoneTypes) ? F::DefaultZoneTypes[id - 1]
                                                                                 : VfhZoneTypeNoDelay;
        } else {
            // Entry/exit, corridor, then no-delay zones; the last of the
            // panel's own zones is the 24-hour one.
            return id == F::PanelZones ? 4 : id == 1 ? 10 : id == 2 ? VfhZoneTypeCorridor : VfhZoneTypeNoDelay;
        }
    }
};

// The pairing-channel settings object of a family that has one.
template <class F>
struct TVfhPanelBridgeOf {
    using Type = TVfaObject;
};
template <class F>
    requires requires { typename F::Bridge; }
struct TVfhPanelBridgeOf<F> {
    using Type = typename F::Bridge;
};

// ---------------------------------------------------------------- settings objects

class TVfhPanelEventsDeliveryBase : public TVfaObject {
public:
    bool AlarmEventFinishedBySms = false;
    std::uint8_t AlarmProtocol = 3;
    bool AlarmEventStartedWithSms = false;
    bool NonAlarmEventFinishedBySms = false;
    std::uint8_t NonAlarmProtocol = 3;
    static void RegisterAttributes(TVfcMetadataClass* c);
    // The same attributes over a family's own protocol list.
    static void RegisterAttributesWith(TVfcMetadataClass* c, const std::vector<std::string>& protocols);
};

// The pairing channel through which the panel reports to a receiver.
class TVfhPanelBridgeBase : public TVfaObject {
public:
    std::uint8_t Protocol = 1;
    TVfcDuration Handshake = MakeDuration(10, TVfcDurationUnits::Seconds);
    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhPanelLineBase : public TVfaObject {
public:
    std::uint8_t AlarmProtocol = 1;
    std::uint8_t DialType = 0;
    bool Enabled = false;
    bool LineControl = false;
    std::uint8_t NonAlarmProtocol = 1;
    TVfcDuration TestPeriod = MakeDuration(24, TVfcDurationUnits::Hours);
    bool SendSerialNumber = false;
    bool SystemEventsByGsmOnly = false;
    bool PstnAfterGsm = false;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhPanelScheduleBase : public TVfaObject {
public:
    bool Monday = true, Tuesday = true, Wednesday = true, Thursday = true, Friday = true;
    bool Saturday = false, Sunday = false;
    TVfcDuration ArmDelay = MakeDuration(0, TVfcDurationUnits::Minutes);
    bool EnableUserEditingOfSchedules = true;
    bool EnableUserEditingOfTime = true;
    bool EnableUserEditingOfTimeout = true;
    TVfcDuration ExitTimeoutBeforeAutoArm = MakeDuration(5, TVfcDurationUnits::Minutes);
    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhPanelExpansionNorvathSimBase : public TVfaDomainObject {
public:
    using TVfaDomainObject::TVfaDomainObject;
    std::string AccessPoint;
    bool Enabled = false;
    bool GprsAllowed = false;
    std::string Login;
    std::string Password;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// Zone attributes: the arm-zone and ordinary-zone kinds derive from the
// family's own attributes class, so their fields come as mixins over it.
template <class Base>
class TVfhPanelZoneAttributesArmT : public Base {
public:
    std::uint8_t ArmSignalType = 0;
    bool AllowArm = false;
    bool AllowBurglaryAlarmCancel = false;
    bool AllowDisarm = false;
    bool AllowFireAlarmCancel = false;
    bool AllowSystemAlarmCancel = false;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

template <class Base>
class TVfhPanelZoneAttributesCommonT : public Base {
public:
    bool AllowAlarmsOverflowCounter = false;
    bool AllowForcedArm = false;
    bool AllowBypass = false;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// ---------------------------------------------------------------- panel

template <class F>
class TVfhPanelT : public TVfhNativeDevice {
public:
    TVfhPanelT() : TVfhNativeDevice(nullptr, F::PanelTypeId) {}
    explicit TVfhPanelT(TVfcStorageAbstractClient* client) : TVfhNativeDevice(client, F::PanelTypeId) {}

    TVfcDuration Ac220LossTimeout = MakeDuration(15, TVfcDurationUnits::Minutes);
    TVfcDuration AlarmEventCounterResetTime = MakeDuration(5, TVfcDurationUnits::Minutes);
    bool AllowUserCodeChange = false;
    std::uint8_t ArmConfirmationType = 1;
    bool BellControl = false;
    bool ButtonFireEnabled = TVfhPanelTables<F>::ButtonsEnabled;
    bool ButtonPanicEnabled = TVfhPanelTables<F>::ButtonsEnabled;
    bool CardReaderEnabled = false;
    // Only families with a communicator mode register it.
    bool CommunicatorMode = false;
    std::int32_t EventOverflowCounter = 6;
    typename F::EventsDelivery* EventsDelivery = nullptr;
    bool FastExitAllowed = false;
    bool FullExitTimeout = true;
    std::uint8_t InputTerminalResistanceType = 0;
    std::uint8_t InputSensivity = TVfhPanelTables<F>::InputSensivityDefault;
    TVfcDuration KeyboardAlarmSoundDuration =
        MakeDuration(TVfhPanelTables<F>::KeypadAlarmSeconds, TVfcDurationUnits::Seconds);
    // Only families with a pairing channel register it.
    typename TVfhPanelBridgeOf<F>::Type* Bridge = nullptr;
    typename F::Line* Line = nullptr;
    bool NearAlarmEventEnabled = false;
    std::uint8_t PowerCheckMode = F::PowerCheckModeDefault;
    bool RearmAfterRemoteControlDisarm = false;
    bool RestoreEventsOnAlarmCancelEnabled = false;
    typename F::Schedule* Schedule = nullptr;
    TVfcDuration SensorTroublesSendDelay = MakeDuration(5, TVfcDurationUnits::Minutes);
    bool SmsEnabled = false;
    bool SmsDisarmProtected = false;
    std::uint8_t SmsLanguage = 2;
    std::string SmsUsersCode = F::SmsUsersCode;
    // Only families with a pairing channel register it.
    bool SystemAccountOnly = false;
    bool SystemEventCounterEnabled = F::SystemEventCounterDefault;
    TVfcDuration SystemEventCounterResetTime = MakeDuration(3, TVfcDurationUnits::Hours);
    std::uint8_t TestAlarmConfirmationType = 1;
    TVfcDuration TestAlarmTimeout = MakeDuration(30, TVfcDurationUnits::Seconds);
    TVfcDuration TestPeriodGsm = MakeDuration(180, TVfcDurationUnits::Minutes);

    // A new panel in the store with the whole default configuration.
    static typename F::Panel* Create(TVfcStorageAbstractClient* client);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;

    // The modules every new panel of the family has (keypad 1 where the
    // family has one, GSM/GPRS module 1): whether the panel lacks the one of
    // the class (deleted, or renumbered), and putting it back as a new panel
    // has it (caller's transaction; nil when it lacks none of the class).
    bool LacksDefaultModule(TVfcStorageAbstractClient* client, const ClassInfo& cls) const;
    TVfhNativeDevice* PutBackDefaultModule(TVfcStorageAbstractClient* client, const ClassInfo& cls);

private:
    TVfhNativeDevice* CreateDefaultModule(TVfcStorageAbstractClient* client, const ClassInfo& cls);

public:

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// ---------------------------------------------------------------- expansion modules

template <class F>
class TVfhPanelExpansionT : public TVfhNativeDevice {
public:
    TVfhPanelExpansionT() = default;
    TVfhPanelExpansionT(TVfcStorageAbstractClient* client, typename F::Panel* master, std::int32_t id,
                        std::uint16_t typeId)
        : TVfhNativeDevice(client, typeId), Id(id), Master(master)
    {
        ApplyDefaultCaption();
    }

    std::int32_t Id = 0;
    typename F::Panel* Master = nullptr;
    // The panel that reported the module's serial and firmware version to
    // the model (a read of it, or keypad 1 put back from its image); none
    // (TypeId 0) for a module made here, opened from a file or copied. Only
    // over that same panel does a write take them from the model: over any
    // other the panel's own stay. No attribute: no file or copy carries it.
    TVfhPanelIdentity ReportedBy;
    // The record it stood in in the images read from and generated for the
    // panel: a write lines it up with the record it was.
    TVfhRecordSlot Slot;

    // "<model name> №<Id>".
    std::string GetDefaultCaption() const override;
    // The module type code of the class; the smallest and largest Id a
    // module of the class may take.
    virtual std::uint16_t GetExpansionTypeId() const { return TypeId; }
    virtual std::int32_t GetMinId() const { return 1; }
    virtual std::int32_t GetMaxId() const { return 1; }

    // A new module of class T in the store, with its defaults.
    template <class T>
    static T* Create(TVfcStorageAbstractClient* client, typename F::Panel* master, std::int32_t id);

    static void RegisterAttributes(TVfcMetadataClass* c);
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);

protected:
    // A module renumbered under its default caption takes the caption of its
    // new number, as a module read under that number has.
    void WriteId(TObject* client, const TVfcDataContainer& value);
};

// The module classes name their type code and Id range.
template <class F, class Base, std::uint16_t Type, std::int32_t MaxId>
class TVfhPanelExpansionKindT : public Base {
public:
    static constexpr std::uint16_t ExpansionTypeId = Type;
    static constexpr std::int32_t MaxModuleId = MaxId;
    TVfhPanelExpansionKindT()
    {
        this->TypeId = Type;
        this->Descriptor = &GetDeviceDescriptor(Type);
    }
    TVfhPanelExpansionKindT(TVfcStorageAbstractClient* client, typename F::Panel* master, std::int32_t id)
        : Base(client, master, id, Type)
    {
    }
    std::uint16_t GetExpansionTypeId() const override { return Type; }
    std::int32_t GetMaxId() const override { return MaxId; }
};

template <class F>
class TVfhPanelExpansionJorralT : public TVfhPanelExpansionKindT<F, typename F::Expansion, 47, F::ModuleIds.Keypads> {
public:
    using TVfhPanelExpansionKindT<F, typename F::Expansion, 47, F::ModuleIds.Keypads>::TVfhPanelExpansionKindT;
    bool AlarmBuzzerEnabled = false;
    bool ConnectionControlEnabled = false;
    bool ExitBuzzerEnabled = false;
    typename F::Group* Group = nullptr;
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    static TVfcEditor* GroupEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

template <class F>
class TVfhPanelExpansionLormandT : public TVfhPanelExpansionKindT<F, typename F::Expansion, 56, F::ModuleIds.WiredZone> {
public:
    using TVfhPanelExpansionKindT<F, typename F::Expansion, 56, F::ModuleIds.WiredZone>::TVfhPanelExpansionKindT;
    // Zones first-last of module n.
    static std::int32_t FirstZone(std::int32_t n) { return F::PanelZones + 8 * (n - 1) + 1; }
    static std::int32_t LastZone(std::int32_t n) { return F::PanelZones + 8 * n; }
    static void RegisterAttributes(TVfcMetadataClass* c);
    static TVfcEditor* LormandIdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

// Output modules create their outputs (reaction type 2, default names).
template <class F, std::uint16_t Type, std::int32_t MaxId, std::int32_t Outputs>
class TVfhPanelExpansionOutputsT : public TVfhPanelExpansionKindT<F, typename F::Expansion, Type, MaxId> {
public:
    using TVfhPanelExpansionKindT<F, typename F::Expansion, Type, MaxId>::TVfhPanelExpansionKindT;
    static std::int32_t FirstOutput(std::int32_t n);
    static std::int32_t LastOutput(std::int32_t n) { return FirstOutput(n) + Outputs - 1; }
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
};
template <class F>
using TVfhPanelExpansionMirvaneT = TVfhPanelExpansionOutputsT<F, 55, F::ModuleIds.Transistor, 8>;
template <class F>
using TVfhPanelExpansionPardelT = TVfhPanelExpansionOutputsT<F, 54, F::ModuleIds.Relay, 4>;

template <class F>
class TVfhPanelExpansionKalvetT : public TVfhPanelExpansionKindT<F, typename F::Expansion, 66, F::ModuleIds.Ethernet> {
public:
    using TVfhPanelExpansionKindT<F, typename F::Expansion, 66, F::ModuleIds.Ethernet>::TVfhPanelExpansionKindT;
    std::int32_t DNServer = 0;
    bool Enabled = true;
    std::int32_t Gateway1 = 0;
    std::int32_t Gateway2 = 0;
    std::int32_t IpAddress = 0;
    std::uint16_t Port = 30001;
    std::int32_t ServerAddress1 = 0;
    std::int32_t ServerAddress2 = 0;
    std::string ServerName1;
    std::string ServerName2;
    std::uint16_t ServerPort = 30001;
    std::int32_t SubnetMask = 0;
    TVfcDuration TestPeriod = MakeDuration(30, TVfcDurationUnits::Seconds);
    TVfcDuration WaitTimeout = MakeDuration(10, TVfcDurationUnits::Seconds);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

template <class F>
class TVfhPanelExpansionIstrinT : public TVfhPanelExpansionKindT<F, typename F::Expansion, 57, F::ModuleIds.Wireless> {
public:
    using TVfhPanelExpansionKindT<F, typename F::Expansion, 57, F::ModuleIds.Wireless>::TVfhPanelExpansionKindT;
    // The range 256..256 means "no zones".
    static constexpr std::int32_t NoZone = 256;
    std::int32_t FirstZoneId = 0;
    std::int32_t LastZoneId = 0;
    std::uint8_t UseOption = 0;

    // Raising the first (lowering the last) number deletes the module's zones
    // that fall out of the range.
    void SetFirstZoneId(TVfcStorageAbstractClient* client, std::int32_t value);
    void SetLastZoneId(TVfcStorageAbstractClient* client, std::int32_t value);
    // Then moves both numbers to the lowest admitted when they no longer are.
    void SetUseOption(TVfcStorageAbstractClient* client, std::uint8_t value);
    bool CoversZones() const { return FirstZoneId != NoZone && UseOption != 0; }

    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void WriteFirstZoneId(TObject* client, const TVfcDataContainer& value);
    void WriteLastZoneId(TObject* client, const TVfcDataContainer& value);
    void WriteUseOption(TObject* client, const TVfcDataContainer& value);
    static TVfcEditor* FirstEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* LastEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* UseOptionEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

template <class F>
class TVfhPanelExpansionNorvathT : public TVfhPanelExpansionKindT<F, typename F::Expansion, 87, F::ModuleIds.Gsm> {
public:
    using TVfhPanelExpansionKindT<F, typename F::Expansion, 87, F::ModuleIds.Gsm>::TVfhPanelExpansionKindT;
    bool Enabled = F::GsmEnabled;
    std::uint8_t HeartBeatSendingType = 0;
    std::uint8_t InternetProtocol = 0;
    bool ReturningToPreviousSim = false;
    bool SendHeartBeatBeforeEvent = false;
    std::int32_t ServerAddress1 = 0;
    std::int32_t ServerAddress2 = 0;
    std::string ServerName1;
    std::string ServerName2;
    std::uint16_t Server1Port = F::GsmServerPort;
    std::uint16_t Server2Port = F::GsmServerPort;
    typename F::ExpansionNorvathSim* Sim1 = nullptr;
    typename F::ExpansionNorvathSim* Sim2 = nullptr;
    TVfcDuration TestPeriodGprs = MakeDuration(90, TVfcDurationUnits::Seconds);
    TVfcDuration WaitTimeout = MakeDuration(10, TVfcDurationUnits::Seconds);

    // Module 1 is the built-in communicator: it keeps its number, and no
    // other module takes it.
    std::string GetDefaultCaption() const override;
    std::int32_t GetMinId() const override { return 2; }
    // A period of 1 to 9 s (families whose test may be off).
    static void ValidateTestPeriodGprs(TObject* client, TObject* instance, std::string& text);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static void RegisterAttributes(TVfcMetadataClass* c) { RegisterFields(c, true); }
    // The module's attributes; a family whose module has no heartbeat and
    // protocol settings leaves those three out.
    static void RegisterFields(TVfcMetadataClass* c, bool heartbeat);
};

// ---------------------------------------------------------------- groups, outputs

template <class F>
class TVfhPanelGroupT : public TVfhNativeDeviceItem {
public:
    TVfhPanelGroupT() = default;
    TVfhPanelGroupT(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id, std::string name)
        : TVfhNativeDeviceItem(client, id, std::string(), device), Name(std::move(name))
    {
    }

    std::uint16_t Account = 0;
    bool AutomaticArmEnabled = false;
    TVfcDuration AutomaticArmTime = MakeDuration(0, TVfcDurationUnits::Minutes);
    bool AutomaticDisarmEnabled = false;
    TVfcDuration AutomaticDisarmTime = MakeDuration(0, TVfcDurationUnits::Minutes);
    TVfcDuration EnterTimeout = MakeDuration(30, TVfcDurationUnits::Seconds);
    TVfcDuration ExitTimeout = MakeDuration(30, TVfcDurationUnits::Seconds);
    TVfcDuration FireDelayedZoneTimeout = MakeDuration(10, TVfcDurationUnits::Seconds);
    std::string Name;

    static typename F::Group* Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id,
                                     std::string name = {});
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // "Name (caption)" when the caption is set and differs from the name.
    std::string ToString() const override;
    std::int32_t GetZonesCount(TVfcStorageAbstractClient* client) const;

    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void ReadZonesCount(TObject* client, TVfcDataContainer& value);
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
};

template <class F>
class TVfhPanelOutputT : public TVfhNativeDeviceItem {
public:
    TVfhPanelOutputT() = default;
    TVfhPanelOutputT(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id, std::string name)
        : TVfhNativeDeviceItem(client, id, std::string(), device), Name(std::move(name))
    {
    }

    std::uint8_t SignalType = 0;
    bool Inversed = false;
    bool AllowUserEditing = false;
    TVfcDuration Duration = MakeDuration(0, TVfcDurationUnits::Seconds);
    std::string Name;
    std::uint8_t ReactionGroupsType = 0;
    std::uint8_t ReactionTroublesType = 0;
    std::uint8_t ReactionType = 0;
    std::uint8_t ReactionZonesType = 0;

    // The reaction type is set as given; what it does not keep takes the
    // value a read of the panel leaves it (VfhSettleUnkept) where the family
    // resets the lists on a type change.
    static typename F::Output* Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id,
                                      std::string name, std::uint8_t reactionType);
    // What the panel keeps of an output of the reaction type (TVfhOutputKept):
    // the lists of the type's class, the timing unless under the status reaction.
    static std::uint8_t Kept(std::uint8_t reactionType);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    std::string ToString() const override;
    // The panel: the device, or the module's panel.
    TVfhNativeDevice* GetManagedBy() const;
    std::string GetDescription() const;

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

template <class F>
class TVfhPanelGroupsLinkageBase : public TVfaObject {
public:
    TVfhPanelGroupsLinkageBase() = default;
    TVfhPanelGroupsLinkageBase(typename F::Group* master, typename F::Group* slave) : Master(master), Slave(slave) {}
    typename F::Group* Master = nullptr;
    typename F::Group* Slave = nullptr;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

template <class F>
class TVfhPanelOutputReactionGroupBase : public TVfaObject {
public:
    TVfhPanelOutputReactionGroupBase() = default;
    TVfhPanelOutputReactionGroupBase(typename F::Output* output, typename F::Group* group)
        : Output(output), Group(group)
    {
    }
    typename F::Output* Output = nullptr;
    typename F::Group* Group = nullptr;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

template <class F>
class TVfhPanelOutputReactionTroubleBase : public TVfaObject {
public:
    TVfhPanelOutputReactionTroubleBase() = default;
    TVfhPanelOutputReactionTroubleBase(typename F::Output* output, std::uint8_t troubleType)
        : Output(output), TroubleType(troubleType)
    {
    }
    typename F::Output* Output = nullptr;
    std::uint8_t TroubleType = 0;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

template <class F>
class TVfhPanelOutputReactionZoneBase : public TVfaObject {
public:
    TVfhPanelOutputReactionZoneBase() = default;
    TVfhPanelOutputReactionZoneBase(typename F::Output* output, typename F::Zone* zone) : Output(output), Zone(zone) {}
    typename F::Output* Output = nullptr;
    typename F::Zone* Zone = nullptr;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// ---------------------------------------------------------------- phone numbers

// A phone-number class: its Id range and number mask, plus its own flags.
template <class F, std::int32_t MaxId>
class TVfhPanelPhoneNumberT : public TVfhNativeDevicePhoneNumber {
public:
    static constexpr std::int32_t MaxNumberId = MaxId;
    TVfhPanelPhoneNumberT() = default;
    TVfhPanelPhoneNumberT(TVfcStorageAbstractClient* client, std::int32_t id, TVfhNativeDevice* device)
        : TVfhNativeDevicePhoneNumber(client, id, std::string(), device)
    {
    }
    static void RegisterNumberAttributes(TVfcMetadataClass* c, const char* mask);
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
};

template <class F>
class TVfhPanelPhoneNumberCallbackT : public TVfhPanelPhoneNumberT<F, 6> {
public:
    using TVfhPanelPhoneNumberT<F, 6>::TVfhPanelPhoneNumberT;
    std::uint8_t CallType = 0;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

template <class F>
class TVfhPanelPhoneNumberGsmT : public TVfhPanelPhoneNumberT<F, 8> {
public:
    using TVfhPanelPhoneNumberT<F, 8>::TVfhPanelPhoneNumberT;
    bool EnableAlarmMessagesPriority = false;
    bool SameOperator = false;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

template <class F>
class TVfhPanelPhoneNumberSmsT : public TVfhPanelPhoneNumberT<F, 4> {
public:
    using TVfhPanelPhoneNumberT<F, 4>::TVfhPanelPhoneNumberT;
    bool AlarmCallBreak = false;
    bool SendEventsAlarmRestore = false;
    bool SendEventsArmDisarm = false;
    bool SendEventsSystem = false;
    bool SmsArmAllowed = false;
    bool SmsDisarmAllowed = false;
    bool SmsManagementAllowed = false;
    bool SmsGetStateAllowed = false;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

template <class F>
class TVfhPanelPhoneNumberLineT : public TVfhPanelPhoneNumberT<F, 4> {
public:
    using TVfhPanelPhoneNumberT<F, 4>::TVfhPanelPhoneNumberT;
    bool EnableAlarmMessagesPriority = false;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// ---------------------------------------------------------------- sensors, key fobs

template <class F>
class TVfhPanelSensorT : public TVfhNativeDevice {
public:
    static constexpr std::int32_t MaxSensors = F::Sensors;
    TVfhPanelSensorT() = default;
    TVfhPanelSensorT(TVfcStorageAbstractClient* client, std::int32_t id, std::uint16_t typeId,
                     typename F::Panel* master)
        : TVfhNativeDevice(client, typeId), Id(id), Master(master)
    {
        ApplyDefaultCaption();
    }

    std::int32_t Id = 0;
    std::int32_t InZoneId = 0;
    typename F::Panel* Master = nullptr;
    typename F::Zone* Zone = nullptr;

    static typename F::Sensor* Create(TVfcStorageAbstractClient* client, std::int32_t id, std::uint16_t typeId,
                                      typename F::Panel* master);
    // "<model name> <Id>".
    std::string GetDefaultCaption() const override;
    // A caption that was the default one follows the new number.
    void SetId(std::int32_t value);
    // Takes the lowest position of the zone the panel's other sensors leave
    // free (0 when none is).
    void SetZone(TVfcStorageAbstractClient* client, typename F::Zone* zone);

    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void WriteZone(TObject* client, const TVfcDataContainer& value);
    static void ValidateInZoneId(TObject* client, TObject* instance, std::string& text);
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
    static TVfcEditor* ZoneEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

template <class F>
class TVfhPanelRemoteControlT : public TVfhNativeDevice {
public:
    static constexpr std::int32_t MaxRemoteControls = F::RemoteControls;
    static constexpr std::int32_t KeyCount = 4;
    static constexpr std::uint16_t RemoteControlTypeId = 131;
    TVfhPanelRemoteControlT() = default;
    TVfhPanelRemoteControlT(TVfcStorageAbstractClient* client, std::int32_t id, std::uint16_t typeId,
                            typename F::Panel* master)
        : TVfhNativeDevice(client, typeId), Id(id), Master(master)
    {
    }

    std::int32_t Id = 0;
    typename F::Panel* Master = nullptr;

    // With its keys 1 to 4.
    static typename F::RemoteControl* Create(TVfcStorageAbstractClient* client, std::int32_t id, std::uint16_t typeId,
                                             typename F::Panel* master);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;

    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    static void ValidateTypeId(TObject* client, TObject* instance, std::string& text);
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
};

template <class F>
class TVfhPanelRemoteControlKeyT : public TVfhNativeDeviceItem {
public:
    TVfhPanelRemoteControlKeyT() = default;
    TVfhPanelRemoteControlKeyT(TVfcStorageAbstractClient* client, std::int32_t id, TVfhNativeDevice* device)
        : TVfhNativeDeviceItem(client, id, std::string(), device)
    {
    }

    std::uint8_t Action = 0;
    TVfhNativeDeviceItem* ActionSource = nullptr;

    // Output actions take the panel's first output unless the key already
    // drives one; other actions clear the source.
    void SetAction(TVfcStorageAbstractClient* client, std::uint8_t value);

    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void WriteAction(TObject* client, const TVfcDataContainer& value);
    static TVfcEditor* ActionSourceEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

// ---------------------------------------------------------------- users

template <class F>
class TVfhPanelUserT : public TVfhNativeDeviceItem {
public:
    static constexpr std::int32_t Admin = F::OrdinaryUsers + 1;
    static constexpr std::int32_t Admin2 = F::OrdinaryUsers + 2;
    static constexpr std::int32_t Engineer = F::OrdinaryUsers + 3;
    static constexpr std::int32_t Remote = F::OrdinaryUsers + 4;
    static constexpr std::int32_t System = F::OrdinaryUsers + 5;

    TVfhPanelUserT() = default;
    TVfhPanelUserT(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id, std::string name)
        : TVfhNativeDeviceItem(client, id, std::string(), device), Name(std::move(name))
    {
    }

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
    std::string Name;
    std::uint8_t OutputsControlType = 0;

    static typename F::User* Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id,
                                    std::string name = {});
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    void SetGroupsControlType(TVfcStorageAbstractClient* client, std::uint8_t value);
    void SetOutputsControlType(TVfcStorageAbstractClient* client, std::uint8_t value);
    // Users whose code may stay empty: every special user. Clearing a code
    // takes that access away, and a read shows a code the panel does not
    // hold (a new panel holds none for the administrator and the engineer)
    // as empty. An ordinary user is deleted instead: its empty code is
    // taken and named by the code's validation, which keeps it from a write.
    bool MayHaveNoCode() const { return Id > F::OrdinaryUsers; }
    // The administrator's and the engineer's: the family's default codes.
    std::string DefaultCode() const override
    {
        const std::int64_t special = static_cast<std::int64_t>(Id) - F::OrdinaryUsers;
        return special == 1 ? F::AdminCode : special == 3 ? F::EngineerCode : std::string();
    }

    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void SetAllRights(bool value);
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
    void WriteGroupsControlType(TObject* client, const TVfcDataContainer& value);
    void WriteOutputsControlType(TObject* client, const TVfcDataContainer& value);
    static void ValidateCode(TObject* client, TObject* instance, std::string& text);
    static TVfcEditor* CodeEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* RightEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* ControlKindEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

template <class F>
class TVfhPanelUserGroupControlBase : public TVfaObject {
public:
    TVfhPanelUserGroupControlBase() = default;
    TVfhPanelUserGroupControlBase(typename F::User* user, typename F::Group* group) : Group(group), User(user) {}
    typename F::Group* Group = nullptr;
    typename F::User* User = nullptr;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

template <class F>
class TVfhPanelUserOutputControlBase : public TVfaObject {
public:
    TVfhPanelUserOutputControlBase() = default;
    TVfhPanelUserOutputControlBase(typename F::User* user, typename F::Output* output) : Output(output), User(user) {}
    typename F::Output* Output = nullptr;
    typename F::User* User = nullptr;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// ---------------------------------------------------------------- zones

template <class F>
class TVfhPanelZoneT : public TVfhNativeDeviceItem {
public:
    TVfhPanelZoneT() = default;
    TVfhPanelZoneT(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id, std::string name)
        : TVfhNativeDeviceItem(client, id, std::string(), device), Name(std::move(name))
    {
    }

    typename F::ZoneAttributes* Attributes = nullptr;
    typename F::Group* Group = nullptr;
    std::string Name;
    std::uint8_t ZoneType = VfhZoneTypeNoDelay;

    // Made with the managing device of its number on the group's panel, then
    // given the group and the type.
    static typename F::Zone* Create(TVfcStorageAbstractClient* client, typename F::Group* group, std::int32_t id,
                                    std::uint8_t zoneType, std::string name = {});
    // A zone of a family without groups, on the panel (an empty name takes
    // the default caption).
    static typename F::Zone* Create(TVfcStorageAbstractClient* client, std::uint8_t zoneType, std::int32_t id,
                                    std::string name, typename F::Panel* panel);
    // The panel for its own numbers, else the wireless-zone module whose range
    // holds the number, else the wired-zone module of its block.
    static bool FindManagingDevice(TVfcStorageAbstractClient* client, typename F::Panel* panel, std::int32_t id,
                                   TVfhNativeDevice*& device);
    static bool HasManagingDevice(TVfcStorageAbstractClient* client, typename F::Panel* panel, std::int32_t id);
    // Asserts that a device manages the number.
    static TVfhNativeDevice* GetManagingDevice(TVfcStorageAbstractClient* client, typename F::Panel* panel,
                                               std::int32_t id);
    // The same by the names later families give it: the device that carries
    // the zone number (its owner), and whether there is one.
    static bool FindOwner(TVfcStorageAbstractClient* client, typename F::Panel* panel, std::int32_t id,
                          TVfhNativeDevice*& device)
    {
        return FindManagingDevice(client, panel, id, device);
    }
    static bool HasOwner(TVfcStorageAbstractClient* client, typename F::Panel* panel, std::int32_t id)
    {
        return HasManagingDevice(client, panel, id);
    }
    static TVfhNativeDevice* GetOwner(TVfcStorageAbstractClient* client, typename F::Panel* panel, std::int32_t id)
    {
        return GetManagingDevice(client, panel, id);
    }
    // The zone's panel: its device, or its module's panel.
    TVfhNativeDevice* GetManagedBy() const;
    static typename F::Panel* GetZonePanel(TObject* zone);

    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    void SetId(std::int32_t number, TVfcStorageAbstractClient* client) override;
    void SetZoneType(TVfcStorageAbstractClient* client, std::uint8_t type);
    std::string ToString() const override;

    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void WriteZoneType(TObject* client, const TVfcDataContainer& value);
    void ReadManagedBy(TObject* client, TVfcDataContainer& value);
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
    static TVfcEditor* GroupEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

// ---------------------------------------------------------------- holidays

template <class F>
class TVfhPanelScheduleHolidayT : public TVfaObject {
public:
    static constexpr std::int32_t MaxHolidays = 16;
    TVfhPanelScheduleHolidayT() = default;
    TVfhPanelScheduleHolidayT(std::int32_t id, typename F::Schedule* schedule) : Id(id), Schedule(schedule) {}

    std::uint8_t Day = 0;
    std::int32_t Id = 0;
    std::uint8_t Month = 1;
    typename F::Schedule* Schedule = nullptr;

    // A day beyond the new month's length becomes its last day.
    void SetMonth(TVfcStorageAbstractClient* client, std::uint8_t month);
    std::uint16_t GetDateKey() const { return static_cast<std::uint16_t>(Month * 100 + Day); }

    static void RegisterAttributes(TVfcMetadataClass* c);
    // The month of today (a new holiday's month); tests replace it.
    static std::uint8_t (*CurrentMonth)();
    // A holiday being prepared as a new object takes the current month.
    void InitializeInstance(TObject* client, bool added);

private:
    void WriteMonth(TObject* client, const TVfcDataContainer& value);
    void ReadDateKey(TObject* client, TVfcDataContainer& value);
    static TVfcEditor* DayEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
};

// ---------------------------------------------------------------- editors

// Ids 1..max of modules of one class, type and panel.
template <class F>
class TVfhEditorPanelExpansionIdT : public TVfcEditorIntegerAttributeExclusive {
public:
    using TVfcEditorIntegerAttributeExclusive::TVfcEditorIntegerAttributeExclusive;
    bool AcceptInstance(TObject* instance) override;
};

// Ids unique among the objects of one class with the same Master.
template <class F, class T>
class TVfhEditorPanelMasterIdT : public TVfcEditorIntegerAttributeExclusive {
public:
    using TVfcEditorIntegerAttributeExclusive::TVfcEditorIntegerAttributeExclusive;
    bool AcceptInstance(TObject* instance) override;
};

// An editor (Base) that recomputes its values whenever an instance of a
// watched class is created, changed or destroyed in the store.
template <class Base>
class TVfhEditorRecomputedT : public Base {
public:
    template <class... BaseArgs>
    TVfhEditorRecomputedT(std::initializer_list<const ClassInfo*> watched, BaseArgs&&... baseArgs)
        : Base(std::forward<BaseArgs>(baseArgs)...)
    {
        for (const ClassInfo* cls : watched) {
            auto monitor = std::make_unique<TVfcInstanceMonitor>();
            monitor->Init(this->Client(), cls, 3);
            monitor->SetOnCreated(TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfhEditorRecomputedT::OnAny>(this));
            monitor->SetOnChanged(
                TVfcInstanceMonitor::TChangedHandler::Bind<&TVfhEditorRecomputedT::OnAnyChanged>(this));
            monitor->SetOnDestroyed(TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfhEditorRecomputedT::OnAny>(this));
            FMonitors.push_back(std::move(monitor));
        }
    }
    ~TVfhEditorRecomputedT() override { StopWatching(); }

    // A new editor of class T with its values computed.
    template <class T, class... Args>
    static T* Create(Args&&... args)
    {
        auto editor = std::make_unique<T>(std::forward<Args>(args)...);
        editor->Recompute();
        return editor.release();
    }

    void Detach() override
    {
        StopWatching();
        Base::Detach();
    }
    void Refresh(TObject*) override { Recompute(); }
    virtual void Recompute() = 0;

private:
    void StopWatching()
    {
        for (auto& monitor : FMonitors) monitor->Finalize();
    }
    void OnAny(TObject*) { Recompute(); }
    void OnAnyChanged(TObject*, TObject*) { Recompute(); }
    std::vector<std::unique_ptr<TVfcInstanceMonitor>> FMonitors;
};

// An integer line recomputed whenever a watched class changes in the store.
class TVfhEditorRecomputedLine : public TVfhEditorRecomputedT<TVfcEditorIntegerLine> {
    VEK_CLASS_IN(TVfhEditorRecomputedLine, TVfcEditorIntegerLine, "Vek.Hardware.Native.Application.Panels")
public:
    TVfhEditorRecomputedLine(TObject* client, TObject* instance, std::initializer_list<const ClassInfo*> watched);

    TVfcStorageAbstractClient* StorageClient() const;
    // Sets the line to the admitted values, as one modification.
    void Recompute() final;

protected:
    virtual void Compute(TVfcIntegerLine& admitted) = 0;
};

// Wired-zone module numbers: only its own while it has zones.
template <class F>
class TVfhEditorPanelExpansionLormandIdT : public TVfhEditorRecomputedLine {
public:
    TVfhEditorPanelExpansionLormandIdT(TObject* client, TObject* instance);

protected:
    void Compute(TVfcIntegerLine& admitted) override;
};

// Wired-zone module numbers of families with one such module: 1 alone, and
// not while a radio expander of the panel serves zones of the module's
// block. Unlike the first family's, a module that already carries zones gets
// no number of its own then.
template <class F>
class TVfhEditorPanelSoleLormandIdT : public TVfhEditorRecomputedLine {
public:
    TVfhEditorPanelSoleLormandIdT(TObject* client, TObject* instance);

protected:
    void Compute(TVfcIntegerLine& admitted) override;
};

// The wired-zone module's number editor of a family; a family whose rule
// differs specialises it in its own header.
template <class F>
struct TVfhPanelLormandIdEditorOf {
    using Type = TVfhEditorPanelExpansionLormandIdT<F>;
};

// The zone numbers a wireless-zone module may take (first number), the
// numbers its range may end at (last number), or whether zones are free at
// all (use option).
template <class F>
class TVfhEditorPanelExpansionIstrinZoneIdT : public TVfhEditorRecomputedLine {
public:
    enum TMode : std::uint8_t { FirstZone, LastZone };
    TVfhEditorPanelExpansionIstrinZoneIdT(TObject* client, TObject* instance, TMode mode);
    // Free zone numbers of the panel as the module sees them.
    static void FreeZones(TVfcStorageAbstractClient* client, typename F::ExpansionIstrin* module, bool asZoneModule,
                          TVfcIntegerLine& line);

protected:
    void Compute(TVfcIntegerLine& admitted) override;

private:
    TMode FMode;
};

template <class F>
class TVfhEditorPanelExpansionIstrinUseOptionT : public TVfhEditorRecomputedT<TVfcEditorLookup> {
public:
    TVfhEditorPanelExpansionIstrinUseOptionT(TObject* client, TObject* instance);
    void Recompute() override;
};

// Zone numbers: the panel's own, the blocks of its wired-zone modules and the
// ranges of its wireless-zone modules, less the numbers of its other zones.
// It stands for every zone of the same panel in a validation pass.
template <class F>
class TVfhEditorPanelZoneIdT : public TVfhEditorRecomputedLine {
public:
    TVfhEditorPanelZoneIdT(TObject* client, TObject* instance);

    bool CanValidateFor(TObject* instance) override;
    void ValidateFor(TObject* instance, const TVfcDataContainer& value, std::string& error) override;

protected:
    void Compute(TVfcIntegerLine& admitted) override;

private:
    // As last computed: the zone's panel, the numbers its modules give, and
    // how many of its other zones hold each number.
    TVfhNativeDevice* FPanel = nullptr;
    TVfcIntegerLine FNumbers;
    std::unordered_map<std::int32_t, std::int32_t> FTaken;
    std::unordered_set<const TObject*> FOthers;
};

// Holiday days: 1..days of its month less the days of the schedule's other
// holidays of that month.
template <class F>
class TVfhEditorPanelScheduleHolidayDayT : public TVfhEditorRecomputedLine {
public:
    TVfhEditorPanelScheduleHolidayDayT(TObject* client, TObject* instance);

protected:
    void Compute(TVfcIntegerLine& admitted) override;
};

// Groups of a panel by Id: the keypad's group (with "<Глобальный>") and the
// zone's group (no empty choice).
// In a validation pass it stands for the instances of the edited one's class
// whose panel (as panelOf finds it) is the same; without panelOf for none.
template <class F>
class TVfhEditorPanelGroupChoiceT : public TVfcEditorLookupInstanceMonitored {
public:
    using TPanelOf = TVfhNativeDevice* (*)(TObject* instance);
    TVfhEditorPanelGroupChoiceT(TObject* client, TObject* instance, TVfhNativeDevice* panel, std::string emptyText,
                                TPanelOf panelOf = nullptr);
    void GetItemText(TObject* instance, std::string& text) override;
    std::int32_t GetItemOrder(TObject* instance) override;
    bool AcceptInstance(TObject* instance) override;
    bool CanValidateFor(TObject* instance) override;

private:
    TVfhNativeDevice* FPanel;
    TPanelOf FPanelOf;
};

// Zones of the panel's wireless-zone modules with a position left.
template <class F>
class TVfhEditorPanelSensorZoneT : public TVfhEditorRecomputedT<TVfcEditorLookup> {
public:
    TVfhEditorPanelSensorZoneT(TObject* client, TObject* instance);
    void Recompute() override;

protected:
    TVfcDataContainer MakeValue(std::uint64_t value) const override;
};

// Outputs of the key fob's panel, offered while the key drives an output.
template <class F>
class TVfhEditorPanelKeyActionSourceT : public TVfcEditorLookupInstanceMonitored {
public:
    TVfhEditorPanelKeyActionSourceT(TObject* client, TObject* instance);
    std::int32_t GetItemOrder(TObject* instance) override;
    bool AcceptInstance(TObject* instance) override;
    void Refresh(TObject* notificationObject) override;
    // Stands for the keys whose choices are the same: keys of key fobs of the
    // same panel whose actions both drive an output, or both do not.
    bool CanValidateFor(TObject* instance) override;
};

// The association editors of output reactions and user controls.
template <class F>
class TVfhEditorLookupPanelOutputReactionTroubleItemT : public TVfaEditorLookupAssociationItem {
public:
    TVfhEditorLookupPanelOutputReactionTroubleItemT(TObject* client, TObject* output);
    void GetItemText(const TVfcDataContainer& target, std::string& text) override;
    std::int32_t GetItemOrder(const TVfcDataContainer& target) override;
    void FillItems() override;
};

enum TVfhPanelAssociationRule : std::uint8_t {
    vfhAssociationOutputGroup,
    vfhAssociationOutputZone,
    vfhAssociationUserGroup,
    vfhAssociationUserOutput,
};

template <class F, TVfhPanelAssociationRule Rule>
class TVfhEditorLookupAssociationPanelT : public TVfaEditorLookupAssociationItemInstance {
public:
    TVfhEditorLookupAssociationPanelT(TObject* client, TObject* owner);
    bool AcceptInstance(TObject* instance) override;
    std::int32_t GetItemOrder(const TVfcDataContainer& target) override;

private:
    TVfhNativeDevice* FPanel = nullptr;
};

// The panel of a device: the device, or the module's panel.
template <class F>
TVfhNativeDevice* VfhPanelOf(TVfhNativeDevice* device);

// Registers the metadata of every class of a family, its catalogue classes
// in table order.
template <class F>
void VfhRegisterPanelFamilyMetadata(TVfcMetadataCatalogue& catalogue);
// Registers the icon ids of a family's classes.
template <class F>
void VfhRegisterPanelFamilyIcons(bool eventsDeliveryIcon);

} // namespace Vek
