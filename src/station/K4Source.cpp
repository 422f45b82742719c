#include "K4Source.h"

#include "K4Telnet.h"
#include "Numbers.h"
#include "RadioProtocol.h"

#include <QMetaObject>
#include <QThread>

namespace ombrel {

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

const char16_t* CommandFor(RadioQuery query)
{
    switch (query) {
    case RadioQuery::Start:
        return CMD_CONNECT_INIT;
    case RadioQuery::Bar:
        return CMD_SMETER;
    case RadioQuery::HighRes:
        break;
    }
    return CMD_SMETER_HIGH_RES;
}

} // namespace

K4Source::K4Source(int connectTimeoutMs) : m_telnet(std::make_unique<K4Telnet>())
{
    m_telnet->setConnectTimeoutMs(connectTimeoutMs);
    K4Telnet::Events events;
    events.status = [this](const QString& text) { K4TelnetStatus(text); };
    events.connected = [this] { K4TelnetConnected(); };
    events.disconnected = [this] { K4TelnetDisconnected(); };
    events.dataAvailable = [this](const QByteArray& bytes) { K4TelnetDataAvailable(bytes); };
    m_telnet->setEvents(std::move(events));
}

K4Source::~K4Source()
{
    // Closures still on their way from the reader thread must find the flag
    // set; the client goes first so that its reader has stopped before any
    // member goes away.
    m_destroying = true;
    m_telnet.reset();
}

void K4Source::setEvents(Events events)
{
    m_events = std::move(events);
}

void K4Source::open(const RadioEndpoint& endpoint)
{
    m_telnet->setHost(endpoint.host);
    m_telnet->setPort(endpoint.port);
    m_telnet->connectToRadio();
}

void K4Source::close()
{
    m_telnet->disconnect();
}

bool K4Source::isOpen() const
{
    return m_telnet->connected();
}

bool K4Source::query(RadioQuery query)
{
    try {
        m_telnet->send(QString::fromUtf16(CommandFor(query)));
        return true;
    } catch (const std::exception&) {
        K4TelnetDisconnected();
        return false;
    }
}

void K4Source::resetReadings()
{
    FsNetworkBuffer.clear();
    FsmRadioResponse.clear();
    FsmhRadioResponse.clear();
    FFreqHz = 0;
}

RadioReadings K4Source::takeReadings()
{
    RadioReadings readings;
    // The bar keeps the last reading: the cleaned text stays for the next
    // take.
    FsmRadioResponse = FCleanerRegex.clean(AfterLastMnemonic(FsmRadioResponse, u"SM"));
    if (!FsmRadioResponse.isEmpty())
        readings.bar = ParseInt32(FsmRadioResponse);
    // Each high-resolution reply is taken once.
    QString cleanedSmh = FCleanerRegex.clean(AfterLastMnemonic(FsmhRadioResponse, u"SMH"));
    if (!cleanedSmh.isEmpty()) {
        readings.highRes = HighResReading{FsmhRadioResponse, std::move(cleanedSmh)};
        FsmhRadioResponse.clear();
    }
    return readings;
}

void K4Source::K4TelnetConnected()
{
    FLinkGen.fetch_add(1);
    if (m_events.connected)
        m_events.connected();
}

void K4Source::K4TelnetDataAvailable(const QByteArray& bytes)
{
    PostFromLink(FLinkMailbox.postData(FLinkGen.load(), bytes));
}

void K4Source::K4TelnetDisconnected()
{
    PostFromLink(FLinkMailbox.postDisconnected(FLinkGen.load()));
}

void K4Source::K4TelnetStatus(const QString& text)
{
    PostFromLink(FLinkMailbox.postStatus(FLinkGen.load(), text));
}

void K4Source::PostFromLink(bool mailboxWasEmpty)
{
    // On this thread a notice is handled at once, after anything waiting.
    if (QThread::currentThread() == thread()) {
        TakeFromLink();
        return;
    }
    // One call queued per batch: the posts that find work waiting add to it.
    // Qt drops queued calls once this object is gone, and the flag covers
    // the time while it is being destroyed.
    if (mailboxWasEmpty)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_destroying)
                    TakeFromLink();
            },
            Qt::QueuedConnection);
}

void K4Source::TakeFromLink()
{
    for (ReceiveMailbox::Entry& entry : FLinkMailbox.takeAll()) {
        if (m_destroying)
            return;
        // Notices of an earlier link would feed the new one's buffer and
        // no-data watch, or mark it as down.
        if (entry.generation != FLinkGen.load())
            continue;
        switch (entry.kind) {
        case ReceiveMailbox::Kind::Data:
            ReceivedText(entry.bytes, entry.cut);
            break;
        case ReceiveMailbox::Kind::Status:
            if (m_events.status)
                m_events.status(entry.status);
            break;
        case ReceiveMailbox::Kind::Disconnected:
            if (m_events.lost)
                m_events.lost();
            break;
        }
    }
}

void K4Source::ReceivedText(const QByteArray& bytes, bool cut)
{
    // Bytes were dropped in a flood: what waited for its ";" has lost its end.
    if (cut)
        FsNetworkBuffer.clear();
    FsNetworkBuffer += WireBytesToText(bytes);
    ParseNetworkBuffer(FsNetworkBuffer, FFreqHz, FsmhRadioResponse, FsmRadioResponse);
    if (m_events.dataArrived)
        m_events.dataArrived();
}

} // namespace ombrel
