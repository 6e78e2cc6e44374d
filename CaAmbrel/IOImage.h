#pragma once
// What the Ambrel image generator and parser share.
#include <cstdint>
#include <string_view>

#include "Application/PanelImageIO.h"
#include "CaAmbrel/Memorymap.h"
#include "Native/Ambrel/Application/Ambrel.h"

namespace Vek::VfhAmbrelIO {

// The Ambrel image as the shared generator and parser see it; each of the two
// is instantiated over it in a unit of its own (IO.cpp, IOParser.cpp).
struct TAmbrelImage {
    static constexpr const char* Unit = "Vek.Hardware.CaAmbrel.IO";
    static constexpr const char* LogName = "Ambrel memory image";
    static constexpr std::uint32_t ImageSize = VfhAmbrelImage::ImageSize;
    static constexpr std::string_view ResourceName = VfhAmbrelImage::ResourceName;
    static constexpr const VfhPanelImage::TPanelImageMap& Map = VfhAmbrelImage::Map;
    static constexpr const VfhPanelImage::TPanelImageCodes& Codes = VfhAmbrelImage::Codes;
    // The panel takes its call-back records as the factory leaves them: an
    // absent number is five FF and a 00, a present one's type keeps its
    // high nibble ("Сервисный" is 02).
    static constexpr bool CallbackTypesKept = true;

    static bool KeyActionStored(std::uint8_t action) noexcept { return VfhAmbrelImage::KeyActionStored(action); }
    static std::uint8_t KeyActionFromCode(std::uint8_t code) noexcept
    {
        return VfhAmbrelImage::KeyActionFromCode(code);
    }
    static void WriteFamily(TVfcStorageAbstractClient*, TVfhAmbrel* panel, const TVfhImageWriter& image)
    {
        namespace A = VfhAmbrelImage::AmbrelHeader;
        image.Put(A::SystemAccountOnly, panel->SystemAccountOnly);
        if (auto* bridge = panel->Bridge) {
            // A protocol the panel does not know leaves its byte.
            if (bridge->Protocol <= 3)
                image.Set(A::BridgeProtocol, VfhAmbrelImage::BridgeProtocolToCode(bridge->Protocol));
            image.Set(A::BridgeHandshake, std::uint32_t(bridge->Handshake.ToInt64(TVfcDurationUnits::Seconds)));
        }
    }
    static void ReadFamily(TVfcStorageAbstractClient* client, TVfhAmbrel* panel, const TVfhImageReader& image)
    {
        namespace A = VfhAmbrelImage::AmbrelHeader;
        panel->SystemAccountOnly = image.Test(A::SystemAccountOnly);
        if (auto* bridge = panel->Bridge) {
            bridge->Protocol = VfhAmbrelImage::BridgeProtocolFromCode(std::uint8_t(image.Get(A::BridgeProtocol)));
            bridge->Handshake =
                MakeDuration(std::uint16_t(image.Get(A::BridgeHandshake)), TVfcDurationUnits::Seconds);
            client->UpdateInstance(bridge);
        }
        client->UpdateInstance(panel);
    }
};

} // namespace Vek::VfhAmbrelIO
