#pragma once
// The device pane of the Wendal communicator panel, device type 262 (unit
// Vek.Hardware.CaWendal.Presentation.So): the family's catalogue, default
// layouts, panel model, navigation, jobs and memory-image hooks in the
// workbench's pane.
#include <cstdint>

#include "Native/Wendal/Application/Wendal.h"
#include "Presentation/So/CaPanelPane.h"

namespace Vek {

// Configuration ids of the unit-list views.
enum : std::int32_t {
    vfhWendalViewModules = 20300,
    vfhWendalViewOutputs = 20301,
    vfhWendalViewUsers = 20302,
    vfhWendalViewZones = 20303,
};

class TVfhSoCaWendalController : public TVfhSoCaPanelController {
public:
    // Folder kinds of the navigation tree: 2, 8, 10, 12-15, 18.
    static constexpr std::uint32_t NodeMask = 0x0004F504;
    static constexpr std::uint8_t SettingsKind = 18;

    // The Wendal kinds: folders, hidden lists and form rules.
    static const TVfhSoCaPanelKinds& Kinds();
    using TVfhSoCaPanelController::TVfhSoCaPanelController;
};

// Stores the family's default layouts and unit-list views (in one transaction
// of the client).
void VfhWendalDefineLayouts(TVfcStorageAbstractClient& client);

// The family's part of the shared pane; its image and jobs are CaWendal/IO.h's.
struct TVfhSoCaWendalPaneData {
    using Panel = TVfhWendal;
    using Controller = TVfhSoCaWendalController;
    static constexpr std::size_t ImageSize = 2728;
    static const TVfhSoCaImageRange RemoteBlank;  // the users' records
    static const TVfhSoCaPanelIO<TVfhWendal> IO;
    static constexpr auto RegisterMetadata = &RegisterWendalMetadata;
    static constexpr auto DefineLayouts = &VfhWendalDefineLayouts;
};

class TVfhSoCaWendalPane : public TVfhSoCaPanelPaneT<TVfhSoCaWendalPaneData> {
    VEK_CLASS_IN(TVfhSoCaWendalPane, TVfhSoCaDevicePane, "Vek.Hardware.CaWendal.Presentation.So")
public:
    TVfhSoCaWendalPane(TVpsApplication& application, std::uint8_t channel);
};

// The start-up registration of the model, input/output and the pane (a
// control panel, order 1, device type 262). Later calls do nothing.
void RegisterWendalPane();

// Every start-up registration of the Wendal family: the above, then its file
// blocks, so a pane is never offered without them. Later calls do nothing.
void RegisterWendal();

} // namespace Vek
