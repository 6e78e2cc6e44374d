/*
 * Supplies the script function that asks whether a filter instance accepts a candidate, the shared
 * traits it works by, and the registration of three functions with the parser. Evaluation asks the
 * traits for the target class and predicate text of the filter, and parses the text again only
 * when text or class differs from the last one kept. Wrong arguments, unset traits and text that
 * does not parse all give false.
 */
#include "Frameworks/Core/Scripting/Functions.h"

#include "Frameworks/Core/Scripting/Parsers/Parser.h"

namespace Vek {

namespace {

TVfcScriptFilterTraits& FilterTraits()
{
    static TVfcScriptFilterTraits traits;
    return traits;
}

} // namespace

void VfcSetScriptFilterTraits(const TVfcScriptFilterTraits& traits) { FilterTraits() = traits; }
const TVfcScriptFilterTraits& VfcGetScriptFilterTraits() { return FilterTraits(); }

TVfaScriptExpressionFunctionIsInstanceAcceptable::TVfaScriptExpressionFunctionIsInstanceAcceptable(
    TVfcScriptExpressionDynArray arguments)
    : TVfcScriptExpressionFunction(std::move(arguments), vfcKindBoolean)
{
    // With unprepared arguments no handler is set here, and Evaluate would assert until Bind has
    // run.
    if (ArgumentsPrepared()) TVfaScriptExpressionFunctionIsInstanceAcceptable::Bind();
}

TVfcScriptExpressionFunction* TVfaScriptExpressionFunctionIsInstanceAcceptable::Create(
    TVfcScriptExpressionDynArray arguments)
{
    return new TVfaScriptExpressionFunctionIsInstanceAcceptable(std::move(arguments));
}

void TVfaScriptExpressionFunctionIsInstanceAcceptable::Bind()
{
    SetHandler(
        TVfcScriptEvaluation::Bind<&TVfaScriptExpressionFunctionIsInstanceAcceptable::EvaluateAcceptable>(this));
}

void TVfaScriptExpressionFunctionIsInstanceAcceptable::EvaluateAcceptable(TObject* client, TObject* instance,
                                                                          TVfcDataContainer& value)
{
    bool result = false;
    if (FArguments.size() == 2) {
        std::vector<TVfcDataContainer> values;
        EvaluateArguments(client, instance, values);
        if (values[0].Kind == vfcKindInstance && values[1].Kind == vfcKindInstance) {
            TObject* filter = std::get<TObject*>(values[0].Value);
            TObject* candidate = std::get<TObject*>(values[1].Value);
            // A nil candidate is refused even with a nil filter; a nil filter accepts any other
            // candidate.
            if (candidate) result = !filter || Acceptable(client, filter, candidate);
        }
    }
    value = TVfcDataAccessorBoolean::FromValue(result);
}

bool TVfaScriptExpressionFunctionIsInstanceAcceptable::Acceptable(TObject* client, TObject* filter, TObject* instance)
{
    const TVfcScriptFilterTraits& traits = FilterTraits();
    if (!traits.FilterClass || !filter->InheritsFrom(*traits.FilterClass)) return false;
    const ClassInfo* target = traits.TargetClass(filter);
    if (!target || !VfcScriptClassOf(instance)->InheritsFrom(target)) return false;
    std::string text = traits.PredicateText(filter);
    // One cache per expression: two filters used in turn are parsed at every change.
    if (text != FText || target != FTextClass) {
        // Cleared before parsing, so that a text that fails does not leave the previous filter's
        // predicate in use.
        FPredicate.Reset();
        FBroken = false;
        try {
            FPredicate = TVfcScriptParser::ParsePredicate(text, target, client, nullptr, false);
        } catch (const EVfcScriptParser&) {
            // A filter whose text does not parse accepts nothing; functions never raise.
            FBroken = true;
        }
        // Kept after a failed parse too, so a broken text is parsed once and not at every
        // evaluation.
        FText = std::move(text);
        FTextClass = target;
    }
    // Must come before the nil check: a broken text also leaves FPredicate nil, which the next
    // line takes as accepting.
    if (FBroken) return false;
    return !FPredicate || FPredicate->Evaluate(client, instance);
}

void VfcRegisterScriptFunctions()
{
    static bool registered = false;
    if (registered) return;
    TVfcScriptParser::RegisterFunction("HasBit", &TVfaScriptExpressionFunctionHasBit::Create);
    TVfcScriptParser::RegisterFunction("StrToInt", &TVfaScriptExpressionFunctionStrToInt::Create);
    TVfcScriptParser::RegisterFunction("IsInstanceAcceptable",
                                       &TVfaScriptExpressionFunctionIsInstanceAcceptable::Create);
    // Set last, so if a registration throws, the next call runs them again.
    registered = true;
}

} // namespace Vek
