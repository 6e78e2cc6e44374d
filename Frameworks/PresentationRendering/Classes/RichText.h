#pragma once
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QTextDocument;

namespace Vek {

// Formatted text as rich-text values store it: paragraphs of runs, each run
// with bold, italic, underline, a size and a colour. Texts are stored in the
// rich text format (RTF); this subset keeps what the rich-text editor offers
// and reads any other RTF without trusting it.
struct TVprRichTextRun {
    QString Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int HalfPoints = 0;     // font size in half points; 0 = the default size
    bool HasColor = false;
    std::uint32_t Rgb = 0;  // 0xRRGGBB

    bool SameFormat(const TVprRichTextRun& other) const
    {
        return Bold == other.Bold && Italic == other.Italic && Underline == other.Underline &&
               HalfPoints == other.HalfPoints && HasColor == other.HasColor && (!HasColor || Rgb == other.Rgb);
    }
};

// Paragraph alignment as the rich-text tools number it.
enum TVprRichTextAlignment : std::uint8_t {
    vprAlignLeft = 0,
    vprAlignRight = 1,
    vprAlignCenter = 2,
    vprAlignJustify = 3,
};

struct TVprRichTextParagraph {
    std::uint8_t Alignment = vprAlignLeft;
    std::vector<TVprRichTextRun> Runs;
};

struct TVprRichText {
    std::vector<TVprRichTextParagraph> Paragraphs;

    // Paragraphs joined by "\n".
    QString PlainText() const;
};

// Reads RTF. Unknown control words and destinations are skipped; characters
// come from \uN, from \'hh in the text's code page (1251 unless \ansicpg says
// otherwise) and from plain bytes. Never fails: damaged input gives whatever
// text could be read. A text that is not RTF at all is taken as plain text.
TVprRichText ParseRtf(std::string_view rtf);
// Writes RTF (code page 1251, every character beyond ASCII as \uN with a
// code-page fallback), readable by ParseRtf and by other RTF readers.
std::string WriteRtf(const TVprRichText& text);

TVprRichText RichTextFromDocument(const QTextDocument& document);
void RichTextToDocument(const TVprRichText& text, QTextDocument& document);

} // namespace Vek
