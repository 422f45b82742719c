// The station's event marks without any window: Mark Event's note at the
// moment of the click, its row in the events file beside the capture file
// of that moment, the marks of the live graph and when there are none.

#include "CaptureFileBytes.h"
#include "StationFixture.h"

#include "EventsFile.h"

#include <QDir>
#include <QFile>

using namespace stationtest;

namespace {

const QByteArray EVENTS_FILE_START = QByteArrayLiteral("\xEF\xBB\xBF"
                                                       "Date (UTC),Time (UTC),Note\r\n");
const QString EVENTS_NAME = QStringLiteral("20250131-123456Z-14Mhz.events.csv");

using ombrel::test::FileBytes;

class StationMarksTest : public StationFixture
{
protected:
    StationMarksTest()
    {
        QObject::connect(station.get(), &ombrel::Station::marksChanged, [this] { ++changes; });
    }
    void beginCapture()
    {
        startPolling();
        ASSERT_TRUE(WaitUntil([&] { return peer->frequencyHz() == 14074000; }));
        sim->setSilent(true);
        station->bBeginCaptureClick(QString(), 2);
        ASSERT_TRUE(state().capturing);
    }
    // Mark Event, the note typed (or the box cancelled).
    void mark(std::optional<QString> note)
    {
        prompts.expect(PromptKind::Input, note.has_value(), note);
        station->bMarkEventClick();
    }
    QString eventsPath(const QString& name = EVENTS_NAME) const
    {
        return captureDir.filePath(name);
    }

    int changes = 0;
};

} // namespace

TEST_F(StationMarksTest, AMarkIsWrittenBesideTheCaptureAtTheMomentOfTheClick)
{
    beginCapture();
    clock.advanceMs(5000); // 12:35:01
    mark(QStringLiteral("inverter off, \"big\" one\nnow"));
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text,
              QStringLiteral("Note for 12:35:01 UTC (what was switched on or off):"));
    EXPECT_EQ(prompts.prompts()[0].value, QString());
    clock.advanceMs(61000); // 12:36:02
    mark(QStringLiteral("fan on"));

    EXPECT_EQ(FileBytes(eventsPath()),
              EVENTS_FILE_START + "2025-01-31,12:35:01,\"inverter off, \"\"big\"\" one now\"\r\n"
                                  "2025-01-31,12:36:02,fan on\r\n");
    ASSERT_EQ(station->marks().size(), 2u);
    EXPECT_EQ(station->marks()[0].note, QStringLiteral("inverter off, \"big\" one now"));
    EXPECT_DOUBLE_EQ(station->marks()[1].utc, ombrel::EncodeDateTime(2025, 1, 31, 12, 36, 2));
    EXPECT_EQ(changes, 2);
    // The capture file itself is untouched by them.
    EXPECT_EQ(FileBytes(captureDir.filePath(state().fileName)),
              QByteArrayLiteral("\xEF\xBB\xBF"
                                "Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)\r\n"));
}

TEST_F(StationMarksTest, CancellingTheNoteKeepsNothing)
{
    beginCapture();
    mark(std::nullopt);
    EXPECT_TRUE(station->marks().empty());
    EXPECT_FALSE(QFile::exists(eventsPath()));
    EXPECT_EQ(changes, 0);
}

TEST_F(StationMarksTest, WithoutACaptureThereIsNothingToMark)
{
    startPolling();
    station->bMarkEventClick(); // no prompt: the recorder fails on one
    EXPECT_TRUE(station->marks().empty());
    EXPECT_TRUE(QDir(captureDir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(StationMarksTest, MarksFollowTheCaptureIntoItsNextFile)
{
    // A capture with a file a day, begun a little before midnight UTC.
    clock.setUtc(ombrel::EncodeDateTime(2025, 1, 31, 23, 59, 56));
    station->setDailyFiles(true);
    beginCapture();
    const QString firstEvents = QStringLiteral("20250131-235956Z-14Mhz.events.csv");
    mark(QStringLiteral("before"));
    // The first period to end on the new day moves the capture on.
    clock.setUtc(ombrel::EncodeDateTime(2025, 2, 1, 0, 0, 1));
    sim->setSilent(false);
    station->UserTimerTimer();
    ASSERT_EQ(state().fileName, QStringLiteral("20250201-000001Z-14Mhz.csv"));
    mark(QStringLiteral("after"));
    EXPECT_EQ(FileBytes(eventsPath(firstEvents)),
              EVENTS_FILE_START + "2025-01-31,23:59:56,before\r\n");
    EXPECT_EQ(FileBytes(eventsPath(QStringLiteral("20250201-000001Z-14Mhz.events.csv"))),
              EVENTS_FILE_START + "2025-02-01,00:00:01,after\r\n");
    // The live graph keeps both.
    EXPECT_EQ(station->marks().size(), 2u);
}

TEST_F(StationMarksTest, ANewCaptureStartsWithoutMarksAndReplacesALeftOverEventsFile)
{
    beginCapture();
    mark(QStringLiteral("first run"));
    station->bEndCaptureClick();
    EXPECT_EQ(station->marks().size(), 1u) << "kept on the graph after the end";
    // The next capture has the same name (the clock stands still), so the
    // old events file is left over from a capture that is gone.
    station->bBeginCaptureClick(QString(), 2);
    ASSERT_TRUE(state().capturing);
    EXPECT_TRUE(station->marks().empty());
    mark(QStringLiteral("second run"));
    mark(QStringLiteral("again"));
    EXPECT_EQ(FileBytes(eventsPath()), EVENTS_FILE_START + "2025-01-31,12:34:56,second run\r\n"
                                                           "2025-01-31,12:34:56,again\r\n");
}

TEST_F(StationMarksTest, AMarkThatCannotBeWrittenIsShownOnTheGraphAndTheCaptureGoesOn)
{
    beginCapture();
    ASSERT_TRUE(QDir(captureDir.path()).mkdir(EVENTS_NAME));
    prompts.expect(PromptKind::Input, true, QStringLiteral("lamp"));
    prompts.expect(PromptKind::Plain);
    station->bMarkEventClick();
    ASSERT_EQ(prompts.prompts().size(), 2u);
    EXPECT_TRUE(prompts.prompts()[1].text.startsWith(
        QStringLiteral("The event mark could not be written; it is shown on the graph only.\r\r") +
        eventsPath() + QStringLiteral("\r")))
        << prompts.prompts()[1].text.toStdString();
    EXPECT_EQ(station->marks().size(), 1u);
    EXPECT_TRUE(state().capturing);
}
