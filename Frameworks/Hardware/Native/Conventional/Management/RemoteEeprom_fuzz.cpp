// Reads arbitrary bytes as a remote configuration image. When bit 0 of byte 0
// is set the harness treats the rest as a plain file and digests and enciphers
// it the way a writer would, so that mutated lengths get past the digest gate.
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Md5.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Keys.h"

#include <cstdlib>
#include <cstring>
#include <vector>
#include "Testing/FuzzEntry.h"

namespace {

void Seal(std::vector<uint8_t>& f)
{
    if (f.size() < 20) return;
    const uint32_t count = static_cast<uint32_t>(f.size() - 20);
    Vek::TVfcMd5Digest digest;
    Vek::TVfcMd5Digest::Calculate(digest, f.data() + 20, count);
    std::memcpy(f.data() + 4, digest.Bytes, 16);
    Vek::TVfcGostIv iv;
    std::memcpy(iv.data(), f.data() + 4, 8);
    Vek::VfhFileCipher().EncryptCfb(f.data() + 20, count, iv);
}

} // namespace

VEK_FUZZ_ENTRY(RemoteEeprom_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    std::vector<uint8_t> file(data + 1, data + size);
    if (data[0] & 1) Seal(file);
    const std::vector<uint8_t> before = file;
    uint16_t type = 0xFFFF;
    const bool valid = Vek::TVfhNativeMdRemoteEeprom::ReadDeviceType(file, type);
    try {
        const auto read = Vek::TVfhNativeMdRemoteEeprom::CreateFromBytes(file);
        if (!valid || read.GetDeviceType() != type) abort();
        if (read.GetImage().size() != read.GetMask().size()) abort();
        if (32 + 2 * read.GetImage().size() != file.size()) abort();
    } catch (const Vek::Exception&) {
        if (valid || type != 0) abort();
    }
    if (file != before) abort(); // reading never touches the caller's bytes
    return 0;
}
