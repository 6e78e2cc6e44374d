/*
 * Splits script text into lexemes for the parser, one at a time and on demand. Scan skips blanks
 * and comments, takes the longest entry of a fixed table that fits, and falls back to a run of
 * digits; strings and bracketed names then run on to their closing character. Next and Peek share
 * a current lexeme and one look-ahead slot, and scanning resumes where the current lexeme ends.
 * Malformed text ends in an EVfcScriptParser that carries the byte position.
 */
#include "Frameworks/Core/Scripting/Parsers/Lexer.h"

namespace Vek {

namespace {

// Text has to be in lower case, because MatchesAt lowers the script's characters but not the
// entry's.
struct TTableEntry {
    std::string_view Text;
    std::uint8_t Kind;
};

// Order matters: among equally long matches the earlier entry wins.
constexpr TTableEntry LexemeTable[] = {
    {"\"", vfcLexString},       {",", vfcLexComma},         {"(", vfcLexOpen},           {")", vfcLexClose},
    {"[", vfcLexName},          {"@[", vfcLexVariable},     {"{", vfcLexBraceOpen},      {"}", vfcLexBraceClose},
    {"select", vfcLexSelect},   {"where", vfcLexWhere},     {"$", vfcLexInstance},       {"=", vfcLexEqual},
    {"==", vfcLexEqual},        {"<>", vfcLexNotEqual},     {"!=", vfcLexNotEqual},      {"<", vfcLexLess},
    {">", vfcLexGreater},       {"<=", vfcLexLessOrEqual},  {"!>", vfcLexLessOrEqual},   {">=", vfcLexGreaterOrEqual},
    {"!<", vfcLexGreaterOrEqual}, {"~", vfcLexTilde},       {"!~", vfcLexNotTilde},      {"or", vfcLexOr},
    {"||", vfcLexOr},           {"and", vfcLexAnd},         {"&&", vfcLexAnd},           {"as", vfcLexAs},
    {".", vfcLexDot},           {"-", vfcLexMinus},         {"nil", vfcLexNil},          {"null", vfcLexNil},
    {"true", vfcLexTrue},       {"false", vfcLexFalse},
};
static_assert(std::size(LexemeTable) == 34);

char Lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The position must not lie past the end, or the unsigned subtraction would wrap. No word boundary
// is looked for: "order" matches the entry "or".
bool MatchesAt(std::string_view text, std::size_t position, std::string_view entry) noexcept
{
    if (text.size() - position < entry.size()) return false;
    for (std::size_t i = 0; i < entry.size(); ++i)
        if (Lower(text[position + i]) != entry[i]) return false;
    return true;
}

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

} // namespace

// Moves the position to the first character that belongs to neither a blank nor a comment. False
// means an unclosed block comment with raise off; the position then still stands on its slash.
bool TVfcScriptLexicalParser::SkipBlanks(std::string_view text, std::size_t& position, bool raise)
{
    for (;;) {
        while (position < text.size() &&
               (text[position] == ' ' || text[position] == '\t' || text[position] == '\n' || text[position] == '\r'))
            ++position;
        if (position + 1 >= text.size() || text[position] != '/') return true;
        if (text[position + 1] == '/') {
            position += 2;
            while (position < text.size() && text[position] != '\n' && text[position] != '\r') ++position;
        } else if (text[position + 1] == '*') {
            const std::size_t close = text.find("*/", position + 2);
            if (close == std::string_view::npos) {
                if (raise) throw EVfcScriptParser("Незавершенный комментарий", position);
                return false;
            }
            position = close + 2;
        } else {
            return true;
        }
    }
}

bool TVfcScriptLexicalParser::IsBlank(std::string_view text)
{
    std::size_t position = 0;
    return SkipBlanks(text, position, false) && position == text.size();
}

void TVfcScriptLexicalParser::Scan(std::size_t from, TLexeme& lexeme) const
{
    std::size_t position = from;
    SkipBlanks(FText, position, true);
    lexeme.Start = position;
    if (position >= FText.size()) {
        lexeme.Matched = lexeme.End = position;
        lexeme.Kind = vfcLexEnd;
        return;
    }
    // A longer match replaces a shorter one: for "<=5", "<" sets best to 1 and "<=" raises it to
    // 2.
    std::size_t best = 0;
    std::uint8_t kind = vfcLexNone;
    for (const TTableEntry& entry : LexemeTable)
        if (entry.Text.size() > best && MatchesAt(FText, position, entry.Text)) {
            best = entry.Text.size();
            kind = entry.Kind;
        }
    if (kind == vfcLexNone) {
        // Digits are tried when no table entry fits. A minus is a lexeme of its own, so "-5" gives
        // two.
        std::size_t end = position;
        while (end < FText.size() && IsDigit(FText[end])) ++end;
        if (end == position) throw EVfcScriptParser("Недопустимая лексема", position);
        lexeme.Matched = lexeme.End = end;
        lexeme.Kind = vfcLexNumber;
        return;
    }
    lexeme.Kind = kind;
    lexeme.Matched = lexeme.End = position + best;
    if (kind != vfcLexString && kind != vfcLexName && kind != vfcLexVariable) return;

    const char close = kind == vfcLexString ? '"' : ']';
    std::size_t i = lexeme.Matched;
    for (;;) {
        if (i >= FText.size() || FText[i] == '\n' || FText[i] == '\r')
            throw EVfcScriptParser(kind == vfcLexString ? "Незавершенная строка" : "Незавершенный идентификатор",
                                   position);
        if (FText[i] == close) {
            // A doubled closing character stands inside the lexeme.
            if (i + 1 < FText.size() && FText[i + 1] == close) {
                // With four quotes in a row, i goes from 1 to 3, where the last quote has no
                // partner, and End becomes 4.
                i += 2;
                continue;
            }
            lexeme.End = i + 1;
            return;
        }
        ++i;
    }
}

std::uint8_t TVfcScriptLexicalParser::Next()
{
    if (FHasAhead) {
        FCurrent = FAhead;
        FHasAhead = false;
    } else {
        // Scanned into a local, so that a throw leaves the current lexeme as it was.
        TLexeme next;
        Scan(FCurrent.End, next);
        FCurrent = next;
    }
    return FCurrent.Kind;
}

std::uint8_t TVfcScriptLexicalParser::Peek()
{
    if (!FHasAhead) {
        Scan(FCurrent.End, FAhead);
        // Set after Scan, so that a throw does not leave the slot marked as filled.
        FHasAhead = true;
    }
    return FAhead.Kind;
}

void TVfcScriptLexicalParser::Expect(std::uint8_t kind)
{
    if (Next() != kind) FailUnexpected();
}

bool TVfcScriptLexicalParser::Accept(std::uint8_t kind)
{
    if (Peek() != kind) return false;
    Next();
    return true;
}

std::uint8_t TVfcScriptLexicalParser::ExpectOneOf(std::uint32_t kinds)
{
    const std::uint8_t kind = Next();
    if (!(kinds & Bit(kind))) FailUnexpected();
    return kind;
}

std::string TVfcScriptLexicalParser::LexemeText(std::size_t cutStart, std::size_t cutEnd) const
{
    const std::size_t length = FCurrent.End - FCurrent.Start;
    // Also keeps the unsigned length from wrapping: a string of just two quotes has length 2, and
    // cuts of 1 and 1 give an empty text.
    if (cutStart + cutEnd >= length) return {};
    return FText.substr(FCurrent.Start + cutStart, length - cutStart - cutEnd);
}

void TVfcScriptLexicalParser::Fail(std::string message, std::size_t position) const
{
    throw EVfcScriptParser(std::move(message), position);
}

void TVfcScriptLexicalParser::FailUnexpected() const
{
    // The callers have already consumed the offending lexeme, so the current one is what gets
    // reported.
    Fail("Неожидаемая лексема \"" + LexemeText() + "\"", FCurrent.Start);
}

} // namespace Vek
