#pragma once
#include "Frameworks/Core/Rtl/ClassInfo.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Vek {

// A remote configuration image (*.dlrc): a device's memory image with a mask
// of the bytes that matter, the device type, the account and the serial, for
// a device that is configured remotely.
//
// Layout (little-endian), n = image length:
//   0  magic CC 55 BB 77
//   4  MD5 of bytes 20 to the end, taken before enciphering
//  20  format (1), 21 reserved (0), 22 device type, 24 account, 26 serial (6)
//  32  image (n), then the mask (n)
// Bytes 20 to the end are enciphered with GOST 28147-89 in feedback mode under
// the files key, the first 8 digest bytes serving as vector.
class TVfhNativeMdRemoteEeprom : public TObject {
    VEK_CLASS_IN(TVfhNativeMdRemoteEeprom, TObject, "Vek.Hardware.Native.Management.RemoteEeprom")
public:
    using TSerial = std::array<uint8_t, 6>;

    static constexpr size_t HeadSize = 32;

    // Raises "Неправильное значение аккаунта" for account 0, else
    // "Неправильное значение серийного номера" for device type 0 or an all-zero
    // serial. An empty mask stands for the image itself; any other mask must be
    // as long as the image (assertion).
    TVfhNativeMdRemoteEeprom(uint16_t deviceType, uint16_t account, const TSerial& serial,
                             std::span<const uint8_t> image, std::span<const uint8_t> mask = {});

    // Checks and reads a file; a file that fails any check raises
    // "Неизвестный формат файла". The bytes themselves stay unchanged.
    static TVfhNativeMdRemoteEeprom CreateFromBytes(std::span<const uint8_t> bytes);

    // The same checks without making an object: false and type 0 when the file fails.
    static bool ReadDeviceType(std::span<const uint8_t> bytes, uint16_t& deviceType);
    // The file read once: nil when it fails the checks.
    static std::unique_ptr<TVfhNativeMdRemoteEeprom> TryCreateFromBytes(std::span<const uint8_t> bytes);

    void SaveToBytes(std::vector<uint8_t>& bytes) const;
    std::vector<uint8_t> SaveToBytes() const;

    uint16_t GetDeviceType() const noexcept { return FDeviceType; }
    uint16_t GetAccount() const noexcept { return FAccount; }
    const TSerial& GetSerial() const noexcept { return FSerial; }
    const std::vector<uint8_t>& GetImage() const noexcept { return FImage; }
    // Empty when the object was made without a mask.
    const std::vector<uint8_t>& GetMask() const noexcept { return FMask; }

private:
    TVfhNativeMdRemoteEeprom() = default;

    uint16_t FAccount = 0;
    std::vector<uint8_t> FImage;
    std::vector<uint8_t> FMask;
    TSerial FSerial{};
    uint16_t FDeviceType = 0;
};

} // namespace Vek
