#pragma once
// The device pane of the Gravet wireless control panel, device type 148
// (unit Vek.Hardware.CaGravet.Presentation): the radio panels' pane over
// the Gravet catalogue, layouts, model, navigation, jobs and 3685-byte image;
// cards presented while registering go to users, and deleting a radio device
// ends the registration.
#include <cstddef>
#include <cstdint>
#include <span>

#include "CaGravet/Presentation/Controller.h"
#include "Native/Gravet/Application/Gravet.h"
#include "Presentation/So/CaWirelessPane.h"

namespace Vek {

// The family's part of the shared pane; its image and jobs are CaGravet/IO.h's.
struct TVfhSoCaGravetPaneData {
    using Panel = TVfhGravet;
    using Controller = TVfhSoCaGravetController;
    using User = TVfhGravetUser;
    using Expansion = TVfhGravetExpansion;
    static constexpr std::size_t ImageSize = 3685;
    static const TVfhSoCaPanelIO<TVfhGravet> IO;
    static constexpr auto RegisterMetadata = &RegisterGravetMetadata;
    static void DefineLayouts(TVfcStorageAbstractClient& client);
};

class TVfhSoCaGravetPane : public TVfhSoCaWirelessPaneT<TVfhSoCaGravetPaneData> {
    VEK_CLASS_IN(TVfhSoCaGravetPane, TVfhSoCaDevicePane, "Vek.Hardware.CaGravet.Presentation")
public:
    TVfhSoCaGravetPane(TVpsApplication& application, std::uint8_t channel);
};

// Start-up registration of the model and the pane (a control panel, order 9,
// device type 148). Later calls do nothing.
void RegisterGravetPane();

// Every start-up registration of the Gravet family: model, the pane, then
// the configuration-file blocks. Later calls do nothing.
void RegisterGravet();

} // namespace Vek
