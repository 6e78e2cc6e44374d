#pragma once
// The one-time step that fills a pane's store with its state objects (unit
// Vek.Hardware.Application.Setups.States).
#include "Frameworks/Application/Setups/Setups.h"

namespace Vek {

// Adds the 22 state objects, each with its icon, through the storage client
// that is the setup's context (inside the caller's transaction). A state's
// icon resource that the program has not registered leaves that icon empty.
class TVfhSetupStates : public TVfaSetupItem {
    VEK_CLASS_IN(TVfhSetupStates, TVfaSetupItem, "Vek.Hardware.Application.Setups.States")
public:
    void Execute() override;
};

} // namespace Vek
