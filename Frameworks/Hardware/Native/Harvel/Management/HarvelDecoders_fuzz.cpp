// Feeds arbitrary bytes to the receiver's log reply and state block decoders.
// Byte 0 picks the decoder, the rest is the reply or block, copied to exactly
// its length so that the sanitizers catch any read past it.
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"

#include <cstdlib>
#include "Testing/FuzzEntry.h"

using namespace Vek;

VEK_FUZZ_ENTRY(HarvelDecoders_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096) return 0;
    const std::vector<uint8_t> message(data + 1, data + size);
    const uint8_t* m = message.data();
    const uint32_t n = uint32_t(message.size());
    auto states = TVfhNativeMcSourceStateArray::InitCapacity16();
    switch (data[0] % 6) {
    case 0: {
        TVfhNativeMcLogRecords records;
        bool more = false;
        uint32_t next = 0;
        // Seven-byte records fill the reply after its 9-byte head, or it is refused.
        if (TVfhHarvelMcProtocol::ParseHarvelLogReply(m, n, records, more, next) && records.size() * 7 + 9 != n &&
            !records.empty())
            std::abort();
        break;
    }
    case 1: TVfhHarvelMcProtocol::DecodeStateZones(m, n, states); break;
    case 2: TVfhHarvelMcProtocol::DecodeStateGroups(m, n, states); break;
    case 3: TVfhHarvelMcProtocol::DecodeStateOutputs(m, n, states); break;
    case 4: TVfhHarvelMcProtocol::DecodeStateSignal(m, n, states); break;
    default: TVfhHarvelMcProtocol::DecodeStatePower(m, n, states); break;
    }
    return 0;
}
