#pragma once
// The device pane of the Quendral GSM panel, device type 265 (unit
// Vek.Hardware.CaQuendral.Presentation.So): the family's catalogue, default
// layouts, panel model, navigation, jobs and memory-image hooks in the
// workbench's pane. The panel is reached over a serial line only.
#include <cstdint>

#include "CaQuendral/Presentation/Controller.h"
#include "Native/Quendral/Application/Quendral.h"
#include "Presentation/So/CaPanelPane.h"

namespace Vek {

// The family's part of the shared pane; its image and jobs are CaQuendral/IO.h's.
struct TVfhSoCaQuendralPaneData {
    using Panel = TVfhQuendral;
    using Controller = TVfhSoCaQuendralController;
    static constexpr std::size_t ImageSize = 1485;
    static const TVfhSoCaImageRange RemoteBlank;  // the users' records
    static const TVfhSoCaPanelIO<TVfhQuendral> IO;
    static constexpr auto RegisterMetadata = &RegisterQuendralMetadata;
    static void DefineLayouts(TVfcStorageAbstractClient& client);
};

class TVfhSoCaQuendralPane : public TVfhSoCaPanelPaneT<TVfhSoCaQuendralPaneData> {
    VEK_CLASS_IN(TVfhSoCaQuendralPane, TVfhSoCaDevicePane, "Vek.Hardware.CaQuendral.Presentation.So")
public:
    TVfhSoCaQuendralPane(TVpsApplication& application, std::uint8_t channel);
};

// Start-up registration of the model and the pane (a control panel, order 3,
// device type 265). Later calls do nothing.
void RegisterQuendralPane();

// Every start-up registration of the Quendral family: model, the pane, then
// the configuration-file blocks. Later calls do nothing.
void RegisterQuendral();

} // namespace Vek
