#pragma once
#include <exception>
#include <string>
#include <typeinfo>


namespace Vek {

// Root of every exception the system raises. The message is UTF-8.
class Exception : public std::exception {
public:
    explicit Exception(std::string message);
    ~Exception() override;

    const char* what() const noexcept override { return FMessage.c_str(); }
    const std::string& Message() const noexcept { return FMessage; }

    // Name of the exception class as the framework spells it (for logs and tests).
    virtual const char* ClassName() const noexcept { return "Exception"; }

private:
    std::string FMessage;
};

// An operating-system failure with its error code (errno on POSIX).
class EOSError : public Exception {
public:
    EOSError(int errorCode, std::string message);
    int ErrorCode() const noexcept { return FErrorCode; }
    const char* ClassName() const noexcept override { return "EOSError"; }

private:
    int FErrorCode;
};

// A broken internal precondition: a programming error, never a user error.
class EAssertionFailed : public Exception {
public:
    EAssertionFailed(const char* file, int line, std::string message = "Assertion failure");
    const char* ClassName() const noexcept override { return "EAssertionFailed"; }
    const std::string& File() const noexcept { return FFile; }
    int Line() const noexcept { return FLine; }

private:
    std::string FFile;
    int FLine;
};

// Called at every C++ throw of code linked with the framework, before the stack
// unwinds, so that the diagnostic log can record each exception raised with the
// stack that raised it. The hook must not throw.
using RaiseHookProc = void (*)(void* data, void* thrownObject, const std::type_info* type,
                               void* throwAddress) noexcept;
struct RaiseHook {
    RaiseHookProc Proc = nullptr;
    void* Data = nullptr;
};
// Installs a hook (nullptr removes it) and answers the one it replaces; the hook
// record must stay alive while installed. An installed hook calls the one it replaced.
const RaiseHook* SetRaiseHook(const RaiseHook* hook) noexcept;

// The Exception, or std::exception, inside a thrown object of the given type; nullptr
// when the type does not derive from it.
const Exception* ThrownFrameworkException(void* thrownObject, const std::type_info* type) noexcept;
const std::exception* ThrownStdException(void* thrownObject, const std::type_info* type) noexcept;

[[noreturn]] void AssertionFailure(const char* file, int line, const char* message = nullptr);

// Raises EOSError for the given errno value; the message names the failed call.
[[noreturn]] void RaiseOSError(int errorCode, const std::string& what = {});
[[noreturn]] void RaiseLastOSError(const std::string& what = {});

} // namespace Vek

#define VFC_ASSERT(cond)                                                   \
    do {                                                                   \
        if (!(cond)) ::Vek::AssertionFailure(__FILE__, __LINE__);          \
    } while (0)

#define VFC_ASSERT_MSG(cond, msg)                                          \
    do {                                                                   \
        if (!(cond)) ::Vek::AssertionFailure(__FILE__, __LINE__, (msg));   \
    } while (0)
