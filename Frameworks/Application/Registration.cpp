/*
 * Registers the core and then the application classes, and gives the script engine the two
 * functions that read a user-defined filter.
 */
#include "Frameworks/Application/Registration.h"

#include <mutex>

#include "Frameworks/Application/Classes/Filters.h"
#include "Frameworks/Application/Classes/Registration.h"
#include "Frameworks/Core/Registration.h"
#include "Frameworks/Core/Scripting/Functions.h"

namespace Vek {

namespace {

// The cast is unchecked, so the object must be a TVfaFilter.
const ClassInfo* FilterTargetClass(TObject* filter) { return static_cast<TVfaFilter*>(filter)->TargetClass; }
std::string FilterPredicateText(TObject* filter) { return static_cast<TVfaFilter*>(filter)->PredicateText; }

} // namespace

void RegisterApplicationFramework()
{
    // Stands outside the once flag, so it runs on each call.
    RegisterCore();
    static std::once_flag once;
    std::call_once(once, [] {
        VfaRegisterApplicationClasses();
        VfcSetScriptFilterTraits({&TVfaFilter::StaticClassInfo(), &FilterTargetClass, &FilterPredicateText});
    });
}

} // namespace Vek
