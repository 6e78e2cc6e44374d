#pragma once
// The built-in functions of the script language and their registration
// (unit Vek.Core.Scripting.Functions).
#include <string>

#include "Frameworks/Core/Scripting/Expressions.h"
#include "Frameworks/Core/Scripting/Predicates.h"

namespace Vek {

// How IsInstanceAcceptable reads a user-defined filter. The filter class
// lives in the application domain, above this layer, which tells the core
// about it once at start-up.
struct TVfcScriptFilterTraits {
    const ClassInfo* FilterClass = nullptr;
    const ClassInfo* (*TargetClass)(TObject* filter) = nullptr;
    std::string (*PredicateText)(TObject* filter) = nullptr;
};
void VfcSetScriptFilterTraits(const TVfcScriptFilterTraits& traits);
const TVfcScriptFilterTraits& VfcGetScriptFilterTraits();

// IsInstanceAcceptable(filter, instance): whether the filter's predicate
// accepts the instance. A nil filter accepts; anything that is no filter, an
// instance outside the filter's target class, wrong arguments: false.
class TVfaScriptExpressionFunctionIsInstanceAcceptable : public TVfcScriptExpressionFunction {
    VEK_CLASS_IN(TVfaScriptExpressionFunctionIsInstanceAcceptable, TVfcScriptExpressionFunction,
                 "Vek.Core.Scripting.Functions")
public:
    explicit TVfaScriptExpressionFunctionIsInstanceAcceptable(TVfcScriptExpressionDynArray arguments);
    static TVfcScriptExpressionFunction* Create(TVfcScriptExpressionDynArray arguments);

protected:
    void Bind() override;

private:
    void EvaluateAcceptable(TObject* client, TObject* instance, TVfcDataContainer& value);
    bool Acceptable(TObject* client, TObject* filter, TObject* instance);

    // The last filter text parsed by this expression, and its predicate.
    std::string FText;
    const ClassInfo* FTextClass = nullptr;
    TVfcScriptPredicateRef FPredicate;
    bool FBroken = false;
};

// Fills the parser's function index with "HasBit", "StrToInt" and
// "IsInstanceAcceptable". Start-up code (and test fixtures) call it; later
// calls do nothing.
void VfcRegisterScriptFunctions();

} // namespace Vek
