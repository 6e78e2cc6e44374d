// A log file found at start is untrusted: recovering its layout must neither
// crash nor point outside the file, and recovering a recovered file again must
// find the same place (repairs are written back whole).
#include "Frameworks/Core/Rtl/Log.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include "Testing/FuzzEntry.h"

VEK_FUZZ_ENTRY(Log_fuzz)(const uint8_t* data, size_t size)
{
    // An in-memory file: the recovery reads and writes it like the log file.
    static const int fd = ::memfd_create("vek-log-fuzz", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, 0) != 0) std::abort();
    for (size_t done = 0; done < size;) {
        ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    int error = 0;
    std::int64_t first = Vek::VfcLogRecoverLayout(fd, size, error);
    if (first < 0 || static_cast<std::uint64_t>(first) > size) std::abort();
    std::int64_t again = Vek::VfcLogRecoverLayout(fd, size, error);
    if (again != first) std::abort();
    return 0;
}
