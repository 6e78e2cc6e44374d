#pragma once
// The lexer of the script language (unit Vek.Core.Scripting.Parsers.Lexer).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

// Lexeme kinds; the codes are fixed.
enum TVfcScriptLexemeKind : std::uint8_t {
    vfcLexNone = 0,
    vfcLexEnd = 1,
    vfcLexComma = 2,
    vfcLexNumber = 3,
    vfcLexString = 4,
    vfcLexName = 5,
    vfcLexVariable = 6,
    vfcLexOpen = 7,
    vfcLexClose = 8,
    vfcLexBraceOpen = 9,
    vfcLexBraceClose = 10,
    vfcLexSelect = 11,
    vfcLexWhere = 12,
    vfcLexInstance = 13,
    vfcLexEqual = 14,
    vfcLexNotEqual = 15,
    vfcLexLess = 16,
    vfcLexGreater = 17,
    vfcLexLessOrEqual = 18,
    vfcLexGreaterOrEqual = 19,
    vfcLexTilde = 20,
    vfcLexNotTilde = 21,
    vfcLexOr = 22,
    vfcLexAnd = 23,
    vfcLexAs = 24,
    vfcLexDot = 25,
    vfcLexMinus = 26,
    vfcLexNil = 27,
    vfcLexTrue = 28,
    vfcLexFalse = 29,
};

// A syntax or name error in a script text. The message is the user's; the
// position (a byte offset into the UTF-8 text) says where the parser stood.
class EVfcScriptParser : public Exception {
public:
    EVfcScriptParser(std::string message, std::size_t position) : Exception(std::move(message)), FPosition(position) {}
    const char* ClassName() const noexcept override { return "EVfcScriptParser"; }
    std::size_t Position() const noexcept { return FPosition; }

private:
    std::size_t FPosition;
};

// The text names a variable that the list does not hold (strict variables).
// Callers that run one text over many records catch this one to treat the
// record as not matching.
class EVfcScriptVariableUndefined : public EVfcScriptParser {
public:
    EVfcScriptVariableUndefined(std::string message, std::size_t position, std::string name)
        : EVfcScriptParser(std::move(message), position), FName(std::move(name))
    {
    }
    const char* ClassName() const noexcept override { return "EVfcScriptVariableUndefined"; }
    const std::string& Name() const noexcept { return FName; }

private:
    std::string FName;
};

class TVfcScriptLexicalParser {
public:
    explicit TVfcScriptLexicalParser(std::string_view text) : FText(text) {}
    virtual ~TVfcScriptLexicalParser() = default;

    // Only blanks and complete comments (an unclosed block comment is not blank).
    static bool IsBlank(std::string_view text);

    // Consumes the look-ahead if there is one, else scans on; the kind.
    std::uint8_t Next();
    // Scans into the look-ahead slot when it is empty; its kind.
    std::uint8_t Peek();
    // Next, and a different kind fails with "Неожидаемая лексема".
    void Expect(std::uint8_t kind);
    // Consumes the next lexeme only when it is of the kind.
    bool Accept(std::uint8_t kind);
    // Next, and a kind outside the set (bit per kind) fails.
    std::uint8_t ExpectOneOf(std::uint32_t kinds);

    std::uint8_t Kind() const noexcept { return FCurrent.Kind; }
    std::size_t Position() const noexcept { return FCurrent.Start; }
    // The current lexeme's characters without cutStart of them at the start
    // and cutEnd at the end.
    std::string LexemeText(std::size_t cutStart = 0, std::size_t cutEnd = 0) const;

    [[noreturn]] void Fail(std::string message, std::size_t position) const;
    [[noreturn]] void FailUnexpected() const;

    static constexpr std::uint32_t Bit(std::uint8_t kind) noexcept { return std::uint32_t(1) << kind; }

protected:
    struct TLexeme {
        std::size_t Start = 0;
        std::size_t Matched = 0;  // after the text matched in the table
        std::size_t End = 0;
        std::uint8_t Kind = vfcLexNone;
    };
    // Scans one lexeme from the position.
    void Scan(std::size_t from, TLexeme& lexeme) const;
    static bool SkipBlanks(std::string_view text, std::size_t& position, bool raise);

    std::string FText;
    TLexeme FCurrent;
    TLexeme FAhead;
    bool FHasAhead = false;
};

} // namespace Vek
