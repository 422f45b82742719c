// The viewer's table of contents and links under the mouse and keyboard,
// printing and closing, all through real events on the offscreen platform.

#include "ManualTestSupport.h"

#include "Clock.h"
#include "ManualLines.h"
#include "ManualPrint.h"

#include <QFile>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

using namespace manualtest;

namespace {

// Gives each test a freshly opened viewer on the same document, with the line numbers of its two
// headings. Lines count from 0 at the top of the document. The capitals of the headings tell them
// apart from the table's entries, which have the same words.
class ManualContents : public ViewerFixture
{
protected:
    void SetUp() override
    {
        // The ASSERTs in SetUp keep the test body from running with a missing viewer.
        viewer = open(write(QStringLiteral("manual.rtf"), ContentsDocument()));
        ASSERT_NE(viewer, nullptr);
        intro = lineContaining(*viewer, QStringLiteral("1. INTRODUCTION"));
        settings = lineContaining(*viewer, QStringLiteral("2. SETTINGS"));
        ASSERT_GT(settings, intro);
    }
    QWidget* viewport() const { return viewer->Manual_red->viewport(); }
    int top() const { return viewer->FirstVisibleLine(); }
    Qt::CursorShape cursorAt(QPoint at)
    {
        // The shape is read after a real move, since the viewer chooses it for the place under the
        // pointer.
        QTest::mouseMove(viewport(), at);
        return viewport()->cursor().shape();
    }
    QPoint entryPoint(int line) { return pointOnLine(*viewer, line); }

    // Not owned through this pointer: a viewer destroys itself when it closes, and the pointer
    // must not be used after that.
    Tfrm_Manual* viewer = nullptr;
    int intro = -1;
    int settings = -1;
};

TEST_F(ManualContents, EntriesAreTheDigitLedTableLines)
{
    EXPECT_EQ(viewer->TocFirst(), 2);
    EXPECT_EQ(viewer->TocLast(), 4);
    EXPECT_EQ(viewer->TocEntryAt(entryPoint(2).x(), entryPoint(2).y()), "1. Introduction");
    EXPECT_EQ(viewer->TocEntryAt(entryPoint(3).x(), entryPoint(3).y()), "2. Settings");
    EXPECT_EQ(viewer->TocEntryAt(entryPoint(4).x(), entryPoint(4).y()), "");
    // The whole row of a line belongs to it, far right of its text too.
    EXPECT_EQ(viewer->TocEntryAt(800, entryPoint(3).y()), "2. Settings");
    EXPECT_EQ(cursorAt(entryPoint(2)), Qt::PointingHandCursor);
    EXPECT_EQ(cursorAt(entryPoint(3)), Qt::PointingHandCursor);
    EXPECT_NE(cursorAt(entryPoint(4)), Qt::PointingHandCursor);
    EXPECT_NE(cursorAt(entryPoint(0)), Qt::PointingHandCursor);
}

TEST_F(ManualContents, ClickPutsTheHeadingOnTheTopLine)
{
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, entryPoint(3));
    EXPECT_EQ(top(), settings);
    // The caret must move to the heading as well. The search minds the case, or it would stop at
    // the entry "2. Settings" in the table.
    EXPECT_EQ(viewer->Manual_red->textCursor().position(),
              viewer->Manual_red->document()
                  ->find(QStringLiteral("2. SETTINGS"), 0, QTextDocument::FindCaseSensitively)
                  .selectionStart());
    EXPECT_FALSE(viewer->Manual_red->textCursor().hasSelection());
    // Back to the top, so that the entry for the second click is in view again.
    viewer->Manual_red->verticalScrollBar()->setValue(0);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, entryPoint(2));
    EXPECT_EQ(top(), intro);
}

// Paragraphs far wider than the window at any font wrap into more lines
// when the window narrows, whichever fonts the desktop has; the table's
// entries, short as they are, stay one line each.
TEST_F(ManualContents, ContentsFollowTheWidthAfterAResize)
{
    // The empty paragraph after "2. Settings" ends the table, which is why TocLast is expected at
    // that entry further down.
    QByteArray rtf = "{\\rtf1\\ansi TABLE OF CONTENTS\\par 1. Introduction\\par "
                     "2. Settings\\par\\par 1. INTRODUCTION\\par ";
    const QByteArray words = QByteArray("Filler words of the introduction. ").repeated(20);
    for (int i = 0; i < 20; ++i)
        rtf += words + "\\par ";
    // As much again below, so that the heading can scroll to the top.
    rtf += "2. SETTINGS\\par ";
    for (int i = 0; i < 20; ++i)
        rtf += words + "\\par ";
    rtf += "}";
    // Replaces the fixture's viewer, so top() and viewport() now speak of this window.
    viewer = open(write(QStringLiteral("wide.rtf"), rtf));
    ASSERT_NE(viewer, nullptr);
    const int wideHeading = lineContaining(*viewer, QStringLiteral("2. SETTINGS"));
    ASSERT_GT(wideHeading, 0);

    viewer->resize(viewer->width() / 2, viewer->height());
    // Lets the resize event and the new layout happen before lines are counted again.
    QTest::qWait(20);
    const int narrowHeading = lineContaining(*viewer, QStringLiteral("2. SETTINGS"));
    // Shows that the text really wrapped anew; otherwise the click below would prove nothing about
    // the new width.
    EXPECT_GT(narrowHeading, wideHeading);
    const int entry = lineContaining(*viewer, QStringLiteral("2. Settings"));
    ASSERT_EQ(entry, viewer->TocFirst() + 1);
    EXPECT_EQ(viewer->TocLast(), entry);
    const QPoint at = pointOnLine(*viewer, entry);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, at);
    // The jump must use the heading's line in the new layout; a number kept from before the resize
    // would land too high.
    EXPECT_EQ(top(), narrowHeading);
}

TEST_F(ManualContents, FivePixelsIsADragAndFourAClick)
{
    const QPoint down = entryPoint(3);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, down);
    // Five pixels along one axis already make a drag, so the view stays where it is.
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, down + QPoint(5, 0));
    EXPECT_EQ(top(), 0);
    // The pause of 600 ms keeps this press from forming a double click with the one before.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, down, 600);
    // Each axis is measured by itself: 4 and 4 still count as a click, although the straight
    // distance is about 5.7 pixels.
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, down + QPoint(-4, 4));
    EXPECT_EQ(top(), settings);
}

TEST_F(ManualContents, RightButtonNeverJumps)
{
    QTest::mouseClick(viewport(), Qt::RightButton, {}, entryPoint(3));
    EXPECT_EQ(top(), 0);
}

TEST_F(ManualContents, InternalLinkJumpsOnceAndItsReleaseDoesNotJumpAgain)
{
    // Time stands still unless the test advances it, so the 500 ms limit can be tried to the
    // millisecond.
    ombrel::ManualClock clock;
    ombrel::ScopedClock useClock(clock);
    RecordingShell shell;
    // The link to 1. Introduction, clicked for real where it is shown.
    viewer->JumpToEntry(QStringLiteral("2. Settings"));
    // The line right below the heading holds the link back to the introduction.
    const int linkLine = settings + 1;
    const QString text = viewer->LineText(linkLine);
    const int column = static_cast<int>(text.indexOf(QStringLiteral("1. Introduction")));
    ASSERT_GE(column, 0);
    const ombrel::ManualLines lines(*viewer->Manual_red->document());
    QTextCursor at(viewer->Manual_red->document());
    // Three characters into the link's text, so that the point is clearly inside it and not on its
    // edge.
    at.setPosition(lines.lineStart(linkLine) + column + 3);
    const QPoint onLink = viewer->Manual_red->cursorRect(at).center();
    ASSERT_FALSE(viewer->Manual_red->anchorAt(onLink).isEmpty());
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, onLink);
    EXPECT_EQ(top(), intro);
    // An internal link moves the view and must not reach the shell.
    EXPECT_TRUE(shell.opened.isEmpty());

    // A release over an entry within 500 ms of the jump belongs to the link.
    viewer->Manual_red->verticalScrollBar()->setValue(0);
    // The handlers are called directly, which gives the test full control of the time between the
    // link's jump and the release.
    viewer->Manual_redMouseDown(Qt::LeftButton, entryPoint(3).x(), entryPoint(3).y());
    clock.advanceMs(499);
    viewer->Manual_redMouseUp(Qt::LeftButton, entryPoint(3).x(), entryPoint(3).y());
    EXPECT_EQ(top(), 0);
    // At exactly 500 ms the release counts again. It needs no new press, so the release that was
    // ignored must not have used up the earlier one.
    clock.advanceMs(1);
    viewer->Manual_redMouseUp(Qt::LeftButton, entryPoint(3).x(), entryPoint(3).y());
    EXPECT_EQ(top(), settings);
}

TEST_F(ManualContents, LinksGoToTheShellOnlyForWebAndMail)
{
    RecordingShell shell;
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("HYPERLINK \"www.example.org\" the site"),
         QStringLiteral("https://www.example.org")},
        {QStringLiteral("HYPERLINK \"HTTP://EXAMPLE.ORG/A\" A"),
         QStringLiteral("HTTP://EXAMPLE.ORG/A")},
        {QStringLiteral("HYPERLINK \"mailto:k4@example.org\" mail"),
         QStringLiteral("mailto:k4@example.org")},
        {QStringLiteral("https://bare.example.org"), QStringLiteral("https://bare.example.org")},
        {QStringLiteral("HYPERLINK \"http://a\x01"
                        "b\uFFF5c\" x"),
         QStringLiteral("http://abc")},
        {QStringLiteral("HYPERLINK \"ftp://example.org\" ftp"), QString()},
        {QStringLiteral("HYPERLINK \"file:///etc/passwd\" file"), QString()},
        {QStringLiteral("HYPERLINK \"notes.txt\" notes"), QString()},
        {QStringLiteral("HYPERLINK \"unclosed www.example.org"), QString()},
    };
    for (const auto& [link, opened] : cases) {
        shell.opened.clear();
        viewer->Manual_redLinkClick(link, Qt::LeftButton);
        EXPECT_EQ(shell.opened, opened.isEmpty() ? QStringList() : QStringList{opened})
            << link.toStdString();
    }
    // Buttons other than the left one must neither open a link nor move the view.
    shell.opened.clear();
    viewer->Manual_redLinkClick(QStringLiteral("HYPERLINK \"https://x.example\" x"),
                                Qt::RightButton);
    viewer->Manual_redLinkClick(QStringLiteral("HYPERLINK \"https://x.example\" x"),
                                Qt::MiddleButton);
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_EQ(top(), 0);
}

TEST_F(ManualContents, ClickOnAWebLinkOpensItAndARightClickDoesNothing)
{
    RecordingShell shell;
    const QTextCursor site = viewer->Manual_red->document()->find(QStringLiteral("the site"));
    // Scrolls first, because the point of the link is worked out from its place in the view.
    viewer->JumpToEntry(QStringLiteral("2. Settings"));
    QTextCursor at(viewer->Manual_red->document());
    at.setPosition(site.selectionStart() + 2);
    const QPoint onLink = viewer->Manual_red->cursorRect(at).center();
    const int before = top();
    QTest::mouseClick(viewport(), Qt::RightButton, {}, onLink);
    EXPECT_TRUE(shell.opened.isEmpty());
    // The pause keeps the two clicks apart, so that this one is a click of its own.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, onLink, 600);
    EXPECT_EQ(shell.opened, QStringList{QStringLiteral("https://www.example.org")});
    EXPECT_EQ(top(), before);
}

TEST_F(ManualContents, TabReachesALinkAndEnterFollowsIt)
{
    RecordingShell shell;
    QTest::keyClick(viewer->Manual_red, Qt::Key_Tab);
    // Tab marks a link by selecting its text, and Enter follows the link so selected.
    ASSERT_TRUE(viewer->Manual_red->textCursor().hasSelection());
    EXPECT_EQ(viewer->Manual_red->textCursor().selectedText(), QStringLiteral("1. Introduction"));
    QTest::keyClick(viewer->Manual_red, Qt::Key_Return);
    EXPECT_EQ(top(), intro);
    // From the heading reached: the links back to 1., on to 2., then the site.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(viewer->Manual_red, Qt::Key_Tab);
    EXPECT_EQ(viewer->Manual_red->textCursor().selectedText(), QStringLiteral("the site"));
    // The keypad's Enter must work like the Return key used above.
    QTest::keyClick(viewer->Manual_red, Qt::Key_Enter);
    EXPECT_EQ(shell.opened, QStringList{QStringLiteral("https://www.example.org")});
}

TEST_F(ManualContents, EnterOnAnEntryLineJumps)
{
    QTextCursor caret(viewer->Manual_red->document());
    // This search ignores case and finds the table's entry, which comes before the heading. Taking
    // just the start leaves a bare caret with no link selected, so Enter has to go by the line.
    caret.setPosition(
        viewer->Manual_red->document()->find(QStringLiteral("2. Settings")).selectionStart());
    viewer->Manual_red->setTextCursor(caret);
    QTest::keyClick(viewer->Manual_red, Qt::Key_Return);
    EXPECT_EQ(top(), settings);
}

TEST_F(ManualContents, CancelledPrintPrintsNothingAndConfirmedPrintsThePdf)
{
    const QString pdf = folder.filePath(QStringLiteral("manual.pdf"));
    {
        // Lives in a block of its own, so that it is gone before the confirming one is set up.
        PrintDialogs cancel(false, pdf);
        QTest::mouseClick(viewer->Print_btn, Qt::LeftButton);
        EXPECT_EQ(cancel.dialogsShown, 1);
        EXPECT_EQ(cancel.jobTitle, QStringLiteral("Ombrel - Manual"));
        EXPECT_FALSE(QFile::exists(pdf));
    }
    PrintDialogs confirm(true, pdf);
    // Calls the handler directly; the click on the button was covered by the cancelled run.
    viewer->Print_btnClick();
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray bytes = printed.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The character after the word is part of each search, so that the page tree's "/Type /Pages"
    // is not counted as a page.
    EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                  bytes.count("/Type /Page "),
              2);
    // The shown document keeps its own layout.
    EXPECT_EQ(viewer->TocFirst(), 2);
}

TEST_F(ManualContents, CloseEscapeAndTheCloseBoxDestroyTheWindow)
{
    // A QPointer turns null when its object is destroyed, which tells a destroyed window from one
    // that is merely hidden.
    QPointer<Tfrm_Manual> byButton = viewer;
    QTest::mouseClick(viewer->Close_btn, Qt::LeftButton);
    // The deletion is put off until after the event being handled, so it has to be carried out
    // before the check.
    deletePending();
    EXPECT_TRUE(byButton.isNull());

    QPointer<Tfrm_Manual> byEscape = open(write(QStringLiteral("b.rtf"), "{\\rtf1 b}"));
    ASSERT_FALSE(byEscape.isNull());
    byEscape->activateWindow();
    // Escape is sent only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(byEscape));
    QTest::keyClick(byEscape->Manual_red, Qt::Key_Escape);
    deletePending();
    EXPECT_TRUE(byEscape.isNull());

    QPointer<Tfrm_Manual> byCloseBox = open(write(QStringLiteral("c.rtf"), "{\\rtf1 c}"));
    ASSERT_FALSE(byCloseBox.isNull());
    byCloseBox->close();
    deletePending();
    EXPECT_TRUE(byCloseBox.isNull());
    // Looks at all viewers, so that a window left over from any of the three ways would show.
    EXPECT_TRUE(viewers().isEmpty());
}

} // namespace
