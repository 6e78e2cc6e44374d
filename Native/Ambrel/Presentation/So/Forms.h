#pragma once
// The registry of the Ambrel generic pages (unit
// Vek.Hardware.Native.Ambrel.Presentation.So.Forms): the module, sensor and
// code-only user pages are plain native forms over these stored layouts. The
// page classes are in Pages.h.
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
        SensorBar = 19860,
        SensorItem = 19861,
        SensorGrid = 19862,
        CodeUserBar = 19881,
        CodeUserGrid = 19882,
        CodeUserItem = 19887,
    };

    // Stores the layouts of the generic pages: every module but the radio
    // expander, the sensor, the code-only user (inside the caller's
    // transaction).
    static void CreateConfigurations(TVfcStorageAbstractClient& client);
};

} // namespace Vek
