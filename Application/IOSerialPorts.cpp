/*
 * Supplies the list of serial lines and one descriptor that becomes readable when the list may
 * have changed. ListPorts joins the tty devices udev knows with the paths of VEK_SERIAL_PORTS,
 * keeping one entry per node. OpenMonitor gathers udev events and inotify folder watches in an
 * epoll set; after a wake-up ReadMonitor takes the events and tells whether a new listing is due.
 * Listing also moves the folder watches to fit the paths as they are then. FMutex guards FMonitor,
 * as waiting and listing happen on different threads.
 */
#include "Application/IOSerialPorts.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/serial.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/LogSink.h"

namespace Vek {

namespace {

// Empty when the path doesn't exist or can't be resolved, which ListPorts takes as "no line now".
std::string CanonicalPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The 8250 driver makes a ttyS node for every possible port; only those with
// a UART behind them are lines.
bool HasUart(const char* node)
{
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the line from
    // becoming the controlling terminal.
    const int fd = ::open(node, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct serial_struct info {};
    const bool found = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return found;
}

// A failing udev call gives an empty list, not an exception, so the environment's lines are still
// offered.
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
            // The device may have gone since the scan.
            if (!device) continue;
            const char* node = udev_device_get_devnode(device);
            const char* name = udev_device_get_sysname(device);
            // Virtual consoles and the like have no device behind them.
            const bool adapter = node && name && udev_device_get_parent(device);
            // Only ttyS nodes are opened for the check; a ttyUSB0 is taken as it is. The node is
            // copied here because its text belongs to the device released next.
            if (adapter && (std::string_view(name).substr(0, 4) != "ttyS" || HasUart(node))) ports.emplace_back(node);
            udev_device_unref(device);
        }
    }
    if (enumerate) udev_enumerate_unref(enumerate);
    udev_unref(context);
    return ports;
}

} // namespace

// "/a::/b" gives "/a" and "/b": the second round finds an empty part and skips it.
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
        // Must leave before the next line: npos + 1 wraps to 0, so nothing would be removed and
        // the loop would not end.
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return paths;
}

namespace {

// The folder a path's entry lives in, and the entry's name; for a folder that
// is not there (yet), its nearest existing ancestor and the name below it.
std::pair<std::string, std::string> WatchPoint(const std::filesystem::path& path)
{
    std::filesystem::path entry = path.lexically_normal();
    if (entry.filename().empty()) entry = entry.parent_path();
    std::filesystem::path folder = entry.parent_path();
    std::error_code error;
    // With only /run existing, /run/x/y/tty0 climbs to folder /run and entry x. Once x appears,
    // the next listing moves the watch further down. A relative path can climb to an empty folder,
    // which means the current one.
    while (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        entry = folder;
        folder = folder.parent_path();
    }
    if (folder.empty()) folder = ".";
    return {folder.string(), entry.filename().string()};
}

} // namespace

// Owns its handles. Unset ones are null or -1, so a half-opened monitor is also released properly
// when OpenMonitor throws.
struct TVfhCaSystemSerialPortSource::TMonitor {
    udev* Context = nullptr;
    udev_monitor* Monitor = nullptr;
    int Notify = -1; // inotify over the folders of the listed paths
    int Poll = -1;   // what the watcher waits on: both of the above
    std::map<std::string, int> Folders;            // watched folder -> watch
    std::map<int, std::set<std::string>> Names;    // watch -> entries that matter in it

    ~TMonitor()
    {
        if (Monitor) udev_monitor_unref(Monitor);
        if (Context) udev_unref(Context);
        if (Notify >= 0) ::close(Notify);
        if (Poll >= 0) ::close(Poll);
    }

    // The folders of the paths (and of the nodes their links lead to), each
    // with the entry names that matter; watches no path needs any more go.
    void Watch(const std::vector<std::string>& paths)
    {
        if (Notify < 0) return;
        std::map<std::string, std::set<std::string>> wanted;
        for (const std::string& path : paths) {
            auto [folder, name] = WatchPoint(path);
            wanted[folder].insert(name);
            char target[PATH_MAX];
            // Fails for a path that is no link, and doesn't terminate the text, hence the explicit
            // length. This first hop is watched even while its target is missing, when realpath
            // gives nothing.
            const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
            if (length > 0) {
                std::filesystem::path linked(std::string(target, size_t(length)));
                // A relative target counts from the link's folder, not from the current directory.
                if (linked.is_relative()) linked = std::filesystem::path(path).parent_path() / linked;
                auto [linkFolder, linkName] = WatchPoint(linked);
                wanted[linkFolder].insert(linkName);
            }
            if (const std::string canonical = CanonicalPath(path); !canonical.empty() && canonical != path) {
                auto [nodeFolder, nodeName] = WatchPoint(canonical);
                wanted[nodeFolder].insert(nodeName);
            }
        }
        for (auto it = Folders.begin(); it != Folders.end();) {
            if (wanted.count(it->first)) {
                ++it;
                continue;
            }
            ::inotify_rm_watch(Notify, it->second);
            Names.erase(it->second);
            it = Folders.erase(it);
        }
        for (auto& [folder, names] : wanted) {
            // For a folder already watched this returns the same watch, so repeating it on each
            // listing is harmless.
            const int watch = ::inotify_add_watch(Notify, folder.c_str(),
                                                  IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                                      IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
            if (watch < 0) {
                LogOSError(errno, "Watching " + folder + " for serial lines");
                // One folder that can't be watched doesn't keep the others from being watched.
                continue;
            }
            Folders[folder] = watch;
            Names[watch] = names;
        }
    }

    // Takes what the inotify descriptor holds; answers whether an entry that
    // matters came, went or lost its folder.
    bool TakeNotifications()
    {
        bool matters = false;
        // Room for sixteen events with the longest names; a read fails if not even the next event
        // fits.
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t length = ::read(Notify, buffer, sizeof buffer);
            if (length < 0) {
                if (errno == EINTR) continue;
                // The descriptor is non-blocking, so this means that everything has been taken.
                if (errno == EAGAIN) break;
                RaiseLastOSError("Reading serial line folder notifications");
            }
            if (length == 0) break;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Advanced before the checks, because the `continue` below would otherwise read
                // the same event forever.
                at += ssize_t(sizeof(inotify_event) + event->len);
                // The folder or its watch is gone, or events were lost, so names can't decide and
                // the list has to be read again.
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW)) {
                    matters = true;
                    continue;
                }
                auto names = Names.find(event->wd);
                if (event->len > 0 && names != Names.end() && names->second.count(event->name)) matters = true;
            }
        }
        return matters;
    }
};

TVfhCaSystemSerialPortSource::TVfhCaSystemSerialPortSource() = default;

TVfhCaSystemSerialPortSource::~TVfhCaSystemSerialPortSource() { TVfhCaSystemSerialPortSource::CloseMonitor(); }

// The returned descriptor stays the source's own: CloseMonitor, or opening again, closes it.
int TVfhCaSystemSerialPortSource::OpenMonitor()
{
    CloseMonitor();
    auto monitor = std::make_unique<TMonitor>();
    monitor->Poll = ::epoll_create1(EPOLL_CLOEXEC);
    if (monitor->Poll < 0) RaiseLastOSError("epoll_create1");
    auto add = [&](int fd) {
        epoll_event event{};
        event.events = EPOLLIN;
        // ReadMonitor tells the two sources apart by this value.
        event.data.fd = fd;
        if (::epoll_ctl(monitor->Poll, EPOLL_CTL_ADD, fd, &event) < 0) RaiseLastOSError("epoll_ctl");
    };
    monitor->Notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (monitor->Notify < 0) RaiseLastOSError("inotify_init1");
    add(monitor->Notify);
    // Without udev the lines of VEK_SERIAL_PORTS are still watched.
    monitor->Context = udev_new();
    if (monitor->Context) monitor->Monitor = udev_monitor_new_from_netlink(monitor->Context, "udev");
    if (monitor->Monitor && udev_monitor_filter_add_match_subsystem_devtype(monitor->Monitor, "tty", nullptr) >= 0 &&
        udev_monitor_enable_receiving(monitor->Monitor) >= 0 && udev_monitor_get_fd(monitor->Monitor) >= 0) {
        add(udev_monitor_get_fd(monitor->Monitor));
    } else {
        LogMessage(2, "Unable to start udev monitoring of serial ports; only the lines of VEK_SERIAL_PORTS are watched");
        if (monitor->Monitor) udev_monitor_unref(monitor->Monitor);
        // Cleared so that the destructor doesn't release it again and ReadMonitor skips the udev
        // branch.
        monitor->Monitor = nullptr;
    }
    std::lock_guard lock(FMutex);
    FMonitor = monitor.release();
    FMonitor->Watch(VfhSerialPortsFromEnvironment());
    return FMonitor->Poll;
}

bool TVfhCaSystemSerialPortSource::ReadMonitor()
{
    std::lock_guard lock(FMutex);
    if (!FMonitor) return false;
    bool changed = false;
    epoll_event events[2];
    // Timeout 0: waiting is the caller's part, and blocking here would hold FMutex against
    // ListPorts.
    const int ready = ::epoll_wait(FMonitor->Poll, events, 2, 0);
    if (ready < 0 && errno != EINTR) RaiseLastOSError("epoll_wait");
    for (int i = 0; i < ready; ++i) {
        if (FMonitor->Monitor && events[i].data.fd == udev_monitor_get_fd(FMonitor->Monitor)) {
            // Only the fact of a change matters: the list is read again whole.
            if (udev_device* device = udev_monitor_receive_device(FMonitor->Monitor)) udev_device_unref(device);
            // One device is taken per call; further ones keep the descriptor readable, so the next
            // wait returns at once.
            changed = true;
        } else if (events[i].data.fd == FMonitor->Notify) {
            // The call stands first so that the notifications are drained even if `changed` is
            // already true.
            changed = FMonitor->TakeNotifications() || changed;
        }
    }
    return changed;
}

void TVfhCaSystemSerialPortSource::CloseMonitor() noexcept
{
    std::lock_guard lock(FMutex);
    delete FMonitor;
    FMonitor = nullptr;
}

void TVfhCaSystemSerialPortSource::WatchPathFolders(const std::vector<std::string>& paths)
{
    std::lock_guard lock(FMutex);
    // Without an open monitor, listing still works and just sets no watches.
    if (FMonitor) FMonitor->Watch(paths);
}

std::vector<std::string> TVfhCaSystemSerialPortSource::ListPorts()
{
    const std::vector<std::string> listed = VfhSerialPortsFromEnvironment();
    // Watched first: a path that goes while it is listed is heard of.
    WatchPathFolders(listed);
    std::vector<std::string> ports = UdevPorts();
    std::set<std::string> seen;
    for (const std::string& port : ports) seen.insert(CanonicalPath(port));
    // Lines udev does not announce: virtual lines, pseudo-terminals. A path
    // that does not exist now is no line now.
    for (const std::string& path : listed) {
        const std::string canonical = CanonicalPath(path);
        // The insertion fails for a node udev already gave or an earlier path leads to, so a link
        // to a listed ttyUSB0 adds no second line.
        if (canonical.empty() || !seen.insert(canonical).second) continue;
        ports.push_back(path);
    }
    return ports;
}

} // namespace Vek
