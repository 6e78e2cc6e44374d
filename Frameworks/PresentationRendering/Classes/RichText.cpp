/*
 * Converts formatted text between three forms: RTF bytes, a list of paragraphs made of runs with
 * one format each, and a QTextDocument. The reader walks the input once, saves its format state at
 * an opening brace and restores it at the closing one, and appends each character to the last run,
 * or to a new run when the format differs. The writer limits itself to control words that the
 * reader knows, so its output can be read back here. Input that does not begin as RTF is taken as
 * lines of plain UTF-8 text.
 */
#include "Frameworks/PresentationRendering/Classes/RichText.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cstdio>

#include "Frameworks/Core/Rtl/CodePages.h"

namespace Vek {

namespace {

// Deeper nesting than this is still read, but its groups share one state.
constexpr std::size_t MaxDepth = 256;
constexpr int DefaultCodePage = 1251;

// The upper half of a single-byte code page.
std::array<char16_t, 128> UpperHalf(int codePage)
{
    std::array<char16_t, 128> table{};
    QByteArray bytes(128, '\0');
    for (int i = 0; i < 128; ++i) bytes[i] = static_cast<char>(0x80 + i);
    // When Qt has no decoder for the page, or the 128 bytes do not decode to exactly 128 units, as
    // with a multi-byte page, each byte maps to the code point of its own value: 0xE9 gives
    // U+00E9.
    QStringDecoder decoder(QStringLiteral("windows-%1").arg(codePage).toLatin1().constData());
    QString decoded;
    if (decoder.isValid()) decoded = decoder.decode(bytes);
    for (int i = 0; i < 128; ++i)
        table[static_cast<std::size_t>(i)] =
            decoded.size() == 128 ? decoded[i].unicode() : static_cast<char16_t>(0x80 + i);
    return table;
}

// The program's own 1251 table; its undefined byte reads as the replacement
// character, as other pages' undefined bytes do.
const std::array<char16_t, 128>& Cp1251()
{
    // Built once, on first use. The zero entries must go, because Character drops units below 0x20
    // and the byte would vanish from the text.
    static const std::array<char16_t, 128> table = [] {
        std::array<char16_t, 128> t = VfcCodePageTable(DefaultCodePage);
        for (char16_t& c : t)
            if (c == 0) c = u'\uFFFD';
        return t;
    }();
    return table;
}

// The part of the reader's state that belongs to a brace group: Push saves a copy and Pop brings
// it back, so a change made inside a group ends with it. Nested groups start from the outer
// values, which is how Skip covers everything inside a skipped destination.
struct TGroupState {
    bool Skip = false;     // inside a destination whose text is not document text
    bool ColorTable = false;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int HalfPoints = 0;
    int Color = 0;         // colour table index; 0 = automatic
    int UnicodeSkip = 1;   // characters after \uN that stand in for it
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Destinations whose content is never document text.
bool IsSkippedDestination(std::string_view word)
{
    static constexpr std::string_view names[] = {
        "fonttbl", "stylesheet", "info", "pict", "object", "header", "footer", "headerl", "headerr", "headerf",
        "footerl", "footerr", "footerf", "footnote", "field", "fldinst", "listtable", "listoverridetable",
        "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore",
        "filetbl", "revtbl", "pgdsctbl", "bkmkstart", "bkmkend", "shp", "nonshppict", "mmathPr"};
    for (std::string_view name : names)
        if (word == name) return true;
    return false;
}

// A single-pass reader over a view of the input: the caller's bytes must stay alive until Read
// returns. Read moves the result out, so one reader serves one text.
class TRtfReader {
public:
    explicit TRtfReader(std::string_view rtf) : FInput(rtf), FUpper(&Cp1251()) {}

    TVprRichText Read()
    {
        // There is a paragraph from the start, so Character and SetAlignment can use back()
        // without a test, and even an empty document yields one paragraph.
        FText.Paragraphs.emplace_back();
        FStack.reserve(16);
        FState = TGroupState{};
        while (FPos < FInput.size()) {
            const char c = FInput[FPos++];
            switch (c) {
            case '{': Push(); break;
            case '}': Pop(); break;
            case '\\': Control(); break;
            // Raw line breaks in RTF only wrap the source; paragraphs come from control words.
            // They also leave FGroupStart as it is, so a destination word may follow its brace on
            // the next line.
            case '\r': case '\n': break;
            default: Byte(static_cast<unsigned char>(c)); break;
            }
        }
        return std::move(FText);
    }

private:
    void Push()
    {
        FPendingSkip = 0;
        if (FStack.size() >= MaxDepth) {
            // Groups past the limit are only counted, so that their closing braces are matched off
            // in Pop and do not restore the state of an outer group too early.
            ++FOverflowDepth;
            return;
        }
        FStack.push_back(FState);
        FGroupStart = true;
    }

    void Pop()
    {
        FPendingSkip = 0;
        FGroupStart = false;
        if (FOverflowDepth > 0) {
            --FOverflowDepth;
            return;
        }
        if (FStack.empty()) return; // an unbalanced brace ends nothing
        // The last colour may lack its semicolon; it has to be stored before the state that marks
        // the colour table is replaced.
        if (FState.ColorTable && !FState.Skip && FColor.Set) FinishColor();
        FState = FStack.back();
        FStack.pop_back();
    }

    void Control()
    {
        if (FPos >= FInput.size()) return;
        const char c = FInput[FPos];
        if (IsLetter(c)) {
            const std::size_t start = FPos;
            while (FPos < FInput.size() && IsLetter(FInput[FPos]) && FPos - start < 32) ++FPos;
            const std::string_view word = FInput.substr(start, FPos - start);
            bool hasParameter = false;
            long long parameter = 0;
            bool negative = false;
            // A hyphen belongs to the parameter only when a digit follows; in \b-x it is left in
            // the input and read as text.
            if (FPos < FInput.size() && FInput[FPos] == '-' && FPos + 1 < FInput.size() && IsDigit(FInput[FPos + 1])) {
                negative = true;
                ++FPos;
            }
            const std::size_t digits = FPos;
            while (FPos < FInput.size() && IsDigit(FInput[FPos])) {
                // Ten digits at most are added up, which fits long long; further ones are consumed
                // but ignored. The clamp below then brings the value into int: \fs99999999999
                // arrives in Word as 2147483647 and is cut there to 3276.
                if (FPos - digits < 10) parameter = parameter * 10 + (FInput[FPos] - '0');
                ++FPos;
            }
            hasParameter = FPos > digits;
            if (negative) parameter = -parameter;
            // One space after a control word is its delimiter, not text; a second space is kept as
            // a character.
            if (FPos < FInput.size() && FInput[FPos] == ' ') ++FPos;
            Word(word, hasParameter, static_cast<int>(std::clamp<long long>(parameter, -2147483647LL, 2147483647LL)));
            // Cleared only after Word has run, because Word needs to know whether it is the first
            // thing in its group.
            FGroupStart = false;
            return;
        }
        ++FPos;
        FGroupStart = false;
        switch (c) {
        case '\'': {
            int value = -1;
            if (FPos + 1 < FInput.size()) {
                const int high = HexValue(FInput[FPos]);
                const int low = HexValue(FInput[FPos + 1]);
                if (high >= 0 && low >= 0) value = high * 16 + low;
            }
            // Without two valid hex digits nothing more is consumed, and the characters after the
            // apostrophe are read as ordinary input.
            if (value < 0) return;
            FPos += 2;
            Byte(static_cast<unsigned char>(value));
            return;
        }
        // Marks an optional destination: the whole group is skipped, whatever word comes next.
        case '*': FState.Skip = true; return;
        case '\\': case '{': case '}': Character(static_cast<char16_t>(c)); return;
        case '~': Character(u'\u00A0'); return;
        case '_': Character(u'\u2011'); return;
        case '\r': case '\n': Paragraph(); return;
        default: return; // \- and other symbols add nothing
        }
    }

    void Word(std::string_view word, bool hasParameter, int parameter)
    {
        const bool groupStart = FGroupStart;
        // These words name a destination only as the first thing in a group; elsewhere the same
        // word falls through and is ignored.
        if (groupStart && IsSkippedDestination(word)) {
            FState.Skip = true;
            return;
        }
        if (word == "colortbl") {
            FState.ColorTable = true;
            FColors.clear();
            FColor = {};
            FColorIndex = 0;
            return;
        }
        if (FState.ColorTable) {
            if (word == "red") FColor.Red = parameter;
            else if (word == "green") FColor.Green = parameter;
            else if (word == "blue") FColor.Blue = parameter;
            // Remembers that an entry has begun, so that Pop can finish one without a semicolon.
            FColor.Set = true;
            return;
        }
        if (word == "u" && hasParameter) {
            const auto unit = static_cast<char16_t>(parameter < 0 ? parameter + 65536 : parameter);
            Character(unit);
            FPendingSkip = FState.UnicodeSkip;
            return;
        }
        if (word == "uc" && hasParameter) {
            // Kept in the group state, so the closing brace brings back the outer count. Zero
            // means that no fallback follows.
            FState.UnicodeSkip = std::clamp(parameter, 0, 16);
            return;
        }
        // Any control word counts as one character of a \uN fallback.
        if (FPendingSkip > 0) {
            --FPendingSkip;
            return;
        }
        if (word == "ansicpg" && hasParameter) {
            if (parameter == DefaultCodePage) {
                FUpper = &Cp1251();
            } else if (parameter > 0 && parameter < 100000) {
                // The table is rebuilt only when the page number changes; a parameter out of range
                // keeps the current table.
                if (parameter != FOtherPageNumber) FOtherPage = UpperHalf(parameter);
                FOtherPageNumber = parameter;
                FUpper = &FOtherPage;
            }
            return;
        }
        // A toggle without a parameter or with a nonzero one switches on, and zero switches off:
        // \b and \b1 start bold, \b0 ends it.
        const bool on = !hasParameter || parameter != 0;
        if (word == "par") Paragraph();
        else if (word == "line") Character(u'\u2028');
        else if (word == "tab") Character(u'\t');
        else if (word == "b") FState.Bold = on;
        else if (word == "i") FState.Italic = on;
        else if (word == "ul") FState.Underline = on;
        else if (word == "ulnone") FState.Underline = false;
        else if (word == "fs") FState.HalfPoints = hasParameter ? std::clamp(parameter, 0, 3276) : 0;
        else if (word == "cf") FState.Color = std::max(parameter, 0);
        else if (word == "plain") {
            FState.Bold = FState.Italic = FState.Underline = false;
            FState.HalfPoints = 0;
            FState.Color = 0;
        } else if (word == "pard") SetAlignment(vprAlignLeft);
        else if (word == "ql") SetAlignment(vprAlignLeft);
        else if (word == "qr") SetAlignment(vprAlignRight);
        else if (word == "qc") SetAlignment(vprAlignCenter);
        else if (word == "qj") SetAlignment(vprAlignJustify);
        else if (word == "emdash") Character(u'\u2014');
        else if (word == "endash") Character(u'\u2013');
        else if (word == "bullet") Character(u'\u2022');
        else if (word == "lquote") Character(u'\u2018');
        else if (word == "rquote") Character(u'\u2019');
        else if (word == "ldblquote") Character(u'\u201C');
        else if (word == "rdblquote") Character(u'\u201D');
    }

    void SetAlignment(std::uint8_t alignment)
    {
        if (FState.Skip) return;
        // Held outside the group state, so alignment is not undone by a closing brace; Paragraph
        // hands it on to the next paragraph until \pard or another alignment word changes it.
        FAlignment = alignment;
        FText.Paragraphs.back().Alignment = alignment;
    }

    void Paragraph()
    {
        if (FState.Skip) return;
        // A paragraph break also ends a pending fallback, so the new paragraph does not lose its
        // first characters.
        FPendingSkip = 0;
        TVprRichTextParagraph next;
        next.Alignment = FAlignment;
        FText.Paragraphs.push_back(std::move(next));
    }

    void Byte(unsigned char byte)
    {
        FGroupStart = false;
        // In the colour table only the semicolon counts: it closes an entry, and other bytes, such
        // as spaces, are ignored.
        if (FState.ColorTable && !FState.Skip) {
            if (byte == ';') FinishColor();
            return;
        }
        if (FPendingSkip > 0) {
            --FPendingSkip;
            return;
        }
        // Bytes below 0x80 are ASCII; the others index the upper half of the current page, 0x80 at
        // entry 0.
        Character(byte < 0x80 ? static_cast<char16_t>(byte) : (*FUpper)[byte - 0x80]);
    }

    void Character(char16_t unit)
    {
        if (FState.Skip || FState.ColorTable) return;
        // Control characters other than the tab carry nothing a paragraph can show.
        if ((unit < 0x20 && unit != u'\t') || unit == 0x7F) return;
        TVprRichTextRun format;
        format.Bold = FState.Bold;
        format.Italic = FState.Italic;
        format.Underline = FState.Underline;
        format.HalfPoints = FState.HalfPoints;
        // Color counts from 1 while FColors starts at 0, because entry 0 is not stored: \cf1 takes
        // FColors[0]. An index past the table leaves the run without a colour.
        if (FState.Color > 0 && static_cast<std::size_t>(FState.Color) <= FColors.size()) {
            format.HasColor = true;
            format.Rgb = FColors[static_cast<std::size_t>(FState.Color - 1)];
        }
        std::vector<TVprRichTextRun>& runs = FText.Paragraphs.back().Runs;
        // Characters of equal format share a run; a control word that changes nothing visible, or
        // is undone before any text, does not split it.
        if (runs.empty() || !runs.back().SameFormat(format)) runs.push_back(std::move(format));
        runs.back().Text += QChar(unit);
    }

    void FinishColor()
    {
        // Entry 0 stands for the automatic colour (\cf0) whatever it says.
        if (FColorIndex > 0 && FColors.size() < 4096)
            FColors.push_back(static_cast<std::uint32_t>((std::clamp(FColor.Red, 0, 255) << 16) |
                                                         (std::clamp(FColor.Green, 0, 255) << 8) |
                                                         std::clamp(FColor.Blue, 0, 255)));
        // Counts entry 0 too, which is how the first semicolon in {\colortbl ;\red255;} stores
        // nothing and the red after it becomes \cf1.
        ++FColorIndex;
        FColor = {};
    }

    struct TColor {
        int Red = 0, Green = 0, Blue = 0;
        bool Set = false;
    };

    std::string_view FInput;
    std::size_t FPos = 0;
    TVprRichText FText;
    TGroupState FState;
    std::vector<TGroupState> FStack;
    std::size_t FOverflowDepth = 0;
    bool FGroupStart = false;
    int FPendingSkip = 0;
    std::uint8_t FAlignment = vprAlignLeft;
    // Points at the shared 1251 table or at FOtherPage in this same object, so a copied reader
    // would go on using the table of the one it was copied from.
    const std::array<char16_t, 128>* FUpper;
    std::array<char16_t, 128> FOtherPage{};
    int FOtherPageNumber = 0;
    std::vector<std::uint32_t> FColors;
    TColor FColor;
    int FColorIndex = 0;
};

bool LooksLikeRtf(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n' || text[i] == '\t')) ++i;
    // Leading blanks and line breaks are allowed; substr cuts short input without failing, since
    // the index never exceeds the size.
    return text.substr(i, 5) == "{\\rtf";
}

// The code-page byte of a character, 0 when the page has none.
unsigned char Cp1251Byte(char16_t unit)
{
    const auto& table = Cp1251();
    // Entries stand for bytes from 0x80 up, so 0 is free to mean that there is none.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] == unit) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

} // namespace

QString TVprRichText::PlainText() const
{
    QString text;
    for (std::size_t p = 0; p < Paragraphs.size(); ++p) {
        if (p > 0) text += u'\n';
        for (const TVprRichTextRun& run : Paragraphs[p].Runs) text += run.Text;
    }
    return text;
}

TVprRichText ParseRtf(std::string_view rtf)
{
    // Plain text: each line becomes a paragraph, and an empty line, or empty input, a paragraph
    // without runs. The carriage return of a CR LF pair goes with the other control characters.
    if (!LooksLikeRtf(rtf)) {
        TVprRichText text;
        const QStringList lines = QString::fromUtf8(rtf.data(), static_cast<qsizetype>(rtf.size()))
                                      .split(u'\n');
        for (QString line : lines) {
            line.removeIf([](QChar c) { return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F; });
            TVprRichTextParagraph paragraph;
            if (!line.isEmpty()) paragraph.Runs.push_back({line});
            text.Paragraphs.push_back(std::move(paragraph));
        }
        return text;
    }
    return TRtfReader(rtf).Read();
}

// Writes a complete document in which each paragraph and run states its whole format, so nothing
// depends on what came before. Control characters other than the tab are left out, as the reader
// would drop them anyway.
std::string WriteRtf(const TVprRichText& text)
{
    // Distinct colours in the order of first use; the position in this list decides the \cf number
    // below, so it has to be complete before the table is written.
    std::vector<std::uint32_t> colors;
    for (const auto& paragraph : text.Paragraphs)
        for (const auto& run : paragraph.Runs)
            if (run.HasColor && std::find(colors.begin(), colors.end(), run.Rgb) == colors.end())
                colors.push_back(run.Rgb);

    std::string out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Sans;}}";
    char buffer[64];
    if (!colors.empty()) {
        // The lone semicolon is entry 0, the automatic colour, so the first listed colour becomes
        // number 1. 0xFF8000 is written as \red255\green128\blue0;.
        out += "{\\colortbl ;";
        for (std::uint32_t rgb : colors) {
            std::snprintf(buffer, sizeof buffer, "\\red%u\\green%u\\blue%u;", rgb >> 16 & 0xFF, rgb >> 8 & 0xFF,
                          rgb & 0xFF);
            out += buffer;
        }
        out += '}';
    }
    out += "\\uc1";
    static constexpr const char* Alignments[] = {"\\ql", "\\qr", "\\qc", "\\qj"};
    for (std::size_t p = 0; p < text.Paragraphs.size(); ++p) {
        const TVprRichTextParagraph& paragraph = text.Paragraphs[p];
        // The break stands between paragraphs, not after each: three paragraphs give two \par, and
        // the reader, which starts with one, ends with three again.
        if (p > 0) out += "\\par";
        out += "\\pard";
        // The names are indexed by the alignment value; one outside the table falls back to left.
        out += Alignments[paragraph.Alignment <= vprAlignJustify ? paragraph.Alignment : 0];
        for (const TVprRichTextRun& run : paragraph.Runs) {
            // Resets the character format, so a run does not inherit bold or colour from the
            // previous one.
            out += "\\plain";
            if (run.HalfPoints > 0) {
                std::snprintf(buffer, sizeof buffer, "\\fs%d", run.HalfPoints);
                out += buffer;
            }
            if (run.Bold) out += "\\b";
            if (run.Italic) out += "\\i";
            if (run.Underline) out += "\\ul";
            if (run.HasColor) {
                const auto index = std::find(colors.begin(), colors.end(), run.Rgb) - colors.begin() + 1;
                std::snprintf(buffer, sizeof buffer, "\\cf%d", static_cast<int>(index));
                out += buffer;
            }
            // Ends the last control word; without it the text "old" after \b would be read as the
            // word \bold. The reader swallows just this one space, so a run's own leading space
            // survives.
            out += ' ';
            for (QChar qc : run.Text) {
                const char16_t c = qc.unicode();
                if (c == u'\\' || c == u'{' || c == u'}') {
                    out += '\\';
                    out += static_cast<char>(c);
                } else if (c == u'\t') {
                    out += "\\tab ";
                } else if (c == u'\u2028') {
                    out += "\\line ";
                } else if (c >= 0x20 && c < 0x7F) {
                    out += static_cast<char>(c);
                } else if (c >= 0x80) {
                    std::snprintf(buffer, sizeof buffer, "\\u%d", static_cast<int>(static_cast<std::int16_t>(c)));
                    out += buffer;
                    if (const unsigned char fallback = Cp1251Byte(c)) {
                        std::snprintf(buffer, sizeof buffer, "\\'%02x", fallback);
                        out += buffer;
                    } else {
                        out += '?';
                    }
                }
            }
        }
    }
    out += '}';
    return out;
}

// Reads a document block by block: a block becomes a paragraph and a fragment a run. Size and
// colour are taken only when the format sets them, so text in the document's default look stays
// without them.
TVprRichText RichTextFromDocument(const QTextDocument& document)
{
    TVprRichText text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        TVprRichTextParagraph paragraph;
        // The mask drops the vertical flags, so the tests see only the horizontal ones. Left has
        // no branch and keeps the paragraph's initial value.
        const Qt::Alignment alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (alignment & Qt::AlignHCenter) paragraph.Alignment = vprAlignCenter;
        else if (alignment & (Qt::AlignRight | Qt::AlignTrailing)) paragraph.Alignment = vprAlignRight;
        else if (alignment & Qt::AlignJustify) paragraph.Alignment = vprAlignJustify;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat format = fragment.charFormat();
            TVprRichTextRun run;
            run.Text = fragment.text();
            run.Bold = format.fontWeight() >= QFont::Bold;
            run.Italic = format.fontItalic();
            run.Underline = format.fontUnderline();
            if (format.hasProperty(QTextFormat::FontPointSize))
                run.HalfPoints = static_cast<int>(format.fontPointSize() * 2 + 0.5);
            if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
                run.HasColor = true;
                // Drops the alpha byte, leaving the 0xRRGGBB form that the RTF writer splits into
                // components.
                run.Rgb = format.foreground().color().rgb() & 0xFFFFFF;
            }
            paragraph.Runs.push_back(std::move(run));
        }
        text.Paragraphs.push_back(std::move(paragraph));
    }
    return text;
}

// Replaces the whole content of the document. Text without paragraphs leaves it with the single
// empty block that a cleared document has.
void RichTextToDocument(const TVprRichText& text, QTextDocument& document)
{
    document.clear();
    QTextCursor cursor(&document);
    bool first = true;
    for (const TVprRichTextParagraph& paragraph : text.Paragraphs) {
        QTextBlockFormat block;
        switch (paragraph.Alignment) {
        case vprAlignRight: block.setAlignment(Qt::AlignRight); break;
        case vprAlignCenter: block.setAlignment(Qt::AlignHCenter); break;
        case vprAlignJustify: block.setAlignment(Qt::AlignJustify); break;
        default: block.setAlignment(Qt::AlignLeft); break;
        }
        // A cleared document already has one block, so the first paragraph only formats it;
        // inserting one would leave an empty line at the top. The blank character format for later
        // blocks keeps the last run's look from carrying over into them.
        if (first) cursor.setBlockFormat(block);
        else cursor.insertBlock(block, QTextCharFormat());
        first = false;
        for (const TVprRichTextRun& run : paragraph.Runs) {
            QTextCharFormat format;
            format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
            format.setFontItalic(run.Italic);
            format.setFontUnderline(run.Underline);
            // Set only when known, so a run without a size or colour follows the document's
            // defaults. Half-points become points: 21 gives 10.5.
            if (run.HalfPoints > 0) format.setFontPointSize(run.HalfPoints / 2.0);
            if (run.HasColor) format.setForeground(QColor::fromRgb(run.Rgb));
            cursor.insertText(run.Text, format);
        }
    }
}

} // namespace Vek
