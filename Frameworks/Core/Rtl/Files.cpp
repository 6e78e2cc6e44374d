#include "Frameworks/Core/Rtl/Files.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <cerrno>
#include <cstdlib>

namespace Vek {

std::string GetAllUsersProfileDir()
{
    // Relative values are to be ignored, as the XDG base directory rules say.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return data;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        std::string dir = home;
        if (dir.back() != '/') dir += '/';
        return dir + ".local/share";
    }
    RaiseOSError(ENOENT, "GetAllUsersProfileDir");
}

} // namespace Vek
