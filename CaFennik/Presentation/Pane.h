#pragma once
// The device pane of the Fennik wireless control panel, device type 144
// (unit Vek.Hardware.CaFennik.Presentation.So): the radio panels' pane over
// the Fennik catalogue, layouts, model, navigation, jobs and 2244-byte image;
// cards presented while registering go to users, and deleting a radio device
// ends the registration.
#include <cstddef>
#include <cstdint>
#include <span>

#include "CaFennik/Presentation/Controller.h"
#include "Native/Fennik/Application/Fennik.h"
#include "Presentation/So/CaWirelessPane.h"

namespace Vek {

// The family's part of the shared pane; its image and jobs are CaFennik/IO.h's.
struct TVfhSoCaFennikPaneData {
    using Panel = TVfhFennik;
    using Controller = TVfhSoCaFennikController;
    using User = TVfhFennikUser;
    using Expansion = TVfhFennikExpansion;
    static constexpr std::size_t ImageSize = 2244;
    static const TVfhSoCaPanelIO<TVfhFennik> IO;
    static constexpr auto RegisterMetadata = &RegisterFennikMetadata;
    static void DefineLayouts(TVfcStorageAbstractClient& client);
};

class TVfhSoCaFennikPane : public TVfhSoCaWirelessPaneT<TVfhSoCaFennikPaneData> {
    VEK_CLASS_IN(TVfhSoCaFennikPane, TVfhSoCaDevicePane, "Vek.Hardware.CaFennik.Presentation.So")
public:
    TVfhSoCaFennikPane(TVpsApplication& application, std::uint8_t channel);
};

// Start-up registration of the model and the pane (a control panel, order 8,
// device type 144). Later calls do nothing.
void RegisterFennikPane();

// Every start-up registration of the Fennik family: model, the pane, then
// the configuration-file blocks. Later calls do nothing.
void RegisterFennik();

} // namespace Vek
