#pragma once
// How many rounds the randomised and extreme roads run when no control says.
// Under the sanitizers a road costs several times what it costs optimised,
// and what that build looks for (a memory fault on the road) shows on the
// first round as on the tenth: it walks every family's roads once (one seed a
// base, with the seeds that once found a fault, and one round of extremes),
// while the optimised build runs the longer default rounds. The controls
// (VEK_PANEL_ROUND_TRIP_SEEDS, VEK_EXTREMES_ROUNDS, ...) set the rounds in
// either build.
#include <cstdint>

#include "Testing/RandomPaneConfiguration.h"

namespace Vek::Testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kInstrumentedRoads = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kInstrumentedRoads = true;
#else
inline constexpr bool kInstrumentedRoads = false;
#endif
#else
inline constexpr bool kInstrumentedRoads = false;
#endif

// The control's value where it is set, else the build's default.
inline std::int64_t RoadRounds(const char* control, std::int64_t optimised, std::int64_t instrumented)
{
    return RandomRoadEnvironment(control, kInstrumentedRoads ? instrumented : optimised);
}

} // namespace Vek::Testing
