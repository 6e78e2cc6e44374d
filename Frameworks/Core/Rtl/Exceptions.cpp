#include "Frameworks/Core/Rtl/Exceptions.h"

#include <cerrno>
#include <cstring>

namespace Vek {

Exception::Exception(std::string message) : FMessage(std::move(message)) {}
Exception::~Exception() = default;

EOSError::EOSError(int errorCode, std::string message)
    : Exception(std::move(message)), FErrorCode(errorCode) {}

EAssertionFailed::EAssertionFailed(const char* file, int line, std::string message)
    : Exception(std::move(message) + " (" + (file ? file : "?") + ", line " + std::to_string(line) + ")"),
      FFile(file ? file : ""), FLine(line) {}

void AssertionFailure(const char* file, int line, const char* message)
{
    throw EAssertionFailed(file, line, message ? message : "Assertion failure");
}

void RaiseOSError(int errorCode, const std::string& what)
{
    std::string text = "System Error.  Code: " + std::to_string(errorCode) + ".\n" + std::strerror(errorCode);
    if (!what.empty()) text = what + ": " + text;
    throw EOSError(errorCode, text);
}

void RaiseLastOSError(const std::string& what) { RaiseOSError(errno, what); }

} // namespace Vek
