#pragma once
#include <array>
#include <cstdint>

namespace Vek {

// The line settings of a serial device node, kept in the kernel's own form so
// that what was found at opening is put back exactly. Linux termios2 lets any
// baud rate through (BOTHER), not only the table of standard ones.
struct TVfhSerialLineSettings {
    std::array<unsigned char, 64> Data{};
    bool Saved = false;
};

// Each answers 0 or the errno of the failed call.
int SerialLineSave(int fd, TVfhSerialLineSettings& settings) noexcept;
int SerialLineRestore(int fd, const TVfhSerialLineSettings& settings) noexcept;
// Raw 8N1 at the baud rate, receiver on, modem lines ignored, no flow control.
int SerialLineConfigure(int fd, uint32_t baudRate) noexcept;
// Drops what waits in both directions.
int SerialLinePurge(int fd) noexcept;
// The current baud rate and whether the line is raw 8N1 (for tests).
int SerialLineQuery(int fd, uint32_t& baudRate, bool& raw8N1) noexcept;

} // namespace Vek
