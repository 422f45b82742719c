// The document viewer through its real widget on the offscreen platform:
// opening and reusing windows, the missing and unreadable documents, plain
// text, the table of contents with its hover, click-versus-drag and jump
// rules, links to the shell and inside the document, printing and closing.

#include "ManualTestSupport.h"

#include "Clock.h"
#include "ManualPrint.h"
#include "ScriptedDialogs.h"
#include "Shell.h"
#include "Tarnwick_U.h"

#include <QAction>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <unistd.h>

using namespace manualtest;
using ombrel::test::ScriptedDialogs;

namespace {

using ManualWindows = ViewerFixture;

// Showing the same path again must bring back the minimized window, so the count stays at 1. Only
// a different path adds a second viewer, and each window takes its caption from the title it was
// opened with.
TEST_F(ManualWindows, OneWindowPerDocumentRestoredAndRaised)
{
    const QString manual = write(QStringLiteral("S-Meter Help.rtf"), ContentsDocument());
    const QString quick = write(QStringLiteral("Tarnwick_Quickstart.rtf"), "{\\rtf1 Quick}");
    Tfrm_Manual* first = open(manual, QStringLiteral("Manual"));
    ASSERT_NE(first, nullptr);
    first->showMinimized();
    Tfrm_Manual::ShowDocument(manual, QStringLiteral("Manual"));
    EXPECT_EQ(viewers().size(), 1);
    EXPECT_FALSE(first->isMinimized());
    EXPECT_TRUE(first->isVisible());

    Tfrm_Manual* second = open(quick, QStringLiteral("Quickstart"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(viewers().size(), 2);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Ombrel - Manual"));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Ombrel - Quickstart"));
    EXPECT_EQ(first->parent(), nullptr); // the application's, not a window's
}

TEST_F(ManualWindows, MissingDocumentWarnsWithTheFullPath)
{
    // Declared before the calls, so that both warnings are answered by the script and no real box
    // waits for a user.
    ScriptedDialogs dialogs;
    const QString missing = folder.filePath(QStringLiteral("S-Meter Help.rtf"));
    // One expectation for each ShowDocument call below. The title passed in becomes part of the
    // message, which is why the two calls use different ones.
    dialogs.expect(ombrel::BoxKind::Warning);
    dialogs.expect(ombrel::BoxKind::Warning);
    Tfrm_Manual::ShowDocument(missing, QStringLiteral("Manual"));
    Tfrm_Manual::ShowDocument(folder.filePath(QStringLiteral("Q.rtf")),
                              QStringLiteral("Quickstart"));
    ASSERT_EQ(dialogs.boxes().size(), 2u);
    EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("The Manual was not found:\r\n") + missing);
    EXPECT_EQ(dialogs.boxes()[1].text, QStringLiteral("The Quickstart was not found:\r\n") +
                                           folder.filePath(QStringLiteral("Q.rtf")));
    EXPECT_TRUE(viewers().isEmpty());
}

TEST_F(ManualWindows, UnreadableDocumentsThrowTheirMessageAndLeaveNoWindow)
{
    // A folder with a document's name exists, so this is not the missing-document case: it has to
    // fail on opening, with an exception instead of a warning.
    const QString directory = folder.filePath(QStringLiteral("folder.rtf"));
    ASSERT_TRUE(QDir().mkpath(directory));
    try {
        Tfrm_Manual::ShowDocument(directory, QStringLiteral("Manual"));
        ADD_FAILURE() << "no error";
    } catch (const DocumentError& error) {
        // Only the beginning is compared; what follows the path is left open and printed if the
        // check fails.
        EXPECT_TRUE(QString::fromStdString(error.what())
                        .startsWith(QStringLiteral("Cannot open file \"") + directory +
                                    QStringLiteral("\". ")))
            << error.what();
    }
    if (geteuid() != 0) { // root reads files whatever their mode
        const QString locked = write(QStringLiteral("locked.rtf"), "{\\rtf1 x}");
        // No permissions at all, so the file exists but cannot be opened for reading.
        QFile::setPermissions(locked, QFileDevice::Permissions());
        EXPECT_THROW(Tfrm_Manual::ShowDocument(locked, QStringLiteral("Manual")), DocumentError);
    }
    // Bytes after a mark that do not decode, and a file past the size bound.
    const QString broken = write(QStringLiteral("broken.txt"), "\xEF\xBB\xBFok \xFF\xFE bad");
    // One byte past the bound is the smallest file that the bound has to refuse.
    const QString huge = write(QStringLiteral("huge.rtf"), QByteArray(MAX_DOCUMENT_BYTES + 1, 'a'));
    for (const QString& path : {broken, huge}) {
        try {
            Tfrm_Manual::ShowDocument(path, QStringLiteral("Notes"));
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Failed to Load Stream");
        }
    }
    // A window waiting for its deferred deletion would still be counted below.
    deletePending();
    EXPECT_TRUE(viewers().isEmpty());
}

TEST_F(ManualWindows, HelpMenuOpensBothShippedDocuments)
{
    // Must come before the main window is made: from here on Qt's standard paths lead to test
    // locations, away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    Tfrm_framework main;
    main.MenuHelpDocs->trigger();
    main.MenuHelpQuickstart->trigger();
    // The manual is asked for a second time, yet only two captions are expected below, so the menu
    // reuses an open window as well.
    main.MenuHelpDocs->trigger();
    QStringList captions;
    for (Tfrm_Manual* viewer : viewers()) {
        captions << viewer->windowTitle();
        // The documents are looked for beside the executable, so they have to be there when the
        // tests run.
        EXPECT_TRUE(viewer->FileName().startsWith(ombrel::ExecutableFolder() + u'/'));
        EXPECT_GE(viewer->TocFirst(), 0) << viewer->FileName().toStdString();
        // Strictly greater means a table of at least two entries.
        EXPECT_GT(viewer->TocLast(), viewer->TocFirst());
    }
    // Top-level widgets come in no fixed order, so the captions are sorted before they are
    // compared.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Ombrel - Manual"),
                                     QStringLiteral("Ombrel - Quickstart")}));
}

TEST_F(ManualWindows, PlainTextIsMonospacedWithoutContents)
{
    // The text holds a heading and an entry that would make a table of contents in an RTF
    // document, so the checks below show that plain text is not searched for one. The upper-case
    // ending must count as text too.
    Tfrm_Manual* viewer = open(write(QStringLiteral("notes.TXT"),
                                     "TABLE OF CONTENTS\r\n1. First\r\n\r\n1. FIRST\r\n\x93q\x94"),
                               QStringLiteral("Notes"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->IsPlainTextMode());
    // Monospaced in what the reader sees: every letter takes the same width,
    // whichever face this desktop has (a font's fixed-pitch flag is not
    // always set on a face that is).
    const QFont font = viewer->Manual_red->document()->defaultFont();
    EXPECT_EQ(font.pixelSize(), 13);
    const QFontMetricsF metrics(font);
    // Ten narrow letters set the measure, and ten wide ones may differ from it by one percent: at
    // 80 pixels, by 0.8. A proportional face would be far outside that.
    const qreal narrow = metrics.horizontalAdvance(QStringLiteral("iiiiiiiiii"));
    EXPECT_GT(narrow, 0);
    for (const QString& letters : {QStringLiteral("WWWWWWWWWW"), QStringLiteral("mmmmmmmmmm")})
        EXPECT_NEAR(metrics.horizontalAdvance(letters), narrow, narrow / 100)
            << QFontInfo(font).family().toStdString();
    EXPECT_EQ(viewer->TocFirst(), -1);
    EXPECT_EQ(viewer->TocEntryAt(pointOnLine(*viewer, 1).x(), pointOnLine(*viewer, 1).y()), "");
    QTest::mouseMove(viewer->Manual_red->viewport(), pointOnLine(*viewer, 1));
    EXPECT_NE(viewer->Manual_red->viewport()->cursor().shape(), Qt::PointingHandCursor);
    // No byte-order mark: Windows-1252.
    EXPECT_TRUE(
        viewer->Manual_red->document()->toPlainText().endsWith(QStringLiteral("\u201Cq\u201D")));
}

TEST_F(ManualWindows, DecodesTextByItsByteOrderMark)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // The UTF-16 cases hold zero bytes, so their length is given: 2 for the mark and 4 letters of
    // 2 bytes make 10. In the first of them the literal is split after the mark because c is a hex
    // digit and would be read as part of the escape before it. The last case shows that the .rtf
    // ending alone does not make a document RTF.
    const Case cases[] = {
        {"utf8.txt", QByteArray("\xEF\xBB\xBF") + QStringLiteral("caf\u00E9").toUtf8()},
        {"le.txt", QByteArray("\xFF\xFE"
                              "c\0a\0f\0\xE9\0",
                              10)},
        {"be.txt", QByteArray("\xFE\xFF"
                              "\0c\0a\0f\0\xE9",
                              10)},
        {"ansi.txt", QByteArray("caf\xE9")},
        {"notrtf.rtf", QByteArray("caf\xE9")},
    };
    for (const Case& c : cases) {
        // Each case has its own file name; with a shared one, an open window could be reused and
        // show the earlier text.
        Tfrm_Manual* viewer = open(write(QString::fromLatin1(c.name), c.bytes));
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->Manual_red->document()->toPlainText(), QStringLiteral("caf\u00E9"))
            << c.name;
    }
}

TEST_F(ManualWindows, ContentsNeedTheExactUpperCaseHeading)
{
    Tfrm_Manual* mixed = open(write(QStringLiteral("mixed.rtf"),
                                    "{\\rtf1 Table of Contents\\par 1. A\\par\\par 1. A\\par}"));
    ASSERT_NE(mixed, nullptr);
    // -1 means that no heading was found, and then there is nothing to jump to, although the
    // section itself exists.
    EXPECT_EQ(mixed->TocFirst(), -1);
    EXPECT_FALSE(mixed->JumpToEntry(QStringLiteral("1. A")));

    Tfrm_Manual* empty =
        open(write(QStringLiteral("empty.rtf"),
                   "{\\rtf1 Our TABLE OF CONTENTS here\\par\\par 1. A\\par 1. A\\par}"));
    ASSERT_NE(empty, nullptr);
    // The heading may stand inside a longer line. The table starts on the line after it, and here
    // that line is empty, so the last line (0) lies before the first (1): a table found, but with
    // no entries.
    EXPECT_EQ(empty->TocFirst(), 1);
    EXPECT_EQ(empty->TocLast(), 0);
    // The two lines reading "1. A" come after the empty line that ended the table, so they are not
    // entries either.
    for (int line = 0; line < empty->LineCount(); ++line)
        EXPECT_EQ(empty->TocEntryAt(20, pointOnLine(*empty, line).y()), "") << line;

    // A table that runs to the end leaves nothing to jump to.
    Tfrm_Manual* last =
        open(write(QStringLiteral("last.rtf"), "{\\rtf1 TABLE OF CONTENTS\\par 1. A\\par 2. B}"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->TocFirst(), 1);
    EXPECT_EQ(last->TocLast(), 2);
    EXPECT_FALSE(last->JumpToEntry(QStringLiteral("1. A")));
    const QPoint entry = pointOnLine(*last, 1);
    QTest::mouseClick(last->Manual_red->viewport(), Qt::LeftButton, {}, entry);
    EXPECT_EQ(last->Manual_red->verticalScrollBar()->value(), 0);
}

TEST(ManualEntry, EntryFromText)
{
    // In these cases the entry runs from the first digit to the end of the line, with blanks and
    // the carriage return trimmed off: the link text before "4. Four" is dropped. A line without a
    // digit gives an empty string, which means no entry.
    const std::pair<const char*, const char*> cases[] = {
        {"3. Capturing data", "3. Capturing data"},
        {"  \t2. Settings \r", "2. Settings"},
        {"Contents overview", ""},
        {"Appendix", ""},
        {"", ""},
        {"HYPERLINK \\l \"x\" 4. Four", "4. Four"},
        {"see \"5. Five", "5. Five"},
        {"\"quoted\"", ""},
        {"9", "9"},
    };
    for (const auto& [line, entry] : cases)
        EXPECT_EQ(Tfrm_Manual::EntryFromText(QString::fromUtf8(line)), QString::fromUtf8(entry))
            << line;
}

} // namespace

namespace {

// What the desktop shell may be handed: a link that only begins with
// "http" must not reach another scheme's handler.
TEST(ShellTarget, OnlyWebAndMailSchemes)
{
    // The scheme is compared whole and without regard to case: HTTP and MailTo pass, while httpx
    // and http-helper fail although they begin with http. Schemes outside web and mail are
    // refused, as is an empty target.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/a", true},
        {"HTTP://EXAMPLE.ORG", true},
        {"mailto:k4@example.org", true},
        {"MailTo:k4@example.org", true},
        {"httpx://evil", false},
        {"http-helper:run", false},
        {"file:///etc/passwd", false},
        {"ftp://example.org", false},
        {"", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& [target, allowed] : cases)
        EXPECT_EQ(ombrel::IsShellTarget(QString::fromUtf8(target)), allowed) << target;
}

} // namespace
