// Feeds arbitrary bytes to every decoder of device messages and replies of the
// command layer: state reports, announces, log replies and records of both
// forms, initial settings, user codes and descriptor bodies. Byte 0 picks the
// decoder, the rest is the message; the sanitizers catch any read past it.
#include "Frameworks/Hardware/Native/Gildoran/Management/Classes.h"

#include <cstdlib>
#include "Testing/FuzzEntry.h"

using namespace Vek;

VEK_FUZZ_ENTRY(Classes_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096) return 0;
    // A copy of exactly the message length, so that a read past it is caught.
    std::vector<uint8_t> message(data + 1, data + size);
    const uint8_t* m = message.data();
    const uint32_t n = uint32_t(message.size());
    switch (data[0] % 9) {
    case 0: {
        auto states = TVfhNativeMcSourceStateArray::InitCapacity16();
        TVfhGildoranMcProtocol::ParseStateReport(m, n, states, true);
        TVfhGildoranMcProtocol::ParseStateReport(m, n, states, false);
        break;
    }
    case 1: {
        TVfhNativeMcDeviceAnnouncement a;
        TVfhGildoranMcProtocol::ParseAnnounce(m, n, a);
        break;
    }
    case 2:
    case 3: {
        TVfhGildoranMcProtocol protocol;
        TVfhNativeMcLogRecords records;
        bool more = false;
        if (n > 0) message[0] = data[0] % 9 == 2 ? 0x75 : 0xC9;
        protocol.ParseLogReply(m, n, records, more, 1996);
        break;
    }
    case 4: {
        TVfhGildoranInitialSettings s;
        TVfhGildoranMcProtocol::DecodeInitialSettings(s, m, n, [](const std::string&, uint8_t) {});
        break;
    }
    case 5: {
        uint16_t code;
        TVfhGildoranMcProtocol::DecodeUserCode(m, n, code);
        break;
    }
    case 6: {
        TVfhNativeMcLogRecords records;
        TVfhGildoranMcProtocol::ParseLogRecords(m, n, records, 1996);
        break;
    }
    case 7: {
        // Only whole 11-byte records are decoded.
        TVfhNativeMcLogRecords records;
        TVfhGildoranMcProtocol::ParseLogRecords11(m, n, records, 1996);
        if (records.size() > n / 11) std::abort();
        break;
    }
    default: {
        // Every descriptor handed on lies inside the body.
        DecodeDescriptors(
            m, n, [](const std::string&, uint8_t) {},
            [](uint8_t tag, uint32_t) { return tag % 3 == 0 ? -1 : int(tag % 8); },
            [&](uint8_t, const uint8_t* p, uint32_t size) {
                if (p < m || p + size > m + n) std::abort();
            });
        break;
    }
    }
    return 0;
}
