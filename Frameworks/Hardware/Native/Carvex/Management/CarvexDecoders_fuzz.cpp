// Feeds arbitrary bytes to the receiver's decoders of device bytes: log
// replies of both forms, event records, state replies, call statistics and
// bridge settings. Byte 0 picks the decoder, the rest is the input, copied to
// exactly its length so that the sanitizers catch any read past it.
#include "Frameworks/Hardware/Native/Carvex/Management/Classes.h"
#include "Frameworks/Hardware/Native/Carvex/Management/Tasks.h"
#include "Testing/FuzzEntry.h"

using namespace Vek;

VEK_FUZZ_ENTRY(CarvexDecoders_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096) return 0;
    const std::vector<uint8_t> message(data + 1, data + size);
    const uint8_t* m = message.data();
    const uint32_t n = uint32_t(message.size());
    switch (data[0] % 6) {
    case 0:
    case 1: {
        // Replies 0x94 (20-byte records) and 0xDC (27-byte records).
        TVfhNativeMcLogRecords records;
        uint32_t count = 0;
        TVfhCarvexMcTaskLogGet::DecodeRecords(m, n, data[0] % 6, (data[0] & 0x80) != 0, records, count);
        break;
    }
    case 2: {
        if (n < 20) break;
        TVfhNativeMcLogRecord record;
        TVfhCarvexMcProtocol::DecodeEventRecord(m, record, nullptr, false);
        TVfhCarvexMcProtocol::DecodeEventRecord(m, record, nullptr, true);
        break;
    }
    case 3: {
        auto states = TVfhNativeMcSourceStateArray::InitCapacity16();
        TVfhCarvexMcProtocol::DecodeStateReply(m, n, VfhCarvexSelf, states);
        TVfhCarvexMcProtocol::DecodeStateReply(m, n, uint8_t(data[0] >> 3), states);
        break;
    }
    case 4: {
        if (n < 16) break;
        TVfhCarvexMcCallStatisticsRecord record;
        TVfhCarvexMcProtocol::DecodeCallStatistics(m, record);
        break;
    }
    default: {
        TVfhCarvexBridgeSettings settings;
        DecodeBridgeSettings(settings, m, n, [](const std::string&, uint8_t) {});
        break;
    }
    }
    return 0;
}
