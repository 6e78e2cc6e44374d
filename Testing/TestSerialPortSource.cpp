/*
 * Stands in for the system's port list and its change notifications. Plug and Unplug edit the list
 * under the mutex and then signal an eventfd; a watcher waits on the descriptor from OpenMonitor,
 * drains it with ReadMonitor and asks ListPorts.
 */
#include "Testing/TestSerialPortSource.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek::Testing {

TTestSerialPortSource::TTestSerialPortSource(bool failing) : FEvent(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), FFailing(failing)
{
}

TTestSerialPortSource::~TTestSerialPortSource()
{
    if (FEvent >= 0) ::close(FEvent);
}

void TTestSerialPortSource::Plug(const std::string& path)
{
    {
        std::lock_guard lock(FMutex);
        FPaths.push_back(path);
    }
    // Signalled after the change, so a woken watcher finds the new list.
    Touch();
}

void TTestSerialPortSource::Unplug(const std::string& path)
{
    {
        std::lock_guard lock(FMutex);
        std::erase(FPaths, path);
    }
    Touch();
}

void TTestSerialPortSource::Touch()
{
    // An eventfd adds up 8-byte values, so several touches before a read merge into one wake-up.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(FEvent, &one, sizeof one);
}

int TTestSerialPortSource::OpenMonitor()
{
    if (FFailing) throw Exception("monitor unavailable");
    // The descriptor stays owned by this object, which closes it in its destructor.
    return FEvent;
}

bool TTestSerialPortSource::ReadMonitor()
{
    uint64_t value;
    [[maybe_unused]] const ssize_t n = ::read(FEvent, &value, sizeof value);
    return true;
}

std::vector<std::string> TTestSerialPortSource::ListPorts()
{
    std::lock_guard lock(FMutex);
    return FPaths;
}

} // namespace Vek::Testing
