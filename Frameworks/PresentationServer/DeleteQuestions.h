#pragma once
// A delete tool's question naming what goes (the list's and the form's), and
// the instance right under which either offers the tool.
#include <cstdint>
#include <string>

#include "Frameworks/Core/Rtl/ClassInfo.h"

namespace Vek {

// The bit of TVfcStorageAbstractClient::GetInstanceRights that lets the user
// delete the instance.
inline constexpr std::uint32_t VpsRightDelete = 8;

// The class's delete question naming the object as its list names it, and
// asked as a question: "... «name»?". Empty stays empty; an object with no
// name of its own (its text is its class name) is not named.
inline std::string VpsNamedDeleteQuestion(std::string question, const TObject* instance)
{
    if (question.empty()) return question;
    if (question.back() == '?') question.pop_back();
    const std::string name = instance ? instance->ToString() : std::string();
    if (!name.empty() && name != instance->ClassName()) question += " «" + name + "»";
    return question + '?';
}

} // namespace Vek
