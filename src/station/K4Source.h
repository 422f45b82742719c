#pragma once
// K4Source: the K4 over its network port as a RadioSource. It wraps the
// telnet client, whose events come on its reader thread, and hands them to
// the thread that made it through the bounded mailbox: the first post into
// an empty mailbox queues one take, which handles everything waiting. It
// owns the receive buffer and the stored replies, cut and cleaned as the
// radio protocol says. It knows nothing of polling, timers or the user.

#include "RadioSource.h"
#include "ReceiveMailbox.h"
#include "ReplyCleaner.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace ombrel {

class K4Telnet;

class K4Source final : public QObject, public RadioSource
{
public:
    // The connect blocks the calling thread at most this long.
    static constexpr int CONNECT_TIMEOUT_MS = 2000;

    explicit K4Source(int connectTimeoutMs = CONNECT_TIMEOUT_MS);
    ~K4Source() override;

    void setEvents(Events events) override;
    void open(const RadioEndpoint& endpoint) override;
    void close() override;
    bool isOpen() const override;
    bool query(RadioQuery query) override;
    void resetReadings() override;
    RadioReadings takeReadings() override;
    qint64 frequencyHz() const override { return FFreqHz; }

    const K4Telnet& telnet() const { return *m_telnet; }

    // The telnet client's events; raised on any thread (tests raise them
    // from threads of their own, as the reader does).
    void K4TelnetDataAvailable(const QByteArray& bytes);
    void K4TelnetDisconnected();
    void K4TelnetStatus(const QString& text);

    // What the link holds, for tests.
    qint32 linkGeneration() const { return FLinkGen.load(); }
    const QString& networkBuffer() const { return FsNetworkBuffer; }
    const QString& smReply() const { return FsmRadioResponse; }
    const QString& smhReply() const { return FsmhRadioResponse; }

private:
    void K4TelnetConnected();
    void PostFromLink(bool mailboxWasEmpty);
    void TakeFromLink();
    void ReceivedText(const QByteArray& bytes, bool cut);

    Events m_events;
    ReplyCleaner FCleanerRegex;
    QString FsNetworkBuffer;
    QString FsmRadioResponse;
    QString FsmhRadioResponse;
    qint64 FFreqHz = 0;
    // Written on this thread, read on the reader thread when a
    // disconnection is raised there.
    std::atomic<qint32> FLinkGen{0};
    bool m_destroying = false;
    // Filled by the reader thread, emptied here (its own lock).
    ReceiveMailbox FLinkMailbox;
    std::unique_ptr<K4Telnet> m_telnet;
};

} // namespace ombrel
