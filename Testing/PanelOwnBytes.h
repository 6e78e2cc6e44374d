#pragma once
// What a panel holds beyond a configuration: the bytes no editor shows
// (module serials and firmware versions, reserved bytes, the codes a panel
// keeps hidden), as a panel that has served a while holds them, unlike the
// factory's.
//
// A panel seeded with the image of a new configuration holds the factory's
// bytes there, so a write that put the factory's bytes back over the panel's
// own would leave it as it was and pass unseen. ImageOverOwnBytes gives the
// image the pane's configuration makes over a panel whose every such byte is
// the factory's turned by a mark of its own (two panels seeded with two marks
// hold different bytes there, which a write from one to the other must not
// carry). The modules the configuration holds are present on that panel,
// with serials of the panel's own and a version (the one the configuration's
// module reports, else one of the panel's own): a module turned absent would
// have the write take the configuration's serial and version for a module
// new to the panel, and no check of a module's bytes would see the panel's.
// A family whose model holds its whole image has no such bytes: its image is
// the configuration's.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "CaAmbrel/Memorymap.h"
#include "CaCordane/Memorymap.h"
#include "CaDelvan/Memorymap.h"
#include "CaElvost/Memorymap.h"
#include "Native/Ambrel/Application/Ambrel.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/PaneImage.h"

namespace Vek::Testing {

// Where a family's image keeps its modules: tables of the shared module
// record (presence in byte 0, the serial's last five bytes, the version),
// presence a byte of 1 or, where `PresenceBit`, bit 0. None for a family
// whose modules keep no serial in the image.
struct TModuleRecords {
    std::vector<TVfhImageTable> Tables;
    bool PresenceBit = false;
};
inline TModuleRecords ModuleRecordsOf(std::uint16_t type)
{
    switch (type) {
    case TVfhCordaneTraits::PanelTypeId: return {{VfhCordaneImage::Map.Modules}};
    case TVfhDelvanTraits::PanelTypeId:
    case TVfhWendalTraits::PanelTypeId: return {{VfhDelvanImage::Map.Modules}};
    case TVfhAmbrelTraits::PanelTypeId: return {{VfhAmbrelImage::Map.Modules}};
    case TVfhElvostTraits::PanelTypeId: {
        using namespace VfhElvostImage;
        return {{Keypads, Relays, Transistors, WiredZoneModules, RadioExpanders, GsmModule, EthernetModule}, true};
    }
    default: return {};
    }
}

// The panel's own bytes under the configuration's image `made`: every byte
// turned by `mark`, but each module record `made` holds present stays so,
// with its serial turned and a version where `made` gives none.
inline std::vector<std::uint8_t> OwnBytesUnder(std::span<const std::uint8_t> made, std::uint16_t type,
                                               std::uint8_t mark)
{
    std::vector<std::uint8_t> own(made.begin(), made.end());
    for (std::uint8_t& b : own) b ^= mark;
    const TModuleRecords records = ModuleRecordsOf(type);
    namespace Record = VfhPanelImage::ModuleRecord;
    for (const TVfhImageTable& table : records.Tables)
        for (std::uint32_t n = 1; n <= table.Count; ++n) {
            const std::uint32_t at = table.Offset + (n - 1) * table.RecordSize;
            if (table.End() > made.size()) break;
            const bool present = records.PresenceBit ? (made[at] & 1) != 0 : made[at] == 1;
            if (!present) {
                std::copy(made.begin() + at, made.begin() + at + table.RecordSize, own.begin() + at);
                continue;
            }
            for (std::uint32_t i = 0; i < table.RecordSize; ++i)
                if (i < Record::Serial.Offset || i >= Record::Serial.End()) own[at + i] = made[at + i];
            const std::uint32_t version = at + Record::FirmwareVersion.Offset;
            if (made[version] == 0 && made[version + 1] == 0) {
                own[version] = 0x01;
                own[version + 1] = mark;
            }
        }
    return own;
}

inline std::vector<std::uint8_t> ImageOverOwnBytes(TVfhSoCaDevicePane& pane, std::uint8_t mark)
{
    TVfhNativeDevice* device = pane.Device();
    const TVfcByteDynArray made = TPaneImage::Of(pane);
    const std::vector<std::uint8_t> own = OwnBytesUnder(made, device->TypeId, mark);
    // The panel's own image as the base of the generation, as if the pane
    // had read it: what the configuration holds goes over it, the rest
    // stays. No line is involved; the pane holds no base and no origin after.
    TVfhPanelIdentity panel;
    panel.TypeId = device->TypeId;
    panel.Serial = "00:00:00:00:00:" + std::to_string(mark);
    panel.Connection = VfhNextConnectionNumber();
    VfhDevicePanelConnected(device, panel);
    VfhRememberDeviceImage(device, own);
    const TVfcByteDynArray image = TPaneImage::Of(pane);
    VfhDevicePanelDisconnected(device);
    VfhRememberDeviceImage(device, std::span<const std::uint8_t>());
    return {image.begin(), image.end()};
}

} // namespace Vek::Testing
