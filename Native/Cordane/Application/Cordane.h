/*
 * Binds the shared panel templates to one family: a traits struct holds its numbers and flags as
 * compile-time constants, and its class names as member types. The classes below are thin, each
 * taking its behaviour from a shared base and its body from one macro, and the aliases at the end
 * bind the editor templates to the same traits. Generic code such as NewPanelModule reaches the
 * concrete classes through the traits alone. In the test fixture RegisterCordaneModel runs first,
 * then RegisterCordaneMetadata fills a catalogue, and only then are objects created through a
 * client.
 */
#pragma once
// The domain model of the Cordane control panel (device type 85) and its
// expansion modules (unit Vek.Hardware.Native.Cordane.Application).
//
// The classes are the panel-family shapes of Panels.h with the Cordane
// capacities and defaults of TVfhCordaneTraits. Make objects with the classes'
// Create functions: they store the new object through the client and give it
// its defaults (a new panel carries the whole default configuration).
#include "Native/Conventional/Application/PanelFamily.h"
#include "Native/Conventional/Application/PanelInstances.h"

namespace Vek {

// These declarations break a circle: the traits name classes such as the zone, while the zone's
// base is a template over the traits. Until its definition further down each class is incomplete,
// so it can be named or pointed to here but not used as a base.
VFH_PANEL_FAMILY_FORWARD(Cordane)
VFH_PANEL_FAMILY_SCHEDULE_FORWARD(Cordane)

struct TVfhCordaneTraits : TVfhPanelTraitsFirstShapes {
    // Gives the member types that code over any family relies on, for instance F::Panel, F::Group,
    // F::Zone and F::ExpansionIstrin in the test helpers.
    VFH_PANEL_FAMILY_TYPES(Cordane)
    VFH_PANEL_FAMILY_SCHEDULE_TYPES(Cordane)

    static constexpr const char* Unit = "Vek.Hardware.Native.Cordane.Application";
    static constexpr std::uint16_t PanelTypeId = 85;
    // With zones 1 to 4 on the panel itself, wired-zone module 1 starts at 8*1-3 = 5 and ends at
    // 12, and module 2 covers 13 to 20. A change of this count has to go with a change of the
    // module formula, or the numbers overlap or leave a gap.
    static constexpr std::int32_t PanelZones = 4;  // wired-zone module n: 8n-3 to 8n+4
    // By the formula above module 7 ends at 8*7+4 = 60, while module 8 would run from 61 to 68, so
    // just its first four numbers lie within this limit.
    static constexpr std::int32_t LastZoneId = 64;
    static constexpr std::int32_t Groups = 4;
    // The special users start at 60+1, so a higher count here would run into their numbers unless
    // they move as well.
    static constexpr std::int32_t OrdinaryUsers = 60;          // special users 61 to 65 follow
    // The value is what is added to 4n, not the first number: module 1 takes 4*1+3 = 7 to 10 and
    // module 2 takes 11 to 14. The first free number is 7 because DefaultOutputs uses 1 to 6.
    static constexpr std::int32_t RelayOutputOffset = 3;       // relay module n: 4n+3 to 4n+6
    // Module 1 takes 8*1+7 = 15 to 22, directly after relay module 2, which ends at 14. The two
    // offsets interlock, so check one whenever the other changes.
    static constexpr std::int32_t TransistorOutputOffset = 7;  // transistor module n: 8n+7 to 8n+14
    // Goes with the separate schedule macros in this header and in Cordane.cpp and with the two
    // schedule classes below; keep them in step.
    static constexpr bool HasSchedule = true;
    static constexpr bool GroupAutomatic = true;
    static constexpr TVfhOutputRules OutputRules = vfhOutputRulesAll;
    static constexpr bool Sim2Installed = false;
    static constexpr bool KeypadFlags = true;
    static constexpr bool Zone2ForcedArm = true;
    static constexpr bool OrdinaryUserRights = true;
    // The codes are text, not numbers, so a leading zero would keep its place and the length stays
    // as written.
    static constexpr const char* AdminCode = "905162";
    static constexpr const char* EngineerCode = "519364";
    static constexpr const char* SmsUsersCode = "213046";
    // The first column is the output number. A seventh row numbered 7 would take the number at
    // which relay module 1 begins, so adding one means moving RelayOutputOffset too.
    static constexpr TVfhPanelDefaultOutput DefaultOutputs[] = {
        {1, "Реле", 13, true, false, 0, 0}, {2, "ОК 1", 8, true, true, 120, 0},  {3, "ОК 2", 7, false, true, 120, 0},
        {4, "ОК 3", 13, true, false, 0, 0}, {5, "Сирена", 4, true, false, 0, 2}, {6, "LED", 13, true, false, 0, 0},
    };
};

// The base here is an ordinary class, not a template, so the family's traits enter only through
// the macro's last argument. The line, the Norvath SIM and the schedule are built the same way.
class TVfhCordaneEventsDelivery : public TVfhPanelEventsDeliveryBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneEventsDelivery, TVfhPanelEventsDeliveryBase, TVfaObject, TVfhCordaneTraits)
};
class TVfhCordaneLine : public TVfhPanelLineBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneLine, TVfhPanelLineBase, TVfaObject, TVfhCordaneTraits)
};
// Modules are made through this class's Create<T>(client, panel, id), with T one of the derived
// module classes, so one function serves every kind. A search by exact class, as in the fixture's
// All<T>, does not return derived modules when asked for this class.
class TVfhCordaneExpansion : public TVfhPanelExpansionT<TVfhCordaneTraits> {
    // The second argument repeats the C++ base and the third names the nearest class that is not a
    // template. The preprocessor splits arguments at commas and ignores angle brackets, so a base
    // with two template arguments would need an alias first.
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneExpansion, TVfhPanelExpansionT<TVfhCordaneTraits>,
                                TVfhNativeDevice, TVfhCordaneTraits)
};
class TVfhCordaneExpansionJorral : public TVfhPanelExpansionJorralT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneExpansionJorral, TVfhPanelExpansionJorralT<TVfhCordaneTraits>,
                                TVfhCordaneExpansion, TVfhCordaneTraits)
};
class TVfhCordaneExpansionLormand : public TVfhPanelExpansionLormandT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneExpansionLormand, TVfhPanelExpansionLormandT<TVfhCordaneTraits>,
                                TVfhCordaneExpansion, TVfhCordaneTraits)
};
class TVfhCordaneExpansionMirvane : public TVfhPanelExpansionMirvaneT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneExpansionMirvane, TVfhPanelExpansionMirvaneT<TVfhCordaneTraits>,
                                TVfhCordaneExpansion, TVfhCordaneTraits)
};
class TVfhCordaneExpansionKalvet : public TVfhPanelExpansionKalvetT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneExpansionKalvet, TVfhPanelExpansionKalvetT<TVfhCordaneTraits>,
                                TVfhCordaneExpansion, TVfhCordaneTraits)
};
// The radio module serves a span of zones. The test helper sets UseOption to 1, then FirstZoneId,
// then LastZoneId, each in its own transaction, so rules on this class also meet the states in
// between, with one end of the span set and the other not.
class TVfhCordaneExpansionIstrin : public TVfhPanelExpansionIstrinT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneExpansionIstrin, TVfhPanelExpansionIstrinT<TVfhCordaneTraits>,
                                TVfhCordaneExpansion, TVfhCordaneTraits)
};
class TVfhCordaneExpansionNorvath : public TVfhPanelExpansionNorvathT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneExpansionNorvath, TVfhPanelExpansionNorvathT<TVfhCordaneTraits>,
                                TVfhCordaneExpansion, TVfhCordaneTraits)
};
// Unlike the modules around it this is not a device: its macro names TVfaDomainObject, so it does
// not belong among the types given to the expansion's Create<T>.
class TVfhCordaneExpansionNorvathSim : public TVfhPanelExpansionNorvathSimBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneExpansionNorvathSim, TVfhPanelExpansionNorvathSimBase,
                                TVfaDomainObject, TVfhCordaneTraits)
};
class TVfhCordaneExpansionPardel : public TVfhPanelExpansionPardelT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneExpansionPardel, TVfhPanelExpansionPardelT<TVfhCordaneTraits>,
                                TVfhCordaneExpansion, TVfhCordaneTraits)
};
class TVfhCordaneGroup : public TVfhPanelGroupT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneGroup, TVfhPanelGroupT<TVfhCordaneTraits>,
                                TVfhNativeDeviceItem, TVfhCordaneTraits)
};
// One of the link objects, which rest on TVfaObject rather than on the device item class used for
// groups, outputs and zones.
class TVfhCordaneGroupsLinkage : public TVfhPanelGroupsLinkageBase<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneGroupsLinkage, TVfhPanelGroupsLinkageBase<TVfhCordaneTraits>,
                                TVfaObject, TVfhCordaneTraits)
};
// ReactionType decides which other attributes can be edited: the timing attributes have editors
// under every type except the status one, and get them back when the type changes away from it.
class TVfhCordaneOutput : public TVfhPanelOutputT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneOutput, TVfhPanelOutputT<TVfhCordaneTraits>,
                                TVfhNativeDeviceItem, TVfhCordaneTraits)
};
// Links an output to a group. Its lookup editor is the shared association template with
// vfhAssociationOutputGroup, and the zone reaction uses the same template with
// vfhAssociationOutputZone.
class TVfhCordaneOutputReactionGroup : public TVfhPanelOutputReactionGroupBase<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneOutputReactionGroup, TVfhPanelOutputReactionGroupBase<TVfhCordaneTraits>,
                                TVfaObject, TVfhCordaneTraits)
};
// Has a lookup editor template of its own, not the association template that the group and zone
// reactions share.
class TVfhCordaneOutputReactionTrouble : public TVfhPanelOutputReactionTroubleBase<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneOutputReactionTrouble, TVfhPanelOutputReactionTroubleBase<TVfhCordaneTraits>,
                                TVfaObject, TVfhCordaneTraits)
};
class TVfhCordaneOutputReactionZone : public TVfhPanelOutputReactionZoneBase<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneOutputReactionZone, TVfhPanelOutputReactionZoneBase<TVfhCordaneTraits>,
                                TVfaObject, TVfhCordaneTraits)
};
// Each of the four kinds of phone number is a class of its own over TVfhNativeDevicePhoneNumber,
// so code that looks up one exact class does not see the others.
class TVfhCordanePhoneNumberCallback : public TVfhPanelPhoneNumberCallbackT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordanePhoneNumberCallback, TVfhPanelPhoneNumberCallbackT<TVfhCordaneTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhCordaneTraits)
};
class TVfhCordanePhoneNumberGsm : public TVfhPanelPhoneNumberGsmT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordanePhoneNumberGsm, TVfhPanelPhoneNumberGsmT<TVfhCordaneTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhCordaneTraits)
};
class TVfhCordanePhoneNumberSms : public TVfhPanelPhoneNumberSmsT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordanePhoneNumberSms, TVfhPanelPhoneNumberSmsT<TVfhCordaneTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhCordaneTraits)
};
class TVfhCordanePhoneNumberLine : public TVfhPanelPhoneNumberLineT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordanePhoneNumberLine, TVfhPanelPhoneNumberLineT<TVfhCordaneTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhCordaneTraits)
};
// A device in its own right, like the remote control, and not an item of the panel. Both get their
// number editor from TVfhEditorPanelMasterIdT, which takes the concrete class besides the traits.
class TVfhCordaneSensor : public TVfhPanelSensorT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneSensor, TVfhPanelSensorT<TVfhCordaneTraits>,
                                TVfhNativeDevice, TVfhCordaneTraits)
};
class TVfhCordaneRemoteControl : public TVfhPanelRemoteControlT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneRemoteControl, TVfhPanelRemoteControlT<TVfhCordaneTraits>,
                                TVfhNativeDevice, TVfhCordaneTraits)
};
class TVfhCordaneRemoteControlKey : public TVfhPanelRemoteControlKeyT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneRemoteControlKey, TVfhPanelRemoteControlKeyT<TVfhCordaneTraits>,
                                TVfhNativeDeviceItem, TVfhCordaneTraits)
};
class TVfhCordaneUser : public TVfhPanelUserT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneUser, TVfhPanelUserT<TVfhCordaneTraits>,
                                TVfhNativeDeviceItem, TVfhCordaneTraits)
};
// Joined to groups by the vfhAssociationUserGroup editor, as the output control below is joined to
// outputs by vfhAssociationUserOutput.
class TVfhCordaneUserGroupControl : public TVfhPanelUserGroupControlBase<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneUserGroupControl, TVfhPanelUserGroupControlBase<TVfhCordaneTraits>,
                                TVfaObject, TVfhCordaneTraits)
};
class TVfhCordaneUserOutputControl : public TVfhPanelUserOutputControlBase<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneUserOutputControl, TVfhPanelUserOutputControlBase<TVfhCordaneTraits>,
                                TVfaObject, TVfhCordaneTraits)
};
// Create takes a group, not a panel, together with the number and the type, so a zone cannot be
// made before its group exists.
class TVfhCordaneZone : public TVfhPanelZoneT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneZone, TVfhPanelZoneT<TVfhCordaneTraits>,
                                TVfhNativeDeviceItem, TVfhCordaneTraits)
};
// The common root of the two attribute classes below. Their templates take this class as argument
// instead of the traits, so keep its definition above them.
class TVfhCordaneZoneAttributes : public TVfaObject {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneZoneAttributes, TVfaObject, TVfaObject, TVfhCordaneTraits)
};
class TVfhCordaneZoneAttributesArm : public TVfhPanelZoneAttributesArmT<TVfhCordaneZoneAttributes> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneZoneAttributesArm, TVfhPanelZoneAttributesArmT<TVfhCordaneZoneAttributes>,
                                TVfhCordaneZoneAttributes, TVfhCordaneTraits)
};
class TVfhCordaneZoneAttributesCommon : public TVfhPanelZoneAttributesCommonT<TVfhCordaneZoneAttributes> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneZoneAttributesCommon, TVfhPanelZoneAttributesCommonT<TVfhCordaneZoneAttributes>,
                                TVfhCordaneZoneAttributes, TVfhCordaneTraits)
};
class TVfhCordaneSchedule : public TVfhPanelScheduleBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneSchedule, TVfhPanelScheduleBase, TVfaObject, TVfhCordaneTraits)
};
class TVfhCordaneScheduleHoliday : public TVfhPanelScheduleHolidayT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneScheduleHoliday, TVfhPanelScheduleHolidayT<TVfhCordaneTraits>,
                                TVfaObject, TVfhCordaneTraits)
};
// Create needs only the client, so the panel comes first and its groups and modules hang on it. A
// store can hold several panels with the same numbers inside, so an object has to be found by its
// Id and its panel together, as Own does in the test fixture.
class TVfhCordane : public TVfhPanelT<TVfhCordaneTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordane, TVfhPanelT<TVfhCordaneTraits>, TVfhNativeDevice, TVfhCordaneTraits)
};

// The editors of the family, by the names the forms use.
using TVfhEditorCordaneExpansionId = TVfhEditorPanelExpansionIdT<TVfhCordaneTraits>;
using TVfhEditorCordaneExpansionLormandId = TVfhEditorPanelExpansionLormandIdT<TVfhCordaneTraits>;
using TVfhEditorCordaneExpansionIstrinZoneId = TVfhEditorPanelExpansionIstrinZoneIdT<TVfhCordaneTraits>;
using TVfhEditorCordaneExpansionIstrinUseOption = TVfhEditorPanelExpansionIstrinUseOptionT<TVfhCordaneTraits>;
using TVfhEditorCordaneExpansionJorralGroup = TVfhEditorPanelGroupChoiceT<TVfhCordaneTraits>;
using TVfhEditorCordaneZoneGroup = TVfhEditorPanelGroupChoiceT<TVfhCordaneTraits>;
using TVfhEditorCordaneZoneId = TVfhEditorPanelZoneIdT<TVfhCordaneTraits>;
using TVfhEditorCordaneSensorId = TVfhEditorPanelMasterIdT<TVfhCordaneTraits, TVfhCordaneSensor>;
using TVfhEditorCordaneRemoteControlId = TVfhEditorPanelMasterIdT<TVfhCordaneTraits, TVfhCordaneRemoteControl>;
using TVfhEditorCordaneSensorZone = TVfhEditorPanelSensorZoneT<TVfhCordaneTraits>;
using TVfhEditorNativeDeviceRemoteControlKeyActionSource = TVfhEditorPanelKeyActionSourceT<TVfhCordaneTraits>;
using TVfhEditorCordaneScheduleHolidayDay = TVfhEditorPanelScheduleHolidayDayT<TVfhCordaneTraits>;
using TVfhEditorLookupCordaneOutputReactionTroubleItem =
    TVfhEditorLookupPanelOutputReactionTroubleItemT<TVfhCordaneTraits>;
using TVfhEditorLookupAssociationCordaneOutputReactionGroup =
    TVfhEditorLookupAssociationPanelT<TVfhCordaneTraits, vfhAssociationOutputGroup>;
using TVfhEditorLookupAssociationCordaneOutputReactionZone =
    TVfhEditorLookupAssociationPanelT<TVfhCordaneTraits, vfhAssociationOutputZone>;
using TVfhEditorLookupAssociationCordaneUserGroupControl =
    TVfhEditorLookupAssociationPanelT<TVfhCordaneTraits, vfhAssociationUserGroup>;
using TVfhEditorLookupAssociationCordaneUserOutputControl =
    TVfhEditorLookupAssociationPanelT<TVfhCordaneTraits, vfhAssociationUserOutput>;

// Registers the metadata of every Cordane class in a pane's catalogue (the
// device model classes must be registered before).
void RegisterCordaneMetadata(TVfcMetadataCatalogue& catalogue);

// Start-up registrations of the Cordane, Zeltan and Morvid model units (the
// workbench's first): the class icon ids of the three families. Later calls
// do nothing.
void RegisterCordaneModel();

// The family's shapes are instantiated once, in Cordane.cpp.
VFH_EXTERN_PANEL_FAMILY(TVfhCordaneTraits)
VFH_EXTERN_PANEL_SCHEDULE(TVfhCordaneTraits)

} // namespace Vek
