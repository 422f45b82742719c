// Begin Capture, End Capture and Clear on the main window: the file name,
// the name box and its edits, the failures and what each leaves behind.

#include "CaptureTestSupport.h"
#include "ChildEnvironment.h"

#include "CaptureFileReader.h"
#include "Dialogs.h"

#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <vector>

using namespace apptest;
using ombrel::BoxKind;

namespace {

using CaptureTest = CaptureFixture;

const QString NAME_BOX_TITLE = QStringLiteral("Capture File Name");
const QString NAME_BOX_PROMPT = QStringLiteral("Accept this file name, or change it:");
const QString EMPTY_NAME = QStringLiteral("The file name is empty: no capture started.");

// The capture controls that only a running capture locks.
void ExpectUnlocked(const Tfrm_framework& w, bool unlocked)
{
    // The Begin and End buttons are left out here because they also depend on the link, so each
    // test checks them itself.
    EXPECT_EQ(w.Additionaldata->isEnabled(), unlocked);
    EXPECT_EQ(w.Clear_btn->isEnabled(), unlocked);
    EXPECT_EQ(w.seHowLong->isEnabled(), unlocked);
}

// The name is built from the clock's UTC time, the polled frequency and the naming text. Here the
// outer spaces and the trailing ". ." are dropped, the colon becomes an underscore and the inner
// space stays, so "  40m dipole: test. ." ends up as "-40m dipole_ test".
TEST_F(CaptureTest, ProposesFrequencyAndCleanedNamingDataAndAsks)
{
    // The "-14Mhz" part needs a known frequency, and pollRadio() returns once 14074000 Hz has
    // arrived. Tests that begin without it get a name that ends after the time.
    pollRadio();
    w->Additionaldata->setText(QStringLiteral("  40m dipole: test. ."));
    // The answer is registered before the click, because the box opens and is answered inside it;
    // the recorded box is examined afterwards.
    dialogs.expect(BoxKind::Input); // OK with the proposed text

    w->bBeginCapture->click();

    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].title, NAME_BOX_TITLE);
    EXPECT_EQ(dialogs.boxes()[0].text, NAME_BOX_PROMPT);
    const QString name = QStringLiteral("20250131-123456Z-14Mhz-40m dipole_ test.csv");
    EXPECT_EQ(w->lFileName->text(), name);
    EXPECT_EQ(peer->fileDTG(), name);
    EXPECT_EQ(peer->filePath(), captureDir.path());
    EXPECT_EQ(peer->fileName(), captureDir.path() + QLatin1Char('/') + name);
    EXPECT_TRUE(peer->captureOpen());
    EXPECT_FALSE(w->bBeginCapture->isEnabled());
    EXPECT_TRUE(w->bEndCapture->isEnabled());
    ExpectUnlocked(*w, false);

    // A capture ended before its first period holds the mark and the header.
    w->bEndCapture->click();
    EXPECT_EQ(FileBytes(captureDir.filePath(name)), CAPTURE_FILE_START);
}

// Each parameter is a naming text with nothing left once spaces and dots are stripped from its
// ends, so it must act like an empty field: no name box and no suffix.
class NoNamingDataTest : public CaptureFixture, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(NoNamingDataTest, StartsAtOnceWithTheProposedName)
{
    pollRadio();
    w->Additionaldata->setText(QString::fromUtf8(GetParam()));
    w->bBeginCapture->click(); // any box would fail the test

    EXPECT_EQ(w->lFileName->text(), QStringLiteral("20250131-123456Z-14Mhz.csv"));
    // Comparing the whole folder listing also shows that no second file was made under another
    // name.
    EXPECT_EQ(captureFiles(), QStringList{QStringLiteral("20250131-123456Z-14Mhz.csv")});
    EXPECT_TRUE(peer->captureOpen());
}

INSTANTIATE_TEST_SUITE_P(NamingData, NoNamingDataTest, ::testing::Values("", "   ", " . ."));

// The cut comes before the address check. Thirty characters go in, the click ends in the address
// message, and the field still holds just the first 25, without "z0123".
TEST_F(CaptureTest, NamingDataIsCutTo25EvenWhenTheAddressIsRejected)
{
    // hasFocus() is true only for a widget in the active window, so without this wait the focus
    // check at the end could fail for reasons unrelated to the handler.
    w->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == w.get(); }));
    // Focus starts in the naming field, so finding it in the address field later proves that the
    // rejection moved it there.
    w->Additionaldata->setFocus();
    w->Additionaldata->setText(QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"));
    w->HostAddress->setText(QStringLiteral("192.168.1.256"));
    dialogs.expect(BoxKind::Plain);

    w->bBeginCaptureClick();

    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("You must enter a valid IP address."));
    EXPECT_EQ(w->Additionaldata->text(), QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    EXPECT_TRUE(w->HostAddress->hasFocus());
    EXPECT_FALSE(peer->captureOpen());
    EXPECT_TRUE(captureFiles().isEmpty());
}

TEST_F(CaptureTest, CuttingTheNamingDataKeepsCharactersWhole)
{
    // 24 letters and a character of two UTF-16 units across the cut.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    // The clef takes UTF-16 units 25 and 26. A plain cut after 25 units would keep half of it, a
    // lone surrogate, so the expected result is the 24 letters alone.
    w->Additionaldata->setText(QString(24, QLatin1Char('a')) + clef + QStringLiteral("tail"));
    // No value means the name box is cancelled. The field stays cut all the same, because the cut
    // is made before the box opens.
    dialogs.expectInput(std::nullopt);
    w->bBeginCaptureClick();
    EXPECT_EQ(w->Additionaldata->text(), QString(24, QLatin1Char('a')));
}

// One edit in the name box: the text it returns and the file that must result from it.
struct EditCase
{
    const char* typed;
    const char* name; // nullptr: the empty-name message
};

// GoogleTest finds this overload through the argument's namespace and shows a failing case by its
// typed text rather than as raw bytes.
void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << '"' << c.typed << '"';
}

class EditedNameTest : public CaptureFixture, public ::testing::WithParamInterface<EditCase>
{
};

TEST_P(EditedNameTest, TakesTheEditedNameOrRefusesAnEmptyOne)
{
    const EditCase& c = GetParam();
    w->Additionaldata->setText(QStringLiteral("dipole"));
    dialogs.expectInput(QString::fromUtf8(c.typed));
    // The refusal is a second box after the name box, so it has to be expected up front as well,
    // and the count checked below is two.
    if (!c.name)
        dialogs.expect(BoxKind::Plain);

    w->bBeginCaptureClick();

    if (c.name) {
        EXPECT_EQ(w->lFileName->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(captureFiles(), QStringList{QString::fromUtf8(c.name)});
        EXPECT_TRUE(peer->captureOpen());
    } else {
        ASSERT_EQ(dialogs.boxes().size(), 2u);
        EXPECT_EQ(dialogs.boxes()[1].text, EMPTY_NAME);
        EXPECT_TRUE(w->lFileName->text().isEmpty());
        EXPECT_TRUE(captureFiles().isEmpty());
        EXPECT_FALSE(peer->captureOpen());
        EXPECT_FALSE(w->bEndCapture->isEnabled());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditedNameTest,
    ::testing::Values(EditCase{"report", "report.csv"}, EditCase{"report.CSV", "report.CSV"},
                      EditCase{"report.txt", "report.txt.csv"}, EditCase{"a/b", "a_b.csv"},
                      EditCase{"  night run. ", "night run.csv"}, EditCase{".csv", nullptr},
                      EditCase{" . .CSV", nullptr}, EditCase{"", nullptr}));

TEST_F(CaptureTest, CancellingTheNameBoxChangesNothing)
{
    // click() does nothing on a disabled button, so polling starts first to make Begin Capture
    // usable. Tests that leave the radio out call the handler directly.
    startPolling();
    w->Additionaldata->setText(QStringLiteral("dipole"));
    dialogs.expectInput(std::nullopt);

    w->bBeginCapture->click();

    EXPECT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_FALSE(peer->captureOpen());
    EXPECT_TRUE(peer->fileDTG().isEmpty());
    EXPECT_TRUE(w->lFileName->text().isEmpty());
    EXPECT_TRUE(captureFiles().isEmpty());
    EXPECT_TRUE(w->bBeginCapture->isEnabled());
    EXPECT_FALSE(w->bEndCapture->isEnabled());
    // A started capture sets this timer to 2000 ms or more, so 1000 shows that the cancelled one
    // never reached that step.
    EXPECT_EQ(w->station().UserTimer.interval(), 1000);
    ExpectUnlocked(*w, true);
}

TEST_F(CaptureTest, ReplacesAnExistingFileOfTheSameName)
{
    // The path can be written down in advance because the fixture fixes the clock at 12:34:56 and,
    // without polling, no frequency enters the name.
    const QString path = captureDir.filePath(QStringLiteral("20250131-123456Z.csv"));
    {
        // The inner scope closes the old file, and so flushes it, before the capture opens the
        // same path.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // If the capture wrote over the old bytes without emptying the file, the tail of a longer
        // text would remain and the comparison would fail.
        old.write("an older capture that runs longer than the header\r\n");
    }
    begin();
    EXPECT_EQ(FileBytes(path), CAPTURE_FILE_START);
}

// Places where the capture file cannot be made, and the error each gives.
struct CreateFailure
{
    // This also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // The errno value whose system text must end the message.
    int error;
    // Prepares the folder; returns the folder capture files go to.
    QString (*prepare)(const QString& folder);
    // Files may not grow at all, as on a full disk.
    bool fullDisk;
    // What the capture folder holds afterwards: what was there before.
    QStringList filesAfter;
    // The folder itself fails: its path is given with the reason.
    bool folderFault = false;
};

void PrintTo(const CreateFailure& c, std::ostream* os)
{
    *os << c.name;
}

class CreateFailureTest : public CaptureFixture, public ::testing::WithParamInterface<CreateFailure>
{
};

const QString OUTSIDE_BYTES = QStringLiteral("a file outside the capture folder\n");

TEST_P(CreateFailureTest, SaysWhyAndLeavesNoCapture)
{
    pollRadio();
    const CreateFailure& c = GetParam();
    // Whatever a case prepares lies inside the temporary capture folder, so it goes away with the
    // fixture.
    const QString folder = c.prepare(captureDir.path());
    peer->setCaptureFolder(folder);
    dialogs.expect(BoxKind::Plain);

    {
        // The limit exists just for the click. It is gone again before the checks, and a case
        // without a full disk never creates it.
        std::optional<ombrel::test::FileSizeLimit> limit;
        if (c.fullDisk) {
            // With a limit of 0 an empty file can still be created, but its first byte cannot be
            // written. The start therefore fails after the file exists, which is the case that
            // needs cleaning up.
            limit.emplace(0);
            ASSERT_TRUE(limit->ok());
        }
        w->bBeginCapture->click();
    }

    ASSERT_EQ(dialogs.boxes().size(), 1u);
    // A folder fault puts a reason and the folder's path in front of the system's text; the other
    // failures give the system's text straight after the opening words.
    EXPECT_EQ(dialogs.boxes()[0].text,
              QStringLiteral("Failed to create log file: ") +
                  (c.folderFault
                       ? QStringLiteral("the folder cannot be written.\r\r") + folder + u'\r'
                       : QString()) +
                  SystemErrorText(c.error));
    EXPECT_TRUE(w->bBeginCapture->isEnabled());
    EXPECT_FALSE(w->bEndCapture->isEnabled());
    EXPECT_FALSE(peer->captureOpen());
    EXPECT_FALSE(peer->writerOpen());
    ExpectUnlocked(*w, true);
    // The label shows the proposed name even though the start failed.
    EXPECT_EQ(w->lFileName->text(), QStringLiteral("20250131-123456Z-14Mhz.csv"));
    // QDir::System is needed for the dangling link, which Qt leaves out of a listing of plain
    // files. A folder that does not exist lists as empty, which suits the case under a file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System), c.filesAfter);
    // Nothing outside the folder was written through a link.
    const QString outside = captureDir.filePath(QStringLiteral("outside.csv"));
    // This file is prepared only by the case whose link points to it, hence the test for
    // existence.
    if (QFile::exists(outside)) {
        EXPECT_EQ(FileBytes(outside), OUTSIDE_BYTES.toLatin1());
    }
    // Creating a file through the dangling link would have made its target, here beside the
    // "captures" folder.
    EXPECT_FALSE(QFile::exists(captureDir.filePath(QStringLiteral("made-through-a-link.csv"))));

    // With no capture the next period close writes nothing.
    w->UserTimerTimer();
    EXPECT_TRUE(w->lWrittenData->text().isEmpty());
}

// The name Begin Capture will propose at the fixed time with 14 MHz known. The older file and the
// links must carry exactly this name, or the capture would not run into them.
const QString CAPTURE_NAME = QStringLiteral("20250131-123456Z-14Mhz.csv");

// The lambdas capture nothing, so they convert to the plain function pointer in CreateFailure; the
// names they share are constants at namespace scope. A case that leaves out the last member has no
// folder fault.
INSTANTIATE_TEST_SUITE_P(
    Places, CreateFailureTest,
    ::testing::Values(
        // A missing folder is made; one under a file cannot be.
        CreateFailure{"FolderUnderAFile",
                      ENOTDIR,
                      [](const QString& folder) {
                          // A plain file stands where the path needs a folder, so "captures"
                          // cannot be made below it and the system answers ENOTDIR.
                          QFile file(folder + QStringLiteral("/file"));
                          if (file.open(QIODevice::WriteOnly))
                              file.close();
                          return folder + QStringLiteral("/file/captures");
                      },
                      false,
                      {},
                      true},
        // A failed start leaves no empty file behind ...
        CreateFailure{"FullDisk", EFBIG, [](const QString& folder) { return folder; }, true, {}},
        // ... but never removes one that was there before.
        CreateFailure{"FullDiskOverAnOlderFile",
                      EFBIG,
                      [](const QString& folder) {
                          QFile old(folder + u'/' + CAPTURE_NAME);
                          if (old.open(QIODevice::WriteOnly))
                              old.write("an older capture\r\n");
                          return folder;
                      },
                      true,
                      {CAPTURE_NAME}},
        // The name is a link to a file outside the folder: refused, not
        // followed.
        CreateFailure{"SymbolicLink",
                      ELOOP,
                      [](const QString& folder) {
                          QFile outside(folder + QStringLiteral("/outside.csv"));
                          if (outside.open(QIODevice::WriteOnly))
                              outside.write(OUTSIDE_BYTES.toLatin1());
                          QDir(folder).mkdir(QStringLiteral("captures"));
                          // A relative target is resolved from the folder that holds the link, so
                          // "../outside.csv" in "captures" leads to the file written above.
                          QFile::link(QStringLiteral("../outside.csv"),
                                      folder + QStringLiteral("/captures/") + CAPTURE_NAME);
                          return folder + QStringLiteral("/captures");
                      },
                      false,
                      {CAPTURE_NAME}},
        CreateFailure{"DanglingSymbolicLink",
                      ELOOP,
                      [](const QString& folder) {
                          QDir(folder).mkdir(QStringLiteral("captures"));
                          // Nothing exists at the target. This covers the other half of following
                          // a link: creating a new file elsewhere rather than overwriting one.
                          QFile::link(QStringLiteral("../made-through-a-link.csv"),
                                      folder + QStringLiteral("/captures/") + CAPTURE_NAME);
                          return folder + QStringLiteral("/captures");
                      },
                      false,
                      {CAPTURE_NAME}}),
    [](const ::testing::TestParamInfo<CreateFailure>& info) {
        return std::string(info.param.name);
    });

TEST_F(CaptureTest, EndCaptureWithoutAFileSaysSo)
{
    startPolling();
    dialogs.expect(BoxKind::Plain);
    // The handler is called directly because the button is disabled while no capture runs, and a
    // click would not reach it.
    w->bEndCaptureClick();
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].text,
              QStringLiteral("No file is opened, you must begin a capture before you can close "
                             "the file"));
    EXPECT_TRUE(w->bBeginCapture->isEnabled());
    EXPECT_FALSE(w->bEndCapture->isEnabled());
}

TEST_F(CaptureTest, EndCaptureClosesTheFileAndKeepsWhatWasShown)
{
    begin();
    // The reply goes straight into the peer and the next poller tick counts it, so this test needs
    // no radio.
    reading("-95");
    const QString row = closePeriod();
    // A running capture cannot be read ...
    EXPECT_EQ(ombrel::ReadCaptureFile(capturePath()).status, ombrel::CaptureReadStatus::CannotRead);

    w->bEndCaptureClick();

    EXPECT_TRUE(dialogs.boxes().empty());
    EXPECT_FALSE(peer->captureOpen());
    EXPECT_FALSE(peer->writerOpen());
    ExpectUnlocked(*w, true);
    EXPECT_EQ(w->lWrittenData->text(), row);
    EXPECT_EQ(w->lFileName->text(), QStringLiteral("20250131-123456Z.csv"));
    // ... an ended one can.
    const ombrel::CaptureReadResult read = ombrel::ReadCaptureFile(capturePath());
    ASSERT_EQ(read.status, ombrel::CaptureReadStatus::Ok);
    EXPECT_EQ(read.points.values, std::vector<double>{-95.0});
}

TEST_F(CaptureTest, ClearEmptiesTheNamingDataOnlyOutsideACapture)
{
    w->Additionaldata->setText(QStringLiteral("dipole"));
    // Naming data is present, so begin() opens the name box here; left unexpected, that box would
    // fail the test.
    dialogs.expect(BoxKind::Input);
    begin();
    w->Clear_btnClick(); // the button is disabled; the handler must hold too
    EXPECT_EQ(w->Additionaldata->text(), QStringLiteral("dipole"));

    w->bEndCaptureClick();
    w->Clear_btn->click();
    EXPECT_TRUE(w->Additionaldata->text().isEmpty());
}

TEST_F(CaptureTest, ARowThatCannotBeWrittenStopsTheCapture)
{
    // The radio may fall silent only after this returns, since the wait needs its answer to the
    // frequency query.
    pollRadio();
    // The link stays up; the readings come from the test alone.
    sim->setSilent(true);
    begin();
    reading("-95");
    const QString firstRow = closePeriod();
    const QByteArray written = FileBytes(capturePath());
    // The first row is in the file before End Capture, so rows are written as each period closes.
    ASSERT_EQ(written, CAPTURE_FILE_START + firstRow.toLatin1() + "\r\n");

    clock.advanceMs(2000);
    reading("-97");
    dialogs.expect(BoxKind::Plain);
    QString secondRow;
    {
        // The limit is the file's present size, so the bytes already there stay valid and the very
        // next one fails with EFBIG. The period has to close inside this scope for the write to
        // meet the limit.
        ombrel::test::FileSizeLimit limit(static_cast<rlim_t>(written.size()));
        ASSERT_TRUE(limit.ok());
        secondRow = closePeriod();
    }

    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].text,
              QStringLiteral("Writing to the capture file failed; capture stopped.\r\r") +
                  captureDir.path() + QStringLiteral("/20250131-123456Z-14Mhz.csv\r") +
                  SystemErrorText(EFBIG));
    // The row that could not be saved is still shown, with its own time two seconds after the
    // first.
    EXPECT_EQ(secondRow, QStringLiteral("2025-01-31,12:34:58,-97,-97.0"));
    EXPECT_EQ(w->lWrittenData->text(), secondRow);
    EXPECT_FALSE(peer->captureOpen());
    EXPECT_FALSE(peer->writerOpen());
    EXPECT_TRUE(w->bBeginCapture->isEnabled()); // the link is up
    EXPECT_FALSE(w->bEndCapture->isEnabled());
    ExpectUnlocked(*w, true);
    // The file equals the bytes taken before the failure, so no part of the failed row was left in
    // it.
    EXPECT_EQ(FileBytes(capturePath()), written);
    // The graph keeps the failed period's point.
    ASSERT_EQ(peer->graph().Count(), 2);
    EXPECT_EQ(peer->graph().Values()[1], -97.0);
}

TEST_F(CaptureTest, RepliesThatAreNoMeasurementLeaveTheAveragesAlone)
{
    begin();
    // "SMH--73;" cleans to "--73", which is no number.
    for (const char* smh : {"-073", "--73", "-073", "--73"})
        reading(smh);
    // Only the two "-073" replies count: -73 + -73 = -146 over 2 readings, an average of -73.0.
    EXPECT_EQ(w->lAverageCount->text(), QStringLiteral("2"));
    EXPECT_EQ(w->lAccumulatorTotal->text(), QStringLiteral("-146"));
    EXPECT_EQ(w->lRunningAverage->text(), QLocale().toString(-73.0, 'f', 1));
    // The raw column repeats the last reply even though it was no number, while the average comes
    // from the two that were.
    EXPECT_EQ(closePeriod(), QStringLiteral("2025-01-31,12:34:56,--73,-73.0"));
    EXPECT_EQ(w->lAverage->text(), QStringLiteral("-73"));

    // Twenty nines: far beyond any reading, and past what a 64-bit total holds.
    clock.advanceMs(15000);
    reading("99999999999999999999");
    reading("99999999999999999999");
    EXPECT_EQ(w->lAverageCount->text(), QStringLiteral("2")); // as the last reading left it
    EXPECT_EQ(w->lAccumulatorTotal->text(), QStringLiteral("-146"));
    EXPECT_EQ(w->lReturnedData->text(), QStringLiteral("SMH99999999999999999999;"));
    // The oversized replies appear in the label for returned data but count as no reading, so the
    // row has neither a raw value nor an average.
    EXPECT_EQ(closePeriod(), QStringLiteral("2025-01-31,12:35:11,,"));
    EXPECT_TRUE(w->lAverage->text().isEmpty());
    // Two periods have closed, but the empty one adds no point to the graph.
    ASSERT_EQ(peer->graph().Count(), 1);
    EXPECT_EQ(peer->graph().Values()[0], -73.0);
}

TEST_F(CaptureTest, ACaptureFileDeletedWhileItRunsIsWrittenAgainWithEveryRow)
{
    begin();
    reading("-95");
    // The expected bytes grow from the rows the window shows, so the file is compared with the
    // display and not with a second calculation.
    QByteArray expected = CAPTURE_FILE_START + closePeriod().toLatin1() + "\r\n";
    // On Unix, removing an open file succeeds, and writes to it go on without error into a file
    // that no longer has a name. The capture must notice this itself, or the later rows would
    // vanish silently.
    ASSERT_TRUE(QFile::remove(capturePath())); // as rm does

    clock.advanceMs(15000);
    reading("-97");
    expected += closePeriod().toLatin1() + "\r\n";
    EXPECT_EQ(FileBytes(capturePath()), expected);
    // The capture goes on in the new file.
    clock.advanceMs(15000);
    reading("-99");
    expected += closePeriod().toLatin1() + "\r\n";
    w->bEndCaptureClick();

    EXPECT_TRUE(dialogs.boxes().empty());
    EXPECT_EQ(FileBytes(capturePath()), expected);
    EXPECT_EQ(ombrel::ReadCaptureFile(capturePath()).points.values,
              (std::vector<double>{-95, -97, -99}));
}

TEST_F(CaptureTest, ADeletedCaptureFileThatCannotBeMadeAgainStopsTheCapture)
{
    // The capture gets a folder of its own that can be removed while it runs; the fixture's folder
    // stays in place.
    const QString folder = captureDir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkdir(folder));
    peer->setCaptureFolder(folder);
    begin();
    reading("-95");
    closePeriod();
    // The file goes first because rmdir() removes only an empty folder.
    ASSERT_TRUE(QFile::remove(capturePathIn(folder)));
    ASSERT_TRUE(QDir().rmdir(folder));

    clock.advanceMs(15000);
    reading("-97");
    dialogs.expect(BoxKind::Plain);
    const QString row = closePeriod();

    ASSERT_EQ(dialogs.boxes().size(), 1u);
    // Begin Capture makes a missing folder, but a running capture does not make it again, so the
    // reason given is ENOENT.
    EXPECT_EQ(dialogs.boxes()[0].text,
              QStringLiteral("Writing to the capture file failed; capture stopped.\r\r") +
                  capturePathIn(folder) + u'\r' + SystemErrorText(ENOENT));
    EXPECT_EQ(w->lWrittenData->text(), row);
    EXPECT_FALSE(peer->captureOpen());
    EXPECT_FALSE(peer->writerOpen());
    EXPECT_FALSE(w->bEndCapture->isEnabled());
}

// The bytes of a file named by the system's own bytes.
QByteArray NativeFileBytes(const QByteArray& path)
{
    // The path stays in bytes from start to end, because a QString could not carry it. A file that
    // is missing reads as empty and so fails the comparison.
    std::ifstream file(path.toStdString(), std::ios::binary);
    return QByteArray::fromStdString(
        std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

// "café" in Latin-1: no valid UTF-8, so no QString can name it.
QByteArray NonUtf8Folder(const QTemporaryDir& parent)
{
    // In UTF-8 the byte 0xE9 opens a three-byte sequence, and here the name ends right after it.
    return QFile::encodeName(parent.path()) + "/caf\xE9";
}

TEST_F(CaptureTest, AFolderWhoseNameIsNoValidTextKeepsItsCaptures)
{
    const QByteArray folder = NonUtf8Folder(captureDir);
    // The system call takes the raw bytes, whereas QDir would need the name as a QString.
    ASSERT_EQ(::mkdir(folder.constData(), 0777), 0);
    peer->setCaptureFolder(folder);
    begin();
    reading("-95");
    const QString row = closePeriod();
    w->bEndCaptureClick();

    EXPECT_TRUE(dialogs.boxes().empty());
    EXPECT_EQ(NativeFileBytes(folder + "/20250131-123456Z.csv"),
              CAPTURE_FILE_START + row.toLatin1() + "\r\n");
    EXPECT_TRUE(captureFiles().isEmpty()); // nothing beside the folder
    // If the folder's name were lost on its way through text, the path would shrink to a slash and
    // the file name, at the root.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/20250131-123456Z.csv")));
}

// Run twice: by the test runner, which copies this program into a folder
// whose name is no valid UTF-8 and starts the copy on this test alone; and
// in that copy, which captures with no folder of the test's own, so the file
// must land beside the program.
TEST_F(CaptureTest, CapturesGoBesideAnExecutableInAFolderWhoseNameIsNoValidText)
{
    // The variable does two jobs: its presence tells the copy that it is the child, and its value
    // is the folder the child must find itself in.
    constexpr const char* CHILD = "OMBREL_TEST_EXECUTABLE_FOLDER";
    if (const char* expected = std::getenv(CHILD)) {
        EXPECT_EQ(ombrel::ExecutableFolderName(), QByteArray(expected));
        // Message boxes keep their caption there too.
        EXPECT_EQ(ombrel::ApplicationTitle(), QStringLiteral("app_tests"));
        // An empty folder name means none is set, which sends the file beside the program.
        peer->setCaptureFolder(QByteArray());
        begin();
        w->bEndCaptureClick();
        EXPECT_EQ(NativeFileBytes(QByteArray(expected) + "/20250131-123456Z.csv"),
                  CAPTURE_FILE_START);
        // Without this return the child would go on to start another copy of itself.
        return;
    }
    const QByteArray folder = NonUtf8Folder(captureDir);
    ASSERT_EQ(::mkdir(folder.constData(), 0777), 0);
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path copy = folder.toStdString() + "/" + self.filename().string();
    std::error_code error;
    // A hard link is quick but cannot cross file systems, so a full copy is the fallback. A
    // symbolic link would not do, because /proc/self/exe resolves to the original and its folder.
    std::filesystem::create_hard_link(self, copy, error);
    if (error) {
        ASSERT_TRUE(std::filesystem::copy_file(self, copy));
    }

    // This must stay alive until the spawn call below, which reads the environment from it.
    const ChildEnvironment env(CHILD, folder.toStdString());
    std::string program = copy.string();
    // The filter is put together from the running test's own names, so it still matches after the
    // test is renamed.
    std::string filter =
        "--gtest_filter=" +
        std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "." +
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // posix_spawn wants writable strings and a null pointer at the end, so the arguments point
    // into the two std::string objects, which must outlive the call.
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns its error number directly, 0 meaning success, and does not report
    // through errno.
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, env.envp()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit status, so WIFEXITED has to hold before the status
    // means anything.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // The exit status alone is not enough: a filter that matches nothing could also end with 0.
    // The file shows that the child really captured.
    EXPECT_EQ(NativeFileBytes(folder + "/20250131-123456Z.csv"), CAPTURE_FILE_START);
}

TEST_F(CaptureTest, ClosingTheProgramEndsTheCaptureWithEveryRowWritten)
{
    startPolling();
    begin();
    reading("-95");
    const QString row = closePeriod();
    // Closing the window asks for confirmation, and this answers yes.
    dialogs.expectConfirm(true);
    w->close();

    EXPECT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_FALSE(peer->captureOpen());
    EXPECT_FALSE(peer->writerOpen());
    // The label still gives the file name after the close, since the fixture keeps the window
    // object.
    EXPECT_EQ(FileBytes(capturePath()), CAPTURE_FILE_START + row.toLatin1() + "\r\n");
    EXPECT_EQ(ombrel::ReadCaptureFile(capturePath()).status, ombrel::CaptureReadStatus::Ok);
}

// What the period box holds when Begin Capture is pressed, and the timer
// interval it gives.
struct PeriodCase
{
    const char* typed;
    int intervalMs;
};

void PrintTo(const PeriodCase& c, std::ostream* os)
{
    *os << '"' << c.typed << '"';
}

class PeriodEntryTest : public CaptureFixture, public ::testing::WithParamInterface<PeriodCase>
{
};

TEST_P(PeriodEntryTest, TheTypedPeriodSetsTheIntegrationTimer)
{
    const PeriodCase& c = GetParam();
    // Key events pass through the spin box's own input check, as a user's typing does, which
    // setValue() would bypass. No Enter follows, so Begin Capture must take up text that is still
    // being edited.
    w->seHowLong->setFocus();
    w->seHowLong->selectAll();
    QTest::keyClick(w->seHowLong, Qt::Key_Delete);
    QTest::keyClicks(w->seHowLong, QString::fromUtf8(c.typed));
    // The manual clock moves only when the test advances it, so the start of the first period can
    // be compared exactly.
    const std::uint64_t started = clock.tickCount();

    begin();

    EXPECT_EQ(w->station().UserTimer.interval(), c.intervalMs);
    // The box must show the period really in use: after typing 1 it reads 2, matching the 2000 ms
    // timer.
    EXPECT_EQ(w->seHowLong->value() * 1000, c.intervalMs);
    EXPECT_TRUE(w->station().UserTimer.isActive());
    EXPECT_EQ(peer->integrator().FIntervalStartTick, started);
}

// Two seconds is the least period, so 1 and 0 are raised to it, and an empty box or a letter gives
// it too. At the long end, 3600 s becomes 3600000 ms.
INSTANTIATE_TEST_SUITE_P(Typed, PeriodEntryTest,
                         ::testing::Values(PeriodCase{"2", 2000}, PeriodCase{"3600", 3600000},
                                           PeriodCase{"45", 45000}, PeriodCase{"1", 2000},
                                           PeriodCase{"0", 2000}, PeriodCase{"", 2000},
                                           PeriodCase{"x", 2000}));

} // namespace
