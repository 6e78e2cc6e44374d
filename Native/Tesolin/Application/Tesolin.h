/*
 * Binds the shared panel and wireless templates to one panel model. TVfhTesolinTraits names the
 * concrete classes and gives the limits, type codes and defaults; each template reads them through
 * its traits parameter, and the classes below are thin shells that add a name and a class body
 * macro. The traits and the classes refer to each other, which is why the forward declarations
 * come first, the traits next and the classes last. To change a limit or a default, change the
 * traits; to change behaviour, look in the templates.
 */
#pragma once
// The domain model of the Tesolin wireless control panel (device type 147)
// and the radio devices it registers (unit
// Vek.Hardware.Native.Tesolin.Application).
//
// The classes are the panel-family shapes of Panels.h and the radio panels'
// shapes of Wireless.h with the Tesolin capacities and defaults of
// TVfhTesolinTraits. Make objects with the classes' Create functions: they
// store the new object through the client and give it its defaults.
#include "Native/Conventional/Application/PanelFamily.h"
#include "Native/Conventional/Application/Wireless.h"
#include "Native/Conventional/Application/WirelessInstances.h"

namespace Vek {

// The aliases in the traits need only these names, not full classes. Without them the traits could
// not be written ahead of the classes, whose bases already take the traits as an argument.
class TVfhTesolin;
class TVfhTesolinCommunicatorGsm;
class TVfhTesolinCommunicatorGsmSimCard;
class TVfhTesolinEventsDelivery;
class TVfhTesolinExpansion;
class TVfhTesolinExpansionWireless;
class TVfhTesolinExpansionEthernet;
class TVfhTesolinExpansionVesprin;
class TVfhTesolinExpansionQuilmet;
class TVfhTesolinExpansionKeyboard;
class TVfhTesolinExpansionKeyboardCorvand;
class TVfhTesolinExpansionKeyboardMildrew;
class TVfhTesolinExpansionKeyboardGroup;
class TVfhTesolinExpansionPendant;
class TVfhTesolinExpansionPendantButton;
class TVfhTesolinExpansionSensorWireless;
class TVfhTesolinExpansionTransmitterTavrik;
class TVfhTesolinGroup;
class TVfhTesolinGroupsLinkage;
class TVfhTesolinOutput;
class TVfhTesolinOutputReactionGroup;
class TVfhTesolinOutputReactionTrouble;
class TVfhTesolinOutputReactionZone;
class TVfhTesolinPhoneNumberCallback;
class TVfhTesolinPhoneNumberGsm;
class TVfhTesolinUser;
class TVfhTesolinUserGroupControl;
class TVfhTesolinUserOutputControl;
class TVfhTesolinUserPhoneNumber;
class TVfhTesolinZone;
class TVfhTesolinZoneAttributes;
class TVfhTesolinZoneAttributesArm;
class TVfhTesolinZoneAttributesCommon;

// Works at compile time only: aliases, constants and static functions, with no state of its own.
// The aliases let a shared template reach a sibling class, for example the zone class from the
// group's shape, without knowing the panel model.
struct TVfhTesolinTraits : TVfhWirelessTables {
    using Panel = TVfhTesolin;
    using CommunicatorGsm = TVfhTesolinCommunicatorGsm;
    using Sim = TVfhTesolinCommunicatorGsmSimCard;
    using EventsDelivery = TVfhTesolinEventsDelivery;
    using Expansion = TVfhTesolinExpansion;
    using ExpansionWireless = TVfhTesolinExpansionWireless;
    using ExpansionEthernet = TVfhTesolinExpansionEthernet;
    using ExpansionVesprin = TVfhTesolinExpansionVesprin;
    using ExpansionQuilmet = TVfhTesolinExpansionQuilmet;
    using Keyboard = TVfhTesolinExpansionKeyboard;
    using KeyboardCorvand = TVfhTesolinExpansionKeyboardCorvand;
    using KeyboardMildrew = TVfhTesolinExpansionKeyboardMildrew;
    using KeyboardGroup = TVfhTesolinExpansionKeyboardGroup;
    using Pendant = TVfhTesolinExpansionPendant;
    using PendantButton = TVfhTesolinExpansionPendantButton;
    using SensorWireless = TVfhTesolinExpansionSensorWireless;
    using Transmitter = TVfhTesolinExpansionTransmitterTavrik;
    using Group = TVfhTesolinGroup;
    using GroupsLinkage = TVfhTesolinGroupsLinkage;
    using Output = TVfhTesolinOutput;
    using OutputReactionGroup = TVfhTesolinOutputReactionGroup;
    using OutputReactionTrouble = TVfhTesolinOutputReactionTrouble;
    using OutputReactionZone = TVfhTesolinOutputReactionZone;
    using PhoneNumberCallback = TVfhTesolinPhoneNumberCallback;
    using PhoneNumberGsm = TVfhTesolinPhoneNumberGsm;
    using User = TVfhTesolinUser;
    using UserGroupControl = TVfhTesolinUserGroupControl;
    using UserOutputControl = TVfhTesolinUserOutputControl;
    using UserPhoneNumber = TVfhTesolinUserPhoneNumber;
    using Zone = TVfhTesolinZone;
    using ZoneAttributes = TVfhTesolinZoneAttributes;
    using ZoneAttributesArm = TVfhTesolinZoneAttributesArm;
    using ZoneAttributesCommon = TVfhTesolinZoneAttributesCommon;

    // The unit name is plain text, so renaming a class or moving a source file does not change it.
    static constexpr const char* Unit = "Vek.Hardware.Native.Tesolin.Application";
    // RegisterTesolinMetadata passes the same number as a literal when it names the panel class,
    // so the two have to change together.
    static constexpr std::uint16_t PanelTypeId = 147;
    // Zones 1 to 99 all belong to the panel; 1 to 4 use its own inputs.
    static constexpr std::int32_t PanelZones = 99;
    // Equal to PanelZones, in keeping with ZonesOnPanel: no zone number lies beyond the panel's
    // own.
    static constexpr std::int32_t LastZoneId = 99;
    static constexpr bool ZonesOnPanel = true;
    // CreateDefaultItems loops up to this number for the inputs, but creates its four zones one by
    // one. Raising it would add inputs without adding zones.
    static constexpr std::int32_t PanelInputs = 4;
    // CreateDefaultItems takes its relays from a list of three captions and not from this count,
    // so the list and the count must be kept in step.
    static constexpr std::int32_t PanelRelays = 3;
    static constexpr std::int32_t Groups = 32;
    // A ceiling, not a starting number: a new panel gets outputs 1 to 3.
    static constexpr std::int32_t Outputs = 35;
    // The boundary matters to UserRightsFixed, whose range starts right after it, at 100.
    static constexpr std::int32_t OrdinaryUsers = 99;  // special users 100 to 104 follow
    static constexpr std::int32_t UsersWithPhones = 4;
    static constexpr std::int32_t NameLength = 20;
    static constexpr bool GroupAutomatic = false;
    static constexpr TVfhOutputRules OutputRules = vfhOutputRulesAll;
    static constexpr bool OrdinaryUserRights = true;
    static constexpr bool OrdinaryUserRemoteRights = true;
    static constexpr const char* AdminCode = "905162";
    static constexpr const char* EngineerCode = "719352";
    static constexpr const char* SmsUsersCode = "213046";
    static constexpr std::uint8_t DefaultProtocol = 2;  // "Bell 110"

    // The limits on radio devices from here to WifiModules add up to 16 + 99 + 99 + 8 + 1 + 1 =
    // 224, which fits within the 255 of ExpansionSlots.
    static constexpr std::int32_t Keypads = 16;
    static constexpr std::int32_t Pendants = 99;
    static constexpr std::int32_t SensorsWireless = 99;
    static constexpr std::int32_t Transmitters = 8;
    static constexpr std::int32_t EthernetModules = 1;
    static constexpr std::int32_t WifiModules = 1;
    static constexpr std::int32_t ExpansionSlots = 255;
    // This and the next two numbers appear in TypeCodes as well, under Transmitter, Ethernet and
    // Wifi. A change here needs the same change there.
    static constexpr std::uint16_t TransmitterTypeId = 139;
    static constexpr std::uint16_t EthernetTypeId = 150;
    static constexpr std::uint16_t WifiTypeId = 154;
    // Both this type and the arm confirmation one below are ordinary Sensor entries in TypeCodes,
    // and both have a row in SensorRelays.
    static constexpr std::uint16_t ValveSensorType = 140;
    static constexpr std::uint16_t ArmConfirmationSensorType = 145;

    // Maps a device type code to a kind, and several codes may share one: 63, 64 and 131 are all
    // pendants. The codes of a kind do not form a range, as 131 lies between the sensors 130 and
    // 132, so look a code up here and do not compare it with bounds. Each code is listed once.
    static constexpr TVfhWirelessTypeCode TypeCodes[] = {
        {146, TVfhWirelessKind::KeyboardCorvand}, {143, TVfhWirelessKind::KeyboardMildrew},
        {139, TVfhWirelessKind::Transmitter},     {63, TVfhWirelessKind::Pendant},
        {64, TVfhWirelessKind::Pendant},          {131, TVfhWirelessKind::Pendant},
        {150, TVfhWirelessKind::Ethernet},        {154, TVfhWirelessKind::Wifi},
        {58, TVfhWirelessKind::Sensor},           {59, TVfhWirelessKind::Sensor},
        {60, TVfhWirelessKind::Sensor},           {61, TVfhWirelessKind::Sensor},
        {62, TVfhWirelessKind::Sensor},           {126, TVfhWirelessKind::Sensor},
        {127, TVfhWirelessKind::Sensor},          {128, TVfhWirelessKind::Sensor},
        {129, TVfhWirelessKind::Sensor},          {130, TVfhWirelessKind::Sensor},
        {132, TVfhWirelessKind::Sensor},          {133, TVfhWirelessKind::Sensor},
        {140, TVfhWirelessKind::Sensor},          {141, TVfhWirelessKind::Sensor},
        {142, TVfhWirelessKind::Sensor},          {145, TVfhWirelessKind::Sensor},
        {152, TVfhWirelessKind::Sensor},          {153, TVfhWirelessKind::Sensor},
    };
    // Relay captions by sensor type, with room for three. A null marks a place without a relay, so
    // type 145 has one relay and type 140 has three.
    static constexpr TVfhWirelessSensorRelays SensorRelays[] = {
        {140, {"Реле 1", "Реле 2", "Клапан"}},
        {145, {"LED", nullptr, nullptr}},
    };
    // A chosen order, not a numeric one. Each code here is also a Sensor in TypeCodes, and a new
    // one must be added there too. The reverse does not hold: 58 to 61, 127, 128 and 130 are known
    // as sensors but are not among these choices.
    static constexpr std::uint16_t SensorTypeChoices[] = {132, 133, 129, 145, 140, 141, 142, 152, 126, 62, 153};

    // Only declared here, since the user class is still incomplete at this point. The definition
    // passes both arguments on to the user class.
    static std::string CheckUserCode(TVfcStorageAbstractClient* client, const TVfhTesolinUser* user);
    // Both ends count: 100, 101 and 102 give true, while 99, 103 and 104 give false. The last two
    // special users are thus treated like ordinary ones here.
    static bool UserRightsFixed(std::int32_t id) noexcept { return id >= 100 && id <= 102; }
    // Inputs, relays, users, group, zones and outputs of a new panel.
    static void CreateDefaultItems(TVfcStorageAbstractClient* client, TVfhTesolin* panel);
};

// ---------------------------------------------------------------- panel

class TVfhTesolinCommunicatorGsmSimCard : public TVfhPanelExpansionNorvathSimBase {
    // In this macro the second argument repeats the base class, and the third names a class that
    // is not one of the shared shapes. The SIM card's attributes are registered by a free
    // function, VfhRegisterWirelessSimAttributes, and not by a member of this class.
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinCommunicatorGsmSimCard, TVfhPanelExpansionNorvathSimBase,
                                TVfaDomainObject, TVfhTesolinTraits)
};
// Its display name is the model name of device type 87, so it follows the device descriptor and
// not a text in this model.
class TVfhTesolinCommunicatorGsm : public TVfhWirelessCommunicatorGsmT<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinCommunicatorGsm, TVfhWirelessCommunicatorGsmT<TVfhTesolinTraits>,
                                TVfhNativeDeviceItemCommunicatorGsm, TVfhTesolinTraits)
};
// The base is a plain class, not a template over the traits, so the traits enter only through the
// macro. The attributes are registered straight from that base.
class TVfhTesolinEventsDelivery : public TVfhWirelessEventsDeliveryBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinEventsDelivery, TVfhWirelessEventsDeliveryBase, TVfaObject,
                                TVfhTesolinTraits)
};
// The root of a configuration. CreateDefaultItems hands it to the Create functions of the group,
// users and outputs, and it holds a direct reference to the output that confirms arming.
class TVfhTesolin : public TVfhWirelessPanelT<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolin, TVfhWirelessPanelT<TVfhTesolinTraits>, TVfhNativeDevice,
                                TVfhTesolinTraits)
public:
    // The selection-type lookup of the panel's lists.
    static TVfcEditor* CreateSelectionTypeLookup() { return VfhCreateSelectionTypeLookup(); }
};

// ---------------------------------------------------------------- radio devices

class TVfhTesolinExpansion : public TVfhWirelessExpansionT<TVfhTesolinTraits> {
    // The general expansion class, named as the third argument by the radio expansion below. Its
    // metadata entry carries the handler that runs when an instance is deleted.
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinExpansion, TVfhWirelessExpansionT<TVfhTesolinTraits>, TVfhNativeDevice,
                                TVfhTesolinTraits)
};
// Named as the third argument by the Ethernet module, keypad, pendant, sensor and transmitter
// classes that follow.
class TVfhTesolinExpansionWireless : public TVfhWirelessExpansionRadioT<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinExpansionWireless, TVfhWirelessExpansionRadioT<TVfhTesolinTraits>,
                                TVfhTesolinExpansion, TVfhTesolinTraits)
};
// The two network modules below both name this class, the Wi-Fi one included, so a change made
// here needs checking against both.
class TVfhTesolinExpansionEthernet : public TVfhWirelessExpansionEthernetT<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinExpansionEthernet, TVfhWirelessExpansionEthernetT<TVfhTesolinTraits>,
                                TVfhTesolinExpansionWireless, TVfhTesolinTraits)
};
using TVfhTesolinExpansionVesprinShape = TVfhWirelessFixedTypeT<TVfhTesolinExpansionEthernet, 150>;
// The type number 150 is fixed in the shape above and has to equal EthernetTypeId and the Ethernet
// entry of TypeCodes. The compiler does not compare the three.
class TVfhTesolinExpansionVesprin : public TVfhTesolinExpansionVesprinShape {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinExpansionVesprin, TVfhTesolinExpansionVesprinShape,
                                TVfhTesolinExpansionEthernet, TVfhTesolinTraits)
};
// Has a shape of its own and registers its own attributes, unlike TVfhTesolinExpansionVesprin,
// which is the Ethernet class with a fixed type number.
class TVfhTesolinExpansionQuilmet : public TVfhWirelessExpansionWifiT<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinExpansionQuilmet, TVfhWirelessExpansionWifiT<TVfhTesolinTraits>,
                                TVfhTesolinExpansionEthernet, TVfhTesolinTraits)
};
// The common keypad class, which both keypad models below name in their macros. Attributes that
// both models share belong with its shape.
class TVfhTesolinExpansionKeyboard : public TVfhWirelessKeyboardT<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinExpansionKeyboard, TVfhWirelessKeyboardT<TVfhTesolinTraits>,
                                TVfhTesolinExpansionWireless, TVfhTesolinTraits)
};
// The keypad model with attributes of its own. Its type is 146, both in TypeCodes and in the model
// name used for its metadata.
class TVfhTesolinExpansionKeyboardCorvand : public TVfhWirelessKeyboardCorvandT<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinExpansionKeyboardCorvand, TVfhWirelessKeyboardCorvandT<TVfhTesolinTraits>,
                                TVfhTesolinExpansionKeyboard, TVfhTesolinTraits)
};
using TVfhTesolinExpansionKeyboardMildrewShape = TVfhWirelessFixedTypeT<TVfhTesolinExpansionKeyboard, 143>;
// Adds nothing but the fixed type 143 to the common keypad, which is why its metadata is
// registered with NoAttributes.
class TVfhTesolinExpansionKeyboardMildrew : public TVfhTesolinExpansionKeyboardMildrewShape {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinExpansionKeyboardMildrew, TVfhTesolinExpansionKeyboardMildrewShape,
                                TVfhTesolinExpansionKeyboard, TVfhTesolinTraits)
};
// Built on TVfaObject, so it is not a radio device in spite of its name. It has the same display
// text as the common keypad in the catalogue, so tell the two apart by class and not by caption.
class TVfhTesolinExpansionKeyboardGroup : public TVfhWirelessKeyboardGroupBase<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinExpansionKeyboardGroup, TVfhWirelessKeyboardGroupBase<TVfhTesolinTraits>,
                                TVfaObject, TVfhTesolinTraits)
};
// One class serves the three pendant codes 63, 64 and 131, so the class alone does not tell which
// model a pendant is.
class TVfhTesolinExpansionPendant : public TVfhWirelessPendantT<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinExpansionPendant, TVfhWirelessPendantT<TVfhTesolinTraits>,
                                TVfhTesolinExpansionWireless, TVfhTesolinTraits)
};
// A device item and not an expansion, so it has no entry in TypeCodes. It is validated alone, like
// the pendant.
class TVfhTesolinExpansionPendantButton : public TVfhWirelessPendantButtonT<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinExpansionPendantButton, TVfhWirelessPendantButtonT<TVfhTesolinTraits>,
                                TVfhNativeDeviceItem, TVfhTesolinTraits)
};
// Stands for all 18 sensor codes of TypeCodes. What differs between sensors, such as the relays of
// types 140 and 145, is looked up by type number and not by subclass.
class TVfhTesolinExpansionSensorWireless : public TVfhWirelessSensorT<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinExpansionSensorWireless, TVfhWirelessSensorT<TVfhTesolinTraits>,
                                TVfhTesolinExpansionWireless, TVfhTesolinTraits)
};
// Matches the single code 139, which also supplies its display name. It is not marked as validated
// alone, unlike the sensors and pendants.
class TVfhTesolinExpansionTransmitterTavrik : public TVfhWirelessTransmitterT<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinExpansionTransmitterTavrik, TVfhWirelessTransmitterT<TVfhTesolinTraits>,
                                TVfhTesolinExpansionWireless, TVfhTesolinTraits)
};

// ---------------------------------------------------------------- items

class TVfhTesolinGroup : public TVfhPanelGroupT<TVfhTesolinTraits> {
    // Zones are created with a group as their parent and not with the panel, so a group has to
    // exist before the first zone.
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinGroup, TVfhPanelGroupT<TVfhTesolinTraits>, TVfhNativeDeviceItem,
                                TVfhTesolinTraits)
};
// Based on TVfaObject and not on a device item, as are the reaction and user control classes
// below.
class TVfhTesolinGroupsLinkage : public TVfhPanelGroupsLinkageBase<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinGroupsLinkage, TVfhPanelGroupsLinkageBase<TVfhTesolinTraits>, TVfaObject,
                                TVfhTesolinTraits)
};
// Create stores the output at once. Fields set afterwards, such as Duration, need an
// UpdateInstance call, as CreateDefaultItems shows.
class TVfhTesolinOutput : public TVfhWirelessOutputT<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinOutput, TVfhWirelessOutputT<TVfhTesolinTraits>, TVfhNativeDeviceItem,
                                TVfhTesolinTraits)
};
// The reactions to groups, troubles and zones are three separate classes with no common Tesolin
// base. A rule meant for all of them has to be applied to each shape.
class TVfhTesolinOutputReactionGroup : public TVfhPanelOutputReactionGroupBase<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinOutputReactionGroup, TVfhPanelOutputReactionGroupBase<TVfhTesolinTraits>,
                                TVfaObject, TVfhTesolinTraits)
};
class TVfhTesolinOutputReactionTrouble : public TVfhPanelOutputReactionTroubleBase<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinOutputReactionTrouble,
                                TVfhPanelOutputReactionTroubleBase<TVfhTesolinTraits>, TVfaObject, TVfhTesolinTraits)
};
class TVfhTesolinOutputReactionZone : public TVfhPanelOutputReactionZoneBase<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinOutputReactionZone, TVfhPanelOutputReactionZoneBase<TVfhTesolinTraits>,
                                TVfaObject, TVfhTesolinTraits)
};
// Shares the class TVfhNativeDevicePhoneNumber in its macro with the GSM number below, while each
// has a shape of its own.
class TVfhTesolinPhoneNumberCallback : public TVfhPanelPhoneNumberCallbackT<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinPhoneNumberCallback, TVfhPanelPhoneNumberCallbackT<TVfhTesolinTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhTesolinTraits)
};
class TVfhTesolinPhoneNumberGsm : public TVfhPanelPhoneNumberGsmT<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinPhoneNumberGsm, TVfhPanelPhoneNumberGsmT<TVfhTesolinTraits>,
                                TVfhNativeDevicePhoneNumber, TVfhTesolinTraits)
};
// Ordinary and special users are the same class and differ by number. CreateDefaultItems makes
// those from Admin to System, and CheckUserCode in the traits ends in this class's CheckCode.
class TVfhTesolinUser : public TVfhWirelessUserT<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinUser, TVfhWirelessUserT<TVfhTesolinTraits>, TVfhNativeDeviceItem,
                                TVfhTesolinTraits)
};
class TVfhTesolinUserGroupControl : public TVfhPanelUserGroupControlBase<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinUserGroupControl, TVfhPanelUserGroupControlBase<TVfhTesolinTraits>,
                                TVfaObject, TVfhTesolinTraits)
};
class TVfhTesolinUserOutputControl : public TVfhPanelUserOutputControlBase<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinUserOutputControl, TVfhPanelUserOutputControlBase<TVfhTesolinTraits>,
                                TVfaObject, TVfhTesolinTraits)
};
// Based on TVfaObject like the other parts of a user, not on TVfhNativeDevicePhoneNumber, so code
// written for the panel's number lists does not apply to it.
class TVfhTesolinUserPhoneNumber : public TVfhWirelessUserPhoneNumberBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinUserPhoneNumber, TVfhWirelessUserPhoneNumberBase, TVfaObject,
                                TVfhTesolinTraits)
};
// The zone type is given to Create as its last argument. The settings of a zone sit in a separate
// object behind its Attributes field, which has to be updated on its own after a change.
class TVfhTesolinZone : public TVfhWirelessZoneT<TVfhTesolinTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinZone, TVfhWirelessZoneT<TVfhTesolinTraits>, TVfhNativeDeviceItem,
                                TVfhTesolinTraits)
};
// Adds no fields here. It is the argument of the two attribute shapes below, which makes it the
// meeting point of both kinds of zone attributes.
class TVfhTesolinZoneAttributes : public TVfaObject {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinZoneAttributes, TVfaObject, TVfaObject, TVfhTesolinTraits)
};
class TVfhTesolinZoneAttributesArm : public TVfhPanelZoneAttributesArmT<TVfhTesolinZoneAttributes> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinZoneAttributesArm, TVfhPanelZoneAttributesArmT<TVfhTesolinZoneAttributes>,
                                TVfhTesolinZoneAttributes, TVfhTesolinTraits)
};
// The class to which CreateDefaultItems casts the corridor zone's Attributes in order to set
// AllowForcedArm. Code that reaches these fields through a zone must first know that the zone
// holds this kind and not the arming one.
class TVfhTesolinZoneAttributesCommon : public TVfhPanelZoneAttributesCommonT<TVfhTesolinZoneAttributes> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhTesolinZoneAttributesCommon,
                                TVfhPanelZoneAttributesCommonT<TVfhTesolinZoneAttributes>, TVfhTesolinZoneAttributes,
                                TVfhTesolinTraits)
};

// A radio address's type code and class: 00 08 <type> of a type the panel
// registers.
bool GetTesolinExpansionClass(const std::array<std::uint8_t, 6>& address, std::uint8_t& typeCode,
                              const ClassInfo*& cls);

// Registers the metadata of every Tesolin class in a pane's catalogue (the
// device model classes must be registered before).
void RegisterTesolinMetadata(TVfcMetadataCatalogue& catalogue);

// Start-up registration of the Tesolin model unit: the class icon ids. Later
// calls do nothing.
void RegisterTesolinModel();

// The family's shapes are instantiated once, in Tesolin.cpp.
VFH_EXTERN_WIRELESS_FAMILY(TVfhTesolinTraits)
extern template class TVfhWirelessExpansionEthernetT<TVfhTesolinTraits>;
// Each of these lines keeps files that include this header from instantiating the shape again, and
// each needs its matching definition in Tesolin.cpp. Add or remove the two together.
extern template class TVfhWirelessExpansionWifiT<TVfhTesolinTraits>;
extern template class TVfhWirelessKeyboardT<TVfhTesolinTraits>;
extern template class TVfhWirelessKeyboardGroupBase<TVfhTesolinTraits>;
extern template class TVfhWirelessSensorT<TVfhTesolinTraits>;
extern template class TVfhWirelessOutputT<TVfhTesolinTraits>;
extern template class TVfhWirelessZoneT<TVfhTesolinTraits>;

} // namespace Vek
