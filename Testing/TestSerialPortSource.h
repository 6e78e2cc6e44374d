#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "Application/IOSerialPorts.h"

namespace Vek::Testing {

// A port source for the serial-port scanner that the test plugs lines into
// and out of; each change wakes the scanner's watcher as a system
// notification would. A source made with `failing` cannot watch.
class TTestSerialPortSource : public TVfhCaSerialPortSource {
public:
    explicit TTestSerialPortSource(bool failing = false);
    ~TTestSerialPortSource() override;

    // Any thread.
    void Plug(const std::string& path);
    void Unplug(const std::string& path);
    // A change notification that does not touch the list.
    void Touch();

    int OpenMonitor() override;
    bool ReadMonitor() override;
    void CloseMonitor() noexcept override {}
    std::vector<std::string> ListPorts() override;

private:
    std::mutex FMutex;
    std::vector<std::string> FPaths;
    int FEvent = -1;
    bool FFailing;
};

} // namespace Vek::Testing
