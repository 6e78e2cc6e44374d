/*
 * Drives the master end of a pseudo-terminal, either directly through Write and Read or from a
 * responder thread. Both Read and the responder consume bytes from FMaster, so what one takes the
 * other does not see; use one at a time.
 */
#include "Testing/PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace Vek::Testing {

TPtyPair::TPtyPair()
{
    char name[256] = {};
    if (::openpty(&FMaster, &FSlave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    FSlavePath = name;
    ::fcntl(FMaster, F_SETFD, FD_CLOEXEC);
    ::fcntl(FSlave, F_SETFD, FD_CLOEXEC);
}

TPtyPair::~TPtyPair()
{
    // The thread uses FMaster, so it must be joined before the descriptor closes.
    StopResponder();
    if (FMaster >= 0) ::close(FMaster);
    ::close(FSlave);
}

void TPtyPair::CloseMaster()
{
    StopResponder();
    if (FMaster >= 0) ::close(FMaster);
    // The -1 keeps the destructor from closing the descriptor twice.
    FMaster = -1;
}

void TPtyPair::Write(const TBytes& bytes)
{
    size_t at = 0;
    // A write may accept only part of the bytes, so the loop resumes at the first unsent one.
    while (at < bytes.size()) {
        const ssize_t n = ::write(FMaster, bytes.data() + at, bytes.size() - at);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            throw std::runtime_error("pty write failed");
        }
        at += static_cast<size_t>(n);
    }
}

TPtyPair::TBytes TPtyPair::Read(size_t count, std::chrono::milliseconds timeout)
{
    TBytes out;
    // One deadline covers the whole call, however many chunks arrive. The result can be shorter
    // than count on timeout, or longer, since a chunk is kept whole.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{FMaster, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        uint8_t buffer[4096];
        const ssize_t n = ::read(FMaster, buffer, sizeof buffer);
        if (n > 0) out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

void TPtyPair::StartResponder(std::function<TBytes(const TBytes& chunk)> respond)
{
    StopResponder();
    // StopResponder leaves the flag set, and a new thread would exit at once without this reset.
    FStop = false;
    FResponder = std::thread([this, respond = std::move(respond)] {
        while (!FStop) {
            pollfd p{FMaster, POLLIN, 0};
            // The 10 ms limit lets a quiet line recheck FStop.
            if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
            uint8_t buffer[4096];
            const ssize_t n = ::read(FMaster, buffer, sizeof buffer);
            if (n <= 0) continue;
            const TBytes reply = respond(TBytes(buffer, buffer + n));
            if (!reply.empty()) Write(reply);
        }
    });
}

// Harmless when no responder runs, but must not be called from respond, as a thread cannot join
// itself.
void TPtyPair::StopResponder()
{
    FStop = true;
    if (FResponder.joinable()) FResponder.join();
}

} // namespace Vek::Testing
