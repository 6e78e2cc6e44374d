#include "Frameworks/Presentation/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

TVfcByteDynArray VfpReadWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) RaiseOSError(errno, "open " + path);
    TVfcByteDynArray bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            RaiseOSError(error, "read " + path);
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

} // namespace Vek
