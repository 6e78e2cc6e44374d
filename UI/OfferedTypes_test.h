#pragma once
// The device types "Новый" offers, in its order: the tests that go over every
// family take them from here, and one test keeps the list in step with the
// window.
#include <cctype>
#include <cstdint>
#include <string>

#include "Native/Conventional/Application/Descriptors.h"

namespace Vek::Testing {

inline constexpr std::uint16_t Offered[] = {37, 261, 263, 264, 262, 97, 265, 85, 81, 84, 144, 148, 48, 147, 770};

// A test's name for a family's parameter: its model and its type.
struct TOfferedTypeName {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        std::string name;
        for (char c : std::string(GetDeviceDescriptor(info.param).GetModelName()))
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        return name + "_" + std::to_string(info.param);
    }
};

} // namespace Vek::Testing
