#pragma once
// Test access to the main window's inner state and to its telnet event
// handlers, so that tests can raise an event from a thread of their choice
// (as the client's reader thread does) and read the fields the window keeps
// to itself, and a seam that keeps capture files out of the build's folders.

#include "Tarnwick_U.h"

#include <QByteArray>
#include <QFile>
#include <QString>

class FrameworkTestPeer
{
public:
    explicit FrameworkTestPeer(Tfrm_framework& window) : w(window) {}

    bool commanded() const { return w.FbCommandedStatus; }
    bool connectionUp() const { return w.FbConnectionStatus; }
    bool closeRequested() const { return w.FbCloseRequest; }
    qint32 linkGeneration() const { return w.FLinkGen.load(); }
    qint32 pollState() const { return w.iPollState; }
    std::uint64_t lastDataTick() const { return w.FLastDataTick; }
    qint64 frequencyHz() const { return w.FFreqHz; }
    const QString& smReply() const { return w.FsmRadioResponse; }
    const QString& smhReply() const { return w.FsmhRadioResponse; }
    const QString& newSmh() const { return w.FsNewSMH; }
    const QString& networkBuffer() const { return w.FsNetworkBuffer; }
    const QString& host() const { return w.FsHost; }
    const QString& portText() const { return w.FsPort; }
    qint32 port() const { return w.FiPort; }

    // Capture.
    bool captureOpen() const { return w.FFileWrite; }
    bool writerOpen() const { return w.FLogWriter != nullptr; }
    const QString& fileDTG() const { return w.FsDTG; }
    const QString& filePath() const { return w.FsFilePath; }
    const QString& fileName() const { return w.FsFileName; }
    ombrel::TIntegrator& integrator() { return w.FIntegrator; }
    // Capture files go to this folder instead of the executable's.
    void setCaptureFolder(const QString& folder) { w.m_captureFolder = QFile::encodeName(folder); }
    // The same by the folder's own bytes, for names that are no valid text.
    void setCaptureFolder(const QByteArray& folder) { w.m_captureFolder = folder; }

    // Live graph.
    const ombrel::TGraphSeries& graph() const { return w.FGraph; }
    const ombrel::TGraphSpan& span() const { return w.FSpan; }

    // The telnet client's events, raised on the calling thread.
    void raiseData(const QByteArray& bytes) { w.K4TelnetDataAvailable(bytes); }
    void raiseDisconnected() { w.K4TelnetDisconnected(); }
    void raiseStatus(const QString& text) { w.K4TelnetStatus(text); }

private:
    Tfrm_framework& w;
};
