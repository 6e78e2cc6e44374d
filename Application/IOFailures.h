#pragma once
// Failure kinds of device jobs beyond those every job can meet
// (TVfhCaDeviceIOFailure in Application/IOController.h), for the jobs and
// the panes that tell them.
#include <cstdint>

namespace Vek {

// A receiver outside setup mode refused the settings that need it.
// Code: 1 when something was written before the refusal, 0 when nothing was.
inline constexpr std::uint8_t vfhFailureNotInSetupMode = 7;

} // namespace Vek
