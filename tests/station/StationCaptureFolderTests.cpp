// The folder captures go to, as the user chose it: made when a capture
// needs it, its failures given with the path and the system's reason; and
// the room on its disk, checked before every row, which stops a capture
// that would fill it, the rows so far kept.

#include "CaptureSteps.h"

#include "SmallFileSystem.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <ostream>

using namespace stationtest;

namespace {

// Runs captures into a chosen folder and checks the bytes on disk, the message shown and the
// buttons left enabled. A test first polls the radio, because the file name carries the frequency
// (14074000 Hz gives 14Mhz), then makes a row from one reading and one period close. Free space is
// either scripted through the fixture's probe or measured on a small mounted file system. An
// expected prompt has to be queued before the step that raises it, as the recorder answers from
// its script at once.
const QString CAPTURE_NAME = QStringLiteral("20250131-123456Z-14Mhz.csv");

// The path after the two carriage returns depends on the outcome: the capture file when a running
// capture stops, the folder when none was started.
QString LowSpace(const QString& outcome, const QString& where)
{
    return QStringLiteral("Less than 50 MB is free on the disk; ") + outcome +
           QStringLiteral("\r\r") + where;
}

class StationFolderTest : public CaptureStepsFixture
{
protected:
    // The probe's answer from here on; the folders it was asked about.
    void freeSpace(std::optional<std::uint64_t> bytes)
    {
        free = bytes;
        // The probe reads the member when it is asked, so a later call of freeSpace changes the
        // answer for a capture already running.
        station->setFreeSpaceProbe([this](const QByteArray& folder) {
            asked.push_back(folder);
            return free;
        });
    }

    // No value means the disk cannot tell its room, which lets the capture go on; 0 means a full
    // disk and stops it.
    std::optional<std::uint64_t> free;
    // In the order of asking and not cleared by freeSpace, so the last entry belongs to the latest
    // check.
    std::vector<QByteArray> asked;
};

TEST_F(StationFolderTest, AMissingFolderIsMadeAtBeginCaptureAndAtANewDay)
{
    const QString folder = captureDir.filePath(QStringLiteral("noise/40m"));
    peer->setCaptureFolder(folder);
    pollRadio();
    // Silenced after pollRadio, not before: the frequency has to come from the simulated radio
    // first.
    sim->setSilent(true);
    // Set before the capture begins, because a running capture keeps the choice it began with.
    station->setDailyFiles(true);
    begin();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    reading("-95");
    const QString row = closePeriod();
    EXPECT_EQ(FileBytes(folder + u'/' + CAPTURE_NAME),
              CAPTURE_FILE_START + row.toLatin1() + "\r\n");

    // Moved away during the day (the open file goes with it): the next
    // day's file makes the folder again.
    const QString moved = captureDir.filePath(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(captureDir.filePath(QStringLiteral("noise")), moved));
    // The new file is named after the moment this period closes, hence 000003 in its name and not
    // midnight.
    clock.setUtc(ombrel::EncodeDateTime(2025, 2, 1, 0, 0, 3));
    reading("-97");
    const QString nextRow = closePeriod();
    // Making the folder again is silent, both at the start and at the new day.
    EXPECT_TRUE(prompts.prompts().empty());
    EXPECT_EQ(FileBytes(moved + QStringLiteral("/40m/") + CAPTURE_NAME),
              CAPTURE_FILE_START + row.toLatin1() + "\r\n");
    EXPECT_EQ(FileBytes(folder + QStringLiteral("/20250201-000003Z-14Mhz.csv")),
              CAPTURE_FILE_START + nextRow.toLatin1() + "\r\n");
}

// What the probe answers before the second row, and whether that answer ends the capture.
struct RoomCase
{
    const char* name;
    std::optional<std::uint64_t> free;
    bool stops;
};

void PrintTo(const RoomCase& c, std::ostream* os)
{
    *os << c.name;
}

class StationRoomTest : public StationFolderTest, public ::testing::WithParamInterface<RoomCase>
{
};

// The first row is written with plenty of room and the answer changes between the rows, so a stop
// can come from the check before the second row alone.
TEST_P(StationRoomTest, IsCheckedBeforeEveryRow)
{
    const RoomCase& c = GetParam();
    pollRadio();
    sim->setSilent(true);
    // Set before Begin Capture, which asks for the room as well.
    freeSpace(1'000'000'000'000);
    begin();
    reading("-95");
    const QString first = closePeriod();
    ASSERT_TRUE(state().capturing);

    freeSpace(c.free);
    if (c.stops)
        prompts.expect(PromptKind::Warning);
    clock.advanceMs(2000);
    reading("-97");
    const QString second = closePeriod();

    ASSERT_FALSE(asked.empty());
    // The probe is asked about the folder, in the file system's own encoding, not about the
    // capture file.
    EXPECT_EQ(asked.back(), QFile::encodeName(captureDir.path()));
    QByteArray expected = CAPTURE_FILE_START + first.toLatin1() + "\r\n";
    if (c.stops) {
        ASSERT_EQ(prompts.prompts().size(), 1u);
        EXPECT_EQ(prompts.prompts()[0].text,
                  LowSpace(QStringLiteral("capture stopped."), captureDir.filePath(CAPTURE_NAME)));
        EXPECT_FALSE(state().capturing);
        EXPECT_FALSE(peer->writerOpen());
        EXPECT_FALSE(state().canEndCapture);
        EXPECT_TRUE(state().canBeginCapture);
        // The row is still shown, and the graph keeps its point.
        EXPECT_EQ(state().writtenRow, second);
    } else {
        EXPECT_TRUE(state().capturing);
        expected += second.toLatin1() + "\r\n";
        station->bEndCaptureClick();
    }
    EXPECT_EQ(FileBytes(captureDir.filePath(CAPTURE_NAME)), expected);
    EXPECT_EQ(points, (std::vector<double>{-95.0, -97.0}));
}

// The limit itself is enough: 50,000,000 bytes free goes on and 49,999,999 stops, so the message's
// 50 MB counts in decimal megabytes.
INSTANTIATE_TEST_SUITE_P(
    Room, StationRoomTest,
    ::testing::Values(RoomCase{"Plenty", 1'000'000'000'000, false},
                      RoomCase{"JustEnough", 50'000'000, false},
                      RoomCase{"OneByteShort", 49'999'999, true}, RoomCase{"Full", 0, true},
                      // A disk that cannot tell is written; a full one fails the write.
                      RoomCase{"Unknown", std::nullopt, false}),
    [](const ::testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.name); });

// The refusal comes before any file is created, so the message names the folder and no empty file
// stays behind.
TEST_F(StationFolderTest, TooLittleRoomStartsNoCapture)
{
    pollRadio();
    freeSpace(49'999'999);
    prompts.expect(PromptKind::Warning);
    station->bBeginCaptureClick(QString(), 2);
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text,
              LowSpace(QStringLiteral("no capture started."), captureDir.path()));
    EXPECT_FALSE(state().capturing);
    EXPECT_TRUE(state().canBeginCapture);
    EXPECT_FALSE(state().canEndCapture);
    EXPECT_TRUE(QDir(captureDir.path()).entryList(QDir::Files).isEmpty());
}

// A real disk of 52 MiB (54.5 MB): room for a capture until a file of 5 MB
// takes it below 50 MB.
TEST_F(StationFolderTest, ARealDiskFillingUpStopsTheCapture)
{
    const QString folder = captureDir.filePath(QStringLiteral("small"));
    ombrel::test::SmallFileSystem disk(folder, "size=52m");
    if (!disk.mounted())
        GTEST_SKIP() << "no file system of the test's own can be mounted here";
    // No probe is set in this test, so the station measures the mounted disk by itself.
    peer->setCaptureFolder(folder);
    pollRadio();
    sim->setSilent(true);
    begin();
    reading("-95");
    const QString first = closePeriod();

    QFile filler(folder + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // 52 MiB is 54,525,952 bytes; less these 5,000,000, at most 49,525,952 remain, under the limit
    // of 50,000,000.
    ASSERT_EQ(filler.write(QByteArray(5 * 1000 * 1000, 'x')), 5 * 1000 * 1000);
    // Closing flushes what QFile still buffers, so the room is really taken before the next row is
    // checked.
    filler.close();
    prompts.expect(PromptKind::Warning);
    clock.advanceMs(2000);
    reading("-97");
    closePeriod();
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text,
              LowSpace(QStringLiteral("capture stopped."), folder + u'/' + CAPTURE_NAME));
    EXPECT_FALSE(state().capturing);
    EXPECT_EQ(FileBytes(folder + u'/' + CAPTURE_NAME),
              CAPTURE_FILE_START + first.toLatin1() + "\r\n");
}

// A read-only mount refuses writes to every user, root included, which permission bits would not
// do.
TEST_F(StationFolderTest, AReadOnlyFolderIsReportedWithItsPathAndReason)
{
    const QString folder = captureDir.filePath(QStringLiteral("readonly"));
    ombrel::test::SmallFileSystem disk(folder, "size=64k,ro");
    if (!disk.mounted())
        GTEST_SKIP() << "no file system of the test's own can be mounted here";
    peer->setCaptureFolder(folder);
    pollRadio();
    prompts.expect(PromptKind::Plain);
    station->bBeginCaptureClick(QString(), 2);
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text,
              QStringLiteral("Failed to create log file: the folder cannot be written.\r\r") +
                  folder + u'\r' + SystemErrorText(EROFS));
    EXPECT_FALSE(state().capturing);
    EXPECT_TRUE(state().canBeginCapture);
}

} // namespace
