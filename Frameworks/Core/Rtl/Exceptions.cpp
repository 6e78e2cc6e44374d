#include "Frameworks/Core/Rtl/Exceptions.h"

#include <atomic>
#include <cerrno>
#include <cstring>

// The build links every program with --wrap=__cxa_throw: each throw reaches the
// wrapper below, which calls the raise hook and then the runtime's own throw.
extern "C" [[noreturn]] void __real___cxa_throw(void* object, std::type_info* type, void (*destructor)(void*));
extern "C" [[noreturn]] void __wrap___cxa_throw(void* object, std::type_info* type, void (*destructor)(void*));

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

namespace {

std::atomic<const RaiseHook*> GRaiseHook{nullptr};

// The catch-matching test of the C++ runtime: adjusts the object pointer to the
// base subobject when the thrown type derives from the base.
template <class Base>
const Base* ThrownAs(void* thrownObject, const std::type_info* type) noexcept
{
    if (!thrownObject || !type) return nullptr;
    void* adjusted = thrownObject;
    if (!typeid(Base).__do_catch(type, &adjusted, 1)) return nullptr;
    return static_cast<const Base*>(adjusted);
}

} // namespace

const RaiseHook* SetRaiseHook(const RaiseHook* hook) noexcept
{
    return GRaiseHook.exchange(hook, std::memory_order_acq_rel);
}

const Exception* ThrownFrameworkException(void* thrownObject, const std::type_info* type) noexcept
{
    return ThrownAs<Exception>(thrownObject, type);
}

const std::exception* ThrownStdException(void* thrownObject, const std::type_info* type) noexcept
{
    return ThrownAs<std::exception>(thrownObject, type);
}

} // namespace Vek

extern "C" void __wrap___cxa_throw(void* object, std::type_info* type, void (*destructor)(void*))
{
    const Vek::RaiseHook* hook = Vek::GRaiseHook.load(std::memory_order_acquire);
    if (hook && hook->Proc) hook->Proc(hook->Data, object, type, __builtin_return_address(0));
    __real___cxa_throw(object, type, destructor);
}
