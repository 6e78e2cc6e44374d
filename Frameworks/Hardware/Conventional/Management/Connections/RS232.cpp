#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Frameworks/Core/Rtl/Asio.h"
#include "Frameworks/Core/Rtl/LogSink.h"

namespace Vek {

// ---------------------------------------------------------------------------
// Port registry

TVfhMcSerialPortRegistry& TVfhMcSerialPortRegistry::Instance()
{
    static TVfhMcSerialPortRegistry registry;
    return registry;
}

uint32_t TVfhMcSerialPortRegistry::NumberOf(const std::string& path)
{
    std::lock_guard lock(FMutex);
    auto it = FNumbers.find(path);
    if (it != FNumbers.end()) return it->second;
    const uint32_t number = static_cast<uint32_t>(FNumbers.size()) + 1;
    FNumbers.emplace(path, number);
    FPaths.emplace(number, path);
    return number;
}

std::string TVfhMcSerialPortRegistry::PathOf(uint32_t number) const
{
    std::lock_guard lock(FMutex);
    auto it = FPaths.find(number);
    return it == FPaths.end() ? std::string() : it->second;
}

std::string TVfhMcSerialPortRegistry::DisplayName(uint32_t number) const
{
    const std::string path = PathOf(number);
    if (path.empty()) return "COM" + std::to_string(number);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---------------------------------------------------------------------------
// Port

namespace {

// An I/O operation and its buffer. A closed port lets go of its operations;
// one still pending is abandoned and lives on in its completion handler until
// that has run, so the buffer is never freed under the kernel's feet.
struct TVfhMcPortRS232Operation {
    explicit TVfhMcPortRS232Operation(TVfhMcPortRS232* port) : Port(port) {}
    TVfhMcPortRS232* Port; // nil once abandoned
    uint8_t Buffer[VfhMcFrameBufferSize];
};

} // namespace

struct TVfhMcPortRS232::TIo {
    explicit TIo(asio::io_context& context) : Stream(context), Silence(context) {}
    asio::posix::stream_descriptor Stream;
    asio::steady_timer Silence;
    std::shared_ptr<TVfhMcPortRS232Operation> Receive;
    std::shared_ptr<TVfhMcPortRS232Operation> SendOp;
};

TVfhMcPortRS232::TVfhMcPortRS232(TVfhMcManager* manager, uint32_t comNumber, uint32_t baudRate)
    : TVfhMcPort(manager), FBaudRate(baudRate), FComNumber(comNumber)
{
}

TVfhMcPortRS232::~TVfhMcPortRS232() = default;

void TVfhMcPortRS232::Open()
{
    const std::string path = TVfhMcSerialPortRegistry::Instance().PathOf(FComNumber);
    if (path.empty()) {
        FailWithOSError(ENOENT);
        return;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        FailWithOSError(errno);
        return;
    }
    FIo = std::make_unique<TIo>(Manager()->WorkerContext());
    FIo->Stream.assign(fd);
    // No sharing: a second opener of the line gets EBUSY.
    ::ioctl(fd, TIOCEXCL);
    int error = SerialLinePurge(fd);
    if (!error) error = SerialLineSave(fd, FSaved);
    if (!error) error = SerialLineConfigure(fd, FBaudRate);
    if (error) {
        FailWithOSError(error);
        return;
    }
    FIo->Receive = std::make_shared<TVfhMcPortRS232Operation>(this);
    FIo->SendOp = std::make_shared<TVfhMcPortRS232Operation>(this);
    StartRead();
}

void TVfhMcPortRS232::StartRead()
{
    std::shared_ptr<TVfhMcPortRS232Operation> op = FIo->Receive;
    FIo->Stream.async_read_some(asio::buffer(op->Buffer, sizeof op->Buffer),
                                [op](const std::error_code& ec, size_t count) {
                                    TVfhMcPortRS232* port = op->Port;
                                    if (!port) return; // abandoned
                                    if (ec == asio::error::eof) {
                                        // The far end hung up (an adapter pulled, a
                                        // pseudo-terminal's master closed): the line
                                        // went away, as a read error says.
                                        port->FailWithOSError(EIO);
                                        return;
                                    }
                                    if (ec) {
                                        port->FailWithOSError(ec.value());
                                        return;
                                    }
                                    port->Dispatch(op->Buffer, count);
                                    // Dispatching may have closed the port.
                                    if (!op->Port) return;
                                    port->WatchSilence();
                                    port->StartRead();
                                });
}

std::chrono::milliseconds TVfhMcPortRS232::SilenceLimit() const noexcept
{
    // Ten character times of ten bits at the line's rate, but never under
    // the common limit: USB serial adapters hand over what they received at
    // most every 16 ms, and a line carried over a network (socat, ser2net)
    // pauses far longer inside a frame, so a shorter pause is no sign that a
    // frame was cut off.
    const uint32_t characters = FBaudRate ? (100 * 1000 + FBaudRate - 1) / FBaudRate : 0;
    return std::chrono::milliseconds(std::max<uint32_t>(VfhMcPartialFrameSilenceMs, characters));
}

void TVfhMcPortRS232::WatchSilence()
{
    // Re-armed by every block: it fires only after a pause, and a frame
    // begun before the pause is then dropped, so its bytes cannot swallow
    // the next reply.
    std::shared_ptr<TVfhMcPortRS232Operation> op = FIo->Receive;
    FIo->Silence.expires_after(SilenceLimit());
    FIo->Silence.async_wait([op](const std::error_code& ec) {
        if (ec || !op->Port) return;
        op->Port->DropPartialFrames();
    });
}

void TVfhMcPortRS232::Send(const uint8_t* frame, uint32_t length, TVfhMcConnectionLocal*)
{
    VFC_ASSERT(length <= VfhMcFrameBufferSize);
    std::shared_ptr<TVfhMcPortRS232Operation> op = FIo->SendOp;
    std::memcpy(op->Buffer, frame, length);
    asio::async_write(FIo->Stream, asio::buffer(op->Buffer, length), [op](const std::error_code& ec, size_t) {
        TVfhMcPortRS232* port = op->Port;
        if (!port) return;
        if (ec) {
            port->FailWithOSError(ec.value());
            return;
        }
        port->SendCompleted();
    });
}

void TVfhMcPortRS232::Close()
{
    if (!FIo) return;
    if (FIo->Stream.is_open()) {
        if (FSaved.Saved) {
            if (int error = SerialLineRestore(FIo->Stream.native_handle(), FSaved))
                LogOSError(error, "SetCommState");
            FSaved.Saved = false;
        }
        std::error_code ec;
        FIo->Stream.close(ec);
        if (ec) LogOSError(ec.value(), "CloseHandle");
    }
    if (FIo->Receive) FIo->Receive->Port = nullptr;
    if (FIo->SendOp) FIo->SendOp->Port = nullptr;
    FIo.reset();
}

} // namespace Vek
