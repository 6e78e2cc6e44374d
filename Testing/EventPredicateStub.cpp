/*
 * Evaluates a conjunction of integer comparisons against a list of named variables. The predicate
 * is cut at each " and ", every piece is parsed into a variable's value, an operator and an
 * operand, and the results are compared only once all pieces have parsed. Malformed text and
 * unknown names both end in an Exception, never in false.
 */
#include "Testing/EventPredicateStub.h"

#include <charconv>
#include <string>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek::Testing {

namespace {

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

[[noreturn]] void Unsupported(std::string_view predicate)
{
    throw Exception("Unsupported predicate: " + std::string(predicate));
}

struct Comparison {
    std::int32_t Value;
    bool Equal;
    std::int32_t Operand;
};

Comparison ParseComparison(std::string_view part, std::string_view predicate,
                           const TVfhEventPredicateVariables& variables)
{
    part = Trim(part);
    // Removes one pair of parentheses at most; a nested pair fails the "@[" test below.
    if (part.size() >= 2 && part.front() == '(' && part.back() == ')')
        part = Trim(part.substr(1, part.size() - 2));
    if (!part.starts_with("@[")) Unsupported(predicate);
    const std::size_t close = part.find(']');
    if (close == std::string_view::npos) Unsupported(predicate);
    // The name lies between "@[" and "]": for "@[Zone] = 1", close is 6 and the name takes 4
    // characters.
    const std::string_view name = part.substr(2, close - 2);

    const std::int32_t* value = nullptr;
    // The scan doesn't stop at a match, so the last of duplicate names wins.
    for (const auto& variable : variables)
        if (variable.first == name) value = &variable.second;
    if (!value) throw Exception("Undefined variable: " + std::string(name));

    std::string_view rest = Trim(part.substr(close + 1));
    bool equal;
    if (rest.starts_with("<>")) {
        equal = false;
        rest.remove_prefix(2);
    } else if (rest.starts_with("=")) {
        equal = true;
        rest.remove_prefix(1);
    } else {
        Unsupported(predicate);
    }
    rest = Trim(rest);
    std::int32_t operand = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), operand);
    // The number must use up the whole rest: "1 x" stops early and an empty operand fails to
    // parse, so both are refused.
    if (error != std::errc{} || end != rest.data() + rest.size()) Unsupported(predicate);
    return {*value, equal, operand};
}

} // namespace

bool EvaluateEventPredicateStub(std::string_view predicate, const TVfhEventPredicateVariables& variables)
{
    // Parse every part before evaluating any, as the script parser does, so a
    // missing variable fails even when an earlier part is false.
    std::vector<Comparison> parts;
    std::string_view rest = predicate;
    for (;;) {
        const std::size_t separator = rest.find(" and ");
        // With no separator left, npos makes substr take the whole remainder. An empty predicate
        // thus reaches the parser as an empty part and throws.
        parts.push_back(ParseComparison(rest.substr(0, separator), predicate, variables));
        if (separator == std::string_view::npos) break;
        rest.remove_prefix(separator + 5);
    }
    for (const Comparison& part : parts)
        if ((part.Value == part.Operand) != part.Equal) return false;
    return true;
}

} // namespace Vek::Testing
