// The station's capture without any window: Begin Capture with its file
// name, the rows of each period and their graph points, End Capture, a lost
// link that does not end the capture, the shutdown, and the failures of
// the capture file.

#include "CaptureSteps.h"

#include "CaptureFileReader.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>

#include <cerrno>

using namespace stationtest;

namespace {

// Takes a station through Begin Capture, readings, period closes and the end, comparing the shown
// state, the graph points and the bytes on disk. A reading is raised at the peer and taken by a
// poller tick; closing the period turns the readings since the last close into one row and one
// point. The clock moves when a test moves it, so names and row times can be compared exactly.
// Failures have real causes, a file where a folder should be or a limit on file size, and the
// limit is held just around the call under test.
const QString CAPTURE_NAME = QStringLiteral("20250131-123456Z-14Mhz.csv");

using StationCaptureTest = CaptureStepsFixture;

} // namespace

TEST_F(StationCaptureTest, EachPeriodBecomesARowAndAGraphPointUntilTheEnd)
{
    pollRadio();
    sim->setSilent(true); // the readings come from the test alone
    int saves = 0;
    // Connected before Begin Capture, which is expected to ask for the settings to be saved
    // exactly once.
    QObject::connect(station.get(), &ombrel::Station::savePoint, [&] { ++saves; });
    begin(2);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(state().fileName, CAPTURE_NAME);
    EXPECT_TRUE(state().capturing);
    EXPECT_FALSE(state().canBeginCapture);
    EXPECT_TRUE(state().canEndCapture);
    // The 2 seconds given become 2000 ms. The test does not wait for this timer; closePeriod calls
    // its handler directly.
    EXPECT_EQ(station->UserTimer.interval(), 2000);
    // The start of the file is readable on disk as soon as the capture begins, before any row and
    // with the file still open.
    EXPECT_EQ(FileBytes(capturePath()), CAPTURE_FILE_START);

    reading("-95");
    reading("-97");
    EXPECT_EQ(state().averageCount, QStringLiteral("2"));
    // The mean of the two readings so far: (-95 + -97) / 2 = -96.0.
    EXPECT_EQ(state().runningAverage, QStringLiteral("-96.0"));
    clock.advanceMs(2000);
    const QString first = closePeriod();
    // The row carries the time the period ends, 12:34:56 plus 2000 ms, and closes with the mean to
    // one decimal.
    EXPECT_EQ(first, QStringLiteral("2025-01-31,12:34:58,-97,-96.0"));
    EXPECT_EQ(state().average, QStringLiteral("-96"));
    reading("-90");
    clock.advanceMs(2000);
    const QString second = closePeriod();
    // The second point is -90 and not -94, the mean of all three readings: each period averages
    // its own readings afresh.
    EXPECT_EQ(points, (std::vector<double>{-96.0, -90.0}));
    EXPECT_EQ(peer->graph().Count(), 2);

    station->bEndCaptureClick();
    EXPECT_FALSE(state().capturing);
    EXPECT_FALSE(peer->writerOpen());
    EXPECT_TRUE(state().canBeginCapture);
    EXPECT_FALSE(state().canEndCapture);
    EXPECT_EQ(FileBytes(capturePath()),
              CAPTURE_FILE_START + first.toLatin1() + "\r\n" + second.toLatin1() + "\r\n");
    // Reading the file back gives the same values as the live graph, so the rows hold the averages
    // that were plotted.
    const ombrel::CaptureReadResult read = ombrel::ReadCaptureFile(capturePath());
    ASSERT_EQ(read.status, ombrel::CaptureReadStatus::Ok);
    EXPECT_EQ(read.points.values, (std::vector<double>{-96.0, -90.0}));
    // With no capture the next period close writes nothing.
    closePeriod();
    EXPECT_EQ(points.size(), 2u);
    EXPECT_TRUE(prompts.prompts().empty());
}

TEST_F(StationCaptureTest, NamingDataIsOfferedInTheProposedNameAndMayBeEdited)
{
    pollRadio();
    // The scripted text replaces the offered name; an answer without text would accept the offer
    // as it stands.
    prompts.expect(PromptKind::Input, true, QStringLiteral("mine.csv"));
    station->bBeginCaptureClick(QStringLiteral("dipole"), 15);
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text, QStringLiteral("Accept this file name, or change it:"));
    // The naming data follows the frequency after a dash. With empty naming data no name is asked
    // for at all.
    EXPECT_EQ(prompts.prompts()[0].value, QStringLiteral("20250131-123456Z-14Mhz-dipole.csv"));
    EXPECT_TRUE(state().capturing);
    EXPECT_EQ(state().fileName, QStringLiteral("mine.csv"));
    EXPECT_TRUE(QFile::exists(captureDir.filePath(QStringLiteral("mine.csv"))));
}

TEST_F(StationCaptureTest, CancellingTheNameStartsNothingAndKeepsTheGraph)
{
    pollRadio();
    // A graph that already holds a point makes Begin Capture ask for confirmation before it asks
    // for the name.
    station->AddGraphPoint(ombrel::EncodeDateTime(2025, 1, 31, 12, 0, 0), -100);
    // The script is answered in order, so the confirmation must be queued ahead of the name.
    prompts.expect(PromptKind::Confirm, true);
    prompts.expect(PromptKind::Input, false);
    station->bBeginCaptureClick(QStringLiteral("dipole"), 15);
    EXPECT_FALSE(state().capturing);
    EXPECT_TRUE(state().canBeginCapture);
    // Although clearing was confirmed, the point is still there: the graph may be cleared only
    // once the name is accepted too.
    EXPECT_EQ(peer->graph().Count(), 1);
    EXPECT_TRUE(QDir(captureDir.path()).entryList(QDir::Files).isEmpty());
}

// One way in which creating the capture file fails, with the reason the user must be given.
struct CreateFailure
{
    const char* name;
    // Returns the folder capture files are to go to.
    QString (*prepare)(const QString& folder);
    // Simulated by a file size limit of zero, which is why the expected error is EFBIG and not
    // ENOSPC.
    bool fullDisk;
    // The errno value whose system text ends the message.
    int error;
    // The folder itself fails: its path is given with the reason.
    bool folderFault;
};

class StationCreateFailureTest : public StationCaptureTest,
                                 public ::testing::WithParamInterface<CreateFailure>
{
};

TEST_P(StationCreateFailureTest, SaysWhyAndLeavesNoCapture)
{
    pollRadio();
    const CreateFailure& c = GetParam();
    // Prepared before the limit is set, since this step may create a file of its own.
    const QString folder = c.prepare(captureDir.path());
    peer->setCaptureFolder(folder);
    prompts.expect(PromptKind::Plain);
    {
        // Optional, so that the limit exists for the cases that need it and ends with this block,
        // before the results are checked.
        std::optional<ombrel::test::FileSizeLimit> limit;
        if (c.fullDisk) {
            limit.emplace(0);
            ASSERT_TRUE(limit->ok());
        }
        station->bBeginCaptureClick(QString(), 15);
    }
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text,
              QStringLiteral("Failed to create log file: ") +
                  (c.folderFault
                       ? QStringLiteral("the folder cannot be written.\r\r") + folder + u'\r'
                       : QString()) +
                  SystemErrorText(c.error));
    EXPECT_FALSE(peer->captureOpen());
    EXPECT_FALSE(peer->writerOpen());
    EXPECT_FALSE(state().capturing);
    EXPECT_TRUE(state().canBeginCapture);
    EXPECT_FALSE(state().canEndCapture);
    // The proposed name stays on show even though no such file was made.
    EXPECT_EQ(state().fileName, CAPTURE_NAME);
    // A period that closes after the failed start must not produce a row.
    closePeriod();
    EXPECT_TRUE(state().writtenRow.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Failures, StationCreateFailureTest,
                         ::testing::Values(
                             // A missing folder is made; one under a file cannot be.
                             CreateFailure{"FolderUnderAFile",
                                           [](const QString& folder) {
                                               QFile file(folder + QStringLiteral("/file"));
                                               if (file.open(QIODevice::WriteOnly))
                                                   file.close();
                                               // A path that runs through a regular file cannot be
                                               // created as a folder; the system answers ENOTDIR.
                                               return folder + QStringLiteral("/file/captures");
                                           },
                                           false, ENOTDIR, true},
                             CreateFailure{"DiskFull", [](const QString& folder) { return folder; },
                                           true, EFBIG, false}),
                         [](const ::testing::TestParamInfo<CreateFailure>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(StationCaptureTest, ARowThatCannotBeWrittenStopsTheCapture)
{
    pollRadio();
    sim->setSilent(true);
    begin();
    reading("-95");
    const QString firstRow = closePeriod();
    // Kept for its size, which becomes the limit below, and to show later that the file did not
    // change.
    const QByteArray written = FileBytes(capturePath());
    ASSERT_EQ(written, CAPTURE_FILE_START + firstRow.toLatin1() + "\r\n");

    clock.advanceMs(2000);
    reading("-97");
    prompts.expect(PromptKind::Plain);
    QString secondRow;
    {
        // With the limit at the file's present size, the rows already there stay valid and the
        // next byte written fails with EFBIG.
        ombrel::test::FileSizeLimit limit(static_cast<rlim_t>(written.size()));
        ASSERT_TRUE(limit.ok());
        secondRow = closePeriod();
    }
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text,
              QStringLiteral("Writing to the capture file failed; capture stopped.\r\r") +
                  captureDir.path() + u'/' + CAPTURE_NAME + u'\r' + SystemErrorText(EFBIG));
    // The row is still shown although it never reached the file; its average is -97.0 because the
    // first period's -95 no longer counts.
    EXPECT_EQ(secondRow, QStringLiteral("2025-01-31,12:34:58,-97,-97.0"));
    EXPECT_FALSE(state().capturing);
    EXPECT_FALSE(peer->writerOpen());
    EXPECT_TRUE(state().canBeginCapture); // the link is up
    EXPECT_FALSE(state().canEndCapture);
    // Not even part of the failed row may be left, or the file would end in a broken line.
    EXPECT_EQ(FileBytes(capturePath()), written);
    // The graph keeps the failed period's point.
    EXPECT_EQ(points, (std::vector<double>{-95.0, -97.0}));
}

TEST_F(StationCaptureTest, ALostLinkKeepsTheCaptureWritingRows)
{
    pollRadio();
    begin();
    // New connections are refused before the old ones are closed; in the other order the station
    // could reconnect at once.
    sim->setRefuseConnections(true);
    sim->closeAllConnections();
    ASSERT_TRUE(WaitUntil([&] { return state().lastRequest == QStringLiteral("Disconnected."); }));
    tickUntilReconnecting();
    EXPECT_TRUE(state().capturing);
    EXPECT_FALSE(state().canBeginCapture);
    EXPECT_TRUE(state().canEndCapture);
    // The radio is not silenced in this test, so the row's values are not fixed; growth of the
    // file is checked in place of exact bytes.
    const qsizetype before = FileBytes(capturePath()).size();
    clock.advanceMs(2000);
    const QString row = closePeriod();
    EXPECT_TRUE(row.startsWith(QStringLiteral("2025-01-31,")));
    EXPECT_GT(FileBytes(capturePath()).size(), before);

    // The link back: Begin stays off while the capture runs, End stays on.
    sim->setRefuseConnections(false);
    // Calls the reconnect handler directly to save waiting for its timer; the active poller then
    // shows that the link is back.
    station->Reconnect_tmrTimer();
    EXPECT_TRUE(station->Poller.isActive());
    EXPECT_TRUE(state().capturing);
    EXPECT_FALSE(state().canBeginCapture);
    EXPECT_TRUE(state().canEndCapture);
}

TEST_F(StationCaptureTest, ShutdownEndsTheCaptureWithEveryRowAndStartsNoReconnect)
{
    pollRadio();
    sim->setSilent(true);
    begin();
    reading("-95");
    const QString row = closePeriod();
    // The view keeps its settings once, when the link is down and the
    // capture has ended.
    int saves = 0;
    // Connected after Begin Capture, which sends this signal itself and would make the count 2.
    // The checks inside the handler prove the order: link and file are already closed when the
    // signal comes.
    QObject::connect(station.get(), &ombrel::Station::savePoint, [&] {
        ++saves;
        EXPECT_FALSE(peer->k4().isOpen());
        EXPECT_FALSE(peer->writerOpen());
    });
    station->ComsClose();
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(station->closeRequested());
    EXPECT_FALSE(state().capturing);
    EXPECT_FALSE(peer->writerOpen());
    EXPECT_FALSE(peer->k4().isOpen());
    EXPECT_EQ(state().data, ombrel::Lamp::Blue);
    EXPECT_EQ(state().onLine, ombrel::Lamp::Red);
    // The row written before the shutdown is whole on disk, and closing adds nothing after it.
    EXPECT_EQ(FileBytes(capturePath()), CAPTURE_FILE_START + row.toLatin1() + "\r\n");
    // A late notice of the link starts nothing.
    station->BeginReconnect();
    EXPECT_FALSE(station->Reconnect_tmr.isActive());
    EXPECT_TRUE(prompts.prompts().empty());
}
