#pragma once
// Where the serial-port scanner learns which serial lines the machine has and
// when that changes (unit Vek.Hardware.Application.IO). The program's source
// asks udev for the tty devices of USB and platform serial adapters and adds the
// lines named in the environment variable VEK_SERIAL_PORTS; tests put a source
// of their own in its place.
#include <string>
#include <vector>

namespace Vek {

class TVfhCaSerialPortSource {
public:
    virtual ~TVfhCaSerialPortSource() = default;

    // Watcher thread: starts watching for lines that appear or go; answers a
    // descriptor that turns readable when the list may have changed, or -1
    // when the source tells nothing of changes. Raises when watching fails.
    virtual int OpenMonitor() = 0;
    // Watcher thread: takes what made the descriptor readable. Raises on failure.
    virtual void ReadMonitor() = 0;
    // Watcher thread; also after a failed open.
    virtual void CloseMonitor() noexcept = 0;
    // Main thread: the device paths of the lines there are now.
    virtual std::vector<std::string> ListPorts() = 0;
};

// udev's tty devices that sit on a USB or platform serial adapter (ttyUSB*,
// ttyACM*, and ttyS* with a UART behind it), then the existing paths of
// VEK_SERIAL_PORTS that are no such device already.
class TVfhCaSystemSerialPortSource : public TVfhCaSerialPortSource {
public:
    TVfhCaSystemSerialPortSource();
    ~TVfhCaSystemSerialPortSource() override;

    int OpenMonitor() override;
    void ReadMonitor() override;
    void CloseMonitor() noexcept override;
    std::vector<std::string> ListPorts() override;

private:
    struct TMonitor;
    TMonitor* FMonitor = nullptr;
};

// The paths of VEK_SERIAL_PORTS (separated by ':'), empty entries dropped.
std::vector<std::string> VfhSerialPortsFromEnvironment();

} // namespace Vek
