// What building a document costs: the reader fills the document in one edit
// without laying anything out, gives over-long words places to break so the
// layout stays linear, and reports a document over its bound instead of
// cutting it.

#include "LongWords.h"
#include "RtfReader.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <algorithm>

using ombrel::LONG_WORD;
using ombrel::ReadRtfDocument;
using ombrel::RtfResult;

namespace {

constexpr char16_t ZWSP = 0x200B;

// A layout that lays out nothing and counts what the document asks of it.
class CountingLayout final : public QAbstractTextDocumentLayout
{
public:
    explicit CountingLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {}
    void draw(QPainter*, const PaintContext&) override {}
    int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock&) const override
    {
        ++blockLayouts;
        return {};
    }
    mutable int blockLayouts = 0;
    int changes = 0;

protected:
    void documentChanged(int, int, int) override { ++changes; }
};

QByteArray RunPairs(int pairs)
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < pairs; ++i)
        rtf += "{\\b a}{\\i b}";
    return rtf + "\\par two\\par}";
}

// The longest stretch of text without a place to break.
qsizetype LongestUnbroken(const QString& text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() || c == QChar(ZWSP) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace

TEST(RtfBuild, DocumentIsBuiltInOneEditWithoutALayoutPass)
{
    // What the layout is told while an empty document is read: the fixed
    // cost of clearing it and of the one edit.
    QTextDocument empty;
    auto* emptyLayout = new CountingLayout(&empty);
    empty.setDocumentLayout(emptyLayout);
    emptyLayout->changes = 0;
    ASSERT_EQ(ReadRtfDocument("{\\rtf1 }", empty), RtfResult::Read);
    ASSERT_GT(emptyLayout->changes, 0);

    QTextDocument document;
    auto* layout = new CountingLayout(&document);
    document.setDocumentLayout(layout);
    layout->changes = 0;
    ASSERT_EQ(ReadRtfDocument(RunPairs(2000), document), RtfResult::Read);
    // Four thousand runs in three paragraphs cost what none do.
    EXPECT_EQ(layout->changes, emptyLayout->changes);
    EXPECT_EQ(layout->blockLayouts, 0);
    EXPECT_EQ(document.blockCount(), 3);
    EXPECT_FALSE(document.isUndoAvailable());
    EXPECT_TRUE(document.isUndoRedoEnabled());
}

TEST(RtfBuild, LongWordsGetInvisibleBreaksAndLoseNothing)
{
    QTextDocument document;
    ASSERT_EQ(ReadRtfDocument(RunPairs(2000), document), RtfResult::Read);
    QString text = document.toPlainText();
    EXPECT_LE(LongestUnbroken(text), LONG_WORD);
    text.remove(QChar(ZWSP));
    EXPECT_EQ(text, QString(QStringLiteral("ab")).repeated(2000) + QStringLiteral("\ntwo\n"));

    const QString prose = QStringLiteral("Ordinary words, a hyphen-joined pair and a tab\tstay.");
    ASSERT_EQ(ReadRtfDocument("{\\rtf1 " + prose.toLatin1() + "}", document), RtfResult::Read);
    EXPECT_EQ(document.toPlainText(), prose);
}

TEST(RtfBuild, LongWordBreakerCountsAcrossPiecesAndKeepsSurrogatePairs)
{
    ombrel::LongWordBreaker breaker;
    const QString piece(LONG_WORD - 1, u'x');
    EXPECT_EQ(breaker.feed(piece), piece);
    // The word goes on in the next piece: its second letter is one too many.
    EXPECT_EQ(breaker.feed(u"yz"), QStringLiteral("y\u200Bz"));
    breaker.reset();
    EXPECT_EQ(breaker.feed(piece + u' ' + piece), piece + u' ' + piece);

    breaker.reset();
    const QString clef = QStringLiteral("\U0001D11E"); // two UTF-16 units, one character
    const QString out = breaker.feed(clef.repeated(LONG_WORD + 1));
    EXPECT_EQ(out, clef.repeated(LONG_WORD) + QChar(ZWSP) + clef);
}

TEST(RtfBuild, DocumentOverABoundIsReportedNotCutSilently)
{
    ombrel::RtfLimits limits;
    limits.maxCharacters = 10;
    limits.maxParagraphs = 3;
    limits.maxRuns = 4;
    const struct
    {
        const char* rtf;
        RtfResult result;
    } cases[] = {
        // Nine letters and a paragraph end fill the character bound exactly.
        {"{\\rtf1 abcdefghi\\par}", RtfResult::Read},
        {"{\\rtf1 abcdefghijk}", RtfResult::TooLong},
        {"{\\rtf1 abcdefghi\\par x}", RtfResult::TooLong},
        // Three paragraphs, the last one empty; a fourth is one too many.
        {"{\\rtf1 a\\par b\\par}", RtfResult::Read},
        {"{\\rtf1 a\\par b\\par c\\par}", RtfResult::TooLong},
        // Four runs of their own format; a fifth is one too many.
        {"{\\rtf1 a{\\b b}c{\\i d}}", RtfResult::Read},
        {"{\\rtf1 a{\\b b}c{\\i d}e}", RtfResult::TooLong},
        {"not rtf", RtfResult::NotRtf},
    };
    for (const auto& c : cases) {
        QTextDocument document;
        EXPECT_EQ(ReadRtfDocument(c.rtf, document, limits), c.result) << c.rtf;
    }
}

TEST(RtfBuild, ByteOrderMarkBeforeTheSignatureIsSkipped)
{
    const QByteArray marked = "\xEF\xBB\xBF{\\rtf1\\ansi {\\b Hello} world\\par}";
    EXPECT_TRUE(ombrel::LooksLikeRtf(marked));
    QTextDocument document;
    ASSERT_EQ(ReadRtfDocument(marked, document), RtfResult::Read);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Hello world\n"));
    // Only a mark is skipped; anything else before the signature is no RTF.
    EXPECT_FALSE(ombrel::LooksLikeRtf("\xEF\xBB{\\rtf1 x}"));
    EXPECT_FALSE(ombrel::LooksLikeRtf(" \xEF\xBB\xBF{\\rtf1 x}"));
}
