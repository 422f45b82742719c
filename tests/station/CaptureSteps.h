#pragma once
// The steps of a capture test on a windowless station: Start Poller until
// the frequency is known, Begin Capture, a reading, a period close; and the
// bytes a capture file holds.

#include "StationFixture.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <system_error>
#include <vector>

namespace stationtest {

inline const QByteArray CAPTURE_FILE_START =
    QByteArrayLiteral("\xEF\xBB\xBF"
                      "Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)\r\n");

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<cannot open>");
    return file.readAll();
}

inline QString SystemErrorText(int err)
{
    return QString::fromStdString(std::system_category().message(err));
}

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
