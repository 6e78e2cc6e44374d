/*
 * Makes the core's registrations under one once_flag; concurrent callers wait for them to finish.
 */
#include "Frameworks/Core/Registration.h"

#include <mutex>

#include "Frameworks/Core/Containers/ObjectAvlTrees.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Functions.h"

namespace Vek {

void RegisterCore()
{
    static std::once_flag once;
    // A throw leaves the flag unset, so the next call starts over.
    std::call_once(once, [] {
        RegisterObjectAvlTreeContainerInfo();
        TVfcStorage::RegisterContainerInfos();
        VfcRegisterScriptFunctions();
    });
}

} // namespace Vek
