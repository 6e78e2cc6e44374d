/*
 * Checks the RTF reader and writer from three sides. The first test sends a formatted Qt document
 * through the writer and the reader into a second document and compares text and formats. The
 * second reads one hand-written RTF string and checks its paragraphs and runs. The third feeds
 * damaged inputs from a table and requires the plain text to stay the same after writing and
 * reading again.
 */
#include "Frameworks/PresentationRendering/Classes/RichText.h"

#include "Frameworks/PresentationRendering/Qt/TestApplication.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace Vek {
namespace {

class RichTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication(); }
};

TEST_F(RichTextTest, FormattedCyrillicTextSurvivesTheDocumentAndBack)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(14);
    cursor.insertText(QStringLiteral("Тревога"), bold);
    QTextCharFormat coloured;
    coloured.setFontItalic(true);
    coloured.setFontUnderline(true);
    coloured.setForeground(QColor(0x12, 0x80, 0xFE));
    // Braces and the backslash are RTF syntax, so they come back only if the writer escapes them.
    // The text holds a single backslash.
    cursor.insertText(QStringLiteral(" в зоне {1}\\ ё"), coloured);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.insertBlock(centred, QTextCharFormat());
    cursor.insertText(QStringLiteral("Second\tline ✓"), QTextCharFormat());

    const std::string rtf = WriteRtf(RichTextFromDocument(document));
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    // The unsigned type matters: where char is signed, a byte above 0x7F would be negative and
    // pass the comparison.
    for (unsigned char c : rtf) EXPECT_LT(c, 0x80) << "RTF is seven-bit text";

    QTextDocument restored;
    RichTextToDocument(ParseRtf(rtf), restored);
    EXPECT_EQ(restored.toPlainText(), document.toPlainText());
    ASSERT_EQ(restored.blockCount(), 2);
    const QTextBlock first = restored.begin();
    auto fragment = first.begin().fragment();
    EXPECT_EQ(fragment.text(), QStringLiteral("Тревога"));
    EXPECT_EQ(fragment.charFormat().fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(fragment.charFormat().fontPointSize(), 14.0);
    // The second fragment is the coloured run, separate from the first because its format differs.
    fragment = (++first.begin()).fragment();
    EXPECT_TRUE(fragment.charFormat().fontItalic());
    EXPECT_TRUE(fragment.charFormat().fontUnderline());
    EXPECT_EQ(fragment.charFormat().foreground().color(), QColor(0x12, 0x80, 0xFE));
    EXPECT_EQ(first.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST_F(RichTextTest, ReadsCodePageBytesUnicodeEscapesAndSkipsForeignParts)
{
    const std::string stored =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Tahoma;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Writer 5.1;}\\viewkind4\\uc1\\pard\\qr\\b\\f0\\fs20 "
        "\\'cf\\'f0\\'e8\\b0\\cf1 \\u1105?\\cf0{\\pict 0a0b}\\par\\pard x\\'41\\tab y\\par\n}\n";
    const TVprRichText text = ParseRtf(stored);
    // The last \par opens a third, empty paragraph, which is also why the plain text ends in a
    // newline.
    ASSERT_EQ(text.Paragraphs.size(), 3u);
    EXPECT_EQ(text.PlainText(), QStringLiteral("Приё\nxA\ty\n"));
    const TVprRichTextParagraph& first = text.Paragraphs[0];
    EXPECT_EQ(first.Alignment, vprAlignRight);
    ASSERT_EQ(first.Runs.size(), 2u);
    EXPECT_TRUE(first.Runs[0].Bold);
    EXPECT_EQ(first.Runs[0].HalfPoints, 20);
    EXPECT_TRUE(first.Runs[1].HasColor);
    // The colour table starts with an empty entry 0, so \cf1 is the red one.
    EXPECT_EQ(first.Runs[1].Rgb, 0xFF0000u);
    EXPECT_EQ(text.Paragraphs[1].Alignment, vprAlignLeft);
}

TEST_F(RichTextTest, HostileInputGivesWhatCanBeRead)
{
    // Text is expected from every depth of 200000 nested groups; a reader that called itself for
    // each group could run out of stack.
    const std::string deep = "{\\rtf1 a" + std::string(200000, '{') + "b" + std::string(200000, '}') + "c}";
    const struct {
        std::string input;
        QString plain;
    } cases[] = {
        {deep, QStringLiteral("abc")},
        {"{\\rtf1 x}}}}}} y", QStringLiteral("x y")},
        {"{\\rtf1 \\u99999999999999 z\\u-99999999?w}", QString() /* only: no crash */},
        {"{\\rtf1 tail\\'", QStringLiteral("tail")},
        {"{\\rtf1 \\'zz ok}", QStringLiteral("zz ok")},
        {"{\\rtf1 \\uc99999 \\u1040 abc}", QStringLiteral("А")},
        {"{\\rtf1 {\\colortbl;\\red999\\green-5\\blue;;;}\\cf2 q\\cf100000 r}", QStringLiteral("qr")},
        {"{\\rtf1 \\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1 k}", QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaa1 k")},
        {std::string("{\\rtf1 n\0ul\x01", 12) + "}", QStringLiteral("nul")},
        {"plain\r\nlines", QStringLiteral("plain\nlines")},
    };
    for (const auto& c : cases) {
        const TVprRichText text = ParseRtf(c.input);
        // An empty expectation skips this comparison, leaving such a row to the round trip below.
        if (!c.plain.isEmpty()) {
            EXPECT_EQ(text.PlainText(), c.plain) << c.input.substr(0, 60);
        }
        const TVprRichText again = ParseRtf(WriteRtf(text));
        EXPECT_EQ(again.PlainText(), text.PlainText()) << c.input.substr(0, 60);
    }
}

} // namespace
} // namespace Vek
