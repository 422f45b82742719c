// A whole capture against the simulated radio: polling, a 2 s integration
// period, a link that is lost and comes back, End Capture; the file must
// hold exactly the rows the window showed, and read back to the same
// averages.

#include "CaptureTestSupport.h"

#include "CaptureFileReader.h"

#include <QPushButton>
#include <QSpinBox>

#include <map>
#include <vector>

using namespace apptest;

namespace {

class CaptureEndToEndTest : public CaptureFixture
{
protected:
    // One second of the program's life, in the order its timers would fire:
    // the poller tick while polling runs (then, after a high-resolution
    // query on a live link, the wait for the radio's answer), the period
    // close at the end of each period, the reconnect attempt 10 s after the
    // reconnect cycle began.
    void second()
    {
        clock.advanceMs(1000);
        ++m_second;
        if (w->station().Poller.isActive()) {
            w->PollerTimer();
            if (peer->pollState() == 0 && peer->connectionUp()) {
                ASSERT_TRUE(WaitUntil([&] { return !peer->smhReply().isEmpty(); }));
            }
        }
        if (m_second % 2 == 0 && peer->captureOpen()) {
            w->UserTimerTimer();
            shownRows.push_back(w->lWrittenData->text());
            shownAverages.push_back(w->lAverage->text());
        }
        if (w->station().Reconnect_tmr.isActive()) {
            if (m_reconnectSince < 0)
                m_reconnectSince = m_second;
            else if (m_second - m_reconnectSince == 10) {
                m_reconnectSince = -1;
                w->Reconnect_tmrTimer();
            }
        }
    }

    // Periods 1, 2, ... of the capture, each starting with the reading the
    // radio will report from then on, when one is given.
    void periods(int last, const std::map<int, int>& readingFrom = {})
    {
        while (static_cast<int>(shownRows.size()) < last) {
            const auto next = readingFrom.find(static_cast<int>(shownRows.size()) + 1);
            if (next != readingFrom.end())
                sim->setFixedReadingDbm(next->second);
            second();
            second();
        }
    }

    // Begin Capture; its periods are counted from now.
    void beginCapture()
    {
        w->bBeginCapture->click();
        ASSERT_TRUE(peer->captureOpen());
        m_second = 0;
    }

    std::vector<QString> shownRows;
    std::vector<QString> shownAverages;

private:
    int m_second = 0;
    int m_reconnectSince = -1;
};

QString Row(const char* time, const char* raw, const char* average)
{
    return QStringLiteral("2025-01-31,") + QString::fromLatin1(time) + u',' +
           QString::fromLatin1(raw) + u',' + QString::fromLatin1(average);
}

TEST_F(CaptureEndToEndTest, FileHoldsEveryRowShownAcrossALinkLossAndReadsBack)
{
    pollRadio(); // at 12:34:56, the radio reporting -73 dBm
    second();    // "sm;"
    second();    // "smh;fa;", answered with -73
    w->seHowLong->setValue(2);
    beginCapture();
    ASSERT_EQ(w->lFileName->text(), QStringLiteral("20250131-123458Z-14Mhz.csv"));
    ASSERT_EQ(w->station().UserTimer.interval(), 2000);

    // Each period counts the answer to the previous period's query.
    periods(3, {{1, -80}, {2, -85}, {3, -90}});

    sim->closeAllConnections();
    ASSERT_TRUE(waitForPeerClosed());
    // The answer already received is still counted; then nothing comes, the
    // no-data timeout starts the reconnect cycle, and 10 s later the link is
    // back.
    periods(16);
    ASSERT_TRUE(w->station().Poller.isActive());
    ASSERT_TRUE(peer->connectionUp());
    EXPECT_FALSE(w->bBeginCapture->isEnabled());
    EXPECT_TRUE(w->bEndCapture->isEnabled());

    // After the reconnection the queries fall early in each period, so each
    // period counts its own reading.
    periods(19, {{17, -100}, {18, -102}, {19, -104}});
    w->bEndCapture->click();
    EXPECT_FALSE(peer->captureOpen());

    std::vector<QString> expected = {
        Row("12:35:00", "-073", "-73.0"), Row("12:35:02", "-080", "-80.0"),
        Row("12:35:04", "-085", "-85.0"), Row("12:35:06", "-090", "-90.0")};
    for (int second = 8; second <= 30; second += 2)
        expected.push_back(QStringLiteral("2025-01-31,12:35:%1,,").arg(second, 2, 10, QChar(u'0')));
    expected.push_back(Row("12:35:32", "-100", "-100.0"));
    expected.push_back(Row("12:35:34", "-102", "-102.0"));
    expected.push_back(Row("12:35:36", "-104", "-104.0"));
    ASSERT_EQ(shownRows, expected);

    QByteArray file = CAPTURE_FILE_START;
    for (const QString& row : shownRows)
        file += row.toLatin1() + "\r\n";
    EXPECT_EQ(FileBytes(capturePath()), file);

    const ombrel::CaptureReadResult read = ombrel::ReadCaptureFile(capturePath());
    ASSERT_EQ(read.status, ombrel::CaptureReadStatus::Ok);
    std::vector<QString> readAverages;
    for (double value : read.points.values)
        readAverages.push_back(QString::number(value));
    std::vector<QString> shownNonEmpty;
    for (const QString& average : shownAverages)
        if (!average.isEmpty())
            shownNonEmpty.push_back(average);
    EXPECT_EQ(readAverages, shownNonEmpty);
    EXPECT_EQ(readAverages,
              (std::vector<QString>{"-73", "-80", "-85", "-90", "-100", "-102", "-104"}));
    ASSERT_EQ(read.points.times.size(), 7u);
    EXPECT_EQ(read.points.times.front(), ombrel::EncodeDateTime(2025, 1, 31, 12, 35, 0));
    EXPECT_EQ(read.points.times.back(), ombrel::EncodeDateTime(2025, 1, 31, 12, 35, 36));
}

} // namespace
