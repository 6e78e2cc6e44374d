#pragma once
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T53.h"

namespace Vek {

// The bus transport of a device wired directly to the computer: the 0x53 frame
// with start byte 0x5B.

class TVfhT5BMcPacketParser : public TVfhT53McPacketParser {
    VEK_CLASS_IN(TVfhT5BMcPacketParser, TVfhT53McPacketParser, "Vek.Hardware.Native.Management.T5B")
public:
    using TVfhT53McPacketParser::TVfhT53McPacketParser;
    uint8_t GetStartByte() const override { return 0x5B; }
};

class TVfhT5BMcProtocol : public TVfhT53McProtocol {
    VEK_CLASS_IN(TVfhT5BMcProtocol, TVfhT53McProtocol, "Vek.Hardware.Native.Management.T5B")
public:
    using TVfhT53McProtocol::TVfhT53McProtocol;
    uint8_t GetStartByte() const override { return 0x5B; }
    const ClassInfo& GetPacketParserClass() const override { return TVfhT5BMcPacketParser::StaticClassInfo(); }
    std::unique_ptr<TVfhT53McPacketParser> CreatePacketParser(TVfcParserMhdf::TPacketHandler handler) const override
    {
        return std::make_unique<TVfhT5BMcPacketParser>(handler);
    }
};

} // namespace Vek
