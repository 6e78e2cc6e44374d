#pragma once
// The device pane of the Tesolin radio panel, device type 147 (unit
// Vek.Hardware.CaTesolin.Presentation.So): the radio panels' pane over the
// Tesolin catalogue, layouts, model, navigation, jobs and image.
#include <cstdint>

#include "CaTesolin/Presentation/Controller.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Presentation/So/CaWirelessPane.h"

namespace Vek {

// Stores the family's default layouts and unit-list views (in one transaction
// of the client).
void VfhTesolinDefineLayouts(TVfcStorageAbstractClient& client);

// The family's part of the shared pane; its image and jobs are CaTesolin/IO.h's.
struct TVfhSoCaTesolinPaneData {
    using Panel = TVfhTesolin;
    using Controller = TVfhSoCaTesolinController;
    using User = TVfhTesolinUser;
    using Expansion = TVfhTesolinExpansion;
    static constexpr std::size_t ImageSize = 12334;
    static const TVfhSoCaPanelIO<TVfhTesolin> IO;
    static constexpr auto RegisterMetadata = &RegisterTesolinMetadata;
    static constexpr auto DefineLayouts = &VfhTesolinDefineLayouts;
};

class TVfhSoCaTesolinPane : public TVfhSoCaWirelessPaneT<TVfhSoCaTesolinPaneData> {
    VEK_CLASS_IN(TVfhSoCaTesolinPane, TVfhSoCaDevicePane, "Vek.Hardware.CaTesolin.Presentation.So")
public:
    TVfhSoCaTesolinPane(TVpsApplication& application, std::uint8_t channel);
};

// Start-up registration of the model and the pane (a control panel, order
// 12, device type 147). Later calls do nothing.
void RegisterTesolinPane();

// Every start-up registration of the Tesolin family: model, the
// configuration-file blocks, then the pane. Later calls do nothing.
void RegisterTesolin();

} // namespace Vek
