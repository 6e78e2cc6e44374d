#include "Frameworks/Core/Rtl/LogSink.h"

#include "Frameworks/Core/Rtl/Log.h"

#include <algorithm>

namespace Vek {

// Errors carry the caller's stack; notes and information do not.
void LogMessage(int level, std::string_view text) noexcept
{
    try {
        if (TVfcLog* log = TVfcLog::Instance())
            log->LogMessageFrom(__builtin_return_address(0), text, {},
                                static_cast<std::uint8_t>(std::clamp(level, 0, 255)), level >= 2 ? loStack : loNone);
    } catch (...) {
        // The log is the last resort for reporting; nothing is left to tell.
    }
}

// Operating-system failures of clean-up paths: the code, the caller's stack and
// the text naming the failed call.
void LogOSError(int errorCode, std::string_view text) noexcept
{
    try {
        if (TVfcLog* log = TVfcLog::Instance()) {
            TVfcLogArg arg(text);
            log->LogOSErrorFrom(__builtin_return_address(0), static_cast<std::uint32_t>(errorCode),
                                std::span(&arg, text.empty() ? 0 : 1), loStack);
        }
    } catch (...) {
    }
}

} // namespace Vek
