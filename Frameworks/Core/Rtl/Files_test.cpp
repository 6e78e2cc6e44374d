/*
 * Checks the folder lookup in three environments: an absolute XDG_DATA_HOME, a relative one that
 * falls back to HOME, and neither variable set.
 */
#include "Frameworks/Core/Rtl/Files.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

namespace Vek {
namespace {

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : FName(name)
    {
        // The old value is copied into FOld because the pointer from getenv may not survive the
        // setenv or unsetenv below; an unset variable leaves FOld empty.
        if (const char* old = std::getenv(name)) FOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }

private:
    const char* FName;
    std::optional<std::string> FOld;
};

TEST(Files, AllUsersProfileDirFollowsTheXdgRules)
{
    {
        ScopedEnv data("XDG_DATA_HOME", "/srv/shared");
        ScopedEnv home("HOME", "/home/op");
        EXPECT_EQ(GetAllUsersProfileDir(), "/srv/shared");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", "relative/ignored");
        // The trailing slash must not be doubled: the result is /home/op/.local/share, not
        // /home/op//.local/share.
        ScopedEnv home("HOME", "/home/op/");
        EXPECT_EQ(GetAllUsersProfileDir(), "/home/op/.local/share");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", nullptr);
        try {
            GetAllUsersProfileDir();
            ADD_FAILURE() << "no folder, no exception";
        } catch (const EOSError& e) {
            EXPECT_EQ(e.ErrorCode(), ENOENT);
        }
    }
}

} // namespace
} // namespace Vek
