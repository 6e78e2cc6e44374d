#pragma once
// The domain model of the Cordane control panel (device type 85) and its
// expansion modules (unit Vek.Hardware.Native.Cordane.Application).
//
// The classes are the panel-family shapes of Panels.h with the Cordane
// capacities and defaults of TVfhCordaneTraits. Make objects with the classes'
// Create functions: they store the new object through the client and give it
// its defaults (a new panel carries the whole default configuration).
#include "Native/Conventional/Application/PanelFamily.h"

namespace Vek {

VFH_PANEL_FAMILY_FORWARD(Cordane)
VFH_PANEL_FAMILY_SCHEDULE_FORWARD(Cordane)

struct TVfhCordaneTraits {
    VFH_PANEL_FAMILY_TYPES(Cordane)
    VFH_PANEL_FAMILY_SCHEDULE_TYPES(Cordane)

    static constexpr const char* Unit = "Vek.Hardware.Native.Cordane.Application";
    static constexpr std::uint16_t PanelTypeId = 85;
    static constexpr std::int32_t PanelZones = 4;  // wired-zone module n: 8n-3 to 8n+4
    static constexpr std::int32_t LastZoneId = 64;
    static constexpr std::int32_t Groups = 4;
    static constexpr std::int32_t OrdinaryUsers = 60;          // special users 61 to 65 follow
    static constexpr std::int32_t RelayOutputOffset = 3;       // relay module n: 4n+3 to 4n+6
    static constexpr std::int32_t TransistorOutputOffset = 7;  // transistor module n: 8n+7 to 8n+14
    static constexpr bool HasSchedule = true;
    static constexpr bool GroupAutomatic = true;
    static constexpr TVfhOutputRules OutputRules = vfhOutputRulesAll;
    static constexpr bool Sim2Installed = false;
    static constexpr bool KeypadFlags = true;
    static constexpr bool Zone2ForcedArm = true;
    static constexpr bool OrdinaryUserRights = true;
    static constexpr const char* AdminCode = "905162";
    static constexpr const char* EngineerCode = "519364";
    static constexpr const char* SmsUsersCode = "213046";
    static constexpr TVfhPanelDefaultOutput DefaultOutputs[] = {
        {1, "Реле", 13, true, false, 0, 0}, {2, "ОК 1", 8, true, true, 120, 0},  {3, "ОК 2", 7, false, true, 120, 0},
        {4, "ОК 3", 13, true, false, 0, 0}, {5, "Сирена", 4, true, false, 0, 2}, {6, "LED", 13, true, false, 0, 0},
    };
};

VFH_PANEL_FAMILY_CLASSES(Cordane)
VFH_PANEL_FAMILY_SCHEDULE_CLASSES(Cordane)
VFH_PANEL_FAMILY_PANEL(Cordane)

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

} // namespace Vek
