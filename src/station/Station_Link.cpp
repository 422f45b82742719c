// The station's link to the radio: connecting, disconnecting, sending, the
// source's events, the automatic reconnection every 10 s, the switch to a
// new host and the lamps. Nothing here sleeps or waits on the radio but the
// source's bounded connect.

#include "Station.h"

#include "CaptureFileWriter.h"
#include "Clock.h"
#include "Numbers.h"
#include "StationPrompts.h"
#include "Text.h"

#include <exception>

namespace ombrel {

namespace {

constexpr qint32 DEFAULT_PORT = 9200;
constexpr qint32 HIGHEST_PORT = 65535;

const QString CONNECT_FAILED_TEXT =
    QStringLiteral("K4 communications failed, possible problems are:\r"
                   "\r"
                   "1.  The radio may be off.\r"
                   "2.  Your network may be misconfigured.\r"
                   "3.  The IP address may be wrong.\r"
                   "4.  The port may be wrong, normally use port 9200.\r"
                   "\r"
                   "Tap MENU on your K4, and scroll to \"IP Address\", to get the radios IP "
                   "address.");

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

Station::Station(std::unique_ptr<RadioSource> source, StationPrompts& prompts,
                 QByteArray programFolder)
    : m_source(std::move(source)), m_prompts(prompts), m_programFolder(std::move(programFolder))
{
    Poller.setInterval(1000);
    UserTimer.setInterval(1000);
    Reconnect_tmr.setInterval(10000);
    // Coarse timers may fire up to 5 % early; a query must never come early.
    Poller.setTimerType(Qt::PreciseTimer);
    UserTimer.setTimerType(Qt::PreciseTimer);
    Reconnect_tmr.setTimerType(Qt::PreciseTimer);
    EnableTimer(UserTimer);
    connect(&Poller, &QTimer::timeout, this, &Station::PollerTimer);
    connect(&Reconnect_tmr, &QTimer::timeout, this, &Station::Reconnect_tmrTimer);
    connect(&UserTimer, &QTimer::timeout, this, &Station::UserTimerTimer);

    RadioSource::Events events;
    events.connected = [this] { LinkConnected(); };
    events.status = [this](const QString& text) { ShowLinkStatus(text); };
    events.dataArrived = [this] { LinkDataArrived(); };
    events.lost = [this] { LinkDisconnected(); };
    m_source->setEvents(std::move(events));
    m_published = m_state;
}

Station::~Station()
{
    // The source goes first, so that nothing it still raises finds the
    // station half gone.
    m_source.reset();
}

void Station::publish()
{
    m_state.polling = Poller.isActive();
    m_state.reconnecting = Reconnect_tmr.isActive();
    m_state.capturing = FFileWrite;
    if (m_source)
        m_state.frequencyHz = m_source->frequencyHz();
    if (m_state == m_published)
        return;
    m_published = m_state;
    Q_EMIT stateChanged(m_published);
}

void Station::tell(void (StationPrompts::*box)(const QString&), const QString& text)
{
    publish();
    (m_prompts.*box)(text);
}

bool Station::ConnectToRadio(bool ASilent)
{
    const QString host = TrimSpaces(m_hostText);
    if (m_source->needsHostAddress() && !IPTest(host)) {
        if (!ASilent)
            tell(&StationPrompts::badHost,
                 QStringLiteral("Connect To Radio: You must enter a valid IP address"));
        return false;
    }

    if (!FbConnectionStatus) {
        // A link already counted as lost (silent radio, closed peer) may
        // still be held by the source, which would refuse a new open.
        DropLink();
        // A port outside the TCP range could never connect; it is treated
        // like a text that is no number at all.
        const std::optional<qint32> port = ParseInt32(m_portText);
        if (port && *port >= 1 && *port <= HIGHEST_PORT) {
            FiPort = *port;
            FsPort = m_portText;
        } else {
            FiPort = DEFAULT_PORT;
            FsPort = QString::number(DEFAULT_PORT);
        }
        FsHost = host;
        try {
            m_source->open(RadioEndpoint{host, FiPort});
        } catch (const std::exception& error) {
            if (!ASilent)
                tell(&StationPrompts::warning,
                     m_source->connectFailedText(error).value_or(CONNECT_FAILED_TEXT));
        }
    }
    publish();
    return FbConnectionStatus && m_source->isOpen();
}

void Station::DisconnectFromRadio()
{
    m_state.rawReply.clear();
    DisableTimer(Poller);
    publish();
    // A failed send inside a poller tick lands here; the tick still uses
    // the source, so the reconnect tick closes it later.
    if (Fpolleractive)
        return;
    if (!m_source->isOpen())
        return;
    try {
        m_source->close();
    } catch (const std::exception&) {
        FbConnectionStatus = false;
    }
    publish();
}

void Station::DropLink()
{
    if (!m_source->isOpen())
        return;
    try {
        m_source->close();
    } catch (const std::exception&) {
    }
}

void Station::SendToRadio(RadioQuery query)
{
    if (!FbConnectionStatus || !m_source->isOpen())
        return;
    // A failed query has reported the link lost by now.
    if (!m_source->query(query))
        FbConnectionStatus = false;
}

void Station::LinkConnected()
{
    m_state.onLine = Lamp::Lime;
    FbConnectionStatus = true;
    publish();
}

void Station::LinkDataArrived()
{
    FLastDataTick = TickCount();
    FlashLamp(m_state.data, m_state.dataFlashes);
    publish();
}

void Station::LinkDisconnected()
{
    AllLampsRed();
    FbConnectionStatus = false;
    DisconnectFromRadio();
    BeginReconnect();
    publish();
}

void Station::ShowLinkStatus(const QString& text)
{
    m_state.lastRequest = text;
    m_state.lastPort = FsPort;
    m_state.lastHost = FsHost;
    // A peer that closed is only shown here; the no-data timeout starts
    // the reconnection.
    if (text == QStringLiteral("Disconnected.")) {
        m_state.onLine = Lamp::Red;
        m_state.data = Lamp::Red;
        FbConnectionStatus = false;
    }
    publish();
}

void Station::BeginReconnect()
{
    if (!FbCommandedStatus || FbCloseRequest || Reconnect_tmr.isActive())
        return;
    DisableTimer(Poller);
    m_state.canBeginCapture = false;
    m_state.lastRequest = QStringLiteral("Link lost, reconnecting");
    EnableTimer(Reconnect_tmr);
    publish();
}

void Station::Reconnect_tmrTimer()
{
    DisableTimer(Reconnect_tmr);
    publish();
    if (!FbCommandedStatus || FbCloseRequest)
        return;
    DropLink();
    FbConnectionStatus = false;
    if (ConnectToRadio(true)) {
        StartPolling();
    } else {
        m_state.lastRequest = QStringLiteral("Link lost, retry every 10 s");
        EnableTimer(Reconnect_tmr);
    }
    publish();
}

void Station::SwitchToNewHost()
{
    DisableTimer(Poller);
    DisableTimer(Reconnect_tmr);
    m_state.canBeginCapture = false;
    m_state.lastRequest = QStringLiteral("Connecting to new IP address");
    DropLink();
    FbConnectionStatus = false;
    if (ConnectToRadio(false)) {
        StartPolling();
    } else if (FbCommandedStatus && !FbCloseRequest) {
        m_state.lastRequest = QStringLiteral("Link lost, retry every 10 s");
        EnableTimer(Reconnect_tmr);
    }
    publish();
}

void Station::HostChanged()
{
    if (FbCommandedStatus && !FbCloseRequest)
        SwitchToNewHost();
}

void Station::FlashLamp(Lamp& lamp, quint64& flashes)
{
    lamp = Lamp::Lime;
    ++flashes;
}

void Station::AllLampsRed()
{
    m_state.poller = Lamp::Red;
    m_state.data = Lamp::Red;
    m_state.onLine = Lamp::Red;
}

void Station::ComsClose()
{
    FbCloseRequest = true;
    DisableTimer(Poller);
    bStopPollerClick();
    DisconnectFromRadio();
    Q_EMIT savePoint();
    m_state.onLine = Lamp::Red;
    m_state.data = Lamp::Blue;
    CloseCaptureFile();
    publish();
}

} // namespace ombrel
