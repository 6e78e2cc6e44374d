/*
 * Turns a family's traits class W into explicit instantiations of the shared radio templates. The
 * three list macros hold the entries, and the short macros at the end choose what E stands for:
 * nothing makes an entry a definition, which emits code, while extern makes it a declaration,
 * which tells a unit to rely on code emitted elsewhere. Since both forms expand from the same
 * list, adding a template there changes declaration and definition together. A family's header
 * uses the extern forms, and its sources use the matching defining forms once the template bodies
 * have been included.
 */
#pragma once
// The radio panels' shapes for one family's traits. Each is instantiated once,
// in the family's own sources (after WirelessImpl.h), and declared so in the
// family's header, so that no other unit instantiates it again. The items and
// the devices are two halves, each in a unit of its own, that compile side by
// side.

// The panel-family items every radio family has: groups, outputs and their
// reactions, phone numbers, users, zones, and the lookups that pick them.
#define VFH_WIRELESS_ITEMS_INSTANCES(E, W)                                                                              \
    E template class TVfhPanelGroupT<W>;                                                                                \
    E template class TVfhPanelOutputT<W>;                                                                               \
    E template class TVfhPanelGroupsLinkageBase<W>;                                                                     \
    E template class TVfhPanelOutputReactionGroupBase<W>;                                                               \
    E template class TVfhPanelOutputReactionTroubleBase<W>;                                                             \
    E template class TVfhPanelOutputReactionZoneBase<W>;                                                                \
    E template class TVfhPanelPhoneNumberT<W, 6>;                                                                       \
    E template class TVfhPanelPhoneNumberT<W, 8>;                                                                       \
    E template class TVfhPanelPhoneNumberCallbackT<W>;                                                                  \
    E template class TVfhPanelPhoneNumberGsmT<W>;                                                                       \
    E template class TVfhPanelUserT<W>;                                                                                 \
    E template class TVfhPanelUserGroupControlBase<W>;                                                                  \
    E template class TVfhPanelUserOutputControlBase<W>;                                                                 \
    E template class TVfhPanelZoneT<W>;                                                                                 \
    E template class TVfhPanelZoneAttributesArmT<W::ZoneAttributes>;                                                    \
    E template class TVfhPanelZoneAttributesCommonT<W::ZoneAttributes>;                                                 \
    E template class TVfhEditorLookupPanelOutputReactionTroubleItemT<W>;                                                \
    E template class TVfhEditorLookupAssociationPanelT<W, vfhAssociationOutputGroup>;                                   \
    E template class TVfhEditorLookupAssociationPanelT<W, vfhAssociationOutputZone>;                                    \
    E template class TVfhEditorLookupAssociationPanelT<W, vfhAssociationUserGroup>;                                     \
    E template class TVfhEditorLookupAssociationPanelT<W, vfhAssociationUserOutput>;

// The panel, its communicator, and the radio devices all families have.
#define VFH_WIRELESS_DEVICES_INSTANCES(E, W)                                                                            \
    E template class TVfhWirelessCommunicatorGsmT<W>;                                                                   \
    E template class TVfhWirelessPanelT<W>;                                                                             \
    E template class TVfhWirelessExpansionT<W>;                                                                         \
    E template class TVfhWirelessExpansionRadioT<W>;                                                                    \
    E template class TVfhWirelessMainsT<W, W::ExpansionWireless>;                                                       \
    E template class TVfhWirelessKeyboardCorvandT<W>;                                                                   \
    E template class TVfhWirelessPendantT<W>;                                                                           \
    E template class TVfhWirelessPendantButtonT<W>;                                                                     \
    E template class TVfhWirelessTransmitterT<W>;                                                                       \
    E template class TVfhWirelessUserT<W>;

// The shapes of the families whose radio sensors are bound to a zone and
// carry outputs of their own, with the makers of each radio device class
// (for the parser, the file blocks and the forms).
#define VFH_WIRELESS_ZONE_SENSORS_INSTANCES(E, W)                                                                       \
    E template class TVfhWirelessZoneSensorT<W>;                                                                        \
    E template class TVfhWirelessValveSensorT<W>;                                                                       \
    E template class TVfhWirelessArmConfirmationSensorT<W>;                                                             \
    E template class TVfhWirelessDeviceOutputT<W>;                                                                      \
    E template std::vector<W::Expansion*> VfhWirelessExpansionsOf<W>(TVfcStorageAbstractClient*,                        \
                                                                   const TVfhNativeDevice*);                            \
    E template W::Transmitter* TVfhWirelessExpansionT<W>::Create<W::Transmitter>(TVfcStorageAbstractClient*,            \
                                                                               std::int32_t, W::Panel*);                \
    E template W::KeyboardCorvand* TVfhWirelessExpansionT<W>::Create<W::KeyboardCorvand>(TVfcStorageAbstractClient*,    \
                                                                                       std::int32_t, W::Panel*);        \
    E template W::KeyboardMildrew* TVfhWirelessExpansionT<W>::Create<W::KeyboardMildrew>(TVfcStorageAbstractClient*,    \
                                                                                       std::int32_t, W::Panel*);        \
    E template W::Pendant* TVfhWirelessExpansionT<W>::Create<W::Pendant>(TVfcStorageAbstractClient*, std::int32_t,      \
                                                                       W::Panel*, std::uint16_t);                       \
    E template W::SensorGeneric* TVfhWirelessExpansionT<W>::Create<W::SensorGeneric>(TVfcStorageAbstractClient*,        \
                                                                                   std::int32_t, W::Panel*,             \
                                                                                   std::uint16_t);                      \
    E template W::SensorValve* TVfhWirelessExpansionT<W>::Create<W::SensorValve>(TVfcStorageAbstractClient*,            \
                                                                               std::int32_t, W::Panel*,                 \
                                                                               std::uint16_t);                          \
    E template W::SensorArmConfirmation* TVfhWirelessExpansionT<W>::Create<W::SensorArmConfirmation>(                   \
        TVfcStorageAbstractClient*, std::int32_t, W::Panel*, std::uint16_t);

// The empty first argument makes E vanish, so for traits TFoo the first entry becomes "template
// class TVfhPanelGroupT<TFoo>;" and emits that class's members here. The entries carry their own
// semicolons, so the macro is written without one. The template names are unqualified, so it has
// to be expanded at namespace scope, inside the namespace of the templates. W must name a nested
// ZoneAttributes, because two entries take that type as their argument.
#define VFH_INSTANTIATE_WIRELESS_ITEMS(W) VFH_WIRELESS_ITEMS_INSTANCES(, W)
// The mains entry takes W::ExpansionWireless as its second argument, so the traits must name that
// type. Instantiating TVfhWirelessExpansionT<W> as a class emits its ordinary members but not its
// member templates, so the Create makers do not come from this list; the zone sensor list names
// them one by one.
#define VFH_INSTANTIATE_WIRELESS_DEVICES(W) VFH_WIRELESS_DEVICES_INSTANCES(, W)
// Declares both halves at once, so a family using it must also expand both defining macros above;
// with one left out, uses of that half's non-inline members end in unresolved symbols at link
// time. Where one source sees both the declaration and the definition of an instance, the language
// wants the declaration first, so the family header goes ahead of the defining macro. A member
// specialised for one W has to be declared before this line is reached.
#define VFH_EXTERN_WIRELESS_FAMILY(W) VFH_WIRELESS_ITEMS_INSTANCES(extern, W) VFH_WIRELESS_DEVICES_INSTANCES(extern, W)
// Besides four classes, this defines function templates, and each entry must match the template's
// signature exactly. The Create entries come in two forms: the transmitter and the two keyboards
// take a client, a 32-bit number and the panel, while the pendant and the three sensors take a
// further 16-bit number. A device class added to such a family needs its own Create entry here, or
// calls from units that do not see the body of Create will not link.
#define VFH_INSTANTIATE_WIRELESS_ZONE_SENSORS(W) VFH_WIRELESS_ZONE_SENSORS_INSTANCES(, W)
// Separate from the family macro because it names nested types such as W::SensorValve and
// W::KeyboardMildrew, and traits without them would fail to compile. A family that has them uses
// both extern macros in its header and pairs this one with its defining form in one source.
#define VFH_EXTERN_WIRELESS_ZONE_SENSORS(W) VFH_WIRELESS_ZONE_SENSORS_INSTANCES(extern, W)
