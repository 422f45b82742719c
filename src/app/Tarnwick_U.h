#pragma once
// Tfrm_framework: the program's main window, a view over the station. It
// builds the controls and the menu, forwards the user's clicks and choices
// to the station, renders the station's published state, draws the live
// series and answers the station's prompts with the program's message
// boxes. The link, the poller and the capture are the station's; the
// window keeps only what is its own: the graph's visible window, the
// settings it stores and its layout.

#include "AlertsView.h"
#include "Dialogs.h"
#include "GraphSpanButtons.h"
#include "MainWindowSettings.h"
#include "RadioChoice.h"
#include "Station.h"
#include "StationLamp.h"
#include "StationPrompts.h"
#include "StationState.h"
#include "WholeNumberSpinBox.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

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
class DesignedPlaces;
struct TGraphFrame;
class LivePageServer;
class RadioSelector;
class WindowPlacer;
} // namespace ombrel

class Tfrm_framework : public QMainWindow, private ombrel::StationPrompts
{
public:
    explicit Tfrm_framework(QWidget* parent = nullptr);

    ombrel::Station& station() { return *m_station; }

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
    ombrel::StationLamp* OnLineLED = nullptr;
    QLabel* StatusLabel = nullptr;
    ombrel::StationLamp* PollerLED = nullptr;
    QLabel* Label13 = nullptr;
    ombrel::StationLamp* DataLED = nullptr;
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
    // The rig through Hamlib, shown where the host and port are while one
    // is chosen.
    QLabel* RigName = nullptr;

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
    // Notes what happened at this moment of the capture (Ctrl+M too).
    QPushButton* MarkEvent_btn = nullptr;

    // --- Menu. ---
    QMenu* MenuFile = nullptr;
    QAction* MenuFileOpen = nullptr;
    QAction* MenuFileSep1 = nullptr;
    QAction* MenuFileQuit = nullptr;
    QMenu* MenuEdit = nullptr;
    QAction* MenuEditSettings = nullptr;
    QAction* MenuEditMarkEvent = nullptr;
    QMenu* MenuView = nullptr;
    QAction* MenuViewAverageLine = nullptr;
    QAction* MenuViewDarkGraph = nullptr;
    QMenu* MenuHelp = nullptr;
    QAction* MenuHelpDocs = nullptr;
    QAction* MenuHelpQuickstart = nullptr;
    QAction* MenuHelpAck = nullptr;
    QAction* MenuHelpEula = nullptr;

    // --- Lifecycle. ComsClose, the orderly shutdown, never asks. ---
    void MenuFileQuitClick();
    void ComsClose();

    // --- The station's handlers by their own names: each one forwards. ---
    void Reconnect_tmrTimer() { m_station->Reconnect_tmrTimer(); }
    void bStartPollerClick() { m_station->bStartPollerClick(); }
    void bStopPollerClick() { m_station->bStopPollerClick(); }
    void PollerTimer() { m_station->PollerTimer(); }
    void UserTimerTimer() { m_station->UserTimerTimer(); }
    void bEndCaptureClick() { m_station->bEndCaptureClick(); }
    void MarkEvent_btnClick() { m_station->bMarkEventClick(); }
    // These two hand the controls' values to the station as well.
    void bBeginCaptureClick();
    // The stored choice of a file per UTC day for a capture begun now.
    bool DailyFilesChosen(bool atLaunch);
    void Clear_btnClick();

    // --- Live graph: its window over the station's series is the span
    // buttons' business. ---
    std::int32_t GraphSpanMinutes() const;
    // The graph box and the print command both draw here; AFrame, when
    // given, receives where the plot went.
    void DrawGraph(QPainter& ACanvas, const QRectF& ADest, float AScale, const QString& ATitle,
                   float ATitleSize, const QString& AFoot, bool ADark,
                   ombrel::TGraphFrame* AFrame = nullptr);
    // The graph box's draw event: ADest in device pixels, AScale the box's
    // pixels per inch / 96.
    void Graph_pbxDraw(QPainter& ACanvas, const QRectF& ADest, float AScale);
    // Both View items have toggled their own check before this runs.
    void MenuViewOptionClick();
    // The station's event marks changed: the graph and its description.
    void MarksChanged();

    // --- Settings store: the controls above are the live settings. ---
    void LoadSettingsFromRegistry();
    void SaveSettingsToRegistry();
    void MenuEditSettingsClick();
    // The live web page as stored: served, refused with a warning, or off.
    void ApplyWebPageChoice();

    // --- Saved-capture viewers (at the live graph's span) and printing. ---
    void MenuFileOpenClick();
    // Capture files named when the program was started (a file manager
    // passes the one opened there), each in a viewer of its own; the names
    // are the command line's bytes, which need not be valid text.
    void OpenCaptureFiles(const QList<QByteArray>& ANativeNames);

    // --- Running on its own. ---
    // At launch, once the window is shown: Start Poller as if pressed, and
    // when it started and capture is asked for, a capture named from the
    // date and band, without the naming-data question, as soon as the
    // radio has told its frequency.
    void StartAtLaunch(bool poll, bool capture);
    // Another start of the program handed these files over: the window
    // comes forward (out of the task bar, too) and opens them in viewers.
    void OpenFromAnotherStart(const QList<QByteArray>& ANativeNames);

    // Print Chart: the live graph as shown, on one page, in light colours.
    void Print_ButtonClick();

    // --- Help: the documents beside the executable, the acknowledgements,
    // the agreement (declined, it clears the flag and shuts down). ---
    void MenuHelpAckClick();
    void MenuHelpEulaClick();
    void MenuHelpDocsClick();
    void MenuHelpQuickstartClick();
    void ShowRtfDocument(const QString& AFileName, const QString& ACaption);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class FrameworkTestPeer;

    // Layout: builds every control at its designed place.
    void BuildControls();
    void BuildMenu();
    void ConnectHandlers();
    // The tray icon and the desktop's notices of a lost link.
    void StartAlerts();

    // Lifecycle steps.
    void FormCreate();
    void FormShow();

    // Runs a step of the settings store; an error of the store is shown and
    // the window goes on.
    void ShowingStoreErrors(void (Tfrm_framework::*step)());
    void SaveSettingsAtSavePoint();
    // Edit > Settings; MenuEditSettingsClick shows what it raises.
    void EditSettings();
    // The radio the station reads from now on, and the controls that show
    // it: the host and port for the K4, the rig's name for Hamlib.
    void ApplyRadioChoice(const ombrel::RadioChoice& choice);
    // The capture folder stored in the settings, expanded, for the station;
    // at Edit > Settings only when the stored text changed.
    void ApplyCaptureFolder(bool onlyWhenChanged);
    // Hands the stored bounds to the placer, which brings them onto a
    // monitor, frame included.
    void LoadWindowBounds(const ombrel::MainWindowSettings& stored);
    void NameForAccessibility();
    // Keeps the window on its monitor; holds the bounds a start restored.
    ombrel::WindowPlacer* m_placer = nullptr;

    // The station's state on the controls: only what changed since the
    // last rendering is touched.
    void RenderState(const ombrel::StationState& state);

    // The station's prompts, as the program's message boxes.
    void plain(const QString& text) override { ombrel::CurrentDialogs().plain(text); }
    void warning(const QString& text) override { ombrel::CurrentDialogs().warning(text); }
    void information(const QString& text) override { ombrel::CurrentDialogs().information(text); }
    void badHost(const QString& text) override;
    bool confirm(const QString& text) override { return ombrel::CurrentDialogs().confirm(text); }
    std::optional<QString> inputQuery(const QString& title, const QString& prompt,
                                      const QString& value) override
    {
        return ombrel::CurrentDialogs().inputQuery(title, prompt, value);
    }

    // The station's radio source, owned by the station (made first).
    ombrel::RadioSelector* m_radio = nullptr;
    std::unique_ptr<ombrel::Station> m_station;
    // Goes before the station it watches.
    std::unique_ptr<ombrel::AlertsView> m_alerts;
    // The live web page's server, a child of the window; made at creation.
    ombrel::LivePageServer* m_webPage = nullptr;
    ombrel::RadioChoice m_radioChoice;
    // The stored capture folder, as typed, last given to the station.
    QString m_captureFolderChoice;
    ombrel::StationState m_rendered;
    // The live graph's visible window and its buttons.
    std::unique_ptr<ombrel::GraphSpanButtons> m_spanButtons;
    bool m_shown = false;
    // A capture asked for at launch, waiting for the radio's frequency.
    bool m_launchCapturePending = false;
    void BeginLaunchCaptureWhenReady(const ombrel::StationState& state);

    // The controls' designed places, and the client they are on.
    ombrel::DesignedPlaces* m_places = nullptr;
    QWidget* m_client = nullptr;
    // Holds m_client; scrolls only on a screen smaller than the layout.
    QScrollArea* m_scroll = nullptr;
};

// Gives control the focus when it can take it (enabled and shown).
void FocusIfPossible(QWidget* control);
