#include "Frameworks/Core/Rtl/LogSink.h"

namespace Vek {

// Until the diagnostic log is wired in these go nowhere.
void LogMessage(int, std::string_view) noexcept {}
void LogOSError(int, std::string_view) noexcept {}

} // namespace Vek
