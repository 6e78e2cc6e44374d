/*
 * Binds the shared panel templates to one family through a traits struct. The traits hold the
 * capacities, defaults and type names; each class below derives from a shared shape or base and
 * adds the identity its body macro gives it. The order matters: forward declarations first, then
 * the traits that name the classes, then the classes built on the traits, with the panel last. The
 * extern lines at the end keep other units from instantiating the shapes again.
 */
#pragma once
// The domain model of the Morvid control panel family (unit
// Vek.Hardware.Native.Morvid.Application): the twin of the Cordane model with
// the Morvid capacities and defaults of TVfhMorvidTraits. Nothing in the program
// makes these objects yet; the classes exist so the family can be completed
// on the Cordane pattern.
#include "Native/Conventional/Application/PanelFamily.h"
#include "Native/Conventional/Application/PanelInstances.h"

namespace Vek {

// Breaks a circle: the traits name the family's classes, while those classes derive from templates
// that take the traits. The names must therefore be declared before either is defined.
VFH_PANEL_FAMILY_FORWARD(Morvid)
VFH_PANEL_FAMILY_SCHEDULE_FORWARD(Morvid)

struct TVfhMorvidTraits : TVfhPanelTraitsFirstShapes {
    // At this point the classes are declared but still incomplete, so the traits can name them but
    // cannot use their size or members.
    VFH_PANEL_FAMILY_TYPES(Morvid)
    VFH_PANEL_FAMILY_SCHEDULE_TYPES(Morvid)

    static constexpr const char* Unit = "Vek.Hardware.Native.Morvid.Application";
    // The family has no device type code of its own in the descriptor table.
    static constexpr std::uint16_t PanelTypeId = 0;
    // The first module starts right after the panel's own zones: module 1 covers zones 5 to 12,
    // module 2 covers 13 to 20. A change here shifts the zones of each module.
    static constexpr std::int32_t PanelZones = 4;  // wired-zone module n: 8n-3 to 8n+4
    static constexpr std::int32_t LastZoneId = 64;
    static constexpr std::int32_t Groups = 8;
    // The special users are numbered from this value plus one, so changing it moves them too.
    static constexpr std::int32_t OrdinaryUsers = 60;          // special users 61 to 65 follow
    // Module 1 has outputs 7 to 10 and module 2 has 11 to 14. The first of them comes right after
    // the six outputs of DefaultOutputs.
    static constexpr std::int32_t RelayOutputOffset = 3;       // relay module n: 4n+3 to 4n+6
    // Module 1 has outputs 15 to 22 and module 2 has 23 to 30, so the numbering starts just past
    // the end of relay module 2.
    static constexpr std::int32_t TransistorOutputOffset = 7;  // transistor module n: 8n+7 to 8n+14
    // Goes with the schedule macros and the two schedule classes in this header; keep them in
    // step.
    static constexpr bool HasSchedule = true;
    static constexpr bool GroupAutomatic = true;
    static constexpr TVfhOutputRules OutputRules = vfhOutputRulesGroups;
    static constexpr bool Sim2Installed = true;
    static constexpr bool KeypadFlags = false;
    static constexpr bool Zone2ForcedArm = true;
    static constexpr bool OrdinaryUserRights = true;
    static constexpr const char* AdminCode = "905162";
    static constexpr const char* EngineerCode = "519364";
    static constexpr const char* SmsUsersCode = "213046";
    // The rows run from 1 to 6 without a gap. A seventh would take number 7, the first output of
    // relay module 1, unless RelayOutputOffset moved as well.
    static constexpr TVfhPanelDefaultOutput DefaultOutputs[] = {
        {1, "Реле", 13, true, false, 0, 0}, {2, "ОК 1", 8, true, true, 120, 0},  {3, "ОК 2", 7, false, true, 120, 0},
        {4, "ОК 3", 13, true, false, 0, 0}, {5, "Сирена", 4, true, false, 0, 2}, {6, "LED", 13, true, false, 0, 0},
    };
};

// The base is no template, so the traits reach this class through the body macro alone.
class TVfhMorvidEventsDelivery : public TVfhPanelEventsDeliveryBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidEventsDelivery, TVfhPanelEventsDeliveryBase, TVfaObject, TVfhMorvidTraits)
};
class TVfhMorvidLine : public TVfhPanelLineBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidLine, TVfhPanelLineBase, TVfaObject, TVfhMorvidTraits)
};
// The macro takes the C++ base and, after it, the class to report as parent. Here these differ:
// the shape is the base, yet the parent given is the general TVfhNativeDevice.
class TVfhMorvidExpansion : public TVfhPanelExpansionT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidExpansion, TVfhPanelExpansionT<TVfhMorvidTraits>,
                                TVfhNativeDevice, TVfhMorvidTraits)
};
// This module and the ones below it give TVfhMorvidExpansion as their parent, which groups them
// under the family's own expansion class instead of directly under TVfhNativeDevice.
class TVfhMorvidExpansionJorral : public TVfhPanelExpansionJorralT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidExpansionJorral, TVfhPanelExpansionJorralT<TVfhMorvidTraits>,
                                TVfhMorvidExpansion, TVfhMorvidTraits)
};
class TVfhMorvidExpansionLormand : public TVfhPanelExpansionLormandT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidExpansionLormand, TVfhPanelExpansionLormandT<TVfhMorvidTraits>,
                                TVfhMorvidExpansion, TVfhMorvidTraits)
};
class TVfhMorvidExpansionMirvane : public TVfhPanelExpansionMirvaneT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidExpansionMirvane, TVfhPanelExpansionMirvaneT<TVfhMorvidTraits>,
                                TVfhMorvidExpansion, TVfhMorvidTraits)
};
class TVfhMorvidExpansionKalvet : public TVfhPanelExpansionKalvetT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidExpansionKalvet, TVfhPanelExpansionKalvetT<TVfhMorvidTraits>,
                                TVfhMorvidExpansion, TVfhMorvidTraits)
};
class TVfhMorvidExpansionIstrin : public TVfhPanelExpansionIstrinT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidExpansionIstrin, TVfhPanelExpansionIstrinT<TVfhMorvidTraits>,
                                TVfhMorvidExpansion, TVfhMorvidTraits)
};
class TVfhMorvidExpansionNorvath : public TVfhPanelExpansionNorvathT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidExpansionNorvath, TVfhPanelExpansionNorvathT<TVfhMorvidTraits>,
                                TVfhMorvidExpansion, TVfhMorvidTraits)
};
// Unlike the modules around it, this class has TVfaDomainObject as its parent, so it does not
// count as an expansion of the family.
class TVfhMorvidExpansionNorvathSim : public TVfhPanelExpansionNorvathSimBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidExpansionNorvathSim, TVfhPanelExpansionNorvathSimBase,
                                TVfaDomainObject, TVfhMorvidTraits)
};
class TVfhMorvidExpansionPardel : public TVfhPanelExpansionPardelT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidExpansionPardel, TVfhPanelExpansionPardelT<TVfhMorvidTraits>,
                                TVfhMorvidExpansion, TVfhMorvidTraits)
};
class TVfhMorvidGroup : public TVfhPanelGroupT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidGroup, TVfhPanelGroupT<TVfhMorvidTraits>,
                                TVfhNativeDeviceItem, TVfhMorvidTraits)
};
// A plain TVfaObject by parent, where the group itself is a device item.
class TVfhMorvidGroupsLinkage : public TVfhPanelGroupsLinkageBase<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidGroupsLinkage, TVfhPanelGroupsLinkageBase<TVfhMorvidTraits>,
                                TVfaObject, TVfhMorvidTraits)
};
class TVfhMorvidOutput : public TVfhPanelOutputT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidOutput, TVfhPanelOutputT<TVfhMorvidTraits>,
                                TVfhNativeDeviceItem, TVfhMorvidTraits)
};
// What an output reacts to is split into three classes, for groups, troubles and zones. Each has
// its own base over the traits, and TVfaObject as parent.
class TVfhMorvidOutputReactionGroup : public TVfhPanelOutputReactionGroupBase<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidOutputReactionGroup, TVfhPanelOutputReactionGroupBase<TVfhMorvidTraits>,
                                TVfaObject, TVfhMorvidTraits)
};
class TVfhMorvidOutputReactionTrouble : public TVfhPanelOutputReactionTroubleBase<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidOutputReactionTrouble, TVfhPanelOutputReactionTroubleBase<TVfhMorvidTraits>,
                                TVfaObject, TVfhMorvidTraits)
};
class TVfhMorvidOutputReactionZone : public TVfhPanelOutputReactionZoneBase<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidOutputReactionZone, TVfhPanelOutputReactionZoneBase<TVfhMorvidTraits>,
                                TVfaObject, TVfhMorvidTraits)
};
// The four phone number classes differ in their shape but share TVfhNativeDevicePhoneNumber as
// parent, so code that knows that class can handle them alike.
class TVfhMorvidPhoneNumberCallback : public TVfhPanelPhoneNumberCallbackT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidPhoneNumberCallback, TVfhPanelPhoneNumberCallbackT<TVfhMorvidTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhMorvidTraits)
};
class TVfhMorvidPhoneNumberGsm : public TVfhPanelPhoneNumberGsmT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidPhoneNumberGsm, TVfhPanelPhoneNumberGsmT<TVfhMorvidTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhMorvidTraits)
};
class TVfhMorvidPhoneNumberSms : public TVfhPanelPhoneNumberSmsT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidPhoneNumberSms, TVfhPanelPhoneNumberSmsT<TVfhMorvidTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhMorvidTraits)
};
class TVfhMorvidPhoneNumberLine : public TVfhPanelPhoneNumberLineT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidPhoneNumberLine, TVfhPanelPhoneNumberLineT<TVfhMorvidTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhMorvidTraits)
};
// Sensors and remote controls are devices by parent, whereas zones, groups, outputs and users are
// device items.
class TVfhMorvidSensor : public TVfhPanelSensorT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidSensor, TVfhPanelSensorT<TVfhMorvidTraits>,
                                TVfhNativeDevice, TVfhMorvidTraits)
};
class TVfhMorvidRemoteControl : public TVfhPanelRemoteControlT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidRemoteControl, TVfhPanelRemoteControlT<TVfhMorvidTraits>,
                                TVfhNativeDevice, TVfhMorvidTraits)
};
// The key is an item, although the remote control it is named after is a device.
class TVfhMorvidRemoteControlKey : public TVfhPanelRemoteControlKeyT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidRemoteControlKey, TVfhPanelRemoteControlKeyT<TVfhMorvidTraits>,
                                TVfhNativeDeviceItem, TVfhMorvidTraits)
};
class TVfhMorvidUser : public TVfhPanelUserT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidUser, TVfhPanelUserT<TVfhMorvidTraits>,
                                TVfhNativeDeviceItem, TVfhMorvidTraits)
};
// The two control classes keep a user's groups and outputs apart, each with its own base.
class TVfhMorvidUserGroupControl : public TVfhPanelUserGroupControlBase<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidUserGroupControl, TVfhPanelUserGroupControlBase<TVfhMorvidTraits>,
                                TVfaObject, TVfhMorvidTraits)
};
class TVfhMorvidUserOutputControl : public TVfhPanelUserOutputControlBase<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidUserOutputControl, TVfhPanelUserOutputControlBase<TVfhMorvidTraits>,
                                TVfaObject, TVfhMorvidTraits)
};
class TVfhMorvidZone : public TVfhPanelZoneT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidZone, TVfhPanelZoneT<TVfhMorvidTraits>,
                                TVfhNativeDeviceItem, TVfhMorvidTraits)
};
// Has no shared shape: TVfaObject is both the C++ base and the parent. It serves as the family's
// common parent for the two attribute classes below.
class TVfhMorvidZoneAttributes : public TVfaObject {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidZoneAttributes, TVfaObject, TVfaObject, TVfhMorvidTraits)
};
// The shape takes the family's attribute class as its parameter, not the traits as the other
// shapes do; the same holds for the common attributes below.
class TVfhMorvidZoneAttributesArm : public TVfhPanelZoneAttributesArmT<TVfhMorvidZoneAttributes> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidZoneAttributesArm, TVfhPanelZoneAttributesArmT<TVfhMorvidZoneAttributes>,
                                TVfhMorvidZoneAttributes, TVfhMorvidTraits)
};
class TVfhMorvidZoneAttributesCommon : public TVfhPanelZoneAttributesCommonT<TVfhMorvidZoneAttributes> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidZoneAttributesCommon, TVfhPanelZoneAttributesCommonT<TVfhMorvidZoneAttributes>,
                                TVfhMorvidZoneAttributes, TVfhMorvidTraits)
};
// The schedule uses a base without traits, while its holidays use a shape over them.
class TVfhMorvidSchedule : public TVfhPanelScheduleBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidSchedule, TVfhPanelScheduleBase, TVfaObject, TVfhMorvidTraits)
};
class TVfhMorvidScheduleHoliday : public TVfhPanelScheduleHolidayT<TVfhMorvidTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhMorvidScheduleHoliday, TVfhPanelScheduleHolidayT<TVfhMorvidTraits>,
                                TVfaObject, TVfhMorvidTraits)
};

// Declared with VEK_CLASS_IN and the unit taken from the traits, not with the family macro; the
// inherited constructors are brought in by hand.
class TVfhMorvid : public TVfhPanelT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvid, TVfhNativeDevice, TVfhMorvidTraits::Unit)
public:
    using TVfhPanelT::TVfhPanelT;

    // Three settings the panel carries beyond the Cordane ones; the program
    // only gives them their defaults.
    std::string AdditionalText;
    std::uint16_t AdditionalNumber = 32001;
    std::uint8_t AdditionalFlag = 1;

    // Static, so it hides the shared panel's method rather than overriding it; the body has to
    // call that one itself.
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// Registers the metadata of every Morvid class in a catalogue (the device model
// classes must be registered before). No pane does so yet.
void RegisterMorvidMetadata(TVfcMetadataCatalogue& catalogue);

// The family's shapes are instantiated once, in Morvid.cpp.
VFH_EXTERN_PANEL_FAMILY(TVfhMorvidTraits)
VFH_EXTERN_PANEL_SCHEDULE(TVfhMorvidTraits)

} // namespace Vek
