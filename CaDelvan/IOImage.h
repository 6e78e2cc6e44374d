#pragma once
// What the Delvan image generator and parser share.
#include <cstdint>
#include <string_view>

#include "Application/PanelImageIO.h"
#include "CaDelvan/Memorymap.h"
#include "Native/Delvan/Application/Delvan.h"

namespace Vek::VfhDelvanIO {

// The Delvan image as the shared generator and parser see it; each of the two
// is instantiated over it in a unit of its own (IO.cpp, IOParser.cpp).
struct TDelvanImage {
    static constexpr const char* Unit = "Vek.Hardware.CaDelvan.IO";
    static constexpr const char* LogName = "Delvan memory image";
    static constexpr std::uint32_t ImageSize = VfhDelvanImage::ImageSize;
    static constexpr std::string_view ResourceName = VfhDelvanImage::ResourceName;
    static constexpr const VfhPanelImage::TPanelImageMap& Map = VfhDelvanImage::Map;

    static bool KeyActionStored(std::uint8_t action) noexcept { return VfhDelvanImage::KeyActionStored(action); }
    static std::uint8_t KeyActionFromCode(std::uint8_t code) noexcept
    {
        return VfhDelvanImage::KeyActionFromCode(code);
    }
    static void WriteFamily(TVfcStorageAbstractClient*, TVfhDelvan* panel, const TVfhImageWriter& image)
    {
        namespace D = VfhDelvanImage::DelvanHeader;
        image.Set(D::CommunicatorMode, panel->CommunicatorMode ? D::CommunicatorModeOn : 0);
    }
    static void ReadFamily(TVfcStorageAbstractClient* client, TVfhDelvan* panel, const TVfhImageReader& image)
    {
        panel->CommunicatorMode = image.Get(VfhDelvanImage::DelvanHeader::CommunicatorMode) != 0;
        client->UpdateInstance(panel);
    }
};

} // namespace Vek::VfhDelvanIO
