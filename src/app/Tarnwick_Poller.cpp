// The once-a-second poller: Start and Stop Poller, the start of polling on
// a fresh connection, and the tick that queries the radio, shows its replies
// and, during a capture, hands each new reading to the integrator.

#include "Tarnwick_U.h"

#include "Clock.h"
#include "Dialogs.h"
#include "K4Telnet.h"
#include "Numbers.h"
#include "RadioProtocol.h"
#include "Text.h"
#include "Timestamp.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

// A reply's value is what follows its last mnemonic. Text before it that
// came without a ";" (a device that sent no separators for a while, the
// cut end of a flood) belongs to no reply, and cleaned together with the
// value it would become one long number that is none.
QStringView AfterLastMnemonic(const QString& reply, QStringView mnemonic)
{
    const qsizetype at = reply.lastIndexOf(mnemonic);
    return at < 0 ? QStringView(reply) : QStringView(reply).mid(at + mnemonic.size());
}

} // namespace

void Tfrm_framework::bStartPollerClick()
{
    if (Poller.isActive()) {
        ombrel::CurrentDialogs().information(
            QStringLiteral("The S-Meter background poller engine is already running!\r"
                           "\r"
                           "Please click \"Stop Poller\" before attempting to initiate a new "
                           "connection link."));
        return;
    }
    if (!ombrel::IPTest(ombrel::TrimSpaces(HostAddress->text()))) {
        ombrel::CurrentDialogs().plain(
            QStringLiteral("You must enter a valid IP address in the host window."));
        FocusIfPossible(HostAddress);
        return;
    }
    DisableTimer(Reconnect_tmr);
    // This attempt replaces whatever polling was wanted before. Until it
    // succeeds nothing may retry on its own: not the drop of a dead link the
    // client still holds, not a reconnect tick while the failure box is open.
    FbCommandedStatus = false;
    if (ConnectToRadio(false)) {
        StartPolling();
        SaveSettingsAtSavePoint();
        return;
    }
    FbCommandedStatus = false;
    bBeginCapture->setEnabled(false);
    DisableTimer(Reconnect_tmr);
    DisableTimer(Poller);
    // The label may still promise a retry from before the attempt.
    LastNetRequestLabel->setText(QStringLiteral("Stopped"));
}

void Tfrm_framework::StartPolling()
{
    DisableTimer(Reconnect_tmr);
    FbCommandedStatus = true;
    FsNetworkBuffer.clear();
    FsmRadioResponse.clear();
    FsmhRadioResponse.clear();
    FFreqHz = 0;
    FLastDataTick = ombrel::TickCount();
    bBeginCapture->setEnabled(!FFileWrite);
    bEndCapture->setEnabled(FFileWrite);
    SendToRadio(QString::fromUtf16(ombrel::CMD_CONNECT_INIT));
    EnableTimer(Poller);
}

void Tfrm_framework::bStopPollerClick()
{
    const bool wasReconnecting = Reconnect_tmr.isActive();
    if (wasReconnecting) {
        DisableTimer(Reconnect_tmr);
        FbCommandedStatus = false;
        LastNetRequestLabel->setText(QStringLiteral("Stopped"));
    }

    const bool nothingToStop =
        !Poller.isActive() && !FbConnectionStatus && !FFileWrite && !K4Telnet->connected();
    if (nothingToStop) {
        if (!wasReconnecting && !FbCloseRequest)
            ombrel::CurrentDialogs().information(
                QStringLiteral("The S-Meter background poller engine is already stopped!\r"
                               "\r"
                               "There is no active tracking pipeline context running to "
                               "disconnect."));
        return;
    }

    DisableTimer(Poller);
    FbCommandedStatus = false;
    bBeginCapture->setEnabled(false);
    bEndCapture->setEnabled(false);
    PollerLED->setColor(LAMP_RED);
    CloseCaptureFile();
    DisconnectFromRadio();
}

void Tfrm_framework::PollerTimer()
{
    Fpolleractive = true;
    // Cleared however the tick ends, or the link could never be closed again.
    struct TickInProgress
    {
        bool& active;
        ~TickInProgress() { active = false; }
    } tickInProgress{Fpolleractive};

    Label6->setText(ombrel::FormatDateTime(ombrel::PATTERN_CLOCK, ombrel::NowUTC()));

    // Unsigned difference: the tick count only moves forward.
    if (FbCommandedStatus && ombrel::TickCount() - FLastDataTick > NO_DATA_TIMEOUT_MS) {
        DisableTimer(Poller);
        PollerLED->setColor(LAMP_RED);
        DataLED->setColor(LAMP_RED);
        OnLineLED->setColor(LAMP_RED);
        FbConnectionStatus = false;
        BeginReconnect();
        return;
    }

    const bool linkUpBeforeQuery = FbConnectionStatus;
    if (FbCommandedStatus) {
        if (iPollState != 0) {
            SendToRadio(QString::fromUtf16(ombrel::CMD_SMETER_HIGH_RES));
            iPollState = 0;
            CheckReadingCeiling();
        } else {
            SendToRadio(QString::fromUtf16(ombrel::CMD_SMETER));
            iPollState = 1;
        }
    }

    // A send that failed just now gave the link up and painted the lamps
    // red; a flash would show the stopped poller lime again.
    if (!linkUpBeforeQuery || FbConnectionStatus)
        FlashPollerLED();

    // The bar keeps the last reading; each tick applies it again.
    FsmRadioResponse = FCleanerRegex.clean(AfterLastMnemonic(FsmRadioResponse, u"SM"));
    if (!FsmRadioResponse.isEmpty()) {
        // QProgressBar ignores values outside its range, so the reading is
        // pulled to the nearer end first.
        if (const std::optional<qint32> bar = ombrel::ParseInt32(FsmRadioResponse))
            SMeterBar->setValue(std::clamp(*bar, SMeterBar->minimum(), SMeterBar->maximum()));
    }

    // Each high-resolution reply is shown once.
    const QString cleanedSmh = FCleanerRegex.clean(AfterLastMnemonic(FsmhRadioResponse, u"SMH"));
    if (!cleanedSmh.isEmpty()) {
        lReturnedData->setText(FsmhRadioResponse);
        FsNewSMH = cleanedSmh;
        FsmhRadioResponse.clear();
        if (const std::optional<qint32> dbm = ombrel::ParseInt32(cleanedSmh))
            SMeterBarCount->setText(ombrel::SUnitText(*dbm));
        if (FFileWrite)
            AccumulateReading(cleanedSmh);
    }

    if (FFileWrite)
        RefreshCountdown();
}
