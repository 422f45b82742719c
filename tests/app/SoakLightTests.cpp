// A short soak as an ordinary test: ten minutes of a 2 s capture against
// the simulator, the clock carrying the time. Every row must be there,
// whole, with a reading and 2 s after the one before; the live graph holds a
// point per row; no thread or descriptor is left behind. The day-long run
// and its memory figures are bench/soak.

#include "CaptureTestSupport.h"

#include <QRegularExpression>
#include <QSpinBox>
#include <QThreadPool>

using namespace apptest;

namespace {

constexpr int PERIOD_S = 2;
constexpr int ROWS = 300; // ten minutes

class SoakLightTest : public CaptureFixture
{
protected:
    void second()
    {
        clock.advanceMs(1000);
        ++seconds;
        if (w->station().Poller.isActive()) {
            w->PollerTimer();
            if (peer->pollState() == 0) {
                ASSERT_TRUE(WaitUntil([&] { return !peer->smhReply().isEmpty(); }));
            }
        }
        if (seconds % PERIOD_S == 0)
            w->UserTimerTimer();
    }
    int seconds = 0;
};

// Descriptors but the event descriptors of Qt's idle pool threads (each
// worker has one while it waits, up to 30 s, for more painting work).
int DescriptorsOfTheProgram()
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd :
         fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        count += fd.symLinkTarget().endsWith(QStringLiteral("[eventfd]")) ? 0 : 1;
    return count;
}

int ThreadsOfTheProgram()
{
    QThreadPool::globalInstance()->waitForDone(1000);
    return ombrel::test::CountProcEntries("/proc/self/task");
}

TEST_F(SoakLightTest, TenMinutesOfRowsAllThereInOrderWithNothingLeftBehind)
{
    sim->setFixedReadingDbm(std::nullopt); // the noise model: readings that vary
    pollRadio();
    second();
    second();
    w->seHowLong->setValue(PERIOD_S);
    begin();
    seconds = 0;
    const ombrel::Timestamp firstRow = clock.nowUtc() + PERIOD_S / 86400.0;
    const int descriptors = DescriptorsOfTheProgram();
    const int threads = ThreadsOfTheProgram();

    for (int s = 0; s < ROWS * PERIOD_S; ++s) {
        ASSERT_NO_FATAL_FAILURE(second()) << s;
        sim->clearObserved();
    }
    EXPECT_EQ(peer->graph().Count(), ROWS);
    EXPECT_LE(DescriptorsOfTheProgram(), descriptors);
    EXPECT_TRUE(WaitUntil([&] { return ThreadsOfTheProgram() <= threads; }));
    w->bEndCaptureClick();

    const QByteArray bytes = FileBytes(capturePath());
    ASSERT_TRUE(bytes.startsWith(CAPTURE_FILE_START));
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    const QList<QByteArray> lines = bytes.mid(CAPTURE_FILE_START.size()).chopped(1).split('\n');
    ASSERT_EQ(lines.size(), ROWS);
    static const QRegularExpression whole(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d,\\d\\d:\\d\\d:\\d\\d,)-?\\d+,-?\\d+\\.\\d\\r$"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = whole.match(QString::fromLatin1(lines[i]));
        ASSERT_TRUE(m.hasMatch()) << i << ": " << lines[i].toStdString();
        ASSERT_EQ(m.captured(1), ombrel::FormatDateTime(ombrel::PATTERN_CSV_DATE_TIME,
                                                        firstRow + i * PERIOD_S / 86400.0))
            << i;
    }
    EXPECT_TRUE(dialogs.boxes().empty());
}

} // namespace
