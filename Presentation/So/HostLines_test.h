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

// The port registry numbers every path it meets for the life of the process,
// and the scanner offers the first 256: the lines keep one folder for the
// process, so that a repeated run (--gtest_repeat) plugs the same paths again.
inline const TempDir& HostLinesFolder()
{
    static const TempDir folder;
    return folder;
}

inline std::uint32_t PlugHostLine(TMainThreadPump& pump, TTestSerialPortSource& source,
                                  TVfhCaDeviceIOSerialPortsScanner& scanner, const std::string& name)
{
    const std::string path = (HostLinesFolder().Path() / name).string();
    std::ofstream(path).put('\n');
    source.Plug(path);
    const std::uint32_t port = TVfhMcSerialPortRegistry::Instance().NumberOf(path);
    EXPECT_TRUE(pump.PumpUntil([&] { return scanner.Ports()[port]; }));
    return port;
}

inline void UnplugHostLine(TMainThreadPump& pump, TTestSerialPortSource& source,
                           TVfhCaDeviceIOSerialPortsScanner& scanner, const std::string& name, std::uint32_t port)
{
    source.Unplug((HostLinesFolder().Path() / name).string());
    EXPECT_TRUE(pump.PumpUntil([&] { return !scanner.Ports()[port]; }));
}

} // namespace Vek::Testing
