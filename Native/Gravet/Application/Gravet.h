#pragma once
// The domain model of the Gravet wireless control panel (device type 148)
// and the radio devices it registers (unit
// Vek.Hardware.Native.Gravet.Application).
//
// The classes are the panel-family shapes of Panels.h and the radio panels'
// shapes of Wireless.h with the Gravet capacities and defaults of
// TVfhGravetTraits: two groups and sixteen zones on the panel, radio sensors
// bound to a zone and carrying their own outputs, keypads serving a list of
// groups, an Ethernet/Wi-Fi module, and the panel's own LED output 48. Make
// objects with the classes' Create functions: they store the new object
// through the client and give it its defaults.
#include "Native/Conventional/Application/WirelessFamily.h"
#include "Native/Conventional/Application/WirelessInstances.h"

namespace Vek {

VFH_WIRELESS_FAMILY_FORWARD(Gravet)
class TVfhGravetExpansionVesprin;
class TVfhGravetExpansionKeyboardGroup;

struct TVfhGravetTraits : TVfhWirelessZoneSensorTraits {
    VFH_WIRELESS_FAMILY_TYPES(Gravet)
    using ExpansionVesprin = TVfhGravetExpansionVesprin;
    using KeyboardGroup = TVfhGravetExpansionKeyboardGroup;

    static constexpr const char* Unit = "Vek.Hardware.Native.Gravet.Application";
    static constexpr std::uint16_t PanelTypeId = 148;
    // Zones 1 to 16 all belong to the panel; a radio sensor names its zone.
    static constexpr std::int32_t PanelZones = 16;
    static constexpr std::int32_t LastZoneId = 16;
    static constexpr std::uint8_t DefaultZoneTypes[] = {10, VfhZoneTypeCorridor};
    static constexpr std::int32_t Groups = 2;
    // Group 1 is always on the panel: it keeps its number and is not deleted.
    static constexpr bool FirstGroupKept = true;
    // A group's alarms reach the station under its own account: 0 ties them
    // to no site, so a group's account is 1 or more.
    static constexpr std::int32_t GroupAccountFirst = 1;
    // Why a group's account 0 is refused: a new configuration holds it, and
    // the technician must be told it is his to give, not a value gone wrong.
    static constexpr const char* GroupAccountUnset =
        "Не задан: по нему пульт узнаёт, с какого объекта тревога, а новая конфигурация его не содержит. "
        "Введите номер от 0001 до FFFE";
    // The last through-number of the sensors' outputs is the panel's own LED
    // output.
    static constexpr std::int32_t Outputs = 48;
    static constexpr std::int32_t PanelOutputId = 48;
    static constexpr std::uint8_t PanelOutputReaction = 9;
    static constexpr bool ValveReactionOnValveOnly = true;
    static constexpr std::int32_t NameLength = 20;
    static constexpr std::uint8_t DefaultProtocol = 2;  // "Bell 110"
    static constexpr bool Sim2GprsAllowed = false;

    static constexpr std::int32_t SensorsWireless = 16;
    static constexpr std::int32_t EthernetModules = 1;
    static constexpr std::uint16_t EthernetTypeId = 150;
    // One fewer than the kinds' numbers add up to.
    static constexpr std::int32_t ExpansionSlots = 37;

    static constexpr TVfhWirelessTypeCode TypeCodes[] = {
        {146, TVfhWirelessKind::KeyboardCorvand}, {143, TVfhWirelessKind::KeyboardMildrew},
        {139, TVfhWirelessKind::Transmitter},     {63, TVfhWirelessKind::Pendant},
        {64, TVfhWirelessKind::Pendant},          {131, TVfhWirelessKind::Pendant},
        {150, TVfhWirelessKind::Ethernet},        {140, TVfhWirelessKind::SensorValve},
        {145, TVfhWirelessKind::SensorArmConfirmation},
        {58, TVfhWirelessKind::Sensor},           {59, TVfhWirelessKind::Sensor},
        {60, TVfhWirelessKind::Sensor},           {61, TVfhWirelessKind::Sensor},
        {62, TVfhWirelessKind::Sensor},           {126, TVfhWirelessKind::Sensor},
        {127, TVfhWirelessKind::Sensor},          {128, TVfhWirelessKind::Sensor},
        {129, TVfhWirelessKind::Sensor},          {130, TVfhWirelessKind::Sensor},
        {132, TVfhWirelessKind::Sensor},          {133, TVfhWirelessKind::Sensor},
        {141, TVfhWirelessKind::Sensor},          {142, TVfhWirelessKind::Sensor},
        {152, TVfhWirelessKind::Sensor},          {153, TVfhWirelessKind::Sensor},
    };

    // Six digits, unique among the panel's users (empty with a card code).
    static std::string CheckUserCode(TVfcStorageAbstractClient* client, const TVfhGravetUser* user);
    // The special users, the group and the zones of a new panel.
    static void CreateDefaultItems(TVfcStorageAbstractClient* client, TVfhGravet* panel);
};

// ---------------------------------------------------------------- panel
class TVfhGravetCommunicatorGsmSimCard : public TVfhPanelExpansionNorvathSimBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetCommunicatorGsmSimCard, TVfhPanelExpansionNorvathSimBase, TVfaDomainObject, TVfhGravetTraits)
};
class TVfhGravetCommunicatorGsm : public TVfhWirelessCommunicatorGsmT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetCommunicatorGsm, TVfhWirelessCommunicatorGsmT<TVfhGravetTraits>, TVfhNativeDeviceItemCommunicatorGsm, TVfhGravetTraits)
};
class TVfhGravetEventsDelivery : public TVfhWirelessEventsDeliveryBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetEventsDelivery, TVfhWirelessEventsDeliveryBase, TVfaObject, TVfhGravetTraits)
};
class TVfhGravet : public TVfhWirelessPanelT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravet, TVfhWirelessPanelT<TVfhGravetTraits>, TVfhNativeDevice, TVfhGravetTraits)
public:
    // The selection-type lookup of the panel's lists.
    static TVfcEditor* CreateSelectionTypeLookup() { return VfhCreateSelectionTypeLookup(); }
    // A radio address's type code and class: 00 08 <type> of a type the
    // panel registers. The type code is set whenever the first two bytes are
    // right; the class only for a type the panel knows.
    static bool ExpansionClassByAddress(const std::array<std::uint8_t, 6>& address, std::uint16_t& typeCode,
                                        const ClassInfo*& cls);
};

// ---------------------------------------------------------------- radio devices
class TVfhGravetExpansion : public TVfhWirelessExpansionT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetExpansion, TVfhWirelessExpansionT<TVfhGravetTraits>, TVfhNativeDevice, TVfhGravetTraits)
};
class TVfhGravetExpansionWireless : public TVfhWirelessExpansionRadioT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetExpansionWireless, TVfhWirelessExpansionRadioT<TVfhGravetTraits>, TVfhGravetExpansion, TVfhGravetTraits)
};
class TVfhGravetExpansionTavrik : public TVfhWirelessTransmitterT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetExpansionTavrik, TVfhWirelessTransmitterT<TVfhGravetTraits>, TVfhGravetExpansionWireless, TVfhGravetTraits)
};
using TVfhGravetExpansionVesprinShape = TVfhWirelessFixedTypeT<TVfhWirelessExpansionEthernetT<TVfhGravetTraits>, 150>;
class TVfhGravetExpansionVesprin : public TVfhGravetExpansionVesprinShape {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetExpansionVesprin, TVfhGravetExpansionVesprinShape, TVfhGravetExpansionWireless, TVfhGravetTraits)
};
class TVfhGravetExpansionKeyboard : public TVfhWirelessKeyboardT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetExpansionKeyboard, TVfhWirelessKeyboardT<TVfhGravetTraits>, TVfhGravetExpansionWireless, TVfhGravetTraits)
};
class TVfhGravetExpansionKeyboardCorvand : public TVfhWirelessKeyboardCorvandT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetExpansionKeyboardCorvand, TVfhWirelessKeyboardCorvandT<TVfhGravetTraits>, TVfhGravetExpansionKeyboard, TVfhGravetTraits)
};
using TVfhGravetExpansionKeyboardMildrewShape = TVfhWirelessFixedTypeT<TVfhGravetExpansionKeyboard, 143>;
class TVfhGravetExpansionKeyboardMildrew : public TVfhGravetExpansionKeyboardMildrewShape {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetExpansionKeyboardMildrew, TVfhGravetExpansionKeyboardMildrewShape, TVfhGravetExpansionKeyboard, TVfhGravetTraits)
};
class TVfhGravetExpansionKeyboardGroup : public TVfhWirelessKeyboardGroupBase<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetExpansionKeyboardGroup, TVfhWirelessKeyboardGroupBase<TVfhGravetTraits>, TVfaObject, TVfhGravetTraits)
};
class TVfhGravetExpansionPendant : public TVfhWirelessPendantT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetExpansionPendant, TVfhWirelessPendantT<TVfhGravetTraits>, TVfhGravetExpansionWireless, TVfhGravetTraits)
};
class TVfhGravetExpansionPendantButton : public TVfhWirelessPendantButtonT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetExpansionPendantButton, TVfhWirelessPendantButtonT<TVfhGravetTraits>, TVfhNativeDeviceItem, TVfhGravetTraits)
};
class TVfhGravetExpansionSensorWireless : public TVfhWirelessZoneSensorT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetExpansionSensorWireless, TVfhWirelessZoneSensorT<TVfhGravetTraits>, TVfhGravetExpansionWireless, TVfhGravetTraits)
};
class TVfhGravetExpansionSensorGeneric : public TVfhGravetExpansionSensorWireless {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetExpansionSensorGeneric, TVfhGravetExpansionSensorWireless, TVfhGravetExpansionSensorWireless, TVfhGravetTraits)
};
class TVfhGravetExpansionSensorPentwick : public TVfhWirelessValveSensorT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetExpansionSensorPentwick, TVfhWirelessValveSensorT<TVfhGravetTraits>, TVfhGravetExpansionSensorWireless, TVfhGravetTraits)
};
class TVfhGravetExpansionSensorRundell : public TVfhWirelessArmConfirmationSensorT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetExpansionSensorRundell, TVfhWirelessArmConfirmationSensorT<TVfhGravetTraits>, TVfhGravetExpansionSensorWireless, TVfhGravetTraits)
};

// ---------------------------------------------------------------- items
class TVfhGravetGroup : public TVfhPanelGroupT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetGroup, TVfhPanelGroupT<TVfhGravetTraits>, TVfhNativeDeviceItem, TVfhGravetTraits)
public:
    // The shared group's attributes; the account's editor names the unset 0
    // by what it is (GroupAccountUnset).
    static void RegisterAttributes(TVfcMetadataClass* c);
};
class TVfhGravetGroupsLinkage : public TVfhPanelGroupsLinkageBase<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetGroupsLinkage, TVfhPanelGroupsLinkageBase<TVfhGravetTraits>, TVfaObject, TVfhGravetTraits)
};
class TVfhGravetOutput : public TVfhWirelessDeviceOutputT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetOutput, TVfhWirelessDeviceOutputT<TVfhGravetTraits>, TVfhNativeDeviceItem, TVfhGravetTraits)
};
class TVfhGravetOutputReactionGroup : public TVfhPanelOutputReactionGroupBase<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetOutputReactionGroup, TVfhPanelOutputReactionGroupBase<TVfhGravetTraits>, TVfaObject, TVfhGravetTraits)
};
class TVfhGravetOutputReactionTrouble : public TVfhPanelOutputReactionTroubleBase<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetOutputReactionTrouble, TVfhPanelOutputReactionTroubleBase<TVfhGravetTraits>, TVfaObject, TVfhGravetTraits)
};
class TVfhGravetOutputReactionZone : public TVfhPanelOutputReactionZoneBase<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetOutputReactionZone, TVfhPanelOutputReactionZoneBase<TVfhGravetTraits>, TVfaObject, TVfhGravetTraits)
};
class TVfhGravetPhoneNumberCallback : public TVfhPanelPhoneNumberCallbackT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetPhoneNumberCallback, TVfhPanelPhoneNumberCallbackT<TVfhGravetTraits>, TVfhNativeDevicePhoneNumber, TVfhGravetTraits)
};
class TVfhGravetPhoneNumberGsm : public TVfhPanelPhoneNumberGsmT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetPhoneNumberGsm, TVfhPanelPhoneNumberGsmT<TVfhGravetTraits>, TVfhNativeDevicePhoneNumber, TVfhGravetTraits)
};
class TVfhGravetUser : public TVfhWirelessUserT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetUser, TVfhWirelessUserT<TVfhGravetTraits>, TVfhNativeDeviceItem, TVfhGravetTraits)
};
class TVfhGravetUserGroupControl : public TVfhPanelUserGroupControlBase<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetUserGroupControl, TVfhPanelUserGroupControlBase<TVfhGravetTraits>, TVfaObject, TVfhGravetTraits)
};
class TVfhGravetUserOutputControl : public TVfhPanelUserOutputControlBase<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetUserOutputControl, TVfhPanelUserOutputControlBase<TVfhGravetTraits>, TVfaObject, TVfhGravetTraits)
};
class TVfhGravetUserPhoneNumber : public TVfhWirelessUserPhoneNumberBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetUserPhoneNumber, TVfhWirelessUserPhoneNumberBase, TVfaObject, TVfhGravetTraits)
};
class TVfhGravetZone : public TVfhPanelZoneT<TVfhGravetTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetZone, TVfhPanelZoneT<TVfhGravetTraits>, TVfhNativeDeviceItem, TVfhGravetTraits)
};
class TVfhGravetZoneAttributes : public TVfaObject {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetZoneAttributes, TVfaObject, TVfaObject, TVfhGravetTraits)
};
class TVfhGravetZoneAttributesArm : public TVfhPanelZoneAttributesArmT<TVfhGravetZoneAttributes> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetZoneAttributesArm, TVfhPanelZoneAttributesArmT<TVfhGravetZoneAttributes>, TVfhGravetZoneAttributes, TVfhGravetTraits)
};
class TVfhGravetZoneAttributesCommon : public TVfhPanelZoneAttributesCommonT<TVfhGravetZoneAttributes> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhGravetZoneAttributesCommon, TVfhPanelZoneAttributesCommonT<TVfhGravetZoneAttributes>, TVfhGravetZoneAttributes, TVfhGravetTraits)
};

// ---------------------------------------------------------------- editors, lookups, visualizer
// The association lookups the forms pick link objects with.
using TVfhLookupGravetExpansionKeyboardGroupControl = TVfhEditorLookupWirelessKeyboardGroupT<TVfhGravetTraits>;
using TVfhLookupGravetOutputReactionGroup = TVfhEditorLookupAssociationPanelT<TVfhGravetTraits, vfhAssociationOutputGroup>;
using TVfhLookupGravetOutputReactionTroubleItem = TVfhEditorLookupPanelOutputReactionTroubleItemT<TVfhGravetTraits>;
using TVfhLookupGravetOutputReactionZone = TVfhEditorLookupAssociationPanelT<TVfhGravetTraits, vfhAssociationOutputZone>;
using TVfhLookupGravetUserGroupControl = TVfhEditorLookupAssociationPanelT<TVfhGravetTraits, vfhAssociationUserGroup>;
using TVfhLookupGravetUserOutputControl = TVfhEditorLookupAssociationPanelT<TVfhGravetTraits, vfhAssociationUserOutput>;
// The number editor of a radio device of the kind whose numbers Kind holds.
template <class Kind>
using TVfhEditorGravetExpansionId = TVfhEditorWirelessExpansionIdT<TVfhGravetTraits, Kind>;
// A card code of F digits only shows as asterisks.
using TVfhVisualizerGravetHiddenCode = TVfhVisualizerHiddenCode;

// Registers the metadata of every Gravet class in a pane's catalogue (the
// device model classes must be registered before).
void RegisterGravetMetadata(TVfcMetadataCatalogue& catalogue);

// Start-up registration of the Gravet model unit: the class icon ids. Later
// calls do nothing.
void RegisterGravetModel();

// The family's shapes are instantiated once, in Gravet.cpp.
VFH_EXTERN_WIRELESS_FAMILY(TVfhGravetTraits)
VFH_EXTERN_WIRELESS_ZONE_SENSORS(TVfhGravetTraits)
extern template class TVfhEditorLookupWirelessKeyboardGroupT<TVfhGravetTraits>;
extern template class TVfhWirelessExpansionEthernetT<TVfhGravetTraits>;
extern template class TVfhWirelessKeyboardT<TVfhGravetTraits>;
extern template class TVfhWirelessKeyboardGroupBase<TVfhGravetTraits>;
extern template TVfhGravetExpansionVesprin* TVfhWirelessExpansionT<TVfhGravetTraits>::Create<TVfhGravetExpansionVesprin>(
    TVfcStorageAbstractClient*, std::int32_t, TVfhGravet*);

} // namespace Vek
