#pragma once
// Test access to a station's inner state, to the telnet client's event
// handlers of its K4 source (raised on the calling thread, as the reader
// would), and a seam that sends capture files to a folder of the test's.

#include "CaptureFileWriter.h"
#include "K4Source.h"
#include "K4Telnet.h"
#include "RadioSelector.h"
#include "Station.h"

#include <QByteArray>
#include <QFile>
#include <QString>

class StationTestPeer
{
public:
    explicit StationTestPeer(ombrel::Station& station) : s(station) {}

    bool commanded() const { return s.FbCommandedStatus; }
    bool connectionUp() const { return s.FbConnectionStatus; }
    bool closeRequested() const { return s.FbCloseRequest; }
    qint32 linkGeneration() const { return k4().linkGeneration(); }
    qint32 pollState() const { return s.iPollState; }
    std::uint64_t lastDataTick() const { return s.FLastDataTick; }
    qint64 frequencyHz() const { return k4().frequencyHz(); }
    const QString& smReply() const { return k4().smReply(); }
    const QString& smhReply() const { return k4().smhReply(); }
    const QString& newSmh() const { return s.FsNewSMH; }
    const QString& networkBuffer() const { return k4().networkBuffer(); }
    const QString& host() const { return s.FsHost; }
    const QString& portText() const { return s.FsPort; }
    qint32 port() const { return s.FiPort; }

    // Capture.
    bool captureOpen() const { return s.FFileWrite; }
    bool writerOpen() const { return s.FLogWriter != nullptr; }
    const QString& fileDTG() const { return s.FsDTG; }
    const QString& filePath() const { return s.FsFilePath; }
    const QString& fileName() const { return s.FsFileName; }
    ombrel::TIntegrator& integrator() { return s.FIntegrator; }
    // Capture files go to this folder instead of the program's.
    void setCaptureFolder(const QString& folder) { s.setCaptureFolder(QFile::encodeName(folder)); }
    // The same by the folder's own bytes, for names that are no valid text.
    void setCaptureFolder(const QByteArray& folder) { s.setCaptureFolder(folder); }

    // Live series.
    const ombrel::TGraphSeries& graph() const { return s.FGraph; }

    // The telnet client's events, raised on the calling thread.
    void raiseData(const QByteArray& bytes) { k4().K4TelnetDataAvailable(bytes); }
    void raiseDisconnected() { k4().K4TelnetDisconnected(); }
    void raiseStatus(const QString& text) { k4().K4TelnetStatus(text); }

    // The telnet client under the K4 source (tests read its host and port).
    const ombrel::K4Telnet& telnet() const { return k4().telnet(); }
    // Under the window's choice of radio when there is one.
    ombrel::K4Source& k4() const
    {
        if (auto* selector = dynamic_cast<ombrel::RadioSelector*>(&s.source()))
            return dynamic_cast<ombrel::K4Source&>(selector->k4());
        return dynamic_cast<ombrel::K4Source&>(s.source());
    }

private:
    ombrel::Station& s;
};
