#pragma once
// What the Cordane image generator and parser share: selecting the model's
// objects from the store, the unit's assertion, and the Cordane image as the
// shared generator and parser see it.
#include "Application/PanelImageIO.h"
#include "CaCordane/Memorymap.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek::VfhCordaneIO {

inline constexpr const char* Unit = "Vek.Hardware.CaCordane.IO";

// The unit's own checks name the unit and the line.
#define VFH_CORDANE_CHECK(cond) VFH_PANEL_IO_CHECK(::Vek::VfhCordaneIO::Unit, cond)

using VfhPanelIO::Select;
using VfhPanelIO::SelectById;

// The Cordane image: the shared regions plus the telephone line, the
// schedule, the holidays and the groups' automatic arming, written and read
// through the hooks below; the switches keep the writing Cordane panels have
// always had.
struct TCordaneImage {
    static constexpr const char* Unit = VfhCordaneIO::Unit;
    static constexpr const char* LogName = "Cordane memory image";
    static constexpr std::uint32_t ImageSize = VfhCordaneImage::ImageSize;
    static constexpr std::string_view ResourceName = VfhCordaneImage::ResourceName;
    static constexpr const VfhPanelImage::TPanelImageMap& Map = VfhCordaneImage::Map;
    // GSM/GPRS module k is written to communicator block k, where it is read
    // from: taken by order, module 2 alone went to block 1 and lost its settings.
    static constexpr bool KeepsAbsentUsers = true;

    static bool KeyActionStored(std::uint8_t action) noexcept { return VfhCordaneImage::KeyActionStored(action); }
    static std::uint8_t KeyActionFromCode(std::uint8_t code) noexcept
    {
        return VfhCordaneImage::KeyActionFromCode(code);
    }

    // Generator hooks (IOGenerator.cpp).
    static void WriteGroup(TVfhCordaneGroup* group, std::uint32_t n, const TVfhImageWriter& image);
    static void WritePhoneNumbers(TVfcStorageAbstractClient* client, TVfhCordane* panel, const TVfhImageWriter& image);
    static void WriteFamily(TVfcStorageAbstractClient* client, TVfhCordane* panel, const TVfhImageWriter& image);

    // Parser switches and hooks (IOParser.cpp).
    static constexpr bool RadioBySetters = true;
    static constexpr bool SkipsMissingOutputs = true;
    static void ReadGroup(TVfhCordaneGroup* group, std::uint32_t n, const TVfhImageReader& image);
    template <class Parser>
    static void ReadPhoneNumbers(Parser& parser);
    static void ReadFamily(TVfcStorageAbstractClient* client, TVfhCordane* panel, const TVfhImageReader& image);
};

} // namespace Vek::VfhCordaneIO
