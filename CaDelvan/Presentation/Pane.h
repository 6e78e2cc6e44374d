#pragma once
// The device pane of the Delvan control panel, device type 84 (unit
// Vek.Hardware.CaDelvan.Presentation.So): the shared panel pane over the
// Delvan catalogue, layouts, model, navigation, jobs and image.
#include <cstdint>

#include "CaDelvan/Presentation/Controller.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Presentation/So/CaPanelPane.h"

namespace Vek {

// Stores the family's default layouts and unit-list views (in one transaction
// of the client).
void VfhDelvanDefineLayouts(TVfcStorageAbstractClient& client);

// The family's part of the shared pane; its image and jobs are CaDelvan/IO.h's.
struct TVfhSoCaDelvanPaneData {
    using Panel = TVfhDelvan;
    using Controller = TVfhSoCaDelvanController;
    static constexpr std::size_t ImageSize = 2728;
    static const TVfhSoCaPanelIO<TVfhDelvan> IO;
    static constexpr auto RegisterMetadata = &RegisterDelvanMetadata;
    static constexpr auto DefineLayouts = &VfhDelvanDefineLayouts;
};

class TVfhSoCaDelvanPane : public TVfhSoCaPanelPaneT<TVfhSoCaDelvanPaneData> {
    VEK_CLASS_IN(TVfhSoCaDelvanPane, TVfhSoCaDevicePane, "Vek.Hardware.CaDelvan.Presentation.So")
public:
    TVfhSoCaDelvanPane(TVpsApplication& application, std::uint8_t channel);
};

// Start-up registration of the model, input/output and the pane (a control
// panel, order 7, device type 84). Later calls do nothing.
void RegisterDelvanPane();

// Every start-up registration of the Delvan family: model, input/output, the
// pane (a control panel, order 7, device type 84), then the configuration-file
// blocks. Later calls do nothing.
void RegisterDelvan();

} // namespace Vek
