#pragma once
// Station: the logger's engine, free of any widget. It owns the radio
// source, the once-a-second poller with its two-step query, the no-data
// timeout, the reconnect every 10 s, the switch to a new host, the
// integrator, the capture file and the live series, and runs them all on
// the thread that made it, with Qt timers there. Views read its state (one
// plain value, published on change) and its graph points, forward the
// user's clicks and answer its prompts; it never reads a control.

#include "EventMark.h"
#include "GraphSeries.h"
#include "Integrator.h"
#include "RadioSource.h"
#include "StationState.h"
#include "Timestamp.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class StationTestPeer;

namespace ombrel {

class CaptureFileWriter;
class StationPrompts;

// Longest time polling may go without a received byte before the link
// counts as lost.
inline constexpr std::uint64_t NO_DATA_TIMEOUT_MS = 15000;

class Station final : public QObject
{
    Q_OBJECT

public:
    // programFolder: the running program's folder, by its own bytes; the
    // captures go there when the user may write it.
    Station(std::unique_ptr<RadioSource> source, StationPrompts& prompts, QByteArray programFolder);
    ~Station() override;

    const StationState& state() const { return m_state; }
    const TGraphSeries& series() const { return FGraph; }
    RadioSource& source() { return *m_source; }

    // What the user typed as the radio's address, read at every connect.
    void setHostText(const QString& text) { m_hostText = text; }
    void setPortText(const QString& text) { m_portText = text; }

    // --- Radio link. ---
    bool ConnectToRadio(bool ASilent);
    void DisconnectFromRadio();
    // Closes a link the source still holds, whatever state it is in; a
    // failure to close leaves nothing to do.
    void DropLink();
    void SendToRadio(RadioQuery query);
    void BeginReconnect();
    void Reconnect_tmrTimer();
    // Drops the current link and connects to the address now given.
    void SwitchToNewHost();
    // The address was changed elsewhere (the settings): a link that is
    // wanted moves to it.
    void HostChanged();

    // --- Poller. ---
    void bStartPollerClick();
    void bStopPollerClick();
    void StartPolling();
    void PollerTimer();

    // --- Capture and integration. ---
    // namingData as the user typed it (already cut to its length), the
    // period in whole seconds.
    void bBeginCaptureClick(const QString& namingData, qint32 periodSeconds);
    void bEndCaptureClick();
    // Ends the capture and closes its file; the capture buttons and the
    // integration timer are left as they are.
    void CloseCaptureFile();
    // True when the live graph was emptied (never during a capture).
    bool Clear_btnClick();
    // True when the live graph may be emptied: at once when it holds no
    // point, otherwise only when the user agrees.
    bool ConfirmClearGraph();
    // Closes an integration period (every tick, capture or not).
    void UserTimerTimer();
    void AddGraphPoint(Timestamp time, double value);
    void ClearGraph();

    // --- Event marks. ---
    // Mark Event: while a capture runs, asks for a note to the moment of the
    // click and keeps the mark on the live graph and in the events file
    // beside the capture file being written at that moment.
    void bMarkEventClick();
    // The marks of the live graph, in the order they were made.
    const EventMarks& marks() const { return FMarks; }

    // The orderly shutdown: stops polling, ends the capture with every row
    // written and disconnects; no reconnection starts after it.
    void ComsClose();
    bool closeRequested() const { return FbCloseRequest; }
    bool commanded() const { return FbCommandedStatus; }

    // Where capture files go, as the system's bytes: the program's folder,
    // the user's documents for an installed program, or the folder a test
    // chose.
    QByteArray CaptureFolder() const;
    // A folder set here (the user's choice, or a test's) is made when a
    // capture needs it; empty: the designed folder.
    void setCaptureFolder(const QByteArray& folder) { m_captureFolder = folder; }

    // Whether the next capture begun moves to a new file at every midnight
    // UTC; a running capture keeps the choice it began with.
    void setDailyFiles(bool on) { m_dailyFilesNext = on; }
    // Whether the capture running now moves to a new file at midnight UTC.
    bool dailyFiles() const { return m_dailyFiles; }

    // The bytes free for the user where capture files go; nothing when the
    // system cannot tell. The system's own answer unless a test sets one.
    using FreeSpaceProbe = std::function<std::optional<std::uint64_t>(const QByteArray& folder)>;
    void setFreeSpaceProbe(FreeSpaceProbe probe) { m_freeSpace = std::move(probe); }

    // Timers, all on the station's thread.
    QTimer Poller;
    QTimer UserTimer;
    QTimer Reconnect_tmr;

Q_SIGNALS:
    void stateChanged(const ombrel::StationState& state);
    void graphPointAdded(ombrel::Timestamp time, double value);
    void graphCleared();
    void marksChanged();
    // A moment at which the view keeps its settings (a poller that
    // started, a capture that began, the shutdown once the link is down).
    void savePoint();

private:
    friend class ::StationTestPeer;

    // Emits the state when it differs from the one published last.
    void publish();
    // Every prompt shows the state as it is at that moment.
    void tell(void (StationPrompts::*box)(const QString&), const QString& text);

    void LinkConnected();
    void LinkDataArrived();
    void ShowLinkStatus(const QString& text);
    void LinkDisconnected();
    void FlashLamp(Lamp& lamp, quint64& flashes);
    void AllLampsRed();

    void AccumulateReading(const QString& reading);
    void RefreshCountdown();
    // Shows the row of a closed period and appends it to the capture file;
    // a failed write ends the capture.
    void WriteCaptureRow(const QString& sDataToWrite, Timestamp UtcNow);
    bool OpenCaptureFile(const QString& name);
    // The message for a folder that cannot take capture files (made here
    // when it is one made when needed); nothing when it can.
    std::optional<QString> CaptureFolderFailure(const QByteArray& folder) const;
    // True unless the disk of folder is known to have less room than a
    // capture keeps free.
    bool HasRoomAt(const QByteArray& folder) const;
    // With daily files, a row of a new UTC day first moves the capture to
    // a new file; false when that file could not be made (the capture then
    // ended, its failure shown).
    bool FollowUtcDay(Timestamp UtcNow);
    // Ends a capture that cannot go on: the file closed, End Capture
    // disabled, Begin Capture enabled while the link is up.
    void StopCapture();

    std::unique_ptr<RadioSource> m_source;
    StationPrompts& m_prompts;
    const QByteArray m_programFolder;
    QByteArray m_captureFolder; // empty: the program's folder
    FreeSpaceProbe m_freeSpace;
    bool m_dailyFilesNext = false;
    QString m_hostText;
    QString m_portText;

    StationState m_state;
    StationState m_published;

    qint32 iPollState = 0;
    bool FbCommandedStatus = false;
    bool FbConnectionStatus = false;
    bool FbCloseRequest = false;
    bool Fpolleractive = false;
    QString FsHost;
    QString FsPort;
    qint32 FiPort = 0;
    std::uint64_t FLastDataTick = 0;
    QString FsNewSMH;

    QString FsFileName;
    QString FsFilePath;
    QString FsDTG;
    bool FFileWrite = false;
    // What names the running capture's next file: a file a day or not, the
    // naming data, the frequency at Begin Capture (for a day on which the
    // radio reports none), the UTC day and folder of the open file.
    bool m_dailyFiles = false;
    QString m_namingData;
    std::int64_t m_beginFreqHz = 0;
    std::int64_t m_fileDay = 0;
    QByteArray m_fileFolder;
    // The running period: its count, total, start tick and the last average.
    TIntegrator FIntegrator;
    // The open capture file; null while none is open.
    std::unique_ptr<CaptureFileWriter> FLogWriter;
    // The live graph's points.
    TGraphSeries FGraph;
    // The live graph's event marks, and the events files this capture run
    // has started (a file left there by an older capture is replaced).
    EventMarks FMarks;
    std::vector<QByteArray> FEventsFilesBegun;
    void ForgetMarks();
};

// Timers: enabling one that already runs leaves its countdown alone
// (QTimer::start() alone would restart it); disabling and enabling again
// starts a full interval.
void EnableTimer(QTimer& timer);
void DisableTimer(QTimer& timer);

} // namespace ombrel
