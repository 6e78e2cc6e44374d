#pragma once
// The stored layouts of the Wendal forms that have no form class of their own
// (unit Vek.Hardware.Native.Wendal.Presentation.So.Forms): the generic module,
// panel-settings, code-only user and zone forms.
#include <cstdint>
#include <string>

namespace Vek {

class TVfcStorageAbstractClient;

// The panel model name the captions of the family's layouts carry.
std::string VfhWendalPanelModel();

class TVfhWendalSoForms {
public:
    // Configuration ids of the generic forms.
    enum : std::int32_t {
        ModuleBar = 20310,
        ModuleItem = 20311,
        KalvetGrid = 20312,
        NorvathGrid = 20313,
        SettingsBar = 20320,
        SettingsItem = 20321,
        SettingsGrid = 20322,
        CodeUserBar = 20350,
        CodeUserItem = 20351,
        CodeUserGrid = 20352,
        ZoneBar = 20360,
        ZoneItem = 20361,
        ZoneGrid = 20362,
    };

    // Stores the default settings (the pane runs it while it is populated).
    static void DefineConfigurations(TVfcStorageAbstractClient& client);
};

} // namespace Vek
