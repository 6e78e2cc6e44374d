#pragma once
// The domain model of the Fennik wireless control panel (device type 144)
// and the radio devices it registers (unit
// Vek.Hardware.Native.Fennik.Application).
//
// The classes are the panel-family shapes of Panels.h and the radio panels'
// shapes of Wireless.h with the Fennik capacities and defaults of
// TVfhFennikTraits: its radio sensors are bound to a zone and carry their own
// outputs; the panel has no inputs or relays of its own. Make objects with
// the classes' Create functions: they store the new object through the
// client and give it its defaults.
#include "Native/Conventional/Application/WirelessFamily.h"
#include "Native/Conventional/Application/WirelessInstances.h"

namespace Vek {

VFH_WIRELESS_FAMILY_FORWARD(Fennik)

struct TVfhFennikTraits : TVfhWirelessZoneSensorTraits {
    VFH_WIRELESS_FAMILY_TYPES(Fennik)

    static constexpr const char* Unit = "Vek.Hardware.Native.Fennik.Application";
    static constexpr std::uint16_t PanelTypeId = 144;
    // Zones 1 to 8 all belong to the panel; a radio sensor names its zone.
    static constexpr std::int32_t PanelZones = 8;
    static constexpr std::int32_t LastZoneId = 8;
    static constexpr std::int32_t Groups = 1;
    // Every output sits on a radio sensor.
    static constexpr std::int32_t Outputs = 24;
    static constexpr std::int32_t NameLength = 12;
    static constexpr std::uint8_t DefaultProtocol = 3;  // "Bell 110"
    static constexpr bool FirmwareUpdateCheck = true;
    // A key fob's alarm cancel names no group: the panel has one.
    static constexpr bool AlarmCancelTakesGroup = false;
    static constexpr std::int32_t ExpansionSlots = 29;

    static constexpr std::int32_t SensorsWireless = 8;

    static constexpr TVfhWirelessTypeCode TypeCodes[] = {
        {146, TVfhWirelessKind::KeyboardCorvand}, {143, TVfhWirelessKind::KeyboardMildrew},
        {139, TVfhWirelessKind::Transmitter},     {63, TVfhWirelessKind::Pendant},
        {64, TVfhWirelessKind::Pendant},          {131, TVfhWirelessKind::Pendant},
        {140, TVfhWirelessKind::SensorValve},     {145, TVfhWirelessKind::SensorArmConfirmation},
        {58, TVfhWirelessKind::Sensor},           {59, TVfhWirelessKind::Sensor},
        {60, TVfhWirelessKind::Sensor},           {61, TVfhWirelessKind::Sensor},
        {62, TVfhWirelessKind::Sensor},           {126, TVfhWirelessKind::Sensor},
        {127, TVfhWirelessKind::Sensor},          {128, TVfhWirelessKind::Sensor},
        {129, TVfhWirelessKind::Sensor},          {130, TVfhWirelessKind::Sensor},
        {132, TVfhWirelessKind::Sensor},          {133, TVfhWirelessKind::Sensor},
        {141, TVfhWirelessKind::Sensor},          {142, TVfhWirelessKind::Sensor},
        {152, TVfhWirelessKind::Sensor},          {153, TVfhWirelessKind::Sensor},
    };

    // The radio panels' reaction types without the status type.
    static const std::vector<std::string>& ReactionTypeCaptions();
    // Empty, or exactly six characters.
    static std::string CheckUserCode(TVfcStorageAbstractClient* client, const TVfhFennikUser* user);
    // The special users, the group and the zones of a new panel.
    static void CreateDefaultItems(TVfcStorageAbstractClient* client, TVfhFennik* panel);
};

// ---------------------------------------------------------------- panel
class TVfhFennikCommunicatorGsmSimCard : public TVfhPanelExpansionNorvathSimBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikCommunicatorGsmSimCard, TVfhPanelExpansionNorvathSimBase, TVfaDomainObject, TVfhFennikTraits)
};
class TVfhFennikCommunicatorGsm : public TVfhWirelessCommunicatorGsmT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikCommunicatorGsm, TVfhWirelessCommunicatorGsmT<TVfhFennikTraits>, TVfhNativeDeviceItemCommunicatorGsm, TVfhFennikTraits)
};
class TVfhFennikEventsDelivery : public TVfhPanelEventsDeliveryBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikEventsDelivery, TVfhPanelEventsDeliveryBase, TVfaObject, TVfhFennikTraits)
};
class TVfhFennik : public TVfhWirelessPanelT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennik, TVfhWirelessPanelT<TVfhFennikTraits>, TVfhNativeDevice, TVfhFennikTraits)
public:
    // The selection-type lookup of the panel's lists.
    static TVfcEditor* CreateSelectionTypeLookup() { return VfhCreateSelectionTypeLookup(); }
};

// ---------------------------------------------------------------- radio devices
class TVfhFennikExpansion : public TVfhWirelessExpansionT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikExpansion, TVfhWirelessExpansionT<TVfhFennikTraits>, TVfhNativeDevice, TVfhFennikTraits)
};
class TVfhFennikExpansionWireless : public TVfhWirelessExpansionRadioT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikExpansionWireless, TVfhWirelessExpansionRadioT<TVfhFennikTraits>, TVfhFennikExpansion, TVfhFennikTraits)
};
class TVfhFennikExpansionTavrik : public TVfhWirelessTransmitterT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikExpansionTavrik, TVfhWirelessTransmitterT<TVfhFennikTraits>, TVfhFennikExpansionWireless, TVfhFennikTraits)
};
class TVfhFennikExpansionKeyboard : public TVfhWirelessKeyboardOneGroupT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikExpansionKeyboard, TVfhWirelessKeyboardOneGroupT<TVfhFennikTraits>, TVfhFennikExpansionWireless, TVfhFennikTraits)
};
class TVfhFennikExpansionKeyboardCorvand : public TVfhWirelessKeyboardCorvandT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikExpansionKeyboardCorvand, TVfhWirelessKeyboardCorvandT<TVfhFennikTraits>, TVfhFennikExpansionKeyboard, TVfhFennikTraits)
};
using TVfhFennikExpansionKeyboardMildrewShape = TVfhWirelessFixedTypeT<TVfhFennikExpansionKeyboard, 143>;
class TVfhFennikExpansionKeyboardMildrew : public TVfhFennikExpansionKeyboardMildrewShape {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikExpansionKeyboardMildrew, TVfhFennikExpansionKeyboardMildrewShape, TVfhFennikExpansionKeyboard, TVfhFennikTraits)
};
class TVfhFennikExpansionPendant : public TVfhWirelessPendantT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikExpansionPendant, TVfhWirelessPendantT<TVfhFennikTraits>, TVfhFennikExpansionWireless, TVfhFennikTraits)
};
class TVfhFennikExpansionPendantButton : public TVfhWirelessPendantButtonT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikExpansionPendantButton, TVfhWirelessPendantButtonT<TVfhFennikTraits>, TVfhNativeDeviceItem, TVfhFennikTraits)
};
class TVfhFennikExpansionSensorWireless : public TVfhWirelessZoneSensorT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikExpansionSensorWireless, TVfhWirelessZoneSensorT<TVfhFennikTraits>, TVfhFennikExpansionWireless, TVfhFennikTraits)
};
class TVfhFennikExpansionSensorGeneric : public TVfhFennikExpansionSensorWireless {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikExpansionSensorGeneric, TVfhFennikExpansionSensorWireless, TVfhFennikExpansionSensorWireless, TVfhFennikTraits)
};
class TVfhFennikExpansionSensorPentwick : public TVfhWirelessValveSensorT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikExpansionSensorPentwick, TVfhWirelessValveSensorT<TVfhFennikTraits>, TVfhFennikExpansionSensorWireless, TVfhFennikTraits)
};
class TVfhFennikExpansionSensorRundell : public TVfhWirelessArmConfirmationSensorT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikExpansionSensorRundell, TVfhWirelessArmConfirmationSensorT<TVfhFennikTraits>, TVfhFennikExpansionSensorWireless, TVfhFennikTraits)
};

// ---------------------------------------------------------------- items
class TVfhFennikGroup : public TVfhPanelGroupT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikGroup, TVfhPanelGroupT<TVfhFennikTraits>, TVfhNativeDeviceItem, TVfhFennikTraits)
};
class TVfhFennikGroupsLinkage : public TVfhPanelGroupsLinkageBase<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikGroupsLinkage, TVfhPanelGroupsLinkageBase<TVfhFennikTraits>, TVfaObject, TVfhFennikTraits)
};
class TVfhFennikOutput : public TVfhWirelessDeviceOutputT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikOutput, TVfhWirelessDeviceOutputT<TVfhFennikTraits>, TVfhNativeDeviceItem, TVfhFennikTraits)
};
class TVfhFennikOutputReactionGroup : public TVfhPanelOutputReactionGroupBase<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikOutputReactionGroup, TVfhPanelOutputReactionGroupBase<TVfhFennikTraits>, TVfaObject, TVfhFennikTraits)
};
class TVfhFennikOutputReactionTrouble : public TVfhPanelOutputReactionTroubleBase<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikOutputReactionTrouble, TVfhPanelOutputReactionTroubleBase<TVfhFennikTraits>, TVfaObject, TVfhFennikTraits)
};
class TVfhFennikOutputReactionZone : public TVfhPanelOutputReactionZoneBase<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikOutputReactionZone, TVfhPanelOutputReactionZoneBase<TVfhFennikTraits>, TVfaObject, TVfhFennikTraits)
};
class TVfhFennikPhoneNumberCallback : public TVfhPanelPhoneNumberCallbackT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikPhoneNumberCallback, TVfhPanelPhoneNumberCallbackT<TVfhFennikTraits>, TVfhNativeDevicePhoneNumber, TVfhFennikTraits)
};
class TVfhFennikPhoneNumberGsm : public TVfhPanelPhoneNumberGsmT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikPhoneNumberGsm, TVfhPanelPhoneNumberGsmT<TVfhFennikTraits>, TVfhNativeDevicePhoneNumber, TVfhFennikTraits)
};
class TVfhFennikUser : public TVfhWirelessUserT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikUser, TVfhWirelessUserT<TVfhFennikTraits>, TVfhNativeDeviceItem, TVfhFennikTraits)
};
class TVfhFennikUserGroupControl : public TVfhPanelUserGroupControlBase<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikUserGroupControl, TVfhPanelUserGroupControlBase<TVfhFennikTraits>, TVfaObject, TVfhFennikTraits)
};
class TVfhFennikUserOutputControl : public TVfhPanelUserOutputControlBase<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikUserOutputControl, TVfhPanelUserOutputControlBase<TVfhFennikTraits>, TVfaObject, TVfhFennikTraits)
};
class TVfhFennikUserPhoneNumber : public TVfhWirelessUserPhoneNumberBase {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikUserPhoneNumber, TVfhWirelessUserPhoneNumberBase, TVfaObject, TVfhFennikTraits)
};
class TVfhFennikZone : public TVfhPanelZoneT<TVfhFennikTraits> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikZone, TVfhPanelZoneT<TVfhFennikTraits>, TVfhNativeDeviceItem, TVfhFennikTraits)
};
class TVfhFennikZoneAttributes : public TVfaObject {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikZoneAttributes, TVfaObject, TVfaObject, TVfhFennikTraits)
};
class TVfhFennikZoneAttributesArm : public TVfhPanelZoneAttributesArmT<TVfhFennikZoneAttributes> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikZoneAttributesArm, TVfhPanelZoneAttributesArmT<TVfhFennikZoneAttributes>, TVfhFennikZoneAttributes, TVfhFennikTraits)
};
class TVfhFennikZoneAttributesCommon : public TVfhPanelZoneAttributesCommonT<TVfhFennikZoneAttributes> {
    VFH_PANEL_FAMILY_CLASS_BODY(TVfhFennikZoneAttributesCommon, TVfhPanelZoneAttributesCommonT<TVfhFennikZoneAttributes>, TVfhFennikZoneAttributes, TVfhFennikTraits)
};

// A radio address's type code and class: 00 08 <type> of a type the panel
// registers.
bool GetFennikExpansionClass(const std::array<std::uint8_t, 6>& address, std::uint8_t& typeCode,
                             const ClassInfo*& cls);

// Registers the metadata of every Fennik class in a pane's catalogue (the
// device model classes must be registered before).
void RegisterFennikMetadata(TVfcMetadataCatalogue& catalogue);

// Start-up registration of the Fennik model unit: the class icon ids. Later
// calls do nothing.
void RegisterFennikModel();

// The family's shapes are instantiated once, in Fennik.cpp.
VFH_EXTERN_WIRELESS_FAMILY(TVfhFennikTraits)
VFH_EXTERN_WIRELESS_ZONE_SENSORS(TVfhFennikTraits)
extern template class TVfhWirelessKeyboardOneGroupT<TVfhFennikTraits>;

} // namespace Vek
