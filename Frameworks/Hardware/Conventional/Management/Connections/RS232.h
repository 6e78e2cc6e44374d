#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/SerialLine.h"

namespace Vek {

// Serial ports are addressed by a port number. The registry gives each device
// node (/dev/ttyUSB0, /dev/ttyACM0, /dev/ttyS0, a pseudo-terminal) a small
// number on first sight and keeps it for the process, so port numbers and port
// sets carry over; users see the node's name ("ttyUSB0").
class TVfhMcSerialPortRegistry {
public:
    static TVfhMcSerialPortRegistry& Instance();

    // The node's number, given on first sight (1, 2, ...).
    uint32_t NumberOf(const std::string& path);
    // Empty when the number was never given.
    std::string PathOf(uint32_t number) const;
    // What the user sees for the port: the node's name.
    std::string DisplayName(uint32_t number) const;

private:
    mutable std::mutex FMutex;
    std::map<uint32_t, std::string> FPaths;
    std::map<std::string, uint32_t> FNumbers;
};

// A port on a serial line. Reading and writing never block the worker: the
// completions run there.
class TVfhMcPortRS232 : public TVfhMcPort {
    VEK_CLASS_IN(TVfhMcPortRS232, TVfhMcPort, "Vek.Hardware.Management.Connections.RS232")
public:
    TVfhMcPortRS232(TVfhMcManager* manager, uint32_t comNumber, uint32_t baudRate);
    ~TVfhMcPortRS232() override;

    uint32_t ComNumber() const noexcept { return FComNumber; }
    uint32_t BaudRate() const noexcept { return FBaudRate; }
    // A partly received frame is dropped after the line stayed silent this long.
    std::chrono::milliseconds SilenceLimit() const noexcept;

protected:
    void Open() override;
    void Close() override;
    void Send(const uint8_t* frame, uint32_t length, TVfhMcConnectionLocal* connection) override;
    bool ReleasesMediumAfterSend() const override { return false; }

private:
    struct TIo;
    void StartRead();
    void WatchSilence();

    uint32_t FBaudRate;
    uint32_t FComNumber;
    TVfhSerialLineSettings FSaved;
    std::unique_ptr<TIo> FIo;
};

class TVfhMcConnectionRS232 : public TVfhMcConnectionLocal {
    VEK_CLASS_IN(TVfhMcConnectionRS232, TVfhMcConnectionLocal, "Vek.Hardware.Management.Connections.RS232")
public:
    // Reply time-out 1000 ms; may transmit from the start.
    TVfhMcConnectionRS232(TVfhMcPortRS232* port, TVfhMcDevice* device, TVfhMcProtocolTransport* transport,
                          TVfhMcProtocolCommand* command, uint32_t watchdogMs)
        : TVfhMcConnectionLocal(port, device, transport, command, watchdogMs, 1000, true) {}
    bool IsNetworkLink() const override { return false; }
};

} // namespace Vek
