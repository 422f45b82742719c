#pragma once
// Shared pieces of the capture tests: a window fixture with steps for
// beginning a capture, feeding readings and closing periods, the bytes every
// capture file starts with, and a file-size limit that makes the next write
// to the capture file fail the way a full disk would.

#include "CaptureFileBytes.h"
#include "AppTestSupport.h"
#include "FileSizeLimit.h"

#include "Timestamp.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>


#include <ostream>

// Readable failure output for texts of the window.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace apptest {

using ombrel::test::CAPTURE_FILE_START;
using ombrel::test::FileBytes;
using ombrel::test::SystemErrorText;

class CaptureFixture : public WindowFixture
{
protected:
    CaptureFixture() { clock.setUtc(ombrel::EncodeDateTime(2025, 1, 31, 12, 34, 56)); }

    // Start Poller, and wait until the radio's frequency is known.
    void pollRadio()
    {
        startPolling();
        ASSERT_TRUE(WaitUntil([&] { return peer->frequencyHz() == 14074000; }));
    }

    // Begin Capture with empty naming data: no name box, the file is made
    // at once.
    void begin()
    {
        w->bBeginCaptureClick();
        ASSERT_TRUE(peer->captureOpen());
    }

    // One high-resolution reply as the radio sends it, taken by the next
    // poller tick.
    void reading(const char* smh)
    {
        peer->raiseData(QByteArray("SMH") + smh + ';');
        w->PollerTimer();
    }

    // Ends the period now; the row it showed.
    QString closePeriod()
    {
        w->UserTimerTimer();
        return w->lWrittenData->text();
    }

    QString capturePath() const { return captureDir.filePath(w->lFileName->text()); }
    QString capturePathIn(const QString& folder) const
    {
        return folder + u'/' + w->lFileName->text();
    }
    QStringList captureFiles() const { return QDir(captureDir.path()).entryList(QDir::Files); }
};

} // namespace apptest
