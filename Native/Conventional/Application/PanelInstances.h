/*
 * Turns one traits type F into lists of explicit template instantiations, with E pasted in front
 * of each entry. An empty E makes an entry a definition that emits code, and extern makes it a
 * declaration that holds back implicit instantiation. Both forms expand the same list, so a shape
 * added there is declared and defined alike. The short macros at the end choose E: a family's
 * header uses the extern ones, its sources the instantiating ones. Where a unit sees both for one
 * F, the language wants the declaration first, so the family's header has to come before the
 * instantiating macro.
 */
#pragma once
// Every panel-family shape for one family's traits. Each is instantiated once,
// in the family's own sources (after PanelsImpl.h), and declared so in the
// family's header, so that no other unit instantiates it again. The panel with
// its radio devices, its expansion modules and the panel's items are three
// parts, each in a unit of its own, that compile side by side.

// The panel, its radio devices and the editors that pick them.
#define VFH_PANEL_DEVICES_INSTANCES(E, F)                                                                               \
    E template class TVfhPanelT<F>;                                                                                     \
    E template class TVfhPanelSensorT<F>;                                                                               \
    E template class TVfhPanelRemoteControlT<F>;                                                                        \
    E template class TVfhPanelRemoteControlKeyT<F>;                                                                     \
    E template class TVfhEditorPanelMasterIdT<F, F::Sensor>;                                                            \
    E template class TVfhEditorPanelMasterIdT<F, F::RemoteControl>;                                                     \
    E template class TVfhEditorPanelSensorZoneT<F>;                                                                     \
    E template class TVfhEditorPanelKeyActionSourceT<F>;                                                                \
    E template TVfhNativeDevice* VfhPanelOf<F>(TVfhNativeDevice*);                                                      \
    E template void VfhRegisterPanelFamilyMetadata<F>(TVfcMetadataCatalogue&);                                          \
    E template void VfhRegisterPanelFamilyIcons<F>(bool);

// The expansion modules and the editors that pick them.
#define VFH_PANEL_MODULES_INSTANCES(E, F)                                                                               \
    E template class TVfhPanelExpansionT<F>;                                                                            \
    E template class TVfhPanelExpansionJorralT<F>;                                                                      \
    E template class TVfhPanelExpansionLormandT<F>;                                                                     \
    E template class TVfhPanelExpansionOutputsT<F, 55, F::ModuleIds.Transistor, 8>;                                     \
    E template class TVfhPanelExpansionOutputsT<F, 54, F::ModuleIds.Relay, 4>;                                          \
    E template class TVfhPanelExpansionKalvetT<F>;                                                                      \
    E template class TVfhPanelExpansionIstrinT<F>;                                                                      \
    E template class TVfhPanelExpansionNorvathT<F>;                                                                     \
    E template F::ExpansionJorral* TVfhPanelExpansionT<F>::Create<F::ExpansionJorral>(TVfcStorageAbstractClient*,       \
                                                                                    F::Panel*, std::int32_t);           \
    E template F::ExpansionLormand* TVfhPanelExpansionT<F>::Create<F::ExpansionLormand>(TVfcStorageAbstractClient*,     \
                                                                                      F::Panel*, std::int32_t);         \
    E template F::ExpansionMirvane* TVfhPanelExpansionT<F>::Create<F::ExpansionMirvane>(TVfcStorageAbstractClient*,     \
                                                                                      F::Panel*, std::int32_t);         \
    E template F::ExpansionKalvet* TVfhPanelExpansionT<F>::Create<F::ExpansionKalvet>(TVfcStorageAbstractClient*,       \
                                                                                    F::Panel*, std::int32_t);           \
    E template F::ExpansionIstrin* TVfhPanelExpansionT<F>::Create<F::ExpansionIstrin>(TVfcStorageAbstractClient*,       \
                                                                                    F::Panel*, std::int32_t);           \
    E template F::ExpansionNorvath* TVfhPanelExpansionT<F>::Create<F::ExpansionNorvath>(TVfcStorageAbstractClient*,     \
                                                                                      F::Panel*, std::int32_t);         \
    E template F::ExpansionPardel* TVfhPanelExpansionT<F>::Create<F::ExpansionPardel>(TVfcStorageAbstractClient*,       \
                                                                                    F::Panel*, std::int32_t);           \
    E template class TVfhEditorPanelExpansionIdT<F>;                                                                    \
    E template class TVfhEditorPanelExpansionLormandIdT<F>;                                                             \
    E template class TVfhEditorPanelExpansionIstrinZoneIdT<F>;                                                          \
    E template class TVfhEditorPanelExpansionIstrinUseOptionT<F>;

// The panel's items: groups, outputs and their reactions, phone numbers, users,
// zones, and the editors and lookups that pick them.
#define VFH_PANEL_ITEMS_INSTANCES(E, F)                                                                                 \
    E template class TVfhPanelGroupT<F>;                                                                                \
    E template class TVfhPanelOutputT<F>;                                                                               \
    E template class TVfhPanelGroupsLinkageBase<F>;                                                                     \
    E template class TVfhPanelOutputReactionGroupBase<F>;                                                               \
    E template class TVfhPanelOutputReactionTroubleBase<F>;                                                             \
    E template class TVfhPanelOutputReactionZoneBase<F>;                                                                \
    E template class TVfhPanelPhoneNumberT<F, 6>;                                                                       \
    E template class TVfhPanelPhoneNumberT<F, 8>;                                                                       \
    E template class TVfhPanelPhoneNumberT<F, 4>;                                                                       \
    E template class TVfhPanelPhoneNumberCallbackT<F>;                                                                  \
    E template class TVfhPanelPhoneNumberGsmT<F>;                                                                       \
    E template class TVfhPanelPhoneNumberSmsT<F>;                                                                       \
    E template class TVfhPanelPhoneNumberLineT<F>;                                                                      \
    E template class TVfhPanelUserT<F>;                                                                                 \
    E template class TVfhPanelUserGroupControlBase<F>;                                                                  \
    E template class TVfhPanelUserOutputControlBase<F>;                                                                 \
    E template class TVfhPanelZoneT<F>;                                                                                 \
    E template class TVfhPanelZoneAttributesArmT<F::ZoneAttributes>;                                                    \
    E template class TVfhPanelZoneAttributesCommonT<F::ZoneAttributes>;                                                 \
    E template class TVfhEditorPanelZoneIdT<F>;                                                                         \
    E template class TVfhEditorPanelGroupChoiceT<F>;                                                                    \
    E template class TVfhEditorLookupPanelOutputReactionTroubleItemT<F>;                                                \
    E template class TVfhEditorLookupAssociationPanelT<F, vfhAssociationOutputGroup>;                                   \
    E template class TVfhEditorLookupAssociationPanelT<F, vfhAssociationOutputZone>;                                    \
    E template class TVfhEditorLookupAssociationPanelT<F, vfhAssociationUserGroup>;                                     \
    E template class TVfhEditorLookupAssociationPanelT<F, vfhAssociationUserOutput>;

// The schedule shapes, for families that have a schedule.
#define VFH_PANEL_SCHEDULE_INSTANCES(E, F)                                                                              \
    E template class TVfhPanelScheduleHolidayT<F>;                                                                      \
    E template class TVfhEditorPanelScheduleHolidayDayT<F>;

// The empty first argument leaves "template class TVfhPanelT<F>;" and so on, which are
// definitions. Each may stand once in the whole program for a given F, so put this in one source
// file, never in a header. The member bodies have to be visible at that point, or there is nothing
// to emit and the extern declarations end in unresolved symbols at link time. F must be a complete
// type here, because entries such as F::Sensor look inside it.
#define VFH_INSTANTIATE_PANEL_DEVICES(F) VFH_PANEL_DEVICES_INSTANCES(, F)
// Instantiating a class covers its ordinary members but not its member templates, which is why the
// list names every Create<...> separately from TVfhPanelExpansionT<F>. A new module type created
// through Create needs its own line there as well as its class. F::ModuleIds.Transistor and
// F::ModuleIds.Relay are template arguments, so ModuleIds has to be usable in constant
// expressions. For outputs, the list yields two distinct classes for one F: 55 with the Transistor
// id and 8, and 54 with the Relay id and 4.
#define VFH_INSTANTIATE_PANEL_MODULES(F) VFH_PANEL_MODULES_INSTANCES(, F)
// Two entries, the zone attribute shapes, depend on F::ZoneAttributes and not on F itself. Each
// family therefore needs a ZoneAttributes type of its own: two families sharing one would define
// the same instantiation twice. TVfhPanelPhoneNumberT is listed for 6, 8 and 4; a use with another
// number, say 10, would match no entry and be instantiated implicitly in every unit that needs it.
#define VFH_INSTANTIATE_PANEL_ITEMS(F) VFH_PANEL_ITEMS_INSTANCES(, F)
// Covers the three lists together, so a family that declares itself with this must also expand all
// three instantiating macros somewhere, or the shapes it uses from the missing list fail to link.
// The schedule list is not included. A family's explicit specialization of a listed shape or
// member has to be declared before this line, since specializing after an instantiation is an
// error. Pass F as a plain name or alias: the preprocessor would split Traits<A, B> at its comma
// into two arguments.
#define VFH_EXTERN_PANEL_FAMILY(F)                                                                                      \
    VFH_PANEL_DEVICES_INSTANCES(extern, F)                                                                              \
    VFH_PANEL_MODULES_INSTANCES(extern, F) VFH_PANEL_ITEMS_INSTANCES(extern, F)
// Kept apart from the items because explicit instantiation compiles every ordinary member of a
// class, used or not. A family whose traits lack what the holiday shapes need would fail to build
// if these two entries were in a shared list.
#define VFH_INSTANTIATE_PANEL_SCHEDULE(F) VFH_PANEL_SCHEDULE_INSTANCES(, F)
// Goes with the instantiating schedule macro as a pair: a family with a schedule adds this next to
// VFH_EXTERN_PANEL_FAMILY. Without it the program can still build, but each unit that uses the
// holiday shapes instantiates them again for itself.
#define VFH_EXTERN_PANEL_SCHEDULE(F) VFH_PANEL_SCHEDULE_INSTANCES(extern, F)
