/*
 * Binds the shared panel-family templates to one set of compile-time traits, so this header mostly
 * supplies numbers, flags and names while the behaviour comes from the templates. The order
 * matters: the family is forward-declared, the traits follow, and each model class then receives
 * the traits through its body macro. The specialization that picks the wired-zone module's id
 * editor comes before the editor aliases and the extern declaration. Registration is split in two:
 * metadata goes into the catalogue passed by the caller, while icon ids are registered once per
 * process.
 */
#pragma once
// The domain model of the Delvan control panel (device type 84) and its
// expansion modules (unit Vek.Hardware.Native.Delvan.Application).
//
// The classes are the panel-family shapes of Panels.h with the Delvan
// capacities and defaults of TVfhDelvanTraits: a smaller sibling of the
// Cordane panel without telephone line, PSTN numbers or schedule, and with a
// communicator mode. Make objects with the classes' Create functions: they
// store the new object through the client and give it its defaults.
#include "Native/Conventional/Application/PanelFamily.h"
#include "Native/Conventional/Application/PanelInstances.h"

namespace Vek {

// The traits stand before the classes, and the classes take the traits as an argument, so the
// family has to be declared ahead of both.
VFH_PANEL_FAMILY_FORWARD(Delvan)

struct TVfhDelvanTraits {
    VFH_PANEL_FAMILY_TYPES(Delvan)
    // No schedule.
    using Schedule = TVfaObject;
    using Holiday = TVfaObject;

    // Also the unit name under which the id editor further down is declared, so the two stay the
    // same by construction.
    static constexpr const char* Unit = "Vek.Hardware.Native.Delvan.Application";
    static constexpr std::uint16_t PanelTypeId = 84;
    static constexpr std::int32_t PanelZones = 4;  // the wired-zone module: 5 to 12
    // The panel's own zones are 1 to 4 and the module adds eight, 5 to 12, so this is both the
    // highest number and the total. It has to move together with PanelZones and the module's
    // range.
    static constexpr std::int32_t LastZoneId = 12;
    static constexpr std::int32_t Groups = 2;
    // Special users start right after this number: 16 + 1 = 17, and five of them end at 21. A
    // change here shifts or overlaps that range.
    static constexpr std::int32_t OrdinaryUsers = 16;  // special users 17 to 21 follow
    // Outputs 4 to 7 on the relay module and 8 to 15 on the transistor module,
    // whatever the module's Id.
    static constexpr std::int32_t RelayOutputOffset = 0;
    // Both offsets are zero because the module's Id does not take part in numbering its outputs.
    static constexpr std::int32_t TransistorOutputOffset = 0;
    // Goes with the zero offsets above: the kind of module alone decides its output numbers, so a
    // relay module has 4 to 7 and a transistor module 8 to 15.
    static constexpr bool ModuleOutputsFixed = true;
    // Has to agree with the Schedule and Holiday aliases above, which are plain TVfaObject.
    // Switching this on would also call for real schedule and holiday classes.
    static constexpr bool HasSchedule = false;
    // In keeping with this, the classes below cover callback, GSM and SMS numbers but no line
    // numbers.
    static constexpr bool HasLine = false;
    static constexpr bool HasCommunicatorMode = true;
    static constexpr bool GroupAutomatic = false;
    static constexpr TVfhOutputRules OutputRules = vfhOutputRulesAll;
    static constexpr bool Sim1Installed = false;
    static constexpr bool Sim2Installed = false;
    static constexpr bool GsmEnabled = false;
    static constexpr std::uint16_t GsmServerPort = 55004;
    // Keypad 1 of a new panel supervises its line and sounds both buzzers,
    // as the factory's record has it (its options byte E0).
    static constexpr bool KeypadFlags = true;
    static constexpr bool Zone2ForcedArm = true;
    static constexpr bool OrdinaryUserRights = true;
    static constexpr bool OrdinaryUserRemoteRights = true;
    static constexpr std::size_t SmsLanguages = 3;
    static constexpr std::uint8_t PowerCheckModeDefault = 1;
    static constexpr bool SystemEventCounterDefault = false;
    static constexpr std::int32_t Sensors = 32;
    static constexpr std::int32_t RemoteControls = 16;
    // The ids available to each kind of module. WiredZone = 1 agrees with the id editor below,
    // which allows number 1 alone; keypads, wireless and GSM modules have two.
    static constexpr TVfhPanelModuleIds ModuleIds{.Keypads = 2, .WiredZone = 1, .Transistor = 1, .Ethernet = 1,
                                                  .Wireless = 2, .Gsm = 2, .Relay = 1};
    // The codes are text, not integers, so a code beginning with zero would keep all its digits.
    static constexpr const char* AdminCode = "905162";
    static constexpr const char* EngineerCode = "640259";
    static constexpr const char* SmsUsersCode = "213046";
    // One entry for each of outputs 1 to 3. The numbering continues on the modules with 4 to 7 and
    // 8 to 15, so another entry with number 4 would run into the relay module's range.
    static constexpr TVfhPanelDefaultOutput DefaultOutputs[] = {
        {1, "", 13, false, false, 0, 0},
        {2, "", 4, false, false, 0, 0},
        {3, "", 7, false, false, 0, 0},
    };
};

// The base here is not a template, so the traits reach this class through the body macro alone.
class TVfhDelvanEventsDelivery : public TVfhPanelEventsDeliveryBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanEventsDelivery, TVfhPanelEventsDeliveryBase, TVfaObject, TVfhDelvanTraits)
};
// The general module class. The concrete modules below name it as the third argument of their body
// macros, so it stands before them.
class TVfhDelvanExpansion : public TVfhPanelExpansionT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanExpansion, TVfhPanelExpansionT<TVfhDelvanTraits>,
                                TVfhNativeDevice, TVfhDelvanTraits)
};
// The pattern of the concrete modules: the C++ base is the family template for this kind of
// module, while the macro is also told TVfhDelvanExpansion. A new module needs both, and both must
// name the Delvan family.
class TVfhDelvanExpansionJorral : public TVfhPanelExpansionJorralT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanExpansionJorral, TVfhPanelExpansionJorralT<TVfhDelvanTraits>,
                                TVfhDelvanExpansion, TVfhDelvanTraits)
};
class TVfhDelvanExpansionLormand : public TVfhPanelExpansionLormandT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanExpansionLormand, TVfhPanelExpansionLormandT<TVfhDelvanTraits>,
                                TVfhDelvanExpansion, TVfhDelvanTraits)
};
class TVfhDelvanExpansionMirvane : public TVfhPanelExpansionMirvaneT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanExpansionMirvane, TVfhPanelExpansionMirvaneT<TVfhDelvanTraits>,
                                TVfhDelvanExpansion, TVfhDelvanTraits)
};
class TVfhDelvanExpansionKalvet : public TVfhPanelExpansionKalvetT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanExpansionKalvet, TVfhPanelExpansionKalvetT<TVfhDelvanTraits>,
                                TVfhDelvanExpansion, TVfhDelvanTraits)
};
class TVfhDelvanExpansionIstrin : public TVfhPanelExpansionIstrinT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanExpansionIstrin, TVfhPanelExpansionIstrinT<TVfhDelvanTraits>,
                                TVfhDelvanExpansion, TVfhDelvanTraits)
};
class TVfhDelvanExpansionNorvath : public TVfhPanelExpansionNorvathT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanExpansionNorvath, TVfhPanelExpansionNorvathT<TVfhDelvanTraits>,
                                TVfhDelvanExpansion, TVfhDelvanTraits)
};
// Not a module itself: its macro names TVfaDomainObject where the modules name
// TVfhDelvanExpansion, and its base takes no traits.
class TVfhDelvanExpansionNorvathSim : public TVfhPanelExpansionNorvathSimBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanExpansionNorvathSim, TVfhPanelExpansionNorvathSimBase,
                                TVfaDomainObject, TVfhDelvanTraits)
};
class TVfhDelvanExpansionPardel : public TVfhPanelExpansionPardelT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanExpansionPardel, TVfhPanelExpansionPardelT<TVfhDelvanTraits>,
                                TVfhDelvanExpansion, TVfhDelvanTraits)
};
// Groups, outputs, users, zones and fob keys name TVfhNativeDeviceItem in their macros, unlike the
// link classes between them, which name TVfaObject.
class TVfhDelvanGroup : public TVfhPanelGroupT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanGroup, TVfhPanelGroupT<TVfhDelvanTraits>,
                                TVfhNativeDeviceItem, TVfhDelvanTraits)
};
// A link class, so its macro names TVfaObject and not a device item.
class TVfhDelvanGroupsLinkage : public TVfhPanelGroupsLinkageBase<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanGroupsLinkage, TVfhPanelGroupsLinkageBase<TVfhDelvanTraits>,
                                TVfaObject, TVfhDelvanTraits)
};
class TVfhDelvanOutput : public TVfhPanelOutputT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanOutput, TVfhPanelOutputT<TVfhDelvanTraits>,
                                TVfhNativeDeviceItem, TVfhDelvanTraits)
};
// Group and zone reactions are edited through the association lookups aliased at the end of the
// header, while trouble reactions have a lookup item editor of their own.
class TVfhDelvanOutputReactionGroup : public TVfhPanelOutputReactionGroupBase<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanOutputReactionGroup, TVfhPanelOutputReactionGroupBase<TVfhDelvanTraits>,
                                TVfaObject, TVfhDelvanTraits)
};
class TVfhDelvanOutputReactionTrouble : public TVfhPanelOutputReactionTroubleBase<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanOutputReactionTrouble, TVfhPanelOutputReactionTroubleBase<TVfhDelvanTraits>,
                                TVfaObject, TVfhDelvanTraits)
};
class TVfhDelvanOutputReactionZone : public TVfhPanelOutputReactionZoneBase<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanOutputReactionZone, TVfhPanelOutputReactionZoneBase<TVfhDelvanTraits>,
                                TVfaObject, TVfhDelvanTraits)
};
// The three kinds of phone number are separate classes over separate templates, sharing
// TVfhNativeDevicePhoneNumber as the third macro argument.
class TVfhDelvanPhoneNumberCallback : public TVfhPanelPhoneNumberCallbackT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanPhoneNumberCallback, TVfhPanelPhoneNumberCallbackT<TVfhDelvanTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhDelvanTraits)
};
class TVfhDelvanPhoneNumberGsm : public TVfhPanelPhoneNumberGsmT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanPhoneNumberGsm, TVfhPanelPhoneNumberGsmT<TVfhDelvanTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhDelvanTraits)
};
class TVfhDelvanPhoneNumberSms : public TVfhPanelPhoneNumberSmsT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanPhoneNumberSms, TVfhPanelPhoneNumberSmsT<TVfhDelvanTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhDelvanTraits)
};
// Sensors and key fobs name TVfhNativeDevice, as the panel does, and their id editors share one
// template that takes the class as its second argument.
class TVfhDelvanSensor : public TVfhPanelSensorT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanSensor, TVfhPanelSensorT<TVfhDelvanTraits>,
                                TVfhNativeDevice, TVfhDelvanTraits)
};
class TVfhDelvanRemoteControl : public TVfhPanelRemoteControlT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanRemoteControl, TVfhPanelRemoteControlT<TVfhDelvanTraits>,
                                TVfhNativeDevice, TVfhDelvanTraits)
};
// A device item, whereas the fob it belongs to is a device.
class TVfhDelvanRemoteControlKey : public TVfhPanelRemoteControlKeyT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanRemoteControlKey, TVfhPanelRemoteControlKeyT<TVfhDelvanTraits>,
                                TVfhNativeDeviceItem, TVfhDelvanTraits)
};
class TVfhDelvanUser : public TVfhPanelUserT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanUser, TVfhPanelUserT<TVfhDelvanTraits>,
                                TVfhNativeDeviceItem, TVfhDelvanTraits)
};
// Together with the output link below, this is what the two user association editors at the end of
// the header work on.
class TVfhDelvanUserGroupControl : public TVfhPanelUserGroupControlBase<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanUserGroupControl, TVfhPanelUserGroupControlBase<TVfhDelvanTraits>,
                                TVfaObject, TVfhDelvanTraits)
};
class TVfhDelvanUserOutputControl : public TVfhPanelUserOutputControlBase<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanUserOutputControl, TVfhPanelUserOutputControlBase<TVfhDelvanTraits>,
                                TVfaObject, TVfhDelvanTraits)
};
class TVfhDelvanZone : public TVfhPanelZoneT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanZone, TVfhPanelZoneT<TVfhDelvanTraits>,
                                TVfhNativeDeviceItem, TVfhDelvanTraits)
};
// Has no family template behind it. It is the argument of the two attribute templates that follow,
// so it has to be defined before them.
class TVfhDelvanZoneAttributes : public TVfaObject {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanZoneAttributes, TVfaObject, TVfaObject, TVfhDelvanTraits)
};
// The template takes the Delvan attributes class in place of the traits, and the traits come in
// through the macro. The common attributes below follow the same form.
class TVfhDelvanZoneAttributesArm : public TVfhPanelZoneAttributesArmT<TVfhDelvanZoneAttributes> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanZoneAttributesArm, TVfhPanelZoneAttributesArmT<TVfhDelvanZoneAttributes>,
                                TVfhDelvanZoneAttributes, TVfhDelvanTraits)
};
class TVfhDelvanZoneAttributesCommon : public TVfhPanelZoneAttributesCommonT<TVfhDelvanZoneAttributes> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvanZoneAttributesCommon, TVfhPanelZoneAttributesCommonT<TVfhDelvanZoneAttributes>,
                                TVfhDelvanZoneAttributes, TVfhDelvanTraits)
};
// The panel itself comes last, after the classes of its parts, which could refer to it only
// through the forward declaration.
class TVfhDelvan : public TVfhPanelT<TVfhDelvanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhDelvan, TVfhPanelT<TVfhDelvanTraits>, TVfhNativeDevice, TVfhDelvanTraits)
};

// The wired-zone module's number: 1 alone, and not while a radio expander of
// the panel serves zones from 5 on.
class TVfhEditorDelvanExpansionLormandId : public TVfhEditorPanelSoleLormandIdT<TVfhDelvanTraits> {
    // A class of its own, where the editors below are aliases of family templates. It adds nothing
    // but the inherited constructors; the rule about number 1 comes from the base.
    VEK_CLASS_IN(TVfhEditorDelvanExpansionLormandId, TVfcEditorIntegerLine, TVfhDelvanTraits::Unit)
public:
    using TVfhEditorPanelSoleLormandIdT::TVfhEditorPanelSoleLormandIdT;
};
// Replaces the family's general choice of editor for Delvan. C++ requires a specialization to be
// declared before the first use that would instantiate the general template, so keep it above the
// aliases and the extern declaration, and below the editor class it names.
template <>
struct TVfhPanelLormandIdEditorOf<TVfhDelvanTraits> {
    using Type = TVfhEditorDelvanExpansionLormandId;
};

// The editors of the family, by the names the forms use.
using TVfhEditorDelvanExpansionId = TVfhEditorPanelExpansionIdT<TVfhDelvanTraits>;
using TVfhEditorDelvanExpansionIstrinZoneId = TVfhEditorPanelExpansionIstrinZoneIdT<TVfhDelvanTraits>;
using TVfhEditorDelvanExpansionIstrinUseOption = TVfhEditorPanelExpansionIstrinUseOptionT<TVfhDelvanTraits>;
using TVfhEditorDelvanExpansionJorralGroup = TVfhEditorPanelGroupChoiceT<TVfhDelvanTraits>;
using TVfhEditorDelvanZoneGroup = TVfhEditorPanelGroupChoiceT<TVfhDelvanTraits>;
using TVfhEditorDelvanZoneId = TVfhEditorPanelZoneIdT<TVfhDelvanTraits>;
using TVfhEditorDelvanSensorId = TVfhEditorPanelMasterIdT<TVfhDelvanTraits, TVfhDelvanSensor>;
using TVfhEditorDelvanRemoteControlId = TVfhEditorPanelMasterIdT<TVfhDelvanTraits, TVfhDelvanRemoteControl>;
using TVfhEditorDelvanSensorZone = TVfhEditorPanelSensorZoneT<TVfhDelvanTraits>;
using TVfhEditorDelvanRemoteControlKeyActionSource = TVfhEditorPanelKeyActionSourceT<TVfhDelvanTraits>;
using TVfhEditorLookupDelvanOutputReactionTroubleItem =
    TVfhEditorLookupPanelOutputReactionTroubleItemT<TVfhDelvanTraits>;
using TVfhEditorLookupAssociationDelvanOutputReactionGroup =
    TVfhEditorLookupAssociationPanelT<TVfhDelvanTraits, vfhAssociationOutputGroup>;
using TVfhEditorLookupAssociationDelvanOutputReactionZone =
    TVfhEditorLookupAssociationPanelT<TVfhDelvanTraits, vfhAssociationOutputZone>;
using TVfhEditorLookupAssociationDelvanUserGroupControl =
    TVfhEditorLookupAssociationPanelT<TVfhDelvanTraits, vfhAssociationUserGroup>;
using TVfhEditorLookupAssociationDelvanUserOutputControl =
    TVfhEditorLookupAssociationPanelT<TVfhDelvanTraits, vfhAssociationUserOutput>;

// Registers the metadata of every Delvan class in a pane's catalogue (the
// device model classes must be registered before).
void RegisterDelvanMetadata(TVfcMetadataCatalogue& catalogue);

// Start-up registration of the Delvan model unit: the class icon ids. Later
// calls do nothing.
void RegisterDelvanModel();

// The family's shapes are instantiated once, in Delvan.cpp.
VFH_EXTERN_PANEL_FAMILY(TVfhDelvanTraits)

} // namespace Vek
