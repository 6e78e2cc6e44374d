/*
 * Saves in a configuration file which panel the configuration came from and that panel's memory
 * image, and restores both onto the device on reading. The origin is a run of fixed fields, and a
 * panel type that differs from the device's makes the read throw. The image travels with one bit
 * per byte that marks the unknown bytes. Its second version is the first version's body followed
 * by a CRC, so both share one writer and one parser. A bad image doesn't stop the load: it is
 * logged, the device is marked as having a damaged base, and the status text later reports it.
 */
#include "Application/Files/PanelOrigin.h"

#include <string>
#include <vector>

#include "Frameworks/Core/Rtl/Crc.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/Devices.h"

namespace Vek {

void TVfhCaFileBlockPanelOrigin::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    const TVfhPanelIdentity* origin = VfhDeviceOrigin(&GetDevice());
    // The flag comes first and the other fields follow even without an origin, so the reader can
    // take the same fields in the same order every time.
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
    // When the flag was false the fields read above are ignored and null is passed.
    VfhSetDeviceOrigin(&GetDevice(), known ? &origin : nullptr);
}

namespace {

std::uint32_t Le32(std::span<const std::uint8_t> bytes)
{
    // The lowest byte comes first: 78 56 34 12 gives 0x12345678. The caller must have checked that
    // four bytes are there.
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes)
{
    return TVfcHashCrc32::Instance().Checksum(bytes.data(), std::uint32_t(bytes.size()));
}

// The body of version 1 for the device's base.
TVfhCaFileBytes BaseBody(const TVfhNativeDevice& device)
{
    TVfhCaFileBytes body;
    size_t position = 0;
    std::vector<std::uint8_t> unknown;
    const std::vector<std::uint8_t> image = VfhDeviceBaseForFile(&device, unknown);
    // An empty image is stored as this size alone, with no image bytes and no bits.
    TVfhCaFileBlock::WriteInteger(body, position, std::int32_t(image.size()));
    if (!image.empty()) {
        TVfhCaFileBlock::WriteBytes(body, position, image.data(), image.size());
        std::vector<std::uint8_t> bits((image.size() + 7) / 8, 0);
        // Bit i % 8 of byte i / 8 stands for image byte i. In a 10-byte image the mask takes 2
        // bytes, and an unknown byte 9 sets bit 1 of the second.
        for (std::size_t i = 0; i < unknown.size(); ++i)
            if (unknown[i]) bits[i / 8] |= std::uint8_t(1u << (i % 8));
        TVfhCaFileBlock::WriteBytes(body, position, bits.data(), bits.size());
    }
    // Callers take the size of this buffer as the body's length and compute the CRC over all of
    // it, so it must end where writing ended.
    body.resize(position);
    return body;
}

// The block's body as its length gives it; the read goes on after it
// whatever the body holds.
std::span<const std::uint8_t> BodyOf(const TVfhCaFileBytes& bytes, size_t& position, size_t length)
{
    // This is a view, not a copy, so it is valid only as long as the file's bytes are.
    const std::span<const std::uint8_t> body(bytes.data() + position, length);
    position += length;
    return body;
}

} // namespace

void TVfhCaFileBlockPanelBase::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    const TVfhCaFileBytes body = BaseBody(GetDevice());
    WriteBytes(buffer, position, body.data(), body.size());
}

void TVfhCaFileBlockPanelBase::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length)
{
    // The result is not used: a dropped image leaves the rest of the file to be read.
    ReadBase(BodyOf(bytes, position, length));
}

// Returns true when the base was set, an empty one included, and false when the body was dropped.
// The device gets the image only after every check has passed, never part of it.
bool TVfhCaFileBlockPanelBase::ReadBase(std::span<const std::uint8_t> body)
{
    TVfhNativeDevice& device = GetDevice();
    auto dropped = [&](const char* why) {
        LogMessage(2, std::string("The configuration file's panel image is dropped: ") + why);
        VfhDeviceBaseDamaged(&device);
        return false;
    };
    if (body.size() < 4) return dropped("no size");
    const std::int32_t size = std::int32_t(Le32(body));
    // The range is checked before the size is used in any sum or subspan below.
    if (size < 0 || size > MaxImage) return dropped("a size no panel has");
    if (size == 0) {
        if (body.size() != 4) return dropped("bytes after an empty image");
        VfhSetDeviceBase(&device, {}, {});
        return true;
    }
    const size_t bitBytes = (size_t(size) + 7) / 8;
    // The length must match exactly: a size of 10 needs 4 + 10 + 2 = 16 bytes.
    if (body.size() != 4 + size_t(size) + bitBytes) return dropped("a length its size does not give");
    // An image of another size is no image of this panel type.
    const std::uint32_t memory = device.Descriptor ? device.Descriptor->GetMemorySize() : 0;
    // Without a descriptor the memory size is 0 and this comparison is skipped.
    if (memory != 0 && std::uint32_t(size) != memory) return dropped("an image of another size than the panel's");
    const auto image = body.subspan(4, size_t(size));
    const auto bits = body.subspan(4 + size_t(size), bitBytes);
    std::vector<std::uint8_t> unknown(image.size(), 0);
    for (std::size_t i = 0; i < unknown.size(); ++i) unknown[i] = (bits[i / 8] >> (i % 8)) & 1;
    // Bits past the image's last byte are always written 0.
    if (size % 8 != 0 && (bits.back() >> (size % 8)) != 0) return dropped("bits past the image");
    VfhSetDeviceBase(&device, image, unknown);
    return true;
}

void TVfhCaFileBlockPanelBase2::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    const TVfhCaFileBytes body = BaseBody(GetDevice());
    WriteBytes(buffer, position, body.data(), body.size());
    // The CRC covers the whole version 1 body: size, image and bits. The cast to signed keeps the
    // bit pattern, which the reader compares as unsigned.
    WriteInteger(buffer, position, std::int32_t(Crc32(body)));
}

void TVfhCaFileBlockPanelBase2::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length)
{
    const std::span<const std::uint8_t> body = BodyOf(bytes, position, length);
    // The length test must come first, since taking the last 4 bytes of a shorter span is
    // undefined.
    if (body.size() < 4 || Le32(body.last(4)) != Crc32(body.first(body.size() - 4))) {
        LogMessage(2, "The configuration file's panel image is dropped: its check value does not match");
        VfhDeviceBaseDamaged(&GetDevice());
        return;
    }
    ReadBase(body.first(body.size() - 4));
}

std::string VfhFileBaseStatus(const TVfhNativeDevice* device)
{
    // The text is empty when there is nothing to warn about: no device, no known origin, a base
    // already present, or a panel type with no layout.
    if (!device || !VfhDeviceOrigin(device) || VfhDeviceBase(device) || !VfhPanelLayoutOf(device->TypeId)) return {};
    // The technician is asked, over what the panel holds then.
    const char* const asked = ": перед записью будет показано, что она изменит на приборе";
    // Tells an image that was dropped on reading from one the file didn't hold.
    if (VfhDeviceBaseWasDamaged(device))
        return std::string("Образ прибора, из которого получена конфигурация, в файле повреждён и не прочитан") + asked;
    return std::string("Файл не содержит образа прибора, из которого получена конфигурация") + asked;
}

void VfhRegisterPanelOriginBlock(std::uint16_t deviceType, const TVfhPanelLayout* layout)
{
    TVfhCaFile::RegisterBlock<TVfhCaFileBlockPanelOrigin>(TVfhCaFileBlockPanelOrigin::BlockId, deviceType, 1);
    // A type without a layout gets the origin block only.
    if (!layout) return;
    VfhRegisterPanelLayout(deviceType, layout);
    TVfhCaFile::RegisterBlock<TVfhCaFileBlockPanelBase>(TVfhCaFileBlockPanelBase::BlockId, deviceType, 1);
    // Both versions are registered under the same block id, and the version number selects the
    // class. Version 1 stays registered so that bodies without a CRC can be read.
    TVfhCaFile::RegisterBlock<TVfhCaFileBlockPanelBase2>(TVfhCaFileBlockPanelBase::BlockId, deviceType, 2);
}

} // namespace Vek
