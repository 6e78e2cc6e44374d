#include "Application/Files/PanelOrigin.h"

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

void VfhRegisterPanelOriginBlock(std::uint16_t deviceType)
{
    TVfhCaFile::RegisterBlock<TVfhCaFileBlockPanelOrigin>(TVfhCaFileBlockPanelOrigin::BlockId, deviceType, 1);
}

} // namespace Vek
