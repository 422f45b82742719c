#pragma once
// Tfrm_framework: the program's main window. It owns the controls, the menu,
// the three timers, the telnet client that talks to the radio, the open
// capture file and the state of the radio link, the poller and the capture.
// It runs everything on the user-interface thread; the only other thread is
// the telnet client's reader, whose events are handed over here through a
// bounded mailbox.
// Reply parsing, cleaning and S-unit text live in the radio library; the
// integrator's arithmetic and the capture file's name and format live in the
// capture library; the live graph's series, window and renderer live in the
// graph library. They are only called from here.

#include "GraphSeries.h"
#include "GraphSpan.h"
#include "Integrator.h"
#include "ReceiveMailbox.h"
#include "ReplyCleaner.h"
#include "TLed.h"
#include "WholeNumberSpinBox.h"

#include <QByteArray>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QProgressBar;
class QPushButton;
class QRectF;
class QScrollArea;
class TGraphBox;

namespace ombrel {
class CaptureFileWriter;
class ERegistryException;
class K4Telnet;
class TRegistry;
class WindowPlacer;
} // namespace ombrel

// Longest time polling may go without a received byte before the link
// counts as lost.
inline constexpr std::uint64_t NO_DATA_TIMEOUT_MS = 15000;

class Tfrm_framework : public QMainWindow
{
public:
    explicit Tfrm_framework(QWidget* parent = nullptr);
    ~Tfrm_framework() override;

    // --- Controls, owned through their Qt parents. ---
    QFrame* Panel1 = nullptr;
    QLabel* lSMeter = nullptr;
    QProgressBar* SMeterBar = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* SMeterBarCount = nullptr;

    QFrame* Panel2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* bStartPoller = nullptr;
    QPushButton* bStopPoller = nullptr;
    TLed* OnLineLED = nullptr;
    QLabel* StatusLabel = nullptr;
    TLed* PollerLED = nullptr;
    QLabel* Label13 = nullptr;
    TLed* DataLED = nullptr;
    QLabel* DataActivity = nullptr;
    QLabel* HostLabel = nullptr;
    QLineEdit* HostAddress = nullptr;
    QLabel* Portlabel = nullptr;
    QLineEdit* PortAddress = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* lReturnedData = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LastNetRequestLabel = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* LastIP = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* LastPortlabel = nullptr;

    QFrame* Panel3 = nullptr;
    QLabel* Label9 = nullptr;
    QPushButton* bBeginCapture = nullptr;
    QPushButton* bEndCapture = nullptr;
    QPushButton* Print_Button = nullptr;

    QFrame* Panel4 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label11 = nullptr;
    WholeNumberSpinBox* seHowLong = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* lAverage = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* lRunningAverage = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* lAverageCount = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* lAccumulatorTotal = nullptr;
    QLabel* Label20 = nullptr;
    QLabel* lNextReset = nullptr;

    QFrame* Panel5 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* lFileName = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* lWrittenData = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* Additionaldata = nullptr;

    TGraphBox* Graph_pbx = nullptr;

    QPushButton* SpanAll_btn = nullptr;
    QPushButton* Span10_btn = nullptr;
    QPushButton* Span30_btn = nullptr;
    QPushButton* Span60_btn = nullptr;
    QPushButton* Span240_btn = nullptr;
    QPushButton* Back_btn = nullptr;
    QPushButton* Fwd_btn = nullptr;
    QPushButton* Newest_btn = nullptr;
    // The five span buttons; each button's id is its span in minutes.
    QButtonGroup* SpanGroup = nullptr;

    QPushButton* Clear_btn = nullptr;
    QPushButton* Quit_btn = nullptr;

    // --- Menu. ---
    QMenu* MenuFile = nullptr;
    QAction* MenuFileOpen = nullptr;
    QAction* MenuFileSep1 = nullptr;
    QAction* MenuFileQuit = nullptr;
    QMenu* MenuEdit = nullptr;
    QAction* MenuEditSettings = nullptr;
    QMenu* MenuView = nullptr;
    QAction* MenuViewAverageLine = nullptr;
    QAction* MenuViewDarkGraph = nullptr;
    QMenu* MenuHelp = nullptr;
    QAction* MenuHelpDocs = nullptr;
    QAction* MenuHelpQuickstart = nullptr;
    QAction* MenuHelpAck = nullptr;
    QAction* MenuHelpEula = nullptr;

    // --- Timers, all on the user-interface thread. ---
    QTimer Poller;
    QTimer UserTimer;
    QTimer Reconnect_tmr;

    // --- Lifecycle. ---
    void MenuFileQuitClick();
    // The orderly shutdown; never asks the close question.
    void ComsClose();

    // --- Radio link. ---
    bool ConnectToRadio(bool ASilent);
    void DisconnectFromRadio();
    // Closes a link the client still holds, whatever state it is in; a
    // failure to close leaves nothing to do.
    void DropLink();
    void SendToRadio(const QString& sCommand);
    void BeginReconnect();
    void Reconnect_tmrTimer();
    // Drops the current link and connects to the address now in HostAddress.
    void SwitchToNewHost();
    void FlashDataLED();
    void FlashPollerLED();

    // --- Poller. ---
    void bStartPollerClick();
    void bStopPollerClick();
    void StartPolling();
    void PollerTimer();

    // --- Capture and integration. ---
    void bBeginCaptureClick();
    void bEndCaptureClick();
    // Ends the capture and closes its file; the capture buttons and the
    // integration timer are left as they are.
    void CloseCaptureFile();
    void Clear_btnClick();
    // True when the live graph may be emptied: at once when it holds no
    // point, otherwise only when the user agrees.
    bool ConfirmClearGraph();
    // Closes an integration period (every tick, capture or not).
    void UserTimerTimer();

    // --- Live graph. Every change of the series or of its window ends with
    // UpdateSpanButtons and then a repaint request to Graph_pbx. ---
    void AddGraphPoint(ombrel::Timestamp time, double value);
    // Empties the series and follows the newest point again; the chosen
    // span stays.
    void ClearGraph();
    std::int32_t GraphSpanMinutes() const;
    // Back is enabled when a step back would show older data, Forward and
    // Newest while the window is stepped back.
    void UpdateSpanButtons();
    // What follows every change of the series or the window: the step
    // buttons, then a repaint of the graph box.
    void GraphChanged();
    // Shared by the five span buttons; the span is the button's id in
    // SpanGroup.
    void SpanBtnClick(QAbstractButton* Sender);
    void Back_btnClick();
    void Fwd_btnClick();
    void Newest_btnClick();
    // Draws the visible window of the live series; the graph box and the
    // print command both come here.
    void DrawGraph(QPainter& ACanvas, const QRectF& ADest, float AScale, const QString& ATitle,
                   float ATitleSize, const QString& AFoot, bool ADark);
    // The graph box's draw event: ADest in device pixels, AScale the box's
    // pixels per inch / 96.
    void Graph_pbxDraw(QPainter& ACanvas, const QRectF& ADest, float AScale);
    // Both View items have toggled their own check before this runs.
    void MenuViewOptionClick();

    // --- Help. ---
    void MenuHelpAckClick();
    // Help > End User License Agreement: declining clears the flag and
    // shuts the program down.
    void MenuHelpEulaClick();

    // --- Settings store: the controls above are the live settings. ---
    void LoadSettingsFromRegistry();
    void SaveSettingsToRegistry();
    void MenuEditSettingsClick();
    // --- Saved-capture viewers and printing. ---
    // File > Open Capture: the chosen file in a viewer of its own, at the
    // live graph's span.
    void MenuFileOpenClick();
    // Capture files named when the program was started (a file manager
    // passes the one opened there), each in a viewer of its own; the names
    // are the command line's bytes, which need not be valid text.
    void OpenCaptureFiles(const QList<QByteArray>& ANativeNames);
    // Print Chart: the live graph as shown, on one page, in light colours.
    void Print_ButtonClick();

    // --- Help documents: viewer windows for the files beside the executable. ---
    void MenuHelpDocsClick();
    void MenuHelpQuickstartClick();
    void ShowRtfDocument(const QString& AFileName, const QString& ACaption);

    // The telnet client (tests read its host and port).
    const ombrel::K4Telnet& telnetClient() const { return *K4Telnet; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class FrameworkTestPeer;

    // Layout: builds every control at its designed place.
    void BuildControls();
    void BuildMenu();
    void ConnectHandlers();
    // Keeps the anchored controls in place as the client area changes size.
    void ApplyAnchors();
    QRect Scaled(int left, int top, int width, int height) const;
    int ScaledLength(int length) const;

    // Lifecycle steps.
    void FormCreate();
    void FormShow();

    // The settings at creation and at the save points: an error of the
    // store is shown and the window goes on.
    void LoadSettingsAtCreation();
    void SaveSettingsAtSavePoint();
    void ReportStoreError(const ombrel::ERegistryException& error);
    // Edit > Settings; MenuEditSettingsClick shows what it raises.
    void EditSettings();
    // Reads the stored bounds into the placer, which brings them onto a
    // monitor, frame included.
    void LoadWindowBounds(ombrel::TRegistry& reg);
    void NameForAccessibility();
    // Keeps the window on its monitor; holds the bounds a start restored.
    ombrel::WindowPlacer* m_placer = nullptr;

    // Telnet events and their hand-over to the user-interface thread.
    void K4TelnetConnected();
    void K4TelnetDataAvailable(const QByteArray& bytes);
    void K4TelnetDisconnected();
    void K4TelnetStatus(const QString& text);
    // The hand-over: every event of the client goes into FLinkMailbox. On
    // the user-interface thread it is handled at once (with anything still
    // waiting before it); from the reader, the post that finds the mailbox
    // empty queues one call of TakeFromLink, which handles all that waits.
    void PostFromLink(bool mailboxWasEmpty);
    void TakeFromLink();
    void ReceivedText(const QByteArray& bytes, bool cut);
    void ShowLinkStatus(const QString& text);
    void LinkDisconnected();
    void ParseNetworkBuffer();
    void FlashLamp(TLed& lamp);

    // The integrator's steps run by the poller tick.
    void AccumulateReading(const QString& reading);
    void CheckReadingCeiling();
    void RefreshCountdown();
    // Shows the row of a closed period and appends it to the capture file;
    // a failed write ends the capture.
    void WriteCaptureRow(const QString& sDataToWrite);
    // Where capture files go, as the system's bytes: the executable's folder
    // unless a test has pointed the window elsewhere.
    QByteArray CaptureFolder() const;

    // --- State (user-interface thread only, except FLinkGen). ---
    qint32 iPollState = 0;
    ombrel::ReplyCleaner FCleanerRegex;
    bool FbCommandedStatus = false;
    bool FbConnectionStatus = false;
    QString FsHost;
    QString FsPort;
    qint32 FiPort = 0;
    QString FsmhRadioResponse;
    bool FbCloseRequest = false;
    QString FsNewSMH;
    QString FsFileName;
    QString FsFilePath;
    QString FsDTG;
    bool FFileWrite = false;
    // The running period: its count, total, start tick and the last average.
    ombrel::TIntegrator FIntegrator;
    // The open capture file; null while none is open.
    std::unique_ptr<ombrel::CaptureFileWriter> FLogWriter;
    QString FsmRadioResponse;
    bool Fpolleractive = false;
    QString FsNetworkBuffer;
    // Written on the user-interface thread, read on the reader thread when a
    // disconnection is raised there.
    std::atomic<qint32> FLinkGen{0};
    std::uint64_t FLastDataTick = 0;
    qint64 FFreqHz = 0;
    // The live graph's points and its visible window.
    ombrel::TGraphSeries FGraph;
    ombrel::TGraphSpan FSpan;

    // Filled by the reader thread, emptied here (its own lock).
    ombrel::ReceiveMailbox FLinkMailbox;
    std::unique_ptr<ombrel::K4Telnet> K4Telnet;
    QByteArray m_captureFolder; // empty: the executable's folder
    bool m_destroying = false;
    bool m_shown = false;

    // Layout bookkeeping for the anchored controls.
    enum class Anchor
    {
        Right,
        Stretch,
        BottomLeft,
        BottomRight
    };
    struct AnchoredControl
    {
        QWidget* control;
        QRect designed;
        Anchor anchor;
    };
    std::vector<AnchoredControl> m_anchored;
    QWidget* m_client = nullptr;
    // Holds m_client; scrolls only on a screen smaller than the layout.
    QScrollArea* m_scroll = nullptr;
    QSize m_designedClient;
    double m_scale = 1.0;
};

// Timers: enabling one that already runs leaves its countdown alone
// (QTimer::start() alone would restart it); disabling and enabling again
// starts a full interval.
void EnableTimer(QTimer& timer);
void DisableTimer(QTimer& timer);

// Gives control the focus when it can take it (enabled and shown).
void FocusIfPossible(QWidget* control);
