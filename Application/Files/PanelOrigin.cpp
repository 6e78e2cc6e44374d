#include "Application/Files/PanelOrigin.h"

#include <vector>

#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/Devices.h"

namespace Vek {

void TVfhCaFileBlockPanelOrigin::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    const TVfhPanelIdentity* origin = VfhDeviceOrigin(&GetDevice());
    WriteBoolean(buffer, position, origin != nullptr);
    WriteWord(buffer, position, origin ? origin->TypeId : 0);
    WriteWord(buffer, position, origin ? origin->FirmwareVersion : 0);
    WriteMacAddressOrAllOnes(buffer, position, origin ? origin->Serial : std::string());
}

void TVfhCaFileBlockPanelOrigin::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t)
{
    const bool known = ReadBoolean(bytes, position);
    TVfhPanelIdentity origin;
    origin.TypeId = ReadWord(bytes, position);
    origin.FirmwareVersion = ReadWord(bytes, position);
    std::string serial = ReadMacAddress(bytes, position);
    // Six bytes of all ones are no serial: the panel reported none.
    if (serial != "FF:FF:FF:FF:FF:FF") origin.Serial = std::move(serial);
    // A configuration of one type never came from a panel of another.
    if (known && origin.TypeId != GetDevice().TypeId) throw EVfhCaFileUnknownFormat();
    VfhSetDeviceOrigin(&GetDevice(), known ? &origin : nullptr);
}

void TVfhCaFileBlockPanelBase::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    std::vector<std::uint8_t> unknown;
    const std::vector<std::uint8_t> image = VfhDeviceBaseForFile(&GetDevice(), unknown);
    WriteInteger(buffer, position, std::int32_t(image.size()));
    if (image.empty()) return;
    WriteBytes(buffer, position, image.data(), image.size());
    std::vector<std::uint8_t> bits((image.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < unknown.size(); ++i)
        if (unknown[i]) bits[i / 8] |= std::uint8_t(1u << (i % 8));
    WriteBytes(buffer, position, bits.data(), bits.size());
}

void TVfhCaFileBlockPanelBase::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length)
{
    const size_t start = position;
    const std::int32_t size = ReadInteger(bytes, position);
    if (size < 0 || size > MaxImage) throw EVfhCaFileUnknownFormat();
    if (size == 0) {
        VfhSetDeviceBase(&GetDevice(), {}, {});
        return;
    }
    const size_t bitBytes = (size_t(size) + 7) / 8;
    if (length < position - start + size_t(size) + bitBytes) throw EVfhCaFileUnknownFormat();
    std::vector<std::uint8_t> image(static_cast<size_t>(size));
    ReadBytes(bytes, position, image.size(), image.data());
    std::vector<std::uint8_t> bits(bitBytes);
    ReadBytes(bytes, position, bits.size(), bits.data());
    std::vector<std::uint8_t> unknown(image.size(), 0);
    for (std::size_t i = 0; i < unknown.size(); ++i) unknown[i] = (bits[i / 8] >> (i % 8)) & 1;
    VfhSetDeviceBase(&GetDevice(), image, unknown);
}

void VfhRegisterPanelOriginBlock(std::uint16_t deviceType, const TVfhPanelLayout* layout)
{
    TVfhCaFile::RegisterBlock<TVfhCaFileBlockPanelOrigin>(TVfhCaFileBlockPanelOrigin::BlockId, deviceType, 1);
    if (!layout) return;
    VfhRegisterPanelLayout(deviceType, layout);
    TVfhCaFile::RegisterBlock<TVfhCaFileBlockPanelBase>(TVfhCaFileBlockPanelBase::BlockId, deviceType, 1);
}

} // namespace Vek
