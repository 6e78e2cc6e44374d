#pragma once
// Whether a pane's job has started, heard from the pane's own state changes
// rather than looked for: on a loaded machine the test's thread may not run
// again until a short job has started and ended, and a look for the busy
// state then finds none though the job ran.
#include "Presentation/So/CaDevicePanes.h"

namespace Vek::Testing {

struct TPaneJobHeard {
    TVfhSoCaDevicePane& Pane;
    bool Started = false;

    explicit TPaneJobHeard(TVfhSoCaDevicePane& pane) : Pane(pane) { Pane.AddChangedHandler(Handler()); }
    ~TPaneJobHeard() { Pane.RemoveChangedHandler(Handler()); }
    TPaneJobHeard(const TPaneJobHeard&) = delete;
    TPaneJobHeard& operator=(const TPaneJobHeard&) = delete;

    void On(TVfhSoCaDevicePane* pane, std::uint8_t kind)
    {
        if (kind == TVfhSoCaDevicePane::vfhPaneChangedState && (pane->StateFlags() & TVfhSoCaDevicePane::StateBusy))
            Started = true;
    }
    TVfhSoCaDevicePaneChangedEvent Handler() { return TVfhSoCaDevicePaneChangedEvent::Bind<&TPaneJobHeard::On>(this); }
};

} // namespace Vek::Testing
