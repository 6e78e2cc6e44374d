#pragma once
// The device types "Новый" offers, in its order: the tests that go over every
// family take them from here, and one test keeps the list in step with the
// window.
#include <cstdint>

namespace Vek::Testing {

inline constexpr std::uint16_t Offered[] = {37, 261, 263, 264, 262, 97, 265, 85, 81, 84, 144, 148, 48, 147, 770};

} // namespace Vek::Testing
