#pragma once
// The steps of a capture test on a windowless station: Start Poller until
// the frequency is known, Begin Capture, a reading, a period close; and the
// bytes a capture file holds.

#include "CaptureFileBytes.h"
#include "StationFixture.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

namespace stationtest {

using ombrel::test::CAPTURE_FILE_START;
using ombrel::test::FileBytes;
using ombrel::test::SystemErrorText;

class CaptureStepsFixture : public StationFixture
{
protected:
    CaptureStepsFixture()
    {
        QObject::connect(station.get(), &ombrel::Station::graphPointAdded,
                         [this](ombrel::Timestamp, double value) { points.push_back(value); });
    }

    // Start Poller, and wait until the radio's frequency is known.
    void pollRadio()
    {
        startPolling();
        ASSERT_TRUE(WaitUntil([&] { return peer->frequencyHz() == 14074000; }));
    }
    void begin(qint32 periodSeconds = 2)
    {
        station->bBeginCaptureClick(QString(), periodSeconds);
        ASSERT_TRUE(peer->captureOpen());
    }
    // One high-resolution reply as the radio sends it, taken by the next
    // poller tick.
    void reading(const char* smh)
    {
        peer->raiseData(QByteArray("SMH") + smh + ';');
        station->PollerTimer();
    }
    // Ends the period now; the row it showed.
    QString closePeriod()
    {
        station->UserTimerTimer();
        return state().writtenRow;
    }
    QString capturePath() const { return captureDir.filePath(state().fileName); }

    std::vector<double> points;
};

} // namespace stationtest
