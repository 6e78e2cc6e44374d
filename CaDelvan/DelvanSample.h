#pragma once
// A fully populated Delvan configuration, for benchmarks and fuzz seeds:
// every module class, all 12 zones (the radio zones 5 to 12 of two radio
// expanders), 32 radio sensors, 16 key fobs with their keys, all 21 users
// with control lists, every phone number, and outputs 1 to 15 of every
// reaction type.
#include "Native/Delvan/Application/Delvan.h"
#include "Testing/PanelSample.h"

namespace Vek::DelvanSample {

using PanelSample::Serial;

// Inside an open transaction of the client, over a new panel.
inline void Fill(TVfcStorageAbstractClient* client, TVfhDelvan* panel)
{
    PanelSample::Fill<TVfhDelvanTraits>(client, panel);
}

} // namespace Vek::DelvanSample
