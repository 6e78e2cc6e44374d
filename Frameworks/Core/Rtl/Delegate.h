#pragma once
#include <utility>

namespace Vek {

template <class Signature>
class Delegate;

// A bound method (object plus member function) or a plain function that can be
// compared: subscriptions are ended by handler, so two delegates made from the
// same object and method compare equal. A default-constructed delegate is
// unassigned and tests false.
//
//   auto d = Delegate<void(int)>::Bind<&TFoo::OnValue>(foo);
//   auto f = Delegate<void(int)>::FromFunction<&FreeHandler>();
template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    Delegate() = default;

    template <auto Method, class C>
    static Delegate Bind(C* object)
    {
        Delegate d;
        d.FObject = const_cast<void*>(static_cast<const void*>(object));
        d.FThunk = &MethodThunk<Method, C>;
        return d;
    }

    template <auto Fn>
    static Delegate FromFunction()
    {
        Delegate d;
        d.FThunk = &FunctionThunk<Fn>;
        return d;
    }

    // A plain function taking the data pointer first, for call sites that bind
    // a context record rather than an object.
    template <auto Fn, class T>
    static Delegate WithData(T* data)
    {
        Delegate d;
        d.FObject = const_cast<void*>(static_cast<const void*>(data));
        d.FThunk = &DataThunk<Fn, T>;
        return d;
    }

    explicit operator bool() const noexcept { return FThunk != nullptr; }
    void* Object() const noexcept { return FObject; }

    R operator()(Args... args) const { return FThunk(FObject, std::forward<Args>(args)...); }

    friend bool operator==(const Delegate& a, const Delegate& b) noexcept
    {
        return a.FObject == b.FObject && a.FThunk == b.FThunk;
    }

private:
    using Thunk = R (*)(void*, Args...);

    template <auto Method, class C>
    static R MethodThunk(void* object, Args... args)
    {
        return (static_cast<C*>(object)->*Method)(std::forward<Args>(args)...);
    }
    template <auto Fn>
    static R FunctionThunk(void*, Args... args)
    {
        return Fn(std::forward<Args>(args)...);
    }
    template <auto Fn, class T>
    static R DataThunk(void* data, Args... args)
    {
        return Fn(static_cast<T*>(data), std::forward<Args>(args)...);
    }

    void* FObject = nullptr;
    Thunk FThunk = nullptr;
};

} // namespace Vek
