#pragma once
// The Tesolin forms' shared pieces (unit
// Vek.Hardware.Native.Tesolin.Presentation.Form): the panel model name the
// captions of the family's layouts carry, and the configuration ids of the
// layouts the generic forms show (radio devices without a form of their own,
// the code-only users, the system settings).
#include <cstdint>
#include <string>

namespace Vek {

class TVfcStorageAbstractClient;

std::string VfhTesolinPanelModel();

class TVfhTesolinSoForms {
public:
    enum : std::int32_t {
        ModuleBar = 22010,
        ModuleItem = 22011,
        ModuleGrid = 22012,
        TransmitterGrid = 22016,
        VesprinGrid = 22018,
        QuilmetGrid = 22019,
        SensorGrid = 22060,
        SettingsBar = 22070,
        SettingsItem = 22071,
        SettingsGrid = 22073,
        CodeUserBar = 22081,
        CodeUserGrid = 22082,
        CodeUserItem = 22087,
    };

    // Stores the generic layouts (inside the caller's transaction).
    static void DefineConfigurations(TVfcStorageAbstractClient& client);
};

} // namespace Vek
