#pragma once
#include <cstdint>

namespace Vek {

// What happened to an instance; every change report carries one.
enum TVfcInstanceState : std::uint8_t {
    vfcInstanceUnchanged = 0,
    vfcInstanceCreated = 1,
    vfcInstanceChanged = 2,
    vfcInstanceDestroyed = 3,
};

} // namespace Vek
