/*
 * Turns script text into a tree of predicates and expressions by recursive descent over the lexer
 * it inherits from. The two static entry points build a short-lived parser, run the top rule,
 * insist that the text ends there and then prepare the tree against the client. Predicates descend
 * from "or" through "and" and parentheses to a comparison, whose sides are expressions followed by
 * member paths. New nodes pass through Made, which keeps them alive until the parser goes, so the
 * rules can hand plain pointers to each other. Built-in functions come from one index shared by
 * all parsers.
 */
#include "Frameworks/Core/Scripting/Parsers/Parser.h"

#include <map>

namespace Vek {

namespace {

// Built on first use, so registration does not depend on the order in which static objects are set
// up. Nothing locks it: registering must not overlap with parsing on another thread.
std::map<std::string, TVfcScriptFunctionFactory, TVfcNameLess>& FunctionIndex()
{
    static std::map<std::string, TVfcScriptFunctionFactory, TVfcNameLess> index;
    return index;
}

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

constexpr std::uint32_t ComparisonKinds =
    TVfcScriptLexicalParser::Bit(vfcLexEqual) | TVfcScriptLexicalParser::Bit(vfcLexNotEqual) |
    TVfcScriptLexicalParser::Bit(vfcLexLess) | TVfcScriptLexicalParser::Bit(vfcLexGreater) |
    TVfcScriptLexicalParser::Bit(vfcLexLessOrEqual) | TVfcScriptLexicalParser::Bit(vfcLexGreaterOrEqual) |
    TVfcScriptLexicalParser::Bit(vfcLexTilde) | TVfcScriptLexicalParser::Bit(vfcLexNotTilde);

std::uint8_t ComparisonCode(std::uint8_t lexeme)
{
    switch (lexeme) {
    case vfcLexEqual: return vfcOpEqual;
    case vfcLexNotEqual: return vfcOpNotEqual;
    case vfcLexLess: return vfcOpLess;
    case vfcLexGreater: return vfcOpGreater;
    case vfcLexLessOrEqual: return vfcOpLessOrEqual;
    // Stands for ">=" alone, since ParseComparison refuses both tilde operators before it asks for
    // a code.
    default: return vfcOpGreaterOrEqual;
    }
}

} // namespace

// Counts one level for as long as the guard lives. Level 100 passes and 101 fails. A subquery with
// a "where" costs two levels, one for itself and one for the inner predicate rule. When the
// constructor throws, the destructor does not run and the count stays raised, but the exception
// ends the parse anyway.
struct TVfcScriptParser::TNesting {
    explicit TNesting(TVfcScriptParser& parser) : Parser(parser)
    {
        if (++Parser.FNesting > MaxNesting) Parser.Fail("Слишком глубокая вложенность", Parser.Position());
    }
    ~TNesting() { --Parser.FNesting; }
    TVfcScriptParser& Parser;
};

// Every tree node has to go through here. Besides owning the node it bounds the depth that
// TNesting does not see: a long chain of "and" is parsed in a loop, yet gives a tree one level
// deeper for each link.
template <class T>
T* TVfcScriptParser::Made(T* object)
{
    // Stored before the limit is checked, so that the object which goes over the limit is released
    // too.
    FMade.emplace_back(object);
    if (FMade.size() > MaxObjects) Fail("Слишком сложное выражение", Position());
    return object;
}

TVfcScriptParser::TVfcScriptParser(std::string_view text, const ClassInfo* instanceClass, TObject* client,
                                   TVfcScriptVariableList* variables, bool strictVariables)
    : TVfcScriptLexicalParser(text), FClient(client), FCatalogue(VfcScriptCatalogueOf(client)),
      FVariables(variables), FStrict(strictVariables)
{
    // Without a client or a class FSelf stays null, and "$" then has no class in which to look up
    // members.
    if (client && instanceClass) FSelf = VfcScriptContainerMetadata(client, instanceClass);
}

void TVfcScriptParser::RegisterFunction(std::string_view name, TVfcScriptFunctionFactory factory)
{
    // FindFunction reports a missing name by a null factory, so a null one must not get into the
    // index.
    VFC_ASSERT(factory);
    if (!FunctionIndex().emplace(std::string(name), factory).second) throw Exception("Unique constraint violation");
}

bool TVfcScriptParser::FindFunction(std::string_view name, TVfcScriptFunctionFactory& factory)
{
    auto it = FunctionIndex().find(name);
    factory = it == FunctionIndex().end() ? nullptr : it->second;
    return factory != nullptr;
}

TVfcScriptPredicateRef TVfcScriptParser::ParsePredicate(std::string_view text, const ClassInfo* instanceClass,
                                                        TObject* client, TVfcScriptVariableList* variables,
                                                        bool strictVariables)
{
    TVfcScriptParser parser(text, instanceClass, client, variables, strictVariables);
    // Peek leaves the first lexeme in the look-ahead slot, where the rule below finds it again.
    if (parser.Peek() == vfcLexEnd) return {};
    // The result takes its own reference here; the parser's references go when this method
    // returns.
    TVfcScriptPredicateRef result(parser.ParsePredicateRule(parser.FSelf));
    // Refuses leftovers: in "1 = 1 2" the rule stops after the second 1, and the 2 fails here.
    parser.Expect(vfcLexEnd);
    // Prepared once, from the root, and after the whole text has been accepted.
    result->Prepare(client, parser.FSelf);
    return result;
}

TVfcScriptExpressionRef TVfcScriptParser::ParseExpression(std::string_view text, const ClassInfo* instanceClass,
                                                          TObject* client, TVfcScriptVariableList* variables,
                                                          bool strictVariables)
{
    TVfcScriptParser parser(text, instanceClass, client, variables, strictVariables);
    if (parser.Peek() == vfcLexEnd) return {};
    TVfcScriptExpressionRef result(parser.ParseExpressionRule(parser.FSelf));
    parser.Expect(vfcLexEnd);
    result->Prepare(client, parser.FSelf);
    return result;
}

// "or" binds more loosely than "and": "a or b and c" becomes a or (b and c). Equal operators group
// from the left, so "a or b or c" becomes (a or b) or c.
TVfcScriptPredicate* TVfcScriptParser::ParsePredicateRule(TVfcMetadataClass* self)
{
    TNesting nesting(*this);
    TVfcScriptPredicate* left = ParseConjunction(self);
    while (Accept(vfcLexOr)) {
        TVfcScriptPredicate* right = ParseConjunction(self);
        left = Made(new TVfcScriptPredicateLogical(left, vfcScriptOr, right));
    }
    return left;
}

TVfcScriptPredicate* TVfcScriptParser::ParseConjunction(TVfcMetadataClass* self)
{
    TVfcScriptPredicate* left = ParsePrimary(self);
    while (Accept(vfcLexAnd)) {
        TVfcScriptPredicate* right = ParsePrimary(self);
        left = Made(new TVfcScriptPredicateLogical(left, vfcScriptAnd, right));
    }
    return left;
}

TVfcScriptPredicate* TVfcScriptParser::ParsePrimary(TVfcMetadataClass* self)
{
    // A parenthesis here always groups a predicate, as expressions have no parenthesised form. One
    // lexeme of look-ahead therefore decides, and "(1) = 1" fails at the first ")", where an
    // operator is due.
    if (Peek() != vfcLexOpen) return ParseComparison(self);
    Next();
    TVfcScriptPredicate* inner = ParsePredicateRule(self);
    Expect(vfcLexClose);
    return inner;
}

// Reads the left side and the operator, then lets the next lexeme choose the kind of test: a class
// name, a subquery, a value list, nil or a second expression.
TVfcScriptPredicate* TVfcScriptParser::ParseComparison(TVfcMetadataClass* self)
{
    TVfcScriptExpression* left = ParseExpressionRule(self);
    const std::uint8_t op = ExpectOneOf(ComparisonKinds);
    // Position and text are copied now, because the lexemes consumed later replace the current
    // one.
    const std::size_t opPosition = Position();
    const std::string opText = LexemeText();
    // "=" is the test itself; every other operator its negation.
    const bool negated = op != vfcLexEqual;
    switch (Peek()) {
    // A bracketed name right after the operator is always a class. A function call can stand on
    // the left side, but on the right its name is looked up in the catalogue.
    case vfcLexName: {
        Next();
        const std::size_t at = Position();
        TVfcMetadataClass* cls = ParseClassName();
        // A left side of kind vfcKindEmpty is let through; any other kind has to be a reference
        // kind.
        if (left->ResultKind() != vfcKindEmpty && !VfcIsReferenceKind(left->ResultKind()))
            Fail(VfcScriptClassTestRefusal, at);
        return Made(new TVfcScriptPredicateIsClass(left, negated, cls->InstanceClass()));
    }
    case vfcLexOpen: return ParseSubQuery(left, negated);
    case vfcLexBraceOpen: return ParseValueList(left, negated);
    case vfcLexNil: Next(); return Made(new TVfcScriptPredicateIsNil(left, negated));
    default: break;
    }
    // A value has no "like" operator.
    if (op == vfcLexTilde || op == vfcLexNotTilde) Fail("Неожидаемая лексема " + Quote(opText), opPosition);
    TVfcScriptExpression* right = ParseExpressionRule(self);
    // A strict variable that holds a nil instance arrives as a constant. It gets the same test as
    // a written nil, not a comparison of values. The kind is checked first, since std::get throws
    // on another alternative.
    if (auto* constant = dynamic_cast<TVfcScriptExpressionScalar*>(right))
        if (constant->Value().Kind == vfcKindInstance && !std::get<TObject*>(constant->Value().Value))
            return Made(new TVfcScriptPredicateIsNil(left, negated));
    return Made(new TVfcScriptPredicateCompare(left, ComparisonCode(op), right));
}

// Reads "(select [Class].path where predicate)", with path and predicate both optional and left
// null when absent.
TVfcScriptPredicate* TVfcScriptParser::ParseSubQuery(TVfcScriptExpression* expression, bool negated)
{
    TNesting nesting(*this);
    Expect(vfcLexOpen);
    Expect(vfcLexSelect);
    Expect(vfcLexName);
    TVfcMetadataClass* selected = ParseClassName();
    TVfcScriptExpression* path = nullptr;
    // The path starts from an instance of the selected class, not from the outer "$".
    if (Peek() == vfcLexDot) path = ParseMembers(Made(new TVfcScriptExpressionInstance(selected)));
    TVfcScriptPredicate* where = nullptr;
    // Inside "where", "$" is typed as the selected class; the outer class is not passed on and
    // cannot be reached from there.
    if (Accept(vfcLexWhere)) where = ParsePredicateRule(selected);
    Expect(vfcLexClose);
    auto* subQuery = Made(new TVfcScriptSubQuery(selected->InstanceClass(), path, where));
    return Made(new TVfcScriptPredicateInSubQuery(FClient, expression, negated, subQuery));
}

// The first value fixes the kind for the whole list: {1, 2} passes, {1, "a"} fails at the string,
// and {} fails because a value is required. The values go into a single node, so their number does
// not count against MaxObjects.
TVfcScriptPredicate* TVfcScriptParser::ParseValueList(TVfcScriptExpression* expression, bool negated)
{
    Expect(vfcLexBraceOpen);
    const std::uint8_t kind = ExpectOneOf(Bit(vfcLexString) | Bit(vfcLexNumber));
    std::vector<TVfcDataContainer> values;
    for (;;) {
        if (kind == vfcLexString) {
            values.push_back(TVfcDataAccessorString::FromValue(LexemeText(1, 1)));
        } else {
            const std::string digits = LexemeText();
            std::int32_t number = 0;
            if (!TVfaScriptExpressionFunctionStrToInt::TryParse(digits, number))
                Fail("Недопустимое число " + Quote(digits), Position());
            values.push_back(TVfcDataAccessorOrdinal32S::FromValue(number));
        }
        if (!Accept(vfcLexComma)) break;
        Expect(kind);
    }
    Expect(vfcLexBraceClose);
    const std::uint8_t valueKind = kind == vfcLexString ? vfcKindString : vfcKindOrdinal32S;
    return Made(new TVfcScriptPredicateInValues(expression, negated, valueKind, std::move(values)));
}

// Next makes the first lexeme current, and the function and variable rules read their name from
// it. Member paths may follow a variable or "$" but not a literal or a function call.
TVfcScriptExpression* TVfcScriptParser::ParseExpressionRule(TVfcMetadataClass* self)
{
    TNesting nesting(*this);
    switch (Next()) {
    case vfcLexNumber: {
        const std::string digits = LexemeText();
        std::int32_t number = 0;
        // The lexer gives digits only; too many of them do not fit the kind.
        if (!TVfaScriptExpressionFunctionStrToInt::TryParse(digits, number))
            Fail("Недопустимое число " + Quote(digits), Position());
        return Made(new TVfcScriptExpressionScalar(TVfcDataAccessorOrdinal32S::FromValue(number), FCatalogue));
    }
    case vfcLexString:
        return Made(new TVfcScriptExpressionScalar(TVfcDataAccessorString::FromValue(LexemeText(1, 1)), FCatalogue));
    case vfcLexTrue:
    case vfcLexFalse:
        return Made(new TVfcScriptExpressionScalar(TVfcDataAccessorBoolean::FromValue(Kind() == vfcLexTrue),
                                                   FCatalogue));
    case vfcLexName: return ParseFunctionCall(self);
    case vfcLexVariable: return ParseMembers(ParseVariable());
    case vfcLexInstance: return ParseMembers(Made(new TVfcScriptExpressionInstance(self)));
    default: FailUnexpected();
    }
}

TVfcScriptExpression* TVfcScriptParser::ParseFunctionCall(TVfcMetadataClass* self)
{
    // Name and position are saved before the arguments move the lexer on. The name is looked up
    // after them, so in strict mode [Nope](@[V]) with no V reports the variable, not the function.
    const std::string name = LexemeText(1, 1);
    const std::size_t at = Position();
    Expect(vfcLexOpen);
    TVfcScriptExpressionDynArray arguments = ParseArguments(self);
    TVfcScriptFunctionFactory factory = nullptr;
    if (!FindFunction(name, factory)) Fail("Неизвестная функция " + Quote(name), at);
    return Made(factory(std::move(arguments)));
}

// Expects the opening parenthesis to be consumed already. Once a comma is taken an expression must
// follow, so "(1,)" fails at ")".
TVfcScriptExpressionDynArray TVfcScriptParser::ParseArguments(TVfcMetadataClass* self)
{
    TVfcScriptExpressionDynArray arguments;
    if (Accept(vfcLexClose)) return arguments;
    do
        arguments.emplace_back(ParseExpressionRule(self));
    while (Accept(vfcLexComma));
    Expect(vfcLexClose);
    return arguments;
}

TVfcScriptExpression* TVfcScriptParser::ParseVariable()
{
    // Cuts "@[" and "]": "@[Zone]" has 7 characters and leaves the 4 of the name.
    const std::string name = LexemeText(2, 1);
    if (FStrict) {
        TVfcScriptVariable* variable = nullptr;
        if (!FVariables || !FVariables->FindVariable(name, variable))
            throw EVfcScriptVariableUndefined("Переменная " + Quote(name) + " не задана", Position(), name);
        // The value becomes a constant of the tree. After the variable changes, the text has to be
        // parsed again to see the new value.
        return Made(new TVfcScriptExpressionScalar(variable->Value(), FCatalogue));
    }
    // With no list, each occurrence gets a fresh variable of its own that belongs to this parse.
    TVfcScriptVariable* variable = FVariables ? FVariables->GetVariable(name) : Made(new TVfcScriptVariable(name));
    return Made(new TVfcScriptExpressionVariable(variable));
}

// Reads the current lexeme, so the caller must have consumed the name first. Without a catalogue
// every class name counts as unknown.
TVfcMetadataClass* TVfcScriptParser::ParseClassName()
{
    const std::string name = LexemeText(1, 1);
    TVfcMetadataClass* cls = nullptr;
    if (!FCatalogue || !FCatalogue->TryGetMetadataByName(name, cls)) Fail("Неизвестный класс " + Quote(name), Position());
    return cls;
}

// Each step wraps the owner so far: "$.[A].[B]" becomes B read from A read from "$". With no dot
// the owner comes back unchanged.
TVfcScriptExpression* TVfcScriptParser::ParseMembers(TVfcScriptExpression* owner)
{
    while (Accept(vfcLexDot)) {
        Expect(vfcLexName);
        const std::string name = LexemeText(1, 1);
        const std::size_t at = Position();
        if (!Accept(vfcLexOpen)) {
            owner = ParseAttribute(owner, name, at);
            continue;
        }
        TVfcMetadataClass* ownerClass = owner->ResultClass();
        if (!ownerClass) Fail("Атрибут " + Quote(name) + " не применим для выражения, не являющегося классом", at);
        TVfcMetadataMethod* method = nullptr;
        if (!ownerClass->TryGetMethodByName(name, method))
            Fail("Неизвестный метод \"" + ownerClass->Caption + "." + name + "\"", at);
        // Covers the arguments of this one call and ends with the loop step, so calls chained by
        // dots do not add up.
        TNesting nesting(*this);
        // Within a method's arguments "$" is typed as the owner's class, not as the class of the
        // surrounding text.
        TVfcScriptExpressionDynArray arguments = ParseArguments(ownerClass);
        owner = Made(new TVfcScriptExpressionMethod(owner, method, std::move(arguments)));
    }
    return owner;
}

TVfcScriptExpression* TVfcScriptParser::ParseAttribute(TVfcScriptExpression* owner, const std::string& name,
                                                       std::size_t at)
{
    TVfcMetadataClass* ownerClass = owner->ResultClass();
    if (!ownerClass) Fail("Атрибут " + Quote(name) + " не применим для выражения, не являющегося классом", at);
    TVfcMetadataAttribute* attribute = nullptr;
    if (!ownerClass->TryGetAttributeByName(name, attribute))
        Fail("Неизвестный атрибут \"" + ownerClass->Caption + "." + name + "\"", at);

    TVfcMetadataClass* cast = nullptr;
    if (Accept(vfcLexAs)) {
        if (!attribute->IsObject())
            Fail("Оператор \"as\" не применим для \"" + attribute->DeclaringClass().Caption + "." + attribute->Caption +
                     "\"",
                 Position());
        Expect(vfcLexName);
        const std::size_t castAt = Position();
        cast = ParseClassName();
        // The static_cast relies on the IsObject check above. The cast may go up or down the
        // hierarchy; classes with no line of descent between them are refused.
        TVfcMetadataClass* target = &static_cast<TVfcMetadataObjectAttribute*>(attribute)->TargetClass();
        if (!cast->InheritsFrom(target) && !target->InheritsFrom(cast))
            Fail("Класс " + Quote(target->Caption) + " не является наследником " + Quote(cast->Caption), castAt);
    }

    // A constant owner comes from a strict variable or from an earlier read below. In strict mode
    // "@[Zone].[A].[B]" is thus read step by step while parsing and ends as a constant.
    auto* constant = dynamic_cast<TVfcScriptExpressionScalar*>(owner);
    if (!constant) return Made(new TVfcScriptExpressionAttribute(owner, attribute, cast));

    // A bound variable holding an instance: read the attribute now.
    const TVfcDataContainer& ownerValue = constant->Value();
    TObject* source = ownerValue.Kind == vfcKindInstance ? std::get<TObject*>(ownerValue.Value) : nullptr;
    TVfcDataContainer value = VfcScriptReadAttribute(*attribute, FClient, source);
    TVfcMetadataClass* resultClass =
        attribute->IsObject() ? &static_cast<TVfcMetadataObjectAttribute*>(attribute)->TargetClass() : nullptr;
    if (value.Kind == vfcKindInstance) {
        // A nil object skips the cast check, as it has no class to test.
        if (TObject* object = std::get<TObject*>(value.Value)) {
            if (cast && !VfcScriptClassOf(object)->InheritsFrom(cast->InstanceClass())) {
                TVfcMetadataClass* valueClass = FCatalogue ? FCatalogue->FindMetadataByInstanceClass(VfcScriptClassOf(object)) : nullptr;
                Fail("Класс " + Quote(valueClass ? valueClass->Caption : VfcScriptClassOf(object)->Name()) +
                         " не является наследником " + Quote(cast->Caption),
                     at);
            }
            // The object's own class replaces the declared one when the catalogue knows it, so the
            // next member may be one that only the derived class has.
            if (FCatalogue)
                if (TVfcMetadataClass* valueClass = FCatalogue->FindMetadataByInstanceClass(VfcScriptClassOf(object)))
                    resultClass = valueClass;
        }
    }
    auto* read = Made(new TVfcScriptExpressionScalar(value, FCatalogue));
    read->SetResultClass(resultClass);
    return read;
}

} // namespace Vek
