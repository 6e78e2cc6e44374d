/*
 * Binds the shared panel templates to one family: TVfhZeltanTraits holds the capacities, defaults
 * and switches, and the classes after it are thin shells whose bodies come from one macro.
 * Creating a TVfhZeltan inside a storage transaction also makes its groups, outputs, special
 * users, own zones and built-in modules. Further modules come from TVfhZeltanExpansion::Create,
 * and output modules bring their own outputs, numbered by the offsets in the traits. The extern
 * declaration at the end leaves the template code to the instantiation macros in the family's .cpp
 * files.
 */
#pragma once
// The domain model of the Zeltan control panel family (unit
// Vek.Hardware.Native.Zeltan.Application): the twin of the Cordane model with
// the Zeltan capacities and defaults of TVfhZeltanTraits. Nothing in the program
// makes these objects yet; the classes exist so the family can be completed
// on the Cordane pattern.
#include "Native/Conventional/Application/PanelFamily.h"
#include "Native/Conventional/Application/PanelInstances.h"

namespace Vek {

// The traits name the family's classes and the classes take the traits as a template argument, so
// the names have to be declared before either is defined.
VFH_PANEL_FAMILY_FORWARD(Zeltan)

struct TVfhZeltanTraits : TVfhPanelTraitsFirstShapes {
    // Schedule and Holiday are aliased by hand below because this macro leaves them to the traits;
    // a second alias of the same name in one struct would not compile.
    VFH_PANEL_FAMILY_TYPES(Zeltan)
    // No schedule: the panel's Schedule stays empty and is not an attribute.
    using Schedule = TVfaObject;
    using Holiday = TVfaObject;

    // Every class of the family reports this text as its unit in its class information, so a
    // change here changes the metadata of all of them.
    static constexpr const char* Unit = "Vek.Hardware.Native.Zeltan.Application";
    // The family has no device type code of its own in the descriptor table.
    static constexpr std::uint16_t PanelTypeId = 0;
    // The panel's own zones are 1 to 8, so module 1 starts at 8*1+1 = 9 and ends at 16.
    static constexpr std::int32_t PanelZones = 8;  // wired-zone module n: 8n+1 to 8n+8
    // By the module formula this is the end of module 7, 8*7+8 = 64, so an eighth wired-zone
    // module would have no numbers left.
    static constexpr std::int32_t LastZoneId = 64;
    // A new panel is created with all of these groups, numbered from 1.
    static constexpr std::int32_t Groups = 16;
    // A new panel holds the special users alone; the numbers up to this one start out unused.
    static constexpr std::int32_t OrdinaryUsers = 250;          // special users 251 to 255 follow
    // Module 1 gets outputs 5 to 8, right after the panel's own 1 to 4. Module 4 ends at 20; a
    // fifth would start at 21 and run into the transistor modules.
    static constexpr std::int32_t RelayOutputOffset = 1;        // relay module n: 4n+1 to 4n+4
    // Module 1 gets 8*1+13 = 21 to 28, which leaves 5 to 20 for four relay modules. Change this
    // offset and the relay one together, or the two ranges can overlap.
    static constexpr std::int32_t TransistorOutputOffset = 13;  // transistor module n: 8n+13 to 8n+20
    // Goes with the TVfaObject aliases above: a family that turns this on needs real Schedule and
    // Holiday classes.
    static constexpr bool HasSchedule = false;
    static constexpr bool GroupAutomatic = false;
    // Without rules, changing an output's reaction type leaves its list kinds and its linked
    // groups as they were set.
    static constexpr TVfhOutputRules OutputRules = vfhOutputRulesNone;
    // The GSM module of a new panel starts with its second SIM enabled and GPRS allowed on it.
    static constexpr bool Sim2Installed = true;
    static constexpr bool KeypadFlags = false;
    // Zone 2 gets no exception: forced arming starts switched off for all eight zones of a new
    // panel.
    static constexpr bool Zone2ForcedArm = false;
    static constexpr bool OrdinaryUserRights = false;
    // Becomes the code of user 251, the first special user, when a panel is created.
    static constexpr const char* AdminCode = "905162";
    static constexpr const char* EngineerCode = "740318";
    // Copied to the new panel's SmsUsersCode.
    static constexpr const char* SmsUsersCode = "213046";
    // One row for each output the panel has of its own: the first field is the output's number and
    // the third its initial reaction type, so output 2 starts with type 4. A row added here would
    // take number 5, which already belongs to relay module 1.
    static constexpr TVfhPanelDefaultOutput DefaultOutputs[] = {
        {1, "", 13, false, false, 0, 0},
        {2, "", 4, false, false, 0, 0},
        {3, "", 7, false, false, 0, 0},
        {4, "", 2, false, false, 0, 0},
    };
};

class TVfhZeltanEventsDelivery : public TVfhPanelEventsDeliveryBase {
    // The macro takes the class, its C++ base, its parent in the metadata and the traits. The
    // parent is given apart from the base because the shared template between them is not part of
    // the metadata's class tree.
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanEventsDelivery, TVfhPanelEventsDeliveryBase, TVfaObject, TVfhZeltanTraits)
};
class TVfhZeltanLine : public TVfhPanelLineBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanLine, TVfhPanelLineBase, TVfaObject, TVfhZeltanTraits)
};
// The metadata parent of the module classes below. Its Create template makes a module of the class
// named in the call, for a given panel and module number.
class TVfhZeltanExpansion : public TVfhPanelExpansionT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanExpansion, TVfhPanelExpansionT<TVfhZeltanTraits>,
                                TVfhNativeDevice, TVfhZeltanTraits)
};
// The keypad; a new panel already has one, with its buzzer and connection-control flags off.
class TVfhZeltanExpansionJorral : public TVfhPanelExpansionJorralT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanExpansionJorral, TVfhPanelExpansionJorralT<TVfhZeltanTraits>,
                                TVfhZeltanExpansion, TVfhZeltanTraits)
};
// The wired-zone module: once it exists, it is the managing device of its eight zones.
class TVfhZeltanExpansionLormand : public TVfhPanelExpansionLormandT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanExpansionLormand, TVfhPanelExpansionLormandT<TVfhZeltanTraits>,
                                TVfhZeltanExpansion, TVfhZeltanTraits)
};
// The transistor output module; its eight outputs are created with it and point to it through
// Device.
class TVfhZeltanExpansionMirvane : public TVfhPanelExpansionMirvaneT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanExpansionMirvane, TVfhPanelExpansionMirvaneT<TVfhZeltanTraits>,
                                TVfhZeltanExpansion, TVfhZeltanTraits)
};
class TVfhZeltanExpansionKalvet : public TVfhPanelExpansionKalvetT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanExpansionKalvet, TVfhPanelExpansionKalvetT<TVfhZeltanTraits>,
                                TVfhZeltanExpansion, TVfhZeltanTraits)
};
class TVfhZeltanExpansionIstrin : public TVfhPanelExpansionIstrinT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanExpansionIstrin, TVfhPanelExpansionIstrinT<TVfhZeltanTraits>,
                                TVfhZeltanExpansion, TVfhZeltanTraits)
};
// The GSM module; a new panel has number 1 built in.
class TVfhZeltanExpansionNorvath : public TVfhPanelExpansionNorvathT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanExpansionNorvath, TVfhPanelExpansionNorvathT<TVfhZeltanTraits>,
                                TVfhZeltanExpansion, TVfhZeltanTraits)
};
// Settings of one SIM. It is no module of its own, so its metadata parent is TVfaDomainObject and
// not TVfhZeltanExpansion.
class TVfhZeltanExpansionNorvathSim : public TVfhPanelExpansionNorvathSimBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanExpansionNorvathSim, TVfhPanelExpansionNorvathSimBase,
                                TVfaDomainObject, TVfhZeltanTraits)
};
// The relay output module; its four outputs are created with it.
class TVfhZeltanExpansionPardel : public TVfhPanelExpansionPardelT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanExpansionPardel, TVfhPanelExpansionPardelT<TVfhZeltanTraits>,
                                TVfhZeltanExpansion, TVfhZeltanTraits)
};
class TVfhZeltanGroup : public TVfhPanelGroupT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanGroup, TVfhPanelGroupT<TVfhZeltanTraits>,
                                TVfhNativeDeviceItem, TVfhZeltanTraits)
};
class TVfhZeltanGroupsLinkage : public TVfhPanelGroupsLinkageBase<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanGroupsLinkage, TVfhPanelGroupsLinkageBase<TVfhZeltanTraits>,
                                TVfaObject, TVfhZeltanTraits)
};
class TVfhZeltanOutput : public TVfhPanelOutputT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanOutput, TVfhPanelOutputT<TVfhZeltanTraits>,
                                TVfhNativeDeviceItem, TVfhZeltanTraits)
};
// Links one output to one group. A link is an instance of its own in the storage, made from the
// output and the group it joins.
class TVfhZeltanOutputReactionGroup : public TVfhPanelOutputReactionGroupBase<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanOutputReactionGroup, TVfhPanelOutputReactionGroupBase<TVfhZeltanTraits>,
                                TVfaObject, TVfhZeltanTraits)
};
class TVfhZeltanOutputReactionTrouble : public TVfhPanelOutputReactionTroubleBase<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanOutputReactionTrouble, TVfhPanelOutputReactionTroubleBase<TVfhZeltanTraits>,
                                TVfaObject, TVfhZeltanTraits)
};
class TVfhZeltanOutputReactionZone : public TVfhPanelOutputReactionZoneBase<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanOutputReactionZone, TVfhPanelOutputReactionZoneBase<TVfhZeltanTraits>,
                                TVfaObject, TVfhZeltanTraits)
};
// The four kinds of phone number share a metadata parent but no family base class, unlike the
// modules.
class TVfhZeltanPhoneNumberCallback : public TVfhPanelPhoneNumberCallbackT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanPhoneNumberCallback, TVfhPanelPhoneNumberCallbackT<TVfhZeltanTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhZeltanTraits)
};
class TVfhZeltanPhoneNumberGsm : public TVfhPanelPhoneNumberGsmT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanPhoneNumberGsm, TVfhPanelPhoneNumberGsmT<TVfhZeltanTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhZeltanTraits)
};
class TVfhZeltanPhoneNumberSms : public TVfhPanelPhoneNumberSmsT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanPhoneNumberSms, TVfhPanelPhoneNumberSmsT<TVfhZeltanTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhZeltanTraits)
};
class TVfhZeltanPhoneNumberLine : public TVfhPanelPhoneNumberLineT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanPhoneNumberLine, TVfhPanelPhoneNumberLineT<TVfhZeltanTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhZeltanTraits)
};
class TVfhZeltanSensor : public TVfhPanelSensorT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanSensor, TVfhPanelSensorT<TVfhZeltanTraits>,
                                TVfhNativeDevice, TVfhZeltanTraits)
};
class TVfhZeltanRemoteControl : public TVfhPanelRemoteControlT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanRemoteControl, TVfhPanelRemoteControlT<TVfhZeltanTraits>,
                                TVfhNativeDevice, TVfhZeltanTraits)
};
class TVfhZeltanRemoteControlKey : public TVfhPanelRemoteControlKeyT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanRemoteControlKey, TVfhPanelRemoteControlKeyT<TVfhZeltanTraits>,
                                TVfhNativeDeviceItem, TVfhZeltanTraits)
};
class TVfhZeltanUser : public TVfhPanelUserT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanUser, TVfhPanelUserT<TVfhZeltanTraits>,
                                TVfhNativeDeviceItem, TVfhZeltanTraits)
};
class TVfhZeltanUserGroupControl : public TVfhPanelUserGroupControlBase<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanUserGroupControl, TVfhPanelUserGroupControlBase<TVfhZeltanTraits>,
                                TVfaObject, TVfhZeltanTraits)
};
class TVfhZeltanUserOutputControl : public TVfhPanelUserOutputControlBase<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanUserOutputControl, TVfhPanelUserOutputControlBase<TVfhZeltanTraits>,
                                TVfaObject, TVfhZeltanTraits)
};
// A zone's managing device follows from its number: the panel up to 8, then the wired-zone module
// whose range holds it. FindManagingDevice answers false where that module does not exist, while
// GetManagingDevice raises EAssertionFailed.
class TVfhZeltanZone : public TVfhPanelZoneT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanZone, TVfhPanelZoneT<TVfhZeltanTraits>,
                                TVfhNativeDeviceItem, TVfhZeltanTraits)
};
// Base of the attribute sets a zone can point to. It stands before the two below because their
// templates take it as an argument, and code that needs one set has to cast from it.
class TVfhZeltanZoneAttributes : public TVfaObject {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanZoneAttributes, TVfaObject, TVfaObject, TVfhZeltanTraits)
};
class TVfhZeltanZoneAttributesArm : public TVfhPanelZoneAttributesArmT<TVfhZeltanZoneAttributes> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanZoneAttributesArm, TVfhPanelZoneAttributesArmT<TVfhZeltanZoneAttributes>,
                                TVfhZeltanZoneAttributes, TVfhZeltanTraits)
};
class TVfhZeltanZoneAttributesCommon : public TVfhPanelZoneAttributesCommonT<TVfhZeltanZoneAttributes> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltanZoneAttributesCommon, TVfhPanelZoneAttributesCommonT<TVfhZeltanZoneAttributes>,
                                TVfhZeltanZoneAttributes, TVfhZeltanTraits)
};
// The panel itself. Create has to run inside a transaction of the client, which then owns the
// panel and everything made with it.
class TVfhZeltan : public TVfhPanelT<TVfhZeltanTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhZeltan, TVfhPanelT<TVfhZeltanTraits>, TVfhNativeDevice, TVfhZeltanTraits)
};

// Registers the metadata of every Zeltan class in a catalogue (the device model
// classes must be registered before). No pane does so yet.
void RegisterZeltanMetadata(TVfcMetadataCatalogue& catalogue);

// The family's shapes are instantiated once, in Zeltan.cpp.
VFH_EXTERN_PANEL_FAMILY(TVfhZeltanTraits)

} // namespace Vek
