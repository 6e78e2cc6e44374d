#pragma once
// The device pane of the Ambrel control panel, device type 97 (unit
// Vek.Hardware.CaAmbrel.Presentation.So): the shared panel pane over the
// Ambrel catalogue, layouts, model, navigation, jobs and image; a remote
// configuration carries no user records.
#include <cstdint>

#include "CaAmbrel/Presentation/Controller.h"
#include "Native/Ambrel/Application/Ambrel.h"
#include "Presentation/So/CaPanelPane.h"

namespace Vek {

// Stores the family's default layouts and unit-list views (in one transaction
// of the client).
void VfhAmbrelDefineLayouts(TVfcStorageAbstractClient& client);

// The family's part of the shared pane; its image and jobs are CaAmbrel/IO.h's.
struct TVfhSoCaAmbrelPaneData {
    using Panel = TVfhAmbrel;
    using Controller = TVfhSoCaAmbrelController;
    static constexpr std::size_t ImageSize = 2673;
    // The 294 bytes of user records, zero in a remote configuration: it never
    // carries the panel's codes.
    static const TVfhSoCaImageRange RemoteBlank;
    static const TVfhSoCaPanelIO<TVfhAmbrel> IO;
    static constexpr auto RegisterMetadata = &RegisterAmbrelMetadata;
    static constexpr auto DefineLayouts = &VfhAmbrelDefineLayouts;
};

class TVfhSoCaAmbrelPane : public TVfhSoCaPanelPaneT<TVfhSoCaAmbrelPaneData> {
    VEK_CLASS_IN(TVfhSoCaAmbrelPane, TVfhSoCaDevicePane, "Vek.Hardware.CaAmbrel.Presentation.So")
public:
    TVfhSoCaAmbrelPane(TVpsApplication& application, std::uint8_t channel);
};

// Start-up registration of the model, input/output and the pane (a control
// panel, order 2, device type 97). Later calls do nothing.
void RegisterAmbrelPane();

// Every start-up registration of the Ambrel family: model, input/output, the
// pane, then the configuration-file blocks. Later calls do nothing.
void RegisterAmbrel();

} // namespace Vek
