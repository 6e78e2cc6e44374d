/*
 * Makes a uniquely named directory with mkdtemp, which fills in the X's in place; the destructor's
 * error code keeps removal failures from throwing.
 */
#include "Testing/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace Vek::Testing {

TempDir::TempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "vek-test-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    FPath = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
}

} // namespace Vek::Testing
