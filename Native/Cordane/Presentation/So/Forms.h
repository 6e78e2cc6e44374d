#pragma once
// The stored layouts of the Cordane forms that have no form class of their
// own (unit Vek.Hardware.Native.Cordane.Presentation.So.Forms): the generic
// module, sensor and code-only user forms, and the wireless-zone receiver card.
#include <cstdint>
#include <string>

namespace Vek {

class TVfcStorageAbstractClient;

// The panel model name the captions of the family's layouts carry.
std::string VfhCordanePanelModel();

class TVfhCordaneSoForms {
public:
    // Configuration ids of the generic forms.
    enum : std::int32_t {
        ModuleBar = 19210,
        ModuleItem = 19211,
        ModuleGrid = 19212,
        JorralGrid = 19213,
        KalvetGrid = 19214,
        IstrinGrid = 19215,
        NorvathGrid = 19216,
        SensorBar = 19280,
        SensorItem = 19281,
        SensorGrid = 19282,
        CodeUserBar = 19301,
        CodeUserGrid = 19302,
        CodeUserItem = 19307,
    };

    // Stores the default settings (the pane runs it while it is populated).
    static void DefineConfigurations(TVfcStorageAbstractClient& client);
};

} // namespace Vek
