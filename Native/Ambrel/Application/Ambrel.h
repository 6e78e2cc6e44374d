/*
 * Binds the generic panel-family templates to one panel type at compile time. A traits struct
 * carries the constants and type names, each model class derives from a family shape, and a macro
 * in its body ties it to a parent class and the traits. The order matters: forward declarations
 * let the traits name classes that are defined later, and those classes take the traits as an
 * argument. The editors are mostly aliases of family templates; only the wired-zone module's
 * number has a class of its own, hooked in by a specialisation. Behaviour therefore changes mainly
 * through the traits, and the shapes are instantiated in a single source file.
 */
#pragma once
// The domain model of the Ambrel control panel (device type 97) and its
// expansion modules (unit Vek.Hardware.Native.Ambrel.Application).
//
// The classes are the panel-family shapes of Panels.h with the Ambrel
// capacities, tables and defaults of TVfhAmbrelTraits: two groups, ten zones
// (1 and 2 on the panel, 3 to 10 on the wired-zone module or a radio
// expander), fourteen outputs, six reaction types, a pairing channel to a
// receiver, no telephone line, schedule or siren control. Make objects with
// the classes' Create functions: they store the new object through the
// client and give it its defaults.
#include "Native/Conventional/Application/PanelFamily.h"
#include "Native/Conventional/Application/PanelInstances.h"

namespace Vek {

// Breaks a circle: the traits name the family's classes, and the classes take the traits as
// template argument. The names must be known here, while the definitions can wait until the traits
// are complete.
VFH_PANEL_FAMILY_FORWARD(Ambrel)
class TVfhAmbrelBridge;

// Has only types and static constants, so nobody needs an object of it. Static constexpr members
// are implicitly inline, which lets the arrays below be used by reference without a definition in
// a source file.
struct TVfhAmbrelTraits {
    VFH_PANEL_FAMILY_TYPES(Ambrel)
    // No schedule.
    using Schedule = TVfaObject;
    using Holiday = TVfaObject;
    using Bridge = TVfhAmbrelBridge;

    // Also passed to the class macro of the module number editor below, so a change here moves
    // that class to the new unit name as well.
    static constexpr const char* Unit = "Vek.Hardware.Native.Ambrel.Application";
    static constexpr std::uint16_t PanelTypeId = 97;
    static constexpr std::int32_t PanelZones = 2;  // the wired-zone module: 3 to 10
    // Zone numbers run on from the panel into the modules: 2 on the panel and 8 beyond it, 3 to
    // 10, make 10.
    static constexpr std::int32_t LastZoneId = 10;
    static constexpr std::int32_t Groups = 2;
    // With the five special users the numbers reach 16 + 5 = 21.
    static constexpr std::int32_t OrdinaryUsers = 16;  // special users 17 to 21 follow
    // Outputs 3 to 6 on relay module 1, 7 to 14 on transistor module 1.
    static constexpr std::int32_t RelayOutputOffset = -1;
    static constexpr std::int32_t TransistorOutputOffset = -1;
    static constexpr bool ModuleOutputsFixed = false;
    static constexpr std::uint8_t ModuleOutputReaction = 0;
    // Belongs with the Schedule and Holiday aliases above, which are both plain TVfaObject.
    // Turning it on calls for real classes there first.
    static constexpr bool HasSchedule = false;
    static constexpr bool HasLine = false;
    static constexpr bool HasCommunicatorMode = false;
    static constexpr bool HasBellControl = false;
    static constexpr bool GroupAutomatic = false;
    static constexpr TVfhOutputRules OutputRules = vfhOutputRulesAll;
    static constexpr bool Sim1Installed = false;
    static constexpr bool Sim2Installed = false;
    static constexpr bool GsmEnabled = false;
    // Preset although GsmEnabled is false. The value needs the unsigned type: it lies below 65535
    // but above 32767, the limit of a signed 16-bit number.
    static constexpr std::uint16_t GsmServerPort = 55004;
    static constexpr bool GprsTestMayBeOff = true;
    static constexpr bool KeypadFlags = false;
    static constexpr bool KeypadSettings = false;
    static constexpr bool DefaultKeypad = false;
    static constexpr bool Zone2ForcedArm = false;
    // Two entries, as many as PanelZones; the zones from 3 on belong to modules and have none
    // here.
    static constexpr std::uint8_t DefaultZoneTypes[] = {11, 12};
    static constexpr bool OrdinaryUserRights = false;
    static constexpr bool OrdinaryUserRemoteRights = false;
    static constexpr std::size_t SmsLanguages = 3;
    static constexpr std::uint8_t PowerCheckModeDefault = 1;
    static constexpr bool SystemEventCounterDefault = true;
    static constexpr bool ButtonsEnabled = false;
    static constexpr std::uint8_t InputSensivityDefault = 0;
    static constexpr std::uint16_t KeypadAlarmSeconds = 0;
    static constexpr std::int32_t Sensors = 32;
    static constexpr bool SensorsInRadioZonesOnly = true;
    static constexpr std::int32_t RemoteControls = 16;
    // Designated initialisers have to follow the declaration order of the struct's members, so a
    // new entry cannot simply be added at the end. WiredZone, Transistor and Relay are 1, in line
    // with the single module of each kind described for the zones and outputs above.
    static constexpr TVfhPanelModuleIds ModuleIds{.Keypads = 2, .WiredZone = 1, .Transistor = 1, .Ethernet = 1,
                                                  .Wireless = 2, .Gsm = 2, .Relay = 1};
    // The codes are kept as text, so a leading zero would count as a digit and the length is part
    // of the value.
    static constexpr const char* AdminCode = "905162";
    static constexpr const char* EngineerCode = "316284";
    static constexpr const char* SmsUsersCode = "213046";
    // Covers only outputs 1 and 2, which the panel has itself. The relay module adds 3 to 6 and
    // the transistor module 7 to 14, so 2 + 4 + 8 gives the fourteen outputs.
    static constexpr TVfhPanelDefaultOutput DefaultOutputs[] = {
        {1, "", 0, true, true, 120, 0},
        {2, "", 2, true, true, 120, 0},
    };
    // Reaction types with the lists each uses (0 none, 1 groups, 2 troubles,
    // 3 groups and zones); the last only acknowledges.
    static constexpr const char* ReactionCaptions[] = {"Нарушение шлейфов",        "Неисправность",
                                                       "Постановка/Снятие",        "Подтверждение постановки",
                                                       "Пользовательский",         "Индикация квитирования"};
    // Runs parallel to ReactionCaptions: the same six places in the same order. Reaction 0 has
    // class 3 and uses groups and zones, reaction 1 uses troubles, 2 and 3 use groups, 4 and 5 use
    // no list. A reaction added to one array needs its entry at the same place in the other.
    static constexpr std::uint8_t ReactionClasses[] = {3, 2, 1, 1, 0, 0};
    // The zero-based place of the last reaction, the acknowledging one, whose class above is 0. It
    // has to move along when reactions are inserted before it.
    static constexpr std::uint8_t StatusReaction = 5;
    static constexpr bool StatusKeepsGroups = false;
    // The captions carry no numbers of their own, so a trouble is known only by its place among
    // the 13 entries. Inserting one in the middle shifts the meaning of those behind it.
    static constexpr const char* TroubleCaptions[] = {
        "Вскрытие бокса ППК",    "Вскрытие проводного датчика",   "Вскрытие беспроводного датчика",
        "Вскрытие модуля",       "Отсутствие сети 220В",          "Занижено питание",
        "Аккумулятор разряжен",  "Неисправность связи",           "Неисправность модуля",
        "Неисправность датчика", "Неисправность шлейфа",          "Неисправность батареи датчика",
        "Неисправность канала сопряжения"};
    // "Отключена", "Тест КТС" and "Пожарная автоматическая" are not offered.
    static constexpr std::uint8_t ZoneTypesHidden[] = {16, 21, 22};
    static constexpr const char* ZoneTypeCaption = "Тип зоны";
    static constexpr bool SmsArmColumns = false;
    // The panel stores no other key action: arming, disarming and the group
    // state would be lost on the way to it.
    static constexpr std::uint8_t KeyActionsOffered[] = {0, 3, 4, 5, 6};
    // "Включить выход" turned "Выключить выход" still names its output.
    static constexpr bool KeyActionKeepsOutput = true;
};

// The base is an ordinary class and not a template, so the Ambrel constants reach this type only
// through the last macro argument.
class TVfhAmbrelEventsDelivery : public TVfhPanelEventsDeliveryBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelEventsDelivery, TVfhPanelEventsDeliveryBase, TVfaObject, TVfhAmbrelTraits)
};
// Common parent of the seven module classes that follow and name it in their macros. It stands
// before them so that it is a complete type where they refer to it.
class TVfhAmbrelExpansion : public TVfhPanelExpansionT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelExpansion, TVfhPanelExpansionT<TVfhAmbrelTraits>,
                                TVfhNativeDevice, TVfhAmbrelTraits)
};
// The C++ base is the family's shape, while the macro names TVfhAmbrelExpansion as the parent. The
// shape template is left out of the named class tree; the other module classes follow the same
// pattern.
class TVfhAmbrelExpansionJorral : public TVfhPanelExpansionJorralT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelExpansionJorral, TVfhPanelExpansionJorralT<TVfhAmbrelTraits>,
                                TVfhAmbrelExpansion, TVfhAmbrelTraits)
};
class TVfhAmbrelExpansionLormand : public TVfhPanelExpansionLormandT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelExpansionLormand, TVfhPanelExpansionLormandT<TVfhAmbrelTraits>,
                                TVfhAmbrelExpansion, TVfhAmbrelTraits)
};
class TVfhAmbrelExpansionMirvane : public TVfhPanelExpansionMirvaneT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelExpansionMirvane, TVfhPanelExpansionMirvaneT<TVfhAmbrelTraits>,
                                TVfhAmbrelExpansion, TVfhAmbrelTraits)
};
class TVfhAmbrelExpansionKalvet : public TVfhPanelExpansionKalvetT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelExpansionKalvet, TVfhPanelExpansionKalvetT<TVfhAmbrelTraits>,
                                TVfhAmbrelExpansion, TVfhAmbrelTraits)
};
class TVfhAmbrelExpansionIstrin : public TVfhPanelExpansionIstrinT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelExpansionIstrin, TVfhPanelExpansionIstrinT<TVfhAmbrelTraits>,
                                TVfhAmbrelExpansion, TVfhAmbrelTraits)
};
class TVfhAmbrelExpansionNorvath : public TVfhPanelExpansionNorvathT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelExpansionNorvath, TVfhPanelExpansionNorvathT<TVfhAmbrelTraits>,
                                TVfhAmbrelExpansion, TVfhAmbrelTraits)
};
// Unlike the module classes around it, this one names TVfaDomainObject as its parent. Code that
// looks for expansions by class must not expect to find it among them.
class TVfhAmbrelExpansionNorvathSim : public TVfhPanelExpansionNorvathSimBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelExpansionNorvathSim, TVfhPanelExpansionNorvathSimBase,
                                TVfaDomainObject, TVfhAmbrelTraits)
};
class TVfhAmbrelExpansionPardel : public TVfhPanelExpansionPardelT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelExpansionPardel, TVfhPanelExpansionPardelT<TVfhAmbrelTraits>,
                                TVfhAmbrelExpansion, TVfhAmbrelTraits)
};
// Groups, outputs, zones, users and remote control keys name TVfhNativeDeviceItem as parent,
// whereas the panel, its expansions, sensors and remote controls name TVfhNativeDevice. The parent
// decides whether an object counts as a device or as a part of one.
class TVfhAmbrelGroup : public TVfhPanelGroupT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelGroup, TVfhPanelGroupT<TVfhAmbrelTraits>,
                                TVfhNativeDeviceItem, TVfhAmbrelTraits)
};
class TVfhAmbrelGroupsLinkage : public TVfhPanelGroupsLinkageBase<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelGroupsLinkage, TVfhPanelGroupsLinkageBase<TVfhAmbrelTraits>,
                                TVfaObject, TVfhAmbrelTraits)
};
// Declared separately ahead of the traits, because their Bridge alias needs the name before this
// definition is reached.
class TVfhAmbrelBridge : public TVfhPanelBridgeBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelBridge, TVfhPanelBridgeBase, TVfaObject, TVfhAmbrelTraits)
};
class TVfhAmbrelOutput : public TVfhPanelOutputT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelOutput, TVfhPanelOutputT<TVfhAmbrelTraits>,
                                TVfhNativeDeviceItem, TVfhAmbrelTraits)
};
// Reaction classes 1 and 3 use groups, which by the table in the traits means reactions 0, 2 and
// 3.
class TVfhAmbrelOutputReactionGroup : public TVfhPanelOutputReactionGroupBase<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelOutputReactionGroup, TVfhPanelOutputReactionGroupBase<TVfhAmbrelTraits>,
                                TVfaObject, TVfhAmbrelTraits)
};
// Needed for reaction class 2 alone, which in this family is reaction 1.
class TVfhAmbrelOutputReactionTrouble : public TVfhPanelOutputReactionTroubleBase<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelOutputReactionTrouble, TVfhPanelOutputReactionTroubleBase<TVfhAmbrelTraits>,
                                TVfaObject, TVfhAmbrelTraits)
};
// Only class 3 lists zones, so only reaction 0 has a use for these entries.
class TVfhAmbrelOutputReactionZone : public TVfhPanelOutputReactionZoneBase<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelOutputReactionZone, TVfhPanelOutputReactionZoneBase<TVfhAmbrelTraits>,
                                TVfaObject, TVfhAmbrelTraits)
};
// This and the two classes after it share the parent TVfhNativeDevicePhoneNumber but have separate
// shapes. They exist although HasLine is false, so that constant must not be read as meaning that
// the family has no phone numbers.
class TVfhAmbrelPhoneNumberCallback : public TVfhPanelPhoneNumberCallbackT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelPhoneNumberCallback, TVfhPanelPhoneNumberCallbackT<TVfhAmbrelTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhAmbrelTraits)
};
class TVfhAmbrelPhoneNumberGsm : public TVfhPanelPhoneNumberGsmT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelPhoneNumberGsm, TVfhPanelPhoneNumberGsmT<TVfhAmbrelTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhAmbrelTraits)
};
class TVfhAmbrelPhoneNumberSms : public TVfhPanelPhoneNumberSmsT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelPhoneNumberSms, TVfhPanelPhoneNumberSmsT<TVfhAmbrelTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhAmbrelTraits)
};
// Sensors and remote controls are devices of their own, and their numbers are edited through the
// same template, TVfhEditorPanelMasterIdT, with the class as second argument.
class TVfhAmbrelSensor : public TVfhPanelSensorT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelSensor, TVfhPanelSensorT<TVfhAmbrelTraits>,
                                TVfhNativeDevice, TVfhAmbrelTraits)
};
class TVfhAmbrelRemoteControl : public TVfhPanelRemoteControlT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelRemoteControl, TVfhPanelRemoteControlT<TVfhAmbrelTraits>,
                                TVfhNativeDevice, TVfhAmbrelTraits)
};
class TVfhAmbrelRemoteControlKey : public TVfhPanelRemoteControlKeyT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelRemoteControlKey, TVfhPanelRemoteControlKeyT<TVfhAmbrelTraits>,
                                TVfhNativeDeviceItem, TVfhAmbrelTraits)
};
class TVfhAmbrelUser : public TVfhPanelUserT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelUser, TVfhPanelUserT<TVfhAmbrelTraits>,
                                TVfhNativeDeviceItem, TVfhAmbrelTraits)
};
// This class and the output control after it name TVfaObject as parent, not the device item that
// the user itself names. Each has its own association lookup among the aliases at the end.
class TVfhAmbrelUserGroupControl : public TVfhPanelUserGroupControlBase<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelUserGroupControl, TVfhPanelUserGroupControlBase<TVfhAmbrelTraits>,
                                TVfaObject, TVfhAmbrelTraits)
};
class TVfhAmbrelUserOutputControl : public TVfhPanelUserOutputControlBase<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelUserOutputControl, TVfhPanelUserOutputControlBase<TVfhAmbrelTraits>,
                                TVfaObject, TVfhAmbrelTraits)
};
class TVfhAmbrelZone : public TVfhPanelZoneT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelZone, TVfhPanelZoneT<TVfhAmbrelTraits>,
                                TVfhNativeDeviceItem, TVfhAmbrelTraits)
};
// The two attribute classes below pass this class, not the traits, to their shapes. It therefore
// has to be defined ahead of them and stay their common parent.
class TVfhAmbrelZoneAttributes : public TVfaObject {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelZoneAttributes, TVfaObject, TVfaObject, TVfhAmbrelTraits)
};
class TVfhAmbrelZoneAttributesArm : public TVfhPanelZoneAttributesArmT<TVfhAmbrelZoneAttributes> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelZoneAttributesArm, TVfhPanelZoneAttributesArmT<TVfhAmbrelZoneAttributes>,
                                TVfhAmbrelZoneAttributes, TVfhAmbrelTraits)
};
class TVfhAmbrelZoneAttributesCommon : public TVfhPanelZoneAttributesCommonT<TVfhAmbrelZoneAttributes> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrelZoneAttributesCommon, TVfhPanelZoneAttributesCommonT<TVfhAmbrelZoneAttributes>,
                                TVfhAmbrelZoneAttributes, TVfhAmbrelTraits)
};
// Stands after the classes of its parts, so all of them are complete types at this point.
class TVfhAmbrel : public TVfhPanelT<TVfhAmbrelTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhAmbrel, TVfhPanelT<TVfhAmbrelTraits>, TVfhNativeDevice, TVfhAmbrelTraits)
};

// The wired-zone module's number: 1 alone, and not while a radio expander of
// the panel serves zones from 3 on.
class TVfhEditorAmbrelExpansionLormandId : public TVfhEditorPanelSoleLormandIdT<TVfhAmbrelTraits> {
    // Uses the general class macro, with the integer line editor as named parent and the unit name
    // taken from the traits. The inherited constructors are all it adds in code; the checks on the
    // number come from the base.
    VEK_CLASS_IN(TVfhEditorAmbrelExpansionLormandId, TVfcEditorIntegerLine, TVfhAmbrelTraits::Unit)
public:
    using TVfhEditorPanelSoleLormandIdT::TVfhEditorPanelSoleLormandIdT;
};
// Makes the family's templates pick the editor above wherever they ask for the module number
// editor of these traits. A specialisation has to be declared before the first use that would
// instantiate the general template, so it must stay ahead of the extern declarations at the end.
template <>
struct TVfhPanelLormandIdEditorOf<TVfhAmbrelTraits> {
    using Type = TVfhEditorAmbrelExpansionLormandId;
};

// The editors of the family, by the names the forms use.
using TVfhEditorAmbrelExpansionId = TVfhEditorPanelExpansionIdT<TVfhAmbrelTraits>;
using TVfhEditorAmbrelExpansionIstrinZoneId = TVfhEditorPanelExpansionIstrinZoneIdT<TVfhAmbrelTraits>;
using TVfhEditorAmbrelExpansionIstrinUseOption = TVfhEditorPanelExpansionIstrinUseOptionT<TVfhAmbrelTraits>;
using TVfhEditorAmbrelZoneGroup = TVfhEditorPanelGroupChoiceT<TVfhAmbrelTraits>;
using TVfhEditorAmbrelZoneId = TVfhEditorPanelZoneIdT<TVfhAmbrelTraits>;
using TVfhEditorAmbrelSensorId = TVfhEditorPanelMasterIdT<TVfhAmbrelTraits, TVfhAmbrelSensor>;
using TVfhEditorAmbrelRemoteControlId = TVfhEditorPanelMasterIdT<TVfhAmbrelTraits, TVfhAmbrelRemoteControl>;
using TVfhEditorAmbrelSensorZone = TVfhEditorPanelSensorZoneT<TVfhAmbrelTraits>;
using TVfhEditorLookupAmbrelOutputReactionTroubleItem =
    TVfhEditorLookupPanelOutputReactionTroubleItemT<TVfhAmbrelTraits>;
using TVfhEditorLookupAssociationAmbrelOutputReactionGroup =
    TVfhEditorLookupAssociationPanelT<TVfhAmbrelTraits, vfhAssociationOutputGroup>;
using TVfhEditorLookupAssociationAmbrelOutputReactionZone =
    TVfhEditorLookupAssociationPanelT<TVfhAmbrelTraits, vfhAssociationOutputZone>;
using TVfhEditorLookupAssociationAmbrelUserGroupControl =
    TVfhEditorLookupAssociationPanelT<TVfhAmbrelTraits, vfhAssociationUserGroup>;
using TVfhEditorLookupAssociationAmbrelUserOutputControl =
    TVfhEditorLookupAssociationPanelT<TVfhAmbrelTraits, vfhAssociationUserOutput>;

// Registers the metadata of every Ambrel class in a pane's catalogue (the
// device model classes must be registered before).
void RegisterAmbrelMetadata(TVfcMetadataCatalogue& catalogue);

// Start-up registration of the Ambrel model unit: the class icon ids. Later
// calls do nothing.
void RegisterAmbrelModel();

// The family's shapes are instantiated once, in Ambrel.cpp.
VFH_EXTERN_PANEL_FAMILY(TVfhAmbrelTraits)

} // namespace Vek
