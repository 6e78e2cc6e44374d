#pragma once
// The stored layouts of the Delvan forms that have no form class of their own
// (unit Vek.Hardware.Native.Delvan.Presentation.So.Forms): the generic
// module, sensor, code-only user and panel-settings forms.
#include <cstdint>
#include <string>

namespace Vek {

class TVfcStorageAbstractClient;

// The panel model name the captions of the family's layouts carry.
std::string VfhDelvanPanelModel();

class TVfhDelvanSoForms {
public:
    // Configuration ids of the generic forms.
    enum : std::int32_t {
        ModuleBar = 19010,
        ModuleItem = 19011,
        ModuleGrid = 19012,
        JorralGrid = 19013,
        KalvetGrid = 19014,
        IstrinGrid = 19015,
        NorvathGrid = 19016,
        SensorBar = 19060,
        SensorItem = 19061,
        SensorGrid = 19062,
        SettingsBar = 19070,
        SettingsItem = 19071,
        SettingsGrid = 19072,
        CodeUserBar = 19081,
        CodeUserGrid = 19082,
        CodeUserItem = 19087,
    };

    // Stores the default settings (the pane runs it while it is populated).
    static void DefineConfigurations(TVfcStorageAbstractClient& client);
};

} // namespace Vek
