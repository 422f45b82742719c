// The main window's life: creation, first show, the close question and the
// orderly shutdown, which ends a running capture with every row written.

#include "Tarnwick_U.h"

#include "AppVersion.h"
#include "Numbers.h"

#include "CaptureFileWriter.h"
#include "Dialogs.h"
#include "GraphView_U.h"
#include "K4Telnet.h"
#include "ScreenFit.h"
#include "TGraphBox.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <cmath>

namespace {
constexpr int CONNECT_TIMEOUT_MS = 2000;
constexpr int MIN_GRAPH_HEIGHT = 200; // at 96 dpi
} // namespace

void EnableTimer(QTimer& timer)
{
    if (!timer.isActive())
        timer.start();
}

void DisableTimer(QTimer& timer)
{
    timer.stop();
}

Tfrm_framework::Tfrm_framework(QWidget* parent)
    : QMainWindow(parent), K4Telnet(std::make_unique<ombrel::K4Telnet>())
{
    BuildControls();

    Poller.setInterval(1000);
    UserTimer.setInterval(1000);
    Reconnect_tmr.setInterval(10000);
    // Coarse timers may fire up to 5 % early; a query must never come early.
    Poller.setTimerType(Qt::PreciseTimer);
    UserTimer.setTimerType(Qt::PreciseTimer);
    Reconnect_tmr.setTimerType(Qt::PreciseTimer);
    EnableTimer(UserTimer);

    ConnectHandlers();
    FormCreate();
}

Tfrm_framework::~Tfrm_framework()
{
    // Closures still on their way from the reader thread must find the flag
    // set; the client is torn down first so that its reader has stopped
    // before any member goes away.
    m_destroying = true;
    K4Telnet.reset();
}

void Tfrm_framework::ConnectHandlers()
{
    connect(&Poller, &QTimer::timeout, this, &Tfrm_framework::PollerTimer);
    connect(&Reconnect_tmr, &QTimer::timeout, this, &Tfrm_framework::Reconnect_tmrTimer);
    connect(&UserTimer, &QTimer::timeout, this, &Tfrm_framework::UserTimerTimer);
    connect(bStartPoller, &QPushButton::clicked, this, &Tfrm_framework::bStartPollerClick);
    connect(bStopPoller, &QPushButton::clicked, this, &Tfrm_framework::bStopPollerClick);
    connect(bBeginCapture, &QPushButton::clicked, this, &Tfrm_framework::bBeginCaptureClick);
    connect(bEndCapture, &QPushButton::clicked, this, &Tfrm_framework::bEndCaptureClick);
    connect(Clear_btn, &QPushButton::clicked, this, &Tfrm_framework::Clear_btnClick);
    connect(Quit_btn, &QPushButton::clicked, this, &Tfrm_framework::MenuFileQuitClick);
    connect(MenuFileQuit, &QAction::triggered, this, &Tfrm_framework::MenuFileQuitClick);
    connect(MenuEditSettings, &QAction::triggered, this, &Tfrm_framework::MenuEditSettingsClick);
    connect(SpanGroup, &QButtonGroup::buttonClicked, this, &Tfrm_framework::SpanBtnClick);
    connect(Back_btn, &QPushButton::clicked, this, &Tfrm_framework::Back_btnClick);
    connect(Fwd_btn, &QPushButton::clicked, this, &Tfrm_framework::Fwd_btnClick);
    connect(Newest_btn, &QPushButton::clicked, this, &Tfrm_framework::Newest_btnClick);
    connect(MenuFileOpen, &QAction::triggered, this, &Tfrm_framework::MenuFileOpenClick);
    connect(Print_Button, &QPushButton::clicked, this, &Tfrm_framework::Print_ButtonClick);
    // The items toggle their own check before the handler runs.
    for (QAction* option : {MenuViewAverageLine, MenuViewDarkGraph})
        connect(option, &QAction::triggered, this, &Tfrm_framework::MenuViewOptionClick);
    connect(MenuHelpAck, &QAction::triggered, this, &Tfrm_framework::MenuHelpAckClick);
    connect(MenuHelpEula, &QAction::triggered, this, &Tfrm_framework::MenuHelpEulaClick);
    connect(MenuHelpDocs, &QAction::triggered, this, &Tfrm_framework::MenuHelpDocsClick);
    connect(MenuHelpQuickstart, &QAction::triggered, this,
            &Tfrm_framework::MenuHelpQuickstartClick);

    ombrel::K4Telnet::Events events;
    events.status = [this](const QString& text) { K4TelnetStatus(text); };
    events.connected = [this] { K4TelnetConnected(); };
    events.disconnected = [this] { K4TelnetDisconnected(); };
    events.dataAvailable = [this](const QByteArray& bytes) { K4TelnetDataAvailable(bytes); };
    K4Telnet->setEvents(std::move(events));
}

void Tfrm_framework::FormCreate()
{
    bBeginCapture->setEnabled(false);
    bEndCapture->setEnabled(false);

    setWindowTitle(QStringLiteral("Ombrel, version ") + ombrel::FileVersion() +
                   QStringLiteral(", by Velmor"));

    FFileWrite = false;
    FbCloseRequest = false;
    FsNetworkBuffer.clear();
    iPollState = 0;

    K4Telnet->setConnectTimeoutMs(CONNECT_TIMEOUT_MS);

    OnLineLED->setColor(LAMP_RED);
    PollerLED->setColor(LAMP_RED);
    DataLED->setColor(LAMP_RED);
    FbConnectionStatus = false;

    for (QLabel* placeholder : {lAverage, lFileName, lWrittenData, lRunningAverage, lAverageCount,
                                lAccumulatorTotal, lNextReset})
        placeholder->clear();

    // The graph box stretches with the window, so this keeps it at least
    // MIN_GRAPH_HEIGHT tall at 96 dpi (scaled with the screen).
    // On a screen too small for that the window's own minimum is what fits,
    // and the client area scrolls instead (ombrel::WindowPlacer).
    const double ppi = logicalDpiX();
    const int minGraph = static_cast<int>(ombrel::RoundHalfEven(MIN_GRAPH_HEIGHT * ppi / 96.0));
    const int shorter = Graph_pbx->height() - minGraph;
    m_client->setMinimumSize(m_designedClient.width(), m_designedClient.height() - shorter);
    m_placer = new ombrel::WindowPlacer(this);
    // Scroll bars only where the layout does not fit; where it fits they
    // could only cover the controls' edges.
    m_placer->setOnPlaced([this] {
        const Qt::ScrollBarPolicy policy =
            m_placer->layoutFits() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
        m_scroll->setHorizontalScrollBarPolicy(policy);
        m_scroll->setVerticalScrollBarPolicy(policy);
    });
    m_placer->setLayoutMinimum(QSize(width(), height() - shorter));

    LoadSettingsAtCreation();
    // The viewers keep their own copy of the View options.
    Tfrm_GraphView::SetViewOptions(MenuViewDarkGraph->isChecked(),
                                   MenuViewAverageLine->isChecked());

    ClearGraph();
}

void Tfrm_framework::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_framework::FormShow()
{
    // Restored bounds are brought onto their monitor, else the window is
    // centred; either way it fits the work area, frame included. A
    // maximized window fills its monitor and its normal bounds stand.
    m_placer->place();

    // The port box is never enabled, so with an address present the
    // window's default focus stands.
    if (!HostAddress->text().isEmpty())
        FocusIfPossible(PortAddress);
    else
        FocusIfPossible(HostAddress);
}

void FocusIfPossible(QWidget* control)
{
    if (control->isEnabled() && control->isVisible())
        control->setFocus();
}

void Tfrm_framework::closeEvent(QCloseEvent* event)
{
    // Once the shutdown has begun the window goes without asking again.
    if (FbCloseRequest) {
        event->accept();
        return;
    }
    if (!ombrel::CurrentDialogs().confirm(QStringLiteral("Are you sure you want to exit?"))) {
        event->ignore();
        return;
    }
    event->accept();
    SaveSettingsAtSavePoint();
    ComsClose();
}

void Tfrm_framework::MenuFileQuitClick()
{
    close();
}

void Tfrm_framework::ComsClose()
{
    FbCloseRequest = true;
    DisableTimer(Poller);
    bStopPollerClick();
    DisconnectFromRadio();
    SaveSettingsAtSavePoint();
    OnLineLED->setColor(LAMP_RED);
    DataLED->setColor(LAMP_BLUE);
    CloseCaptureFile();
    QCoreApplication::exit(0);
}
