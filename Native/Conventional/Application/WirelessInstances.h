#pragma once
// Instantiates the radio panels' shapes for one family's traits, once, in the
// family's own source (after WirelessImpl.h).

// The shapes every radio family uses: the panel-family items, the panel, its
// communicator, and the radio devices all families have.
#define VFH_INSTANTIATE_WIRELESS_FAMILY(W)                                                                             \
    template class TVfhPanelGroupT<W>;                                                                                 \
    template class TVfhPanelOutputT<W>;                                                                                \
    template class TVfhPanelGroupsLinkageBase<W>;                                                                      \
    template class TVfhPanelOutputReactionGroupBase<W>;                                                                \
    template class TVfhPanelOutputReactionTroubleBase<W>;                                                              \
    template class TVfhPanelOutputReactionZoneBase<W>;                                                                 \
    template class TVfhPanelPhoneNumberT<W, 6>;                                                                        \
    template class TVfhPanelPhoneNumberT<W, 8>;                                                                        \
    template class TVfhPanelPhoneNumberCallbackT<W>;                                                                   \
    template class TVfhPanelPhoneNumberGsmT<W>;                                                                        \
    template class TVfhPanelUserT<W>;                                                                                  \
    template class TVfhPanelUserGroupControlBase<W>;                                                                   \
    template class TVfhPanelUserOutputControlBase<W>;                                                                  \
    template class TVfhPanelZoneT<W>;                                                                                  \
    template class TVfhPanelZoneAttributesArmT<W::ZoneAttributes>;                                                     \
    template class TVfhPanelZoneAttributesCommonT<W::ZoneAttributes>;                                                  \
    template class TVfhEditorLookupPanelOutputReactionTroubleItemT<W>;                                                 \
    template class TVfhEditorLookupAssociationPanelT<W, vfhAssociationOutputGroup>;                                    \
    template class TVfhEditorLookupAssociationPanelT<W, vfhAssociationOutputZone>;                                     \
    template class TVfhEditorLookupAssociationPanelT<W, vfhAssociationUserGroup>;                                      \
    template class TVfhEditorLookupAssociationPanelT<W, vfhAssociationUserOutput>;                                     \
    template class TVfhWirelessCommunicatorGsmT<W>;                                                                    \
    template class TVfhWirelessPanelT<W>;                                                                              \
    template class TVfhWirelessExpansionT<W>;                                                                          \
    template class TVfhWirelessExpansionRadioT<W>;                                                                     \
    template class TVfhWirelessMainsT<W, W::ExpansionWireless>;                                                        \
    template class TVfhWirelessKeyboardCorvandT<W>;                                                                    \
    template class TVfhWirelessPendantT<W>;                                                                            \
    template class TVfhWirelessPendantButtonT<W>;                                                                      \
    template class TVfhWirelessTransmitterT<W>;                                                                        \
    template class TVfhWirelessUserT<W>;

// The shapes of the families whose radio sensors are bound to a zone and
// carry outputs of their own, with the makers of each radio device class
// (for the parser, the file blocks and the forms).
#define VFH_INSTANTIATE_WIRELESS_ZONE_SENSORS(W)                                                                       \
    template class TVfhWirelessZoneSensorT<W>;                                                                         \
    template class TVfhWirelessValveSensorT<W>;                                                                        \
    template class TVfhWirelessArmConfirmationSensorT<W>;                                                              \
    template class TVfhWirelessDeviceOutputT<W>;                                                                       \
    template std::vector<W::Expansion*> VfhWirelessExpansionsOf<W>(TVfcStorageAbstractClient*,                         \
                                                                   const TVfhNativeDevice*);                           \
    template W::Transmitter* TVfhWirelessExpansionT<W>::Create<W::Transmitter>(TVfcStorageAbstractClient*,             \
                                                                               std::int32_t, W::Panel*);               \
    template W::KeyboardCorvand* TVfhWirelessExpansionT<W>::Create<W::KeyboardCorvand>(TVfcStorageAbstractClient*,     \
                                                                                       std::int32_t, W::Panel*);       \
    template W::KeyboardMildrew* TVfhWirelessExpansionT<W>::Create<W::KeyboardMildrew>(TVfcStorageAbstractClient*,     \
                                                                                       std::int32_t, W::Panel*);       \
    template W::Pendant* TVfhWirelessExpansionT<W>::Create<W::Pendant>(TVfcStorageAbstractClient*, std::int32_t,       \
                                                                       W::Panel*, std::uint16_t);                      \
    template W::SensorGeneric* TVfhWirelessExpansionT<W>::Create<W::SensorGeneric>(TVfcStorageAbstractClient*,         \
                                                                                   std::int32_t, W::Panel*,            \
                                                                                   std::uint16_t);                     \
    template W::SensorValve* TVfhWirelessExpansionT<W>::Create<W::SensorValve>(TVfcStorageAbstractClient*,             \
                                                                               std::int32_t, W::Panel*,                \
                                                                               std::uint16_t);                         \
    template W::SensorArmConfirmation* TVfhWirelessExpansionT<W>::Create<W::SensorArmConfirmation>(                    \
        TVfcStorageAbstractClient*, std::int32_t, W::Panel*, std::uint16_t);
