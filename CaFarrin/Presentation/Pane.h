#pragma once
// The device pane of the Farrin control panel, device type 81 (unit
// Vek.Hardware.CaFarrin.Presentation.So): the family's catalogue, default
// layouts, device model, navigation, jobs and memory-image hooks in the
// workbench's pane.
#include <cstdint>

#include "CaFarrin/Presentation/Controller.h"
#include "Native/Farrin/Application/Farrin.h"
#include "Presentation/So/CaPanelPane.h"

namespace Vek {

// Stores the family's default layouts and unit-list views (in one transaction
// of the client), in the order the forms are listed.
void VfhFarrinDefineLayouts(TVfcStorageAbstractClient& client);

// The family's part of the shared pane; its image and jobs are CaFarrin/IO.h's.
struct TVfhSoCaFarrinPaneData {
    using Panel = TVfhFarrin;
    using Controller = TVfhSoCaFarrinController;
    static constexpr std::size_t ImageSize = 576;
    static const TVfhSoCaImageRange RemoteBlank;  // the users' records
    static const TVfhSoCaPanelIO<TVfhFarrin> IO;
    static constexpr auto RegisterMetadata = &RegisterFarrinMetadata;
    static constexpr auto DefineLayouts = &VfhFarrinDefineLayouts;
};

class TVfhSoCaFarrinPane : public TVfhSoCaPanelPaneT<TVfhSoCaFarrinPaneData> {
    VEK_CLASS_IN(TVfhSoCaFarrinPane, TVfhSoCaDevicePane, "Vek.Hardware.CaFarrin.Presentation.So")
public:
    TVfhSoCaFarrinPane(TVpsApplication& application, std::uint8_t channel);
};

// Start-up registration of the model, input/output and the pane (a control
// panel, order 6, device type 81). Later calls do nothing.
void RegisterFarrinPane();

// Every start-up registration of the Farrin family: model, input/output, the
// configuration-file blocks, then the pane. Later calls do nothing.
void RegisterFarrin();

} // namespace Vek
