#pragma once
// Serial lines the tests plug into (and out of) the host: a file stands for the
// line, and the port scanner must list (or drop) it before the test goes on.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "Application/IOScanner.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Testing/MainThreadPump.h"
#include "Testing/TempDir.h"
#include "Testing/TestSerialPortSource.h"

namespace Vek::Testing {

inline std::uint32_t PlugHostLine(TMainThreadPump& pump, const TempDir& lines, TTestSerialPortSource& source,
                                  TVfhCaDeviceIOSerialPortsScanner& scanner, const std::string& name)
{
    const std::string path = (lines.Path() / name).string();
    std::ofstream(path).put('\n');
    source.Plug(path);
    const std::uint32_t port = TVfhMcSerialPortRegistry::Instance().NumberOf(path);
    EXPECT_TRUE(pump.PumpUntil([&] { return scanner.Ports()[port]; }));
    return port;
}

inline void UnplugHostLine(TMainThreadPump& pump, const TempDir& lines, TTestSerialPortSource& source,
                           TVfhCaDeviceIOSerialPortsScanner& scanner, const std::string& name, std::uint32_t port)
{
    source.Unplug((lines.Path() / name).string());
    EXPECT_TRUE(pump.PumpUntil([&] { return !scanner.Ports()[port]; }));
}

} // namespace Vek::Testing
