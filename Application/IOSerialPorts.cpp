#include "Application/IOSerialPorts.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <set>

#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

namespace {

std::string CanonicalPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The 8250 driver makes a ttyS node for every possible port; only those with
// a UART behind them are lines.
bool HasUart(const char* node)
{
    const int fd = ::open(node, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct serial_struct info {};
    const bool found = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return found;
}

std::vector<std::string> UdevPorts()
{
    std::vector<std::string> ports;
    udev* context = udev_new();
    if (!context) return ports;
    udev_enumerate* enumerate = udev_enumerate_new(context);
    if (enumerate && udev_enumerate_add_match_subsystem(enumerate, "tty") >= 0 &&
        udev_enumerate_scan_devices(enumerate) >= 0) {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
        {
            udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            if (!device) continue;
            const char* node = udev_device_get_devnode(device);
            const char* name = udev_device_get_sysname(device);
            // Virtual consoles and the like have no device behind them.
            const bool adapter = node && name && udev_device_get_parent(device);
            if (adapter && (std::string_view(name).substr(0, 4) != "ttyS" || HasUart(node))) ports.emplace_back(node);
            udev_device_unref(device);
        }
    }
    if (enumerate) udev_enumerate_unref(enumerate);
    udev_unref(context);
    return ports;
}

} // namespace

std::vector<std::string> VfhSerialPortsFromEnvironment()
{
    std::vector<std::string> paths;
    const char* value = std::getenv("VEK_SERIAL_PORTS");
    if (!value) return paths;
    std::string_view rest(value);
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view part = rest.substr(0, colon);
        if (!part.empty()) paths.emplace_back(part);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return paths;
}

struct TVfhCaSystemSerialPortSource::TMonitor {
    udev* Context = nullptr;
    udev_monitor* Monitor = nullptr;
};

TVfhCaSystemSerialPortSource::TVfhCaSystemSerialPortSource() = default;

TVfhCaSystemSerialPortSource::~TVfhCaSystemSerialPortSource() { CloseMonitor(); }

int TVfhCaSystemSerialPortSource::OpenMonitor()
{
    CloseMonitor();
    FMonitor = new TMonitor;
    FMonitor->Context = udev_new();
    if (!FMonitor->Context) throw Exception("Unable to open udev");
    FMonitor->Monitor = udev_monitor_new_from_netlink(FMonitor->Context, "udev");
    if (!FMonitor->Monitor || udev_monitor_filter_add_match_subsystem_devtype(FMonitor->Monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(FMonitor->Monitor) < 0)
        throw Exception("Unable to start udev monitoring of serial ports");
    const int fd = udev_monitor_get_fd(FMonitor->Monitor);
    if (fd < 0) throw Exception("Unable to start udev monitoring of serial ports");
    return fd;
}

void TVfhCaSystemSerialPortSource::ReadMonitor()
{
    if (!FMonitor || !FMonitor->Monitor) return;
    // Only the fact of a change matters: the list is read again whole.
    if (udev_device* device = udev_monitor_receive_device(FMonitor->Monitor)) udev_device_unref(device);
}

void TVfhCaSystemSerialPortSource::CloseMonitor() noexcept
{
    if (!FMonitor) return;
    if (FMonitor->Monitor) udev_monitor_unref(FMonitor->Monitor);
    if (FMonitor->Context) udev_unref(FMonitor->Context);
    delete FMonitor;
    FMonitor = nullptr;
}

std::vector<std::string> TVfhCaSystemSerialPortSource::ListPorts()
{
    std::vector<std::string> ports = UdevPorts();
    std::set<std::string> seen;
    for (const std::string& port : ports) seen.insert(CanonicalPath(port));
    // Lines udev does not announce: virtual lines, pseudo-terminals. A path
    // that does not exist now is no line now.
    for (const std::string& path : VfhSerialPortsFromEnvironment()) {
        const std::string canonical = CanonicalPath(path);
        if (canonical.empty() || !seen.insert(canonical).second) continue;
        ports.push_back(path);
    }
    return ports;
}

} // namespace Vek
