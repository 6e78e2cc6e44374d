#pragma once
#include <string_view>

namespace Vek {

// The narrow entry points through which low layers write to the diagnostic log.
// Clean-up paths log operating-system failures instead of raising them.
// Levels: 0 ordinary, 1 notice, 2 error.
void LogMessage(int level, std::string_view text) noexcept;
void LogOSError(int errorCode, std::string_view text) noexcept;

} // namespace Vek
