#pragma once
// A delete tool's question naming what goes (the list's and the form's), and
// the instance right under which either offers the tool.
#include <cstdint>
#include <string>

#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Metadata/ValidationText.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"

namespace Vek {

// The bit of TVfcStorageAbstractClient::GetInstanceRights that lets the user
// delete the instance.
inline constexpr std::uint32_t VpsRightDelete = 8;

// The class's delete question naming the object as its list names it (a
// user by his name, "Польз. 1", not by the caption his number makes), and
// asked as a question: "... «name»?". Empty stays empty; an object with no
// name of its own (only its class names it) is not named.
inline std::string VpsNamedDeleteQuestion(std::string question, const TVfcMetadataCatalogue& catalogue,
                                          TObject* instance)
{
    if (question.empty()) return question;
    if (question.back() == '?') question.pop_back();
    if (instance) {
        const TVfcMetadataClass* meta = catalogue.FindMetadataByInstanceClass(&instance->GetClassInfo());
        const std::string name = VfcValidationObjectName(catalogue, instance);
        if (!name.empty() && name != instance->ClassName() && !(meta && name == meta->Caption))
            question += " «" + name + "»";
    }
    return question + '?';
}

} // namespace Vek
