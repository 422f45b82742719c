/*
 * Checks how the application title is derived from a program path, and the two kinds of dialogs:
 * scripted ones that answer for a test, and the real Qt input box. While a ScriptedDialogs object
 * lives, CurrentDialogs() reaches it, so answers are queued first and the boxes asked for
 * afterwards. The Qt box is modal and is answered from a timer set before it opens.
 */
#include "Dialogs.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace ombrel;

TEST(Platform, ApplicationTitleIsTheNameUpToTheFirstDotWithTheRestInLowerCase)
{
    struct Case
    {
        const char* file;
        const char* title;
    } cases[] = {
        {"/opt/ombrel/Tarnwick", "Tarnwick"},
        {"C:/Program Files/Ombrel/TARNWICK.EXE", "Tarnwick"},
        {"/x/tarnwick.debug.exe", "tarnwick"}, // the first letter keeps its case
        {"/x/k4SIM", "k4sim"},
    };
    // "TARNWICK.EXE" is cut to "TARNWICK", then all but its first letter is lowered; "k4SIM" has
    // no dot and is used whole.
    for (const Case& c : cases)
        EXPECT_EQ(ApplicationTitle(QString::fromUtf8(c.file)).toStdString(), c.title);
}

TEST(Platform, ScriptedDialogsAnswerInOrderAndRecordTheExactText)
{
    test::ScriptedDialogs dialogs;
    dialogs.expectConfirm(false);
    dialogs.expectInput(QStringLiteral("edited"));
    dialogs.expect(BoxKind::Plain);

    Dialogs& current = CurrentDialogs();
    EXPECT_FALSE(current.confirm(QStringLiteral("Are you sure?")));
    EXPECT_EQ(current.inputQuery(QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("x")),
              QStringLiteral("edited"));
    current.plain(QStringLiteral("line 1\rline 2"));

    ASSERT_EQ(dialogs.boxes().size(), 3u);
    EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Confirmation);
    // The carriage return must come through unchanged, not turned into a line feed.
    EXPECT_EQ(dialogs.boxes()[2].text, QStringLiteral("line 1\rline 2"));
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST(Platform, AnUnexpectedBoxFailsTheTest)
{
    // Passes only if the block reports exactly one non-fatal failure containing this text. The
    // dialogs object lives inside the block, so whatever its destructor reports is counted too.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedDialogs dialogs;
            CurrentDialogs().warning(QStringLiteral("surprise"));
        },
        "unexpected warning box: surprise");
}

TEST(Platform, InputBoxShowsTheWholeProposedNameAndReturnsTheEditedText)
{
    const QString name = QStringLiteral("20250131-123456Z-14Mhz-a-long-dipole-name.csv");
    int shownWidth = 0, neededWidth = 0;
    // The box is modal: look at it once it is up, then answer it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        shownWidth = edit->width();
        neededWidth = edit->fontMetrics().horizontalAdvance(name);
        edit->setText(QStringLiteral("edited.csv"));
        dialog->accept();
    });
    QtDialogs dialogs;
    const std::optional<QString> answer =
        dialogs.inputQuery(QStringLiteral("Capture File Name"),
                           QStringLiteral("Accept this file name, or change it:"), name);
    EXPECT_EQ(answer, QStringLiteral("edited.csv"));
    // Both widths start at 0, so without this check the next one would pass even if the timer had
    // measured nothing.
    EXPECT_GT(neededWidth, 0);
    EXPECT_GE(shownWidth, neededWidth);
}
