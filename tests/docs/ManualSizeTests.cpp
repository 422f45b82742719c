// The viewer on large documents: a document past a bound is refused whole;
// an RTF document with a byte-order mark opens as RTF.

#include "ManualTestSupport.h"

#include "RtfReader.h"

#include <QTest>
#include <QTextDocument>

using namespace manualtest;

namespace {

using ManualSizes = ViewerFixture;

} // namespace

TEST_F(ManualSizes, DocumentPastABoundIsRefusedNotCut)
{
    const ombrel::RtfLimits limits;
    QByteArray prose;
    // Line ends are no characters of an RTF document; a tenth more is over.
    while (prose.size() <= limits.maxCharacters * 11 / 10)
        prose += "word word word word word word word word word word word word word word.\r\n";
    QByteArray runs = "{\\rtf1\\ansi ";
    for (qsizetype i = 0; i <= limits.maxRuns / 2; ++i)
        runs += "{\\b a}{\\i b} ";
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"characters.rtf", "{\\rtf1\\ansi " + prose + "}"},
        {"characters.txt", prose},
        {"paragraphs.rtf",
         "{\\rtf1\\ansi " + QByteArray("\\par ").repeated(limits.maxParagraphs) + "}"},
        {"paragraphs.txt", QByteArray(limits.maxParagraphs, '\n')},
        {"runs.rtf", runs + "}"},
    };
    for (const auto& c : cases) {
        try {
            Tfrm_Manual::ShowDocument(write(QString::fromLatin1(c.name), c.bytes),
                                      QStringLiteral("Manual"));
            ADD_FAILURE() << "opened " << c.name;
        } catch (const DocumentError& error) {
            EXPECT_STREQ(error.what(), "Failed to Load Stream") << c.name;
        }
    }
    deletePending();
    EXPECT_TRUE(viewers().isEmpty());
}

TEST_F(ManualSizes, RtfAfterAByteOrderMarkIsShownAsRtf)
{
    Tfrm_Manual* viewer = open(write(QStringLiteral("marked.rtf"),
                                     "\xEF\xBB\xBF{\\rtf1\\ansi Intro\\par TABLE OF CONTENTS\\par "
                                     "1. First\\par\\par {\\b 1. FIRST}\\par}"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->IsPlainTextMode());
    EXPECT_EQ(viewer->Manual_red->document()->toPlainText(),
              QStringLiteral("Intro\nTABLE OF CONTENTS\n1. First\n\n1. FIRST\n"));
    EXPECT_EQ(viewer->TocFirst(), 2);
    EXPECT_EQ(viewer->TocEntryAt(pointOnLine(*viewer, 2).x(), pointOnLine(*viewer, 2).y()),
              QStringLiteral("1. First"));
}
