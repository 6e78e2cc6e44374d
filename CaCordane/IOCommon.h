#pragma once
// What the Cordane image generator and parser share: selecting the model's
// objects from the store, and the unit's assertion.
#include <algorithm>
#include <vector>

#include "CaCordane/Memorymap.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek::VfhCordaneIO {

inline constexpr const char* Unit = "Vek.Hardware.CaCordane.IO";

// The unit's own checks name the unit and the line.
#define VFH_CORDANE_CHECK(cond)                                                          \
    do {                                                                                 \
        if (!(cond)) ::Vek::AssertionFailure(::Vek::VfhCordaneIO::Unit, __LINE__);       \
    } while (0)

// The instances of T (subclasses included) the test accepts, in store order.
template <class T, class Test>
std::vector<T*> Select(TVfcStorageAbstractClient* client, Test&& test)
{
    std::vector<T*> result;
    for (TObject* instance : client->GetInstances(T::StaticClassInfo()))
        if (instance->InheritsFrom(T::StaticClassInfo()) && test(static_cast<T*>(instance)))
            result.push_back(static_cast<T*>(instance));
    return result;
}

// The same in ascending order of Id.
template <class T, class Test>
std::vector<T*> SelectById(TVfcStorageAbstractClient* client, Test&& test)
{
    std::vector<T*> result = Select<T>(client, std::forward<Test>(test));
    std::stable_sort(result.begin(), result.end(), [](const T* a, const T* b) { return a->Id < b->Id; });
    return result;
}

} // namespace Vek::VfhCordaneIO
