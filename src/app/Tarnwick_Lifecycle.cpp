// The main window's life: creation, first show, the close question and the
// orderly shutdown, which ends a running capture with every row written.

#include "Tarnwick_U.h"

#include "AppVersion.h"
#include "DesignedPlaces.h"
#include "GraphView_U.h"
#include "K4Source.h"
#include "Numbers.h"
#include "RadioSelector.h"
#include "ScreenFit.h"
#include "TGraphBox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {
constexpr int MIN_GRAPH_HEIGHT = 200; // at 96 dpi

// The K4 until the settings choose a rig through Hamlib.
std::unique_ptr<ombrel::RadioSource> MakeRadio(ombrel::RadioSelector*& selector)
{
    auto radio = std::make_unique<ombrel::RadioSelector>(std::make_unique<ombrel::K4Source>());
    selector = radio.get();
    return radio;
}
} // namespace

Tfrm_framework::Tfrm_framework(QWidget* parent)
    : QMainWindow(parent),
      m_station(std::make_unique<ombrel::Station>(MakeRadio(m_radio),
                                                  static_cast<ombrel::StationPrompts&>(*this),
                                                  ombrel::ExecutableFolderName()))
{
    BuildControls();
    ConnectHandlers();
    FormCreate();
    StartAlerts();
}

void Tfrm_framework::ConnectHandlers()
{
    ombrel::Station* station = m_station.get();
    connect(station, &ombrel::Station::stateChanged, this, &Tfrm_framework::RenderState);
    m_spanButtons = std::make_unique<ombrel::GraphSpanButtons>(
        *SpanGroup, *Back_btn, *Fwd_btn, *Newest_btn,
        [station] {
            return ombrel::GraphSpanButtons::Points{station->series().Times(),
                                                    station->series().Count()};
        },
        [this] { Graph_pbx->update(); });
    connect(station, &ombrel::Station::graphPointAdded, m_spanButtons.get(),
            &ombrel::GraphSpanButtons::refresh);
    connect(station, &ombrel::Station::graphCleared, m_spanButtons.get(),
            &ombrel::GraphSpanButtons::seriesCleared);
    connect(station, &ombrel::Station::marksChanged, this, &Tfrm_framework::MarksChanged);
    connect(station, &ombrel::Station::savePoint, this, &Tfrm_framework::SaveSettingsAtSavePoint);
    connect(HostAddress, &QLineEdit::textChanged, station, &ombrel::Station::setHostText);
    connect(PortAddress, &QLineEdit::textChanged, station, &ombrel::Station::setPortText);
    using Handler = void (Tfrm_framework::*)();
    const std::pair<QPushButton*, Handler> buttons[] = {
        {bStartPoller, &Tfrm_framework::bStartPollerClick},
        {bStopPoller, &Tfrm_framework::bStopPollerClick},
        {bBeginCapture, &Tfrm_framework::bBeginCaptureClick},
        {bEndCapture, &Tfrm_framework::bEndCaptureClick},
        {Clear_btn, &Tfrm_framework::Clear_btnClick},
        {Quit_btn, &Tfrm_framework::MenuFileQuitClick},
        {Print_Button, &Tfrm_framework::Print_ButtonClick},
        {MarkEvent_btn, &Tfrm_framework::MarkEvent_btnClick}};
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, handler);
    // The View items toggle their own check before their handler runs.
    const std::pair<QAction*, Handler> actions[] = {
        {MenuFileOpen, &Tfrm_framework::MenuFileOpenClick},
        {MenuFileQuit, &Tfrm_framework::MenuFileQuitClick},
        {MenuEditSettings, &Tfrm_framework::MenuEditSettingsClick},
        {MenuEditMarkEvent, &Tfrm_framework::MarkEvent_btnClick},
        {MenuViewAverageLine, &Tfrm_framework::MenuViewOptionClick},
        {MenuViewDarkGraph, &Tfrm_framework::MenuViewOptionClick},
        {MenuHelpDocs, &Tfrm_framework::MenuHelpDocsClick},
        {MenuHelpQuickstart, &Tfrm_framework::MenuHelpQuickstartClick},
        {MenuHelpAck, &Tfrm_framework::MenuHelpAckClick},
        {MenuHelpEula, &Tfrm_framework::MenuHelpEulaClick}};
    for (const auto& [action, handler] : actions)
        connect(action, &QAction::triggered, this, handler);
    // The texts the layout put in the boxes count from the start.
    station->setHostText(HostAddress->text());
    station->setPortText(PortAddress->text());
}

void Tfrm_framework::FormCreate()
{
    bBeginCapture->setEnabled(false);
    bEndCapture->setEnabled(false);
    MarkEvent_btn->setEnabled(false);
    MenuEditMarkEvent->setEnabled(false);

    setWindowTitle(QStringLiteral("Ombrel, version ") + ombrel::FileVersion() +
                   QStringLiteral(", by Velmor"));

    for (ombrel::StationLamp* lamp : {OnLineLED, PollerLED, DataLED})
        lamp->setColor(LAMP_RED);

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
    m_client->setMinimumSize(m_places->client() - QSize(0, shorter));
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

    ShowingStoreErrors(&Tfrm_framework::LoadSettingsFromRegistry);
    ShowingStoreErrors(&Tfrm_framework::ApplyWebPageChoice);
    // The viewers keep their own copy of the View options.
    Tfrm_GraphView::SetViewOptions(MenuViewDarkGraph->isChecked(),
                                   MenuViewAverageLine->isChecked());

    m_station->ClearGraph();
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
    if (m_station->closeRequested()) {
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
    m_station->ComsClose();
    QCoreApplication::exit(0);
}
