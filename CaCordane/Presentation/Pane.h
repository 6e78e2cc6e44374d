#pragma once
// The device pane of the Cordane control panel, device type 85 (unit
// Vek.Hardware.CaCordane.Presentation.So): the family's catalogue, default
// layouts, panel model, navigation, jobs and memory-image hooks in the
// workbench's pane.
#include <cstdint>

#include "CaCordane/Presentation/Controller.h"
#include "CaCordane/Presentation/Layouts.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Presentation/So/CaPanelPane.h"

namespace Vek {

// The family's part of the shared pane; its image and jobs are CaCordane/IO.h's.
struct TVfhSoCaCordanePaneData {
    using Panel = TVfhCordane;
    using Controller = TVfhSoCaCordaneController;
    static constexpr std::size_t ImageSize = 6882;
    static const TVfhSoCaPanelIO<TVfhCordane> IO;
    static constexpr auto RegisterMetadata = &RegisterCordaneMetadata;
    static constexpr auto DefineLayouts = &VfhCordaneDefineLayouts;
};

class TVfhSoCaCordanePane : public TVfhSoCaPanelPaneT<TVfhSoCaCordanePaneData> {
    VEK_CLASS_IN(TVfhSoCaCordanePane, TVfhSoCaDevicePane, "Vek.Hardware.CaCordane.Presentation.So")
public:
    TVfhSoCaCordanePane(TVpsApplication& application, std::uint8_t channel);
};

// Start-up registration of the pane with the device pane factory (a control
// panel, order 4, device type 85). Later calls do nothing.
void RegisterCordanePane();

// Every start-up registration of the Cordane family: model, input/output,
// configuration-file blocks and pane. Later calls do nothing.
void RegisterCordane();

} // namespace Vek
