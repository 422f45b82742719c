// The station's once-a-second poller: Start and Stop Poller, the start of
// polling on a fresh connection, and the tick that queries the radio, takes
// its readings and, during a capture, hands each new one to the integrator.

#include "Station.h"

#include "Clock.h"
#include "Numbers.h"
#include "RadioProtocol.h"
#include "StationPrompts.h"
#include "Text.h"

namespace ombrel {

void Station::bStartPollerClick()
{
    if (Poller.isActive()) {
        tell(&StationPrompts::information,
             QStringLiteral("The S-Meter background poller engine is already running!\r"
                            "\r"
                            "Please click \"Stop Poller\" before attempting to initiate a new "
                            "connection link."));
        return;
    }
    if (m_source->needsHostAddress() && !IPTest(TrimSpaces(m_hostText))) {
        tell(&StationPrompts::badHost,
             QStringLiteral("You must enter a valid IP address in the host window."));
        return;
    }
    DisableTimer(Reconnect_tmr);
    // This attempt replaces whatever polling was wanted before. Until it
    // succeeds nothing may retry on its own: not the drop of a dead link the
    // source still holds, not a reconnect tick while the failure box is open.
    FbCommandedStatus = false;
    if (ConnectToRadio(false)) {
        StartPolling();
        Q_EMIT savePoint();
        return;
    }
    FbCommandedStatus = false;
    m_state.canBeginCapture = false;
    DisableTimer(Reconnect_tmr);
    DisableTimer(Poller);
    // The label may still promise a retry from before the attempt.
    m_state.lastRequest = QStringLiteral("Stopped");
    publish();
}

void Station::StartPolling()
{
    DisableTimer(Reconnect_tmr);
    FbCommandedStatus = true;
    m_source->resetReadings();
    FLastDataTick = TickCount();
    m_state.canBeginCapture = !FFileWrite;
    m_state.canEndCapture = FFileWrite;
    SendToRadio(RadioQuery::Start);
    EnableTimer(Poller);
    publish();
}

void Station::bStopPollerClick()
{
    const bool wasReconnecting = Reconnect_tmr.isActive();
    if (wasReconnecting) {
        DisableTimer(Reconnect_tmr);
        FbCommandedStatus = false;
        m_state.lastRequest = QStringLiteral("Stopped");
    }

    const bool nothingToStop =
        !Poller.isActive() && !FbConnectionStatus && !FFileWrite && !m_source->isOpen();
    if (nothingToStop) {
        if (!wasReconnecting && !FbCloseRequest)
            tell(&StationPrompts::information,
                 QStringLiteral("The S-Meter background poller engine is already stopped!\r"
                                "\r"
                                "There is no active tracking pipeline context running to "
                                "disconnect."));
        publish();
        return;
    }

    DisableTimer(Poller);
    FbCommandedStatus = false;
    m_state.canBeginCapture = false;
    m_state.canEndCapture = false;
    m_state.poller = Lamp::Red;
    CloseCaptureFile();
    DisconnectFromRadio();
    publish();
}

void Station::PollerTimer()
{
    Fpolleractive = true;
    // Cleared however the tick ends, or the link could never be closed again.
    struct TickInProgress
    {
        bool& active;
        ~TickInProgress() { active = false; }
    } tickInProgress{Fpolleractive};

    m_state.clock = FormatDateTime(PATTERN_CLOCK, NowUTC());

    // Unsigned difference: the tick count only moves forward.
    if (FbCommandedStatus && TickCount() - FLastDataTick > NO_DATA_TIMEOUT_MS) {
        DisableTimer(Poller);
        AllLampsRed();
        FbConnectionStatus = false;
        BeginReconnect();
        publish();
        return;
    }

    const bool linkUpBeforeQuery = FbConnectionStatus;
    if (FbCommandedStatus) {
        if (iPollState != 0) {
            SendToRadio(RadioQuery::HighRes);
            iPollState = 0;
            FIntegrator.checkCeiling();
        } else {
            SendToRadio(RadioQuery::Bar);
            iPollState = 1;
        }
    }

    // A send that failed just now gave the link up and painted the lamps
    // red; a flash would show the stopped poller lime again.
    if (!linkUpBeforeQuery || FbConnectionStatus)
        FlashLamp(m_state.poller, m_state.pollerFlashes);

    const RadioReadings readings = m_source->takeReadings();
    if (readings.bar)
        m_state.bar = readings.bar;
    // Each high-resolution reading is shown once.
    if (readings.highRes) {
        m_state.rawReply = readings.highRes->raw;
        FsNewSMH = readings.highRes->value;
        if (const std::optional<qint32> dbm = ParseInt32(FsNewSMH)) {
            m_state.dBm = dbm;
            m_state.sUnits = SUnitText(*dbm);
        }
        if (FFileWrite)
            AccumulateReading(FsNewSMH);
    }

    if (FFileWrite)
        RefreshCountdown();
    publish();
}

} // namespace ombrel
