#pragma once
// A fully populated Ambrel configuration, for benchmarks, fuzz seeds and
// round trips: every module class, all 10 zones (the radio zones 3 to 10 of
// two radio expanders), 32 radio sensors, 16 key fobs with their keys, all 21
// users with control lists, every phone number, and outputs 1 to 14 of every
// reaction type.
#include "Native/Ambrel/Application/Ambrel.h"
#include "Testing/PanelSample.h"

namespace Vek::AmbrelSample {

// Inside an open transaction of the client, over a new panel.
inline void Fill(TVfcStorageAbstractClient* client, TVfhAmbrel* panel)
{
    PanelSample::Fill<TVfhAmbrelTraits>(client, panel);
}

} // namespace Vek::AmbrelSample
