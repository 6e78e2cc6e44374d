#pragma once
// Stand-in for the script language in tests of the event texts: evaluates only
// the predicate forms the event descriptor rows use, "@[Name] = N",
// "@[Name] <> N" and parenthesised comparisons joined by "and". To be replaced
// by the script parser once it exists.
#include <string_view>

#include "Native/Conventional/Application/Descriptors.h"

namespace Vek::Testing {

// Raises Exception for a variable that is not in the list and for any other form.
bool EvaluateEventPredicateStub(std::string_view predicate, const TVfhEventPredicateVariables& variables);

} // namespace Vek::Testing
