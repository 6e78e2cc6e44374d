#pragma once
// Where the serial-port scanner learns which serial lines the machine has and
// when that changes (unit Vek.Hardware.Application.IO). The program's source
// asks udev for the tty devices of USB and platform serial adapters and adds the
// lines named in the environment variable VEK_SERIAL_PORTS; tests put a source
// of their own in its place.
#include <mutex>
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
    // Watcher thread: takes what made the descriptor readable; answers
    // whether the list may have changed. Raises on failure.
    virtual bool ReadMonitor() = 0;
    // Watcher thread; also after a failed open.
    virtual void CloseMonitor() noexcept = 0;
    // Main thread: the device paths of the lines there are now.
    virtual std::vector<std::string> ListPorts() = 0;
};

// udev's tty devices that sit on a USB or platform serial adapter (ttyUSB*,
// ttyACM*, and ttyS* with a UART behind it), then the existing paths of
// VEK_SERIAL_PORTS that are no such device already. udev announces nothing
// of the latter (a socat link, a pseudo-terminal): their folders, and those
// of the nodes their links lead to, are watched instead, so that a path that
// goes or comes is read again like a udev line.
class TVfhCaSystemSerialPortSource : public TVfhCaSerialPortSource {
public:
    TVfhCaSystemSerialPortSource();
    ~TVfhCaSystemSerialPortSource() override;

    int OpenMonitor() override;
    bool ReadMonitor() override;
    void CloseMonitor() noexcept override;
    std::vector<std::string> ListPorts() override;

private:
    struct TMonitor;
    // Watches the folders the listed paths depend on (any thread; the
    // monitor is shared with the watcher thread under the lock).
    void WatchPathFolders(const std::vector<std::string>& paths);

    std::mutex FMutex;
    TMonitor* FMonitor = nullptr;
};

// The paths of VEK_SERIAL_PORTS (separated by ':'), empty entries dropped.
std::vector<std::string> VfhSerialPortsFromEnvironment();

} // namespace Vek
