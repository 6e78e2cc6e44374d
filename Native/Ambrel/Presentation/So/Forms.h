#pragma once
// The stored layouts of the Ambrel settings pages (unit
// Vek.Hardware.Native.Ambrel.Presentation.So.Forms): the generic module,
// sensor and code-only user pages, the panel settings, zone, key fob, phone
// numbers, user, group and output pages, as data stored when the pane is
// populated.
#include <cstdint>
#include <string>

namespace Vek {

class TVfcStorageAbstractClient;

// The panel model name the captions of the family's layouts carry.
std::string VfhAmbrelPanelModel();

class TVfhAmbrelSoForms {
public:
    // Configuration ids of the pages' bars, items and grids.
    enum : std::int32_t {
        ModuleBar = 19810,
        ModuleItem = 19811,
        ModuleGrid = 19812,
        JorralGrid = 19813,
        KalvetGrid = 19814,
        IstrinGrid = 19815,
        NorvathGrid = 19816,
        GroupBar = 19820,
        GroupItem = 19821,
        GroupMastersItem = 19822,
        GroupGrid = 19823,
        GroupMastersGrid = 19824,
        OutputBar = 19830,
        OutputItem = 19831,
        OutputGroupsItem = 19832,
        OutputTroublesItem = 19833,
        OutputZonesItem = 19834,
        OutputGrid = 19835,
        OutputGroupsGrid = 19836,
        OutputTroublesGrid = 19837,
        OutputZonesGrid = 19838,
        PhoneBar = 19840,
        PhoneGsmItem = 19841,
        PhoneCallbackItem = 19842,
        PhoneSmsItem = 19843,
        PhoneGsmGrid = 19844,
        PhoneCallbackGrid = 19845,
        PhoneSmsGrid = 19846,
        RemoteBar = 19850,
        RemoteItem = 19851,
        RemoteKeysItem = 19852,
        RemoteGrid = 19853,
        RemoteKeysGrid = 19854,
        SensorBar = 19860,
        SensorItem = 19861,
        SensorGrid = 19862,
        SettingsBar = 19870,
        SettingsItem = 19871,
        SettingsGrid = 19873,
        UserBar = 19880,
        CodeUserBar = 19881,
        CodeUserGrid = 19882,
        UserGrid = 19883,
        UserGroupsGrid = 19884,
        UserOutputsGrid = 19885,
        UserItem = 19886,
        CodeUserItem = 19887,
        UserGroupsItem = 19888,
        UserOutputsItem = 19889,
        ZoneBar = 19890,
        ZoneItem = 19891,
        ZoneGrid = 19892,
    };

    // Stores every default layout of the family's pages, in the order the
    // pane populates them (inside the caller's transaction).
    static void CreateConfigurations(TVfcStorageAbstractClient& client);
};

} // namespace Vek
