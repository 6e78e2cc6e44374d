#pragma once
// The device pane of the Elvost control panel, device type 48 (unit
// Vek.Hardware.CaElvost.Presentation.So): the family's catalogue, default
// unit-list views, panel model, navigation, jobs and memory-image hooks in
// the workbench's pane.
#include <cstdint>

#include "CaElvost/Presentation/Controller.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Presentation/So/CaPanelPane.h"

namespace Vek {

// Stores the family's default layouts and unit-list views (in one transaction
// of the client).
void VfhElvostDefineLayouts(TVfcStorageAbstractClient& client);

// The family's part of the shared pane; its image and jobs are CaElvost/IO.h's.
struct TVfhSoCaElvostPaneData {
    using Panel = TVfhElvost;
    using Controller = TVfhSoCaElvostController;
    static constexpr std::size_t ImageSize = 7814;
    static const TVfhSoCaPanelIO<TVfhElvost> IO;
    static constexpr auto RegisterMetadata = &RegisterElvostMetadata;
    static constexpr auto DefineLayouts = &VfhElvostDefineLayouts;
};

class TVfhSoCaElvostPane : public TVfhSoCaPanelPaneT<TVfhSoCaElvostPaneData> {
    VEK_CLASS_IN(TVfhSoCaElvostPane, TVfhSoCaDevicePane, "Vek.Hardware.CaElvost.Presentation.So")
public:
    TVfhSoCaElvostPane(TVpsApplication& application, std::uint8_t channel);
};

// Start-up registration of the model, input/output and the pane (a control
// panel, order 10, device type 48). Later calls do nothing.
void RegisterElvostPane();

// Every start-up registration of the Elvost family: model, input/output and
// the pane. Later calls do nothing.
void RegisterElvost();

} // namespace Vek
