#pragma once
// The parser of the script language (unit Vek.Core.Scripting.Parsers.Parser):
// turns a filter, column or event-text condition into a predicate or an
// expression typed against one instance class.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Frameworks/Core/Scripting/Expressions.h"
#include "Frameworks/Core/Scripting/Parsers/Lexer.h"
#include "Frameworks/Core/Scripting/Predicates.h"

namespace Vek {

class TVfcScriptParser : public TVfcScriptLexicalParser {
public:
    // Nesting of parentheses, function calls and subqueries; deeper texts are
    // refused so that hostile input cannot exhaust the stack.
    static constexpr int MaxNesting = 100;
    // Objects one text may build (the trees are walked recursively).
    static constexpr std::size_t MaxObjects = 2000;

    // Nil for a text that holds nothing but blanks and comments. The class
    // is the class of `$`, its metadata taken from the client's catalogue;
    // with no client, texts over variables and constants only can be parsed.
    // With strictVariables every variable must be in the list and is read
    // once, now; otherwise variables are read at each evaluation.
    static TVfcScriptPredicateRef ParsePredicate(std::string_view text, const ClassInfo* instanceClass,
                                                 TObject* client, TVfcScriptVariableList* variables,
                                                 bool strictVariables);
    static TVfcScriptExpressionRef ParseExpression(std::string_view text, const ClassInfo* instanceClass,
                                                   TObject* client, TVfcScriptVariableList* variables,
                                                   bool strictVariables);

    // Adds a built-in function (names compared without regard to ASCII
    // case); a second registration of a name fails.
    static void RegisterFunction(std::string_view name, TVfcScriptFunctionFactory factory);
    static bool FindFunction(std::string_view name, TVfcScriptFunctionFactory& factory);

private:
    TVfcScriptParser(std::string_view text, const ClassInfo* instanceClass, TObject* client,
                     TVfcScriptVariableList* variables, bool strictVariables);

    template <class T>
    T* Made(T* object);
    struct TNesting;

    TVfcScriptPredicate* ParsePredicateRule(TVfcMetadataClass* self);
    TVfcScriptPredicate* ParseConjunction(TVfcMetadataClass* self);
    TVfcScriptPredicate* ParsePrimary(TVfcMetadataClass* self);
    TVfcScriptPredicate* ParseComparison(TVfcMetadataClass* self);
    TVfcScriptPredicate* ParseSubQuery(TVfcScriptExpression* expression, bool negated);
    TVfcScriptPredicate* ParseValueList(TVfcScriptExpression* expression, bool negated);
    TVfcScriptExpression* ParseExpressionRule(TVfcMetadataClass* self);
    TVfcScriptExpression* ParseFunctionCall(TVfcMetadataClass* self);
    TVfcScriptExpression* ParseVariable();
    TVfcScriptExpression* ParseMembers(TVfcScriptExpression* owner);
    TVfcScriptExpression* ParseAttribute(TVfcScriptExpression* owner, const std::string& name, std::size_t at);
    TVfcScriptExpressionDynArray ParseArguments(TVfcMetadataClass* self);
    TVfcMetadataClass* ParseClassName();

    TObject* FClient;
    TVfcMetadataCatalogue* FCatalogue;
    TVfcMetadataClass* FSelf = nullptr;
    TVfcScriptVariableList* FVariables;
    bool FStrict;
    int FNesting = 0;
    // Everything made while parsing, held until the parser goes: what the
    // result does not reach dies with it, also when parsing fails.
    std::vector<TVfcAutoRef<TVfcAutoObject>> FMade;
};

} // namespace Vek
