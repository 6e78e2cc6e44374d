// termios2 lives in the kernel headers, which clash with the C library's
// <termios.h>; this file includes only the former.
#include "Frameworks/Hardware/Conventional/Management/Connections/SerialLine.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cerrno>
#include <cstring>

// Written out by hand so that no C library terminal header comes in beside the kernel's.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace Vek {

// Save and restore copy the whole structure as bytes; a kernel structure larger than the array
// stops the build here.
static_assert(sizeof(struct termios2) <= sizeof(TVfhSerialLineSettings::Data));

int SerialLineSave(int fd, TVfhSerialLineSettings& settings) noexcept
{
    struct termios2 tio;
    if (ioctl(fd, TCGETS2, &tio) != 0) return errno;
    std::memcpy(settings.Data.data(), &tio, sizeof tio);
    // Set only after a successful read, so a restore after a failed save does nothing and answers
    // 0.
    settings.Saved = true;
    return 0;
}

int SerialLineRestore(int fd, const TVfhSerialLineSettings& settings) noexcept
{
    if (!settings.Saved) return 0;
    struct termios2 tio;
    std::memcpy(&tio, settings.Data.data(), sizeof tio);
    return ioctl(fd, TCSETS2, &tio) == 0 ? 0 : errno;
}

int SerialLineConfigure(int fd, uint32_t baudRate) noexcept
{
    struct termios2 tio;
    // Starts from the current settings, so flags and control characters not named below keep their
    // values.
    if (ioctl(fd, TCGETS2, &tio) != 0) return errno;
    // Raw: no input translation, no output processing, no line discipline.
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    // BOTHER, in the output field and again shifted for input, makes the kernel take the rate from
    // the two speed fields as a plain number, such as 250000.
    tio.c_cflag |= CS8 | CLOCAL | CREAD | BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = baudRate;
    tio.c_ospeed = baudRate;
    // One byte is enough to complete a read and no timer runs, so data is handed over as it
    // arrives.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    return ioctl(fd, TCSETS2, &tio) == 0 ? 0 : errno;
}

int SerialLinePurge(int fd) noexcept { return ioctl(fd, TCFLSH, TCIOFLUSH) == 0 ? 0 : errno; }

int SerialLineQuery(int fd, uint32_t& baudRate, bool& raw8N1) noexcept
{
    struct termios2 tio;
    if (ioctl(fd, TCGETS2, &tio) != 0) return errno;
    baudRate = tio.c_ospeed;
    raw8N1 = (tio.c_cflag & CSIZE) == CS8 && !(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS)) &&
             !(tio.c_lflag & (ICANON | ECHO | ISIG)) && !(tio.c_oflag & OPOST) && (tio.c_cflag & CLOCAL) &&
             (tio.c_cflag & CREAD);
    return 0;
}

} // namespace Vek
