/*
 * Turns a device's memory image, mask and identity into one sealed block of bytes and back. Saving
 * lays out the plain block, digests everything from byte 20, stores the digest at byte 4 and then
 * enciphers the digested range with a vector taken from that digest. Reading undoes this in
 * Restore, which object creation and the type query share. The order is binding: the vector must
 * be known before the body can be enciphered or deciphered, so the digest itself stays in the
 * clear.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Gost.h"
#include "Frameworks/Core/Rtl/Md5.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Keys.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Vek {

namespace {

constexpr uint8_t kMagic[4] = {0xCC, 0x55, 0xBB, 0x77};
constexpr size_t kDigestAt = 4;
constexpr size_t kCipherAt = 20;
constexpr uint8_t kFormat = 1;

// Expects the start of the whole file, not of the digest. When writing, the digest must already be
// stored there.
TVfcGostIv VectorOf(const uint8_t* file)
{
    TVfcGostIv iv;
    std::memcpy(iv.data(), file + kDigestAt, iv.size());
    return iv;
}

// Checks the bytes and answers the deciphered copy, or an empty vector when
// they are no remote configuration image.
std::vector<uint8_t> Restore(std::span<const uint8_t> bytes)
{
    const size_t length = bytes.size();
    // A head alone is refused too. Together with the parity check below, the shortest length that
    // passes is 34 bytes: one image byte and one mask byte.
    if (length <= TVfhNativeMdRemoteEeprom::HeadSize) return {};
    // An odd remainder cannot hold an image and a mask of one length.
    if ((length - TVfhNativeMdRemoteEeprom::HeadSize) % 2 != 0) return {};
    // The cipher and the digest count in 32 bits.
    if (length - kCipherAt > std::numeric_limits<uint32_t>::max()) return {};
    if (!std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) return {};

    std::vector<uint8_t> plain(bytes.begin(), bytes.end());
    const uint32_t count = static_cast<uint32_t>(length - kCipherAt);
    // The digest lies before the deciphered range, so it survives this step and can be compared
    // below.
    VfhFileCipher().DecryptCfb(plain.data() + kCipherAt, count, VectorOf(plain.data()));
    TVfcMd5Digest digest;
    TVfcMd5Digest::Calculate(digest, plain.data() + kCipherAt, count);
    if (std::memcmp(digest.Bytes, plain.data() + kDigestAt, sizeof digest.Bytes) != 0) return {};
    return plain;
}

[[noreturn]] void RaiseUnknownFormat() { throw Exception("Неизвестный формат файла"); }

} // namespace

TVfhNativeMdRemoteEeprom::TVfhNativeMdRemoteEeprom(uint16_t deviceType, uint16_t account, const TSerial& serial,
                                                   std::span<const uint8_t> image, std::span<const uint8_t> mask)
{
    if (account == 0) throw Exception("Неправильное значение аккаунта");
    // A single non-zero byte is enough for a serial to count as present.
    const bool noSerial = std::all_of(serial.begin(), serial.end(), [](uint8_t b) { return b == 0; });
    if (deviceType == 0 || noSerial) throw Exception("Неправильное значение серийного номера");
    VFC_ASSERT(mask.empty() || mask.size() == image.size());
    FAccount = account;
    FImage.assign(image.begin(), image.end());
    FMask.assign(mask.begin(), mask.end());
    FSerial = serial;
    FDeviceType = deviceType;
}

TVfhNativeMdRemoteEeprom TVfhNativeMdRemoteEeprom::CreateFromBytes(std::span<const uint8_t> bytes)
{
    std::unique_ptr<TVfhNativeMdRemoteEeprom> read = TryCreateFromBytes(bytes);
    if (!read) RaiseUnknownFormat();
    return std::move(*read);
}

std::unique_ptr<TVfhNativeMdRemoteEeprom> TVfhNativeMdRemoteEeprom::TryCreateFromBytes(std::span<const uint8_t> bytes)
{
    const std::vector<uint8_t> plain = Restore(bytes);
    // An accepted file is longer than the head, so an empty result can only mean refusal.
    if (plain.empty()) return nullptr;
    // The default constructor is private, so std::make_unique could not call it. It runs none of
    // the public constructor's checks: type, account and serial are taken as stored.
    std::unique_ptr<TVfhNativeMdRemoteEeprom> result(new TVfhNativeMdRemoteEeprom());
    result->FDeviceType = LoadLE16(&plain[22]);
    result->FAccount = LoadLE16(&plain[24]);
    std::copy_n(&plain[26], result->FSerial.size(), result->FSerial.begin());
    // Restore has refused odd remainders, so the division is exact: 1184 bytes give n = 576, the
    // image at 32 to 607 and the mask at 608 to 1183.
    const size_t n = (plain.size() - HeadSize) / 2;
    result->FImage.assign(plain.begin() + HeadSize, plain.begin() + static_cast<ptrdiff_t>(HeadSize + n));
    result->FMask.assign(plain.begin() + static_cast<ptrdiff_t>(HeadSize + n), plain.end());
    return result;
}

bool TVfhNativeMdRemoteEeprom::ReadDeviceType(std::span<const uint8_t> bytes, uint16_t& deviceType)
{
    const std::vector<uint8_t> plain = Restore(bytes);
    deviceType = plain.empty() ? 0 : LoadLE16(&plain[22]);
    return !plain.empty();
}

void TVfhNativeMdRemoteEeprom::SaveToBytes(std::vector<uint8_t>& bytes) const
{
    const size_t n = FImage.size();
    // Keeps 32 + 2n within 32 bits, so the narrowing to count below loses nothing.
    VFC_ASSERT(n <= (std::numeric_limits<uint32_t>::max() - HeadSize) / 2);
    // Replaces whatever the caller's vector held; the zero fill also provides the reserved byte
    // 21.
    bytes.assign(HeadSize + 2 * n, 0);
    std::copy(std::begin(kMagic), std::end(kMagic), bytes.begin());
    bytes[20] = kFormat;
    StoreLE16(&bytes[22], FDeviceType);
    StoreLE16(&bytes[24], FAccount);
    std::copy(FSerial.begin(), FSerial.end(), bytes.begin() + 26);
    std::copy(FImage.begin(), FImage.end(), bytes.begin() + HeadSize);
    // The layout has no mark for an absent mask, so the image is written twice and reads back with
    // an explicit mask.
    const std::vector<uint8_t>& mask = FMask.empty() ? FImage : FMask;
    std::copy(mask.begin(), mask.end(), bytes.begin() + static_cast<ptrdiff_t>(HeadSize + n));

    const uint32_t count = static_cast<uint32_t>(bytes.size() - kCipherAt);
    TVfcMd5Digest digest;
    TVfcMd5Digest::Calculate(digest, bytes.data() + kCipherAt, count);
    std::memcpy(bytes.data() + kDigestAt, digest.Bytes, sizeof digest.Bytes);
    VfhFileCipher().EncryptCfb(bytes.data() + kCipherAt, count, VectorOf(bytes.data()));
}

std::vector<uint8_t> TVfhNativeMdRemoteEeprom::SaveToBytes() const
{
    std::vector<uint8_t> bytes;
    SaveToBytes(bytes);
    return bytes;
}

} // namespace Vek
