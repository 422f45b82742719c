// The connection to the radio: connecting, disconnecting, sending, the
// telnet client's events and their hand-over to the user-interface thread,
// the automatic reconnection every 10 s and the lamp flashes. Nothing here
// sleeps or waits on the reader: a peer that floods costs the link at most.

#include "Tarnwick_U.h"

#include "Clock.h"
#include "Dialogs.h"
#include "K4Telnet.h"
#include "Numbers.h"
#include "RadioProtocol.h"
#include "Text.h"

#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

#include <exception>

namespace {

constexpr qint32 DEFAULT_PORT = 9200;
constexpr qint32 HIGHEST_PORT = 65535;
// The lamp shows blue this long so that the eye catches each flash.
constexpr int LAMP_FLASH_MS = 15;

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

bool Tfrm_framework::ConnectToRadio(bool ASilent)
{
    const QString host = ombrel::TrimSpaces(HostAddress->text());
    if (!ombrel::IPTest(host)) {
        if (!ASilent) {
            ombrel::CurrentDialogs().plain(
                QStringLiteral("Connect To Radio: You must enter a valid IP address"));
            FocusIfPossible(HostAddress);
        }
        return false;
    }

    if (!FbConnectionStatus) {
        // A link already counted as lost (silent radio, closed peer) may
        // still be held by the client, which would refuse a new connect.
        DropLink();
        K4Telnet->setHost(host);
        // A port outside the TCP range could never connect; it is treated
        // like a text that is no number at all.
        const std::optional<qint32> port = ombrel::ParseInt32(PortAddress->text());
        if (port && *port >= 1 && *port <= HIGHEST_PORT) {
            FiPort = *port;
            FsPort = PortAddress->text();
        } else {
            FiPort = DEFAULT_PORT;
            FsPort = QString::number(DEFAULT_PORT);
        }
        K4Telnet->setPort(FiPort);
        FsHost = host;
        try {
            K4Telnet->connectToRadio();
        } catch (const std::exception&) {
            if (!ASilent)
                ombrel::CurrentDialogs().warning(CONNECT_FAILED_TEXT);
        }
    }
    return FbConnectionStatus && K4Telnet->connected();
}

void Tfrm_framework::DisconnectFromRadio()
{
    lReturnedData->clear();
    DisableTimer(Poller);
    // A failed send inside a poller tick lands here; the tick still uses
    // the client, so the reconnect tick disconnects it later.
    if (Fpolleractive)
        return;
    if (!K4Telnet->connected())
        return;
    try {
        K4Telnet->disconnect();
    } catch (const std::exception&) {
        FbConnectionStatus = false;
    }
}

void Tfrm_framework::DropLink()
{
    if (!K4Telnet->connected())
        return;
    try {
        K4Telnet->disconnect();
    } catch (const std::exception&) {
    }
}

void Tfrm_framework::SendToRadio(const QString& sCommand)
{
    if (!FbConnectionStatus || !K4Telnet->connected())
        return;
    try {
        K4Telnet->send(sCommand);
    } catch (const std::exception&) {
        FbConnectionStatus = false;
        K4TelnetDisconnected();
    }
}

void Tfrm_framework::PostFromLink(bool mailboxWasEmpty)
{
    if (QThread::currentThread() == thread()) {
        TakeFromLink();
        return;
    }
    // One call queued per batch: the posts that find work waiting add to it.
    // Qt drops queued calls once the window is gone, and the flag covers the
    // time while it is being destroyed.
    if (mailboxWasEmpty)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_destroying)
                    TakeFromLink();
            },
            Qt::QueuedConnection);
}

void Tfrm_framework::TakeFromLink()
{
    for (ombrel::ReceiveMailbox::Entry& entry : FLinkMailbox.takeAll()) {
        if (m_destroying)
            return;
        // Notices of an earlier link would feed the new one's buffer and
        // no-data watch, or mark it as down.
        if (entry.generation != FLinkGen.load())
            continue;
        switch (entry.kind) {
        case ombrel::ReceiveMailbox::Kind::Data:
            ReceivedText(entry.bytes, entry.cut);
            break;
        case ombrel::ReceiveMailbox::Kind::Status:
            ShowLinkStatus(entry.status);
            break;
        case ombrel::ReceiveMailbox::Kind::Disconnected:
            LinkDisconnected();
            break;
        }
    }
}

void Tfrm_framework::K4TelnetConnected()
{
    OnLineLED->setColor(LAMP_LIME);
    FbConnectionStatus = true;
    FLinkGen.fetch_add(1);
}

void Tfrm_framework::K4TelnetDataAvailable(const QByteArray& bytes)
{
    PostFromLink(FLinkMailbox.postData(FLinkGen.load(), bytes));
}

void Tfrm_framework::K4TelnetDisconnected()
{
    PostFromLink(FLinkMailbox.postDisconnected(FLinkGen.load()));
}

void Tfrm_framework::K4TelnetStatus(const QString& text)
{
    PostFromLink(FLinkMailbox.postStatus(FLinkGen.load(), text));
}

void Tfrm_framework::ReceivedText(const QByteArray& bytes, bool cut)
{
    FLastDataTick = ombrel::TickCount();
    // Bytes were dropped in a flood: what waited for its ";" has lost its end.
    if (cut)
        FsNetworkBuffer.clear();
    FsNetworkBuffer += ombrel::WireBytesToText(bytes);
    ParseNetworkBuffer();
    FlashDataLED();
}

void Tfrm_framework::LinkDisconnected()
{
    PollerLED->setColor(LAMP_RED);
    DataLED->setColor(LAMP_RED);
    OnLineLED->setColor(LAMP_RED);
    FbConnectionStatus = false;
    DisconnectFromRadio();
    BeginReconnect();
}

void Tfrm_framework::ShowLinkStatus(const QString& text)
{
    LastNetRequestLabel->setText(text);
    LastPortlabel->setText(FsPort);
    LastIP->setText(FsHost);
    // A peer that closed is only shown here; the no-data timeout starts
    // the reconnection.
    if (text == QStringLiteral("Disconnected.")) {
        OnLineLED->setColor(LAMP_RED);
        DataLED->setColor(LAMP_RED);
        FbConnectionStatus = false;
    }
}

void Tfrm_framework::ParseNetworkBuffer()
{
    ombrel::ParseNetworkBuffer(FsNetworkBuffer, FFreqHz, FsmhRadioResponse, FsmRadioResponse);
}

void Tfrm_framework::BeginReconnect()
{
    if (!FbCommandedStatus || FbCloseRequest || Reconnect_tmr.isActive())
        return;
    DisableTimer(Poller);
    bBeginCapture->setEnabled(false);
    LastNetRequestLabel->setText(QStringLiteral("Link lost, reconnecting"));
    EnableTimer(Reconnect_tmr);
}

void Tfrm_framework::Reconnect_tmrTimer()
{
    DisableTimer(Reconnect_tmr);
    if (!FbCommandedStatus || FbCloseRequest)
        return;
    DropLink();
    FbConnectionStatus = false;
    if (ConnectToRadio(true)) {
        StartPolling();
    } else {
        LastNetRequestLabel->setText(QStringLiteral("Link lost, retry every 10 s"));
        EnableTimer(Reconnect_tmr);
    }
}

void Tfrm_framework::SwitchToNewHost()
{
    DisableTimer(Poller);
    DisableTimer(Reconnect_tmr);
    bBeginCapture->setEnabled(false);
    LastNetRequestLabel->setText(QStringLiteral("Connecting to new IP address"));
    DropLink();
    FbConnectionStatus = false;
    if (ConnectToRadio(false)) {
        StartPolling();
    } else if (FbCommandedStatus && !FbCloseRequest) {
        LastNetRequestLabel->setText(QStringLiteral("Link lost, retry every 10 s"));
        EnableTimer(Reconnect_tmr);
    }
}

void Tfrm_framework::FlashLamp(TLed& lamp)
{
    lamp.flash(LAMP_BLUE, LAMP_LIME, LAMP_FLASH_MS);
}

void Tfrm_framework::FlashDataLED()
{
    FlashLamp(*DataLED);
}

void Tfrm_framework::FlashPollerLED()
{
    FlashLamp(*PollerLED);
}
