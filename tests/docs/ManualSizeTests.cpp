// The viewer on large documents: a hover or a click over a long table of
// contents asks the line index, it does not walk the document; a document
// past the bound is refused whole; an RTF document with a byte-order mark
// opens as RTF.

#include "ContentsDocument.h"
#include "ManualTestSupport.h"

#include "ManualLines.h"
#include "RtfReader.h"

#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include <cmath>

using namespace manualtest;

namespace {

using ManualSizes = ViewerFixture;

using ombrel::test::ContentsDocument;

} // namespace

TEST_F(ManualSizes, HoverAndClickOverALongContentsDoNotWalkTheDocument)
{
    constexpr int ENTRIES = 2000;
    Tfrm_Manual* viewer = open(write(QStringLiteral("long.rtf"), ContentsDocument(ENTRIES)));
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->TocLast() - viewer->TocFirst() + 1, ENTRIES);
    QScrollBar& scroll = *viewer->Manual_red->verticalScrollBar();
    // The index of this layout and the table found in it, made once.
    viewer->FindContents();
    const std::uint64_t before = ombrel::ManualLines::BlocksVisited();

    // Hovers over entries all down the table, each scrolled to the top.
    constexpr int HOVERS = 100;
    int entriesFound = 0;
    for (int i = 0; i < HOVERS; ++i) {
        const int line = viewer->TocFirst() + i * (ENTRIES / HOVERS);
        scroll.setValue(static_cast<int>(std::ceil(viewer->Lines().lineTop(line))));
        viewer->Manual_redMouseMove(20, 2);
        entriesFound += !viewer->TocEntryAt(20, 2).isEmpty();
    }
    EXPECT_EQ(entriesFound, HOVERS);
    // A click on the last entry jumps to its heading, far below.
    constexpr int CLICKS = 3;
    for (int i = 0; i < CLICKS; ++i) {
        scroll.setValue(static_cast<int>(std::ceil(viewer->Lines().lineTop(viewer->TocLast()))));
        viewer->Manual_redMouseDown(Qt::LeftButton, 20, 2);
        viewer->Manual_redMouseUp(Qt::LeftButton, 20, 2);
        EXPECT_EQ(viewer->LineText(viewer->FirstVisibleLine()),
                  QStringLiteral("%1. SECTION %1").arg(ENTRIES));
    }
    // Each question is a lookup or two in the index; walking the blocks
    // would cost thousands per hover.
    const std::uint64_t visited = ombrel::ManualLines::BlocksVisited() - before;
    EXPECT_LE(visited, static_cast<std::uint64_t>(8 * (2 * HOVERS + 2 * CLICKS))) << visited;
}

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
