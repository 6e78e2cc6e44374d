#pragma once
// Instantiates every panel-family shape for one family's traits, once, in the
// family's own source (after PanelsImpl.h).

#define VFH_INSTANTIATE_PANEL_FAMILY(F)                                                                                \
    template class TVfhPanelT<F>;                                                                                      \
    template class TVfhPanelExpansionT<F>;                                                                             \
    template class TVfhPanelExpansionJorralT<F>;                                                                       \
    template class TVfhPanelExpansionLormandT<F>;                                                                      \
    template class TVfhPanelExpansionOutputsT<F, 55, F::ModuleIds.Transistor, 8>;                                                     \
    template class TVfhPanelExpansionOutputsT<F, 54, F::ModuleIds.Relay, 4>;                                                     \
    template class TVfhPanelExpansionKalvetT<F>;                                                                       \
    template class TVfhPanelExpansionIstrinT<F>;                                                                       \
    template class TVfhPanelExpansionNorvathT<F>;                                                                      \
    template F::ExpansionJorral* TVfhPanelExpansionT<F>::Create<F::ExpansionJorral>(TVfcStorageAbstractClient*,        \
                                                                                    F::Panel*, std::int32_t);          \
    template F::ExpansionLormand* TVfhPanelExpansionT<F>::Create<F::ExpansionLormand>(TVfcStorageAbstractClient*,      \
                                                                                      F::Panel*, std::int32_t);        \
    template F::ExpansionMirvane* TVfhPanelExpansionT<F>::Create<F::ExpansionMirvane>(TVfcStorageAbstractClient*,      \
                                                                                      F::Panel*, std::int32_t);        \
    template F::ExpansionKalvet* TVfhPanelExpansionT<F>::Create<F::ExpansionKalvet>(TVfcStorageAbstractClient*,        \
                                                                                    F::Panel*, std::int32_t);          \
    template F::ExpansionIstrin* TVfhPanelExpansionT<F>::Create<F::ExpansionIstrin>(TVfcStorageAbstractClient*,        \
                                                                                    F::Panel*, std::int32_t);          \
    template F::ExpansionNorvath* TVfhPanelExpansionT<F>::Create<F::ExpansionNorvath>(TVfcStorageAbstractClient*,      \
                                                                                      F::Panel*, std::int32_t);        \
    template F::ExpansionPardel* TVfhPanelExpansionT<F>::Create<F::ExpansionPardel>(TVfcStorageAbstractClient*,        \
                                                                                    F::Panel*, std::int32_t);          \
    template class TVfhPanelGroupT<F>;                                                                                 \
    template class TVfhPanelOutputT<F>;                                                                                \
    template class TVfhPanelGroupsLinkageBase<F>;                                                                      \
    template class TVfhPanelOutputReactionGroupBase<F>;                                                                \
    template class TVfhPanelOutputReactionTroubleBase<F>;                                                              \
    template class TVfhPanelOutputReactionZoneBase<F>;                                                                 \
    template class TVfhPanelPhoneNumberT<F, 6>;                                                                        \
    template class TVfhPanelPhoneNumberT<F, 8>;                                                                        \
    template class TVfhPanelPhoneNumberT<F, 4>;                                                                        \
    template class TVfhPanelPhoneNumberCallbackT<F>;                                                                   \
    template class TVfhPanelPhoneNumberGsmT<F>;                                                                        \
    template class TVfhPanelPhoneNumberSmsT<F>;                                                                        \
    template class TVfhPanelPhoneNumberLineT<F>;                                                                       \
    template class TVfhPanelSensorT<F>;                                                                                \
    template class TVfhPanelRemoteControlT<F>;                                                                         \
    template class TVfhPanelRemoteControlKeyT<F>;                                                                      \
    template class TVfhPanelUserT<F>;                                                                                  \
    template class TVfhPanelUserGroupControlBase<F>;                                                                   \
    template class TVfhPanelUserOutputControlBase<F>;                                                                  \
    template class TVfhPanelZoneT<F>;                                                                                  \
    template class TVfhPanelZoneAttributesArmT<F::ZoneAttributes>;                                                     \
    template class TVfhPanelZoneAttributesCommonT<F::ZoneAttributes>;                                                  \
    template class TVfhEditorPanelExpansionIdT<F>;                                                                     \
    template class TVfhEditorPanelMasterIdT<F, F::Sensor>;                                                             \
    template class TVfhEditorPanelMasterIdT<F, F::RemoteControl>;                                                      \
    template class TVfhEditorPanelExpansionLormandIdT<F>;                                                              \
    template class TVfhEditorPanelExpansionIstrinZoneIdT<F>;                                                           \
    template class TVfhEditorPanelExpansionIstrinUseOptionT<F>;                                                        \
    template class TVfhEditorPanelZoneIdT<F>;                                                                          \
    template class TVfhEditorPanelGroupChoiceT<F>;                                                                     \
    template class TVfhEditorPanelSensorZoneT<F>;                                                                      \
    template class TVfhEditorPanelKeyActionSourceT<F>;                                                                 \
    template class TVfhEditorLookupPanelOutputReactionTroubleItemT<F>;                                                 \
    template class TVfhEditorLookupAssociationPanelT<F, vfhAssociationOutputGroup>;                                    \
    template class TVfhEditorLookupAssociationPanelT<F, vfhAssociationOutputZone>;                                     \
    template class TVfhEditorLookupAssociationPanelT<F, vfhAssociationUserGroup>;                                      \
    template class TVfhEditorLookupAssociationPanelT<F, vfhAssociationUserOutput>;                                     \
    template TVfhNativeDevice* VfhPanelOf<F>(TVfhNativeDevice*);                                                       \
    template void VfhRegisterPanelFamilyMetadata<F>(TVfcMetadataCatalogue&);                                           \
    template void VfhRegisterPanelFamilyIcons<F>(bool);

// The schedule shapes, for families that have a schedule.
#define VFH_INSTANTIATE_PANEL_SCHEDULE(F)                                                                              \
    template class TVfhPanelScheduleHolidayT<F>;                                                                       \
    template class TVfhEditorPanelScheduleHolidayDayT<F>;
