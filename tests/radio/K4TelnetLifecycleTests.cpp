// The Telnet client's connection lifecycle against a real TCP peer on
// 127.0.0.1: disconnecting, the peer closing, repeated connections and the
// threads involved.

#include "K4Telnet.h"
#include "LoopbackPeer.h"
#include "LoopbackPorts.h"
#include "TelnetEventLog.h"

#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace ombrel {
namespace {

using test::LoopbackPeer;
using test::TelnetEventLog;

// The three events one successful connectToRadio() has to log, in this order. QStringList's +
// joins such lists, so a test spells out its whole history as a sum.
const QStringList CONNECT_EVENTS = {"status:Connecting to 127.0.0.1.", "status:Connected.",
                                    "connected"};
// Also three events: the plain "disconnected" sits between the two statuses.
const QStringList DISCONNECT_EVENTS = {"status:Disconnecting.", "disconnected",
                                       "status:Disconnected."};

// Members are destroyed in reverse order, so the client goes first, while the log its handlers
// write to and the peer it talks to still exist.
class K4TelnetLifecycle : public testing::Test
{
protected:
    LoopbackPeer peer;
    TelnetEventLog log;
    std::unique_ptr<K4Telnet> client = std::make_unique<K4Telnet>();

    void SetUp() override { prepare(log.events()); }

    // SetUp() runs this with plain logging; a test that needs a hook calls it again with other
    // handlers. The callers here do so while no connection is open.
    void prepare(K4Telnet::Events events)
    {
        client->setEvents(std::move(events));
        client->setHost(QStringLiteral("127.0.0.1"));
        client->setPort(peer.port());
        client->setConnectTimeoutMs(2000);
    }
};

TEST_F(K4TelnetLifecycle, DisconnectRaisesItsEventsInOrderOnTheCallingThread)
{
    // Starts as true so that the check below also fails if the "disconnected" event never comes.
    bool connectedDuringEvent = true;
    prepare(log.events([&](const QString& name) {
        if (name == u"disconnected")
            connectedDuringEvent = client->connected();
    }));
    client->connectToRadio();
    ASSERT_TRUE(peer.waitForConnections(1));

    client->disconnect();

    EXPECT_EQ(log.names(), CONNECT_EVENTS + DISCONNECT_EVENTS);
    // The calling thread is the test's own, so an event raised by the client's reader thread would
    // show up here as a different id.
    for (const auto& entry : log.entries())
        EXPECT_EQ(entry.thread, std::this_thread::get_id()) << entry.name.toStdString();
    EXPECT_FALSE(connectedDuringEvent);
    EXPECT_FALSE(client->connected());
    EXPECT_TRUE(peer.waitForClientClosed());

    client->disconnect(); // not open: nothing happens
    EXPECT_EQ(log.names().size(), CONNECT_EVENTS.size() + DISCONNECT_EVENTS.size());
}

TEST_F(K4TelnetLifecycle, PeerCloseRaisesDisconnectedStatusOnTheReaderThreadOnly)
{
    client->connectToRadio();
    ASSERT_TRUE(peer.waitForConnections(1));
    peer.closeClient();

    ASSERT_TRUE(log.waitForName(QStringLiteral("status:Disconnected.")));
    const auto entries = log.entries();
    // Nothing is expected after the status just waited for, so the last entry is that status, and
    // its thread must not be the test's.
    EXPECT_NE(entries.back().thread, std::this_thread::get_id());
    EXPECT_EQ(log.names(), CONNECT_EVENTS + QStringList{"status:Disconnected."});
    EXPECT_TRUE(client->connected()); // only a disconnect clears it

    // The link is already dead, yet disconnect() still raises its full sequence, so
    // "status:Disconnected." appears twice in the log: once from the reader, once from this call.
    client->disconnect();
    EXPECT_EQ(log.names(),
              CONNECT_EVENTS + QStringList{"status:Disconnected."} + DISCONNECT_EVENTS);
    EXPECT_FALSE(client->connected());
}

TEST_F(K4TelnetLifecycle, SendAfterThePeerClosedEventuallyThrows)
{
    client->connectToRadio();
    ASSERT_TRUE(peer.waitForConnections(1));
    peer.closeClient();
    ASSERT_TRUE(log.waitForName(QStringLiteral("status:Disconnected.")));

    // The first write after the close may still be accepted by the kernel;
    // the peer's reset makes a later one fail.
    bool threw = false;
    // The deadline ends the loop if no send ever throws; the test then fails on the flag instead
    // of hanging.
    const auto deadline = std::chrono::steady_clock::now() + test::WAIT_LIMIT;
    while (!threw && std::chrono::steady_clock::now() < deadline) {
        try {
            client->send(QStringLiteral("sm;"));
            // Gives the peer's reset time to arrive before the next attempt.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } catch (const TelnetError&) {
            threw = true;
        }
    }
    EXPECT_TRUE(threw);
}

TEST_F(K4TelnetLifecycle, NoEventAfterDisconnectReturnsWhileDataStreams)
{
    client->connectToRadio();
    ASSERT_TRUE(peer.waitForConnections(1));
    std::atomic<bool> flooding{true};
    // peer.send() waits for the peer's thread, so the flood runs on a thread of its own while the
    // test thread disconnects.
    std::thread flood([&] {
        while (flooding)
            peer.send(QByteArray(1024, 'x'));
    });
    // With chunks of 1024 bytes, passing 10000 takes ten of them (10240), so data is really
    // streaming when disconnect() is called.
    ASSERT_TRUE(log.waitFor([](const TelnetEventLog& l) { return l.data().size() > 10000; }));

    client->disconnect();
    // entries() counts data events too, which names() leaves out. The count is taken while the
    // flood is still running, so a data event delivered late would make the comparison after the
    // join fail.
    const size_t eventsAtReturn = log.entries().size();
    flooding = false;
    flood.join();

    EXPECT_EQ(log.entries().size(), eventsAtReturn);
    EXPECT_EQ(log.names(), CONNECT_EVENTS + DISCONNECT_EVENTS);
}

TEST_F(K4TelnetLifecycle, DestructorClosesQuietly)
{
    client->connectToRadio();
    ASSERT_TRUE(peer.waitForConnections(1));
    peer.send("SM5;");
    ASSERT_TRUE(log.waitForData("SM5;"));

    // Destroys the client with the link still open: the peer must see the close, but no disconnect
    // event may be raised.
    client.reset();

    EXPECT_EQ(log.names(), CONNECT_EVENTS);
    EXPECT_TRUE(peer.waitForClientClosed());
}

TEST_F(K4TelnetLifecycle, FailedConnectLeavesTheClientUsable)
{
    const test::RefusingPort refusing;
    client->setPort(refusing.port());
    EXPECT_THROW(client->connectToRadio(), TelnetError);
    EXPECT_FALSE(client->connected());
    client->disconnect(); // nothing to close

    client->setPort(peer.port());
    client->connectToRadio();
    EXPECT_TRUE(client->connected());
    // The log still holds the failed attempt, which got no further than its first status; the full
    // connect sequence of the second attempt follows it.
    EXPECT_EQ(log.names(), QStringList{"status:Connecting to 127.0.0.1."} + CONNECT_EVENTS);
}

TEST_F(K4TelnetLifecycle, ReconnectAfterPeerClose)
{
    client->connectToRadio();
    ASSERT_TRUE(peer.waitForConnections(1));
    peer.closeClient();
    ASSERT_TRUE(log.waitForName(QStringLiteral("status:Disconnected.")));

    // Needed before reconnecting: the peer's close leaves connected() true, and connectToRadio()
    // throws while the client counts as connected.
    client->disconnect();
    client->connectToRadio();
    // The peer counts connections over its whole life, so the second one makes 2.
    ASSERT_TRUE(peer.waitForConnections(2));
    peer.send("FA7074000;");
    EXPECT_TRUE(log.waitForData("FA7074000;"));
}

TEST_F(K4TelnetLifecycle, HandlerOnTheReaderThreadMayDisconnect)
{
    // The data hook runs on the reader thread, so disconnect() is called from the very thread it
    // would otherwise have to wait for. The note is logged after that call and so proves that it
    // returned.
    prepare(log.events([&](const QString& name) {
        if (name == u"data") {
            client->disconnect();
            log.note(QStringLiteral("note:handler returned"));
        }
    }));
    client->connectToRadio();
    ASSERT_TRUE(peer.waitForConnections(1));
    peer.send("SM1;");
    ASSERT_TRUE(log.waitForName(QStringLiteral("note:handler returned")));
    EXPECT_FALSE(client->connected());
    EXPECT_EQ(log.names(),
              CONNECT_EVENTS + DISCONNECT_EVENTS + QStringList{"note:handler returned"});

    // Takes the hook out again, so that data on the next connection would not disconnect it.
    prepare(log.events());
    client->connectToRadio(); // the old reader is joined by now
    EXPECT_TRUE(peer.waitForConnections(2));
}

TEST_F(K4TelnetLifecycle, HundredCyclesLeaveNoThreadOrDescriptor)
{
    // n is the running number of the cycle, because the log and the peer's connection count add up
    // over all cycles: after cycle 3 the log holds 3 * 4 = 12 bytes. The peer clears its received
    // bytes on each accept, so there the comparison is with a single "sm;".
    auto cycle = [&](int n) {
        client->connectToRadio();
        ASSERT_TRUE(peer.waitForConnections(n));
        peer.send("SM1;");
        ASSERT_TRUE(log.waitFor([&](const TelnetEventLog& l) { return l.data().size() >= 4 * n; }));
        client->send(QStringLiteral("sm;"));
        ASSERT_TRUE(peer.waitForReceived([](const QByteArray& r) { return r == "sm;"; }));
        client->disconnect();
        ASSERT_TRUE(peer.waitForClientClosed());
    };
    // One cycle first, so that both counts see the peer holding one
    // finished connection.
    cycle(1);
    // The peer keeps a finished client's socket open until the next accept, so one such descriptor
    // belongs to the baseline.
    const int descriptors = test::OpenDescriptorCount();
    const int threads = test::ThreadCount();

    for (int n = 2; n <= 101; ++n) {
        // A failed ASSERT inside the lambda leaves just the lambda, hence the check after the
        // call.
        cycle(n);
        if (HasFatalFailure())
            return;
    }
    // The test process's own helper threads may come and go; none of the
    // client's may stay.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return test::OpenDescriptorCount() <= descriptors && test::ThreadCount() <= threads;
    })) << test::OpenDescriptorCount() << " descriptors (" << descriptors << " before), "
        << test::ThreadCount() << " threads (" << threads << " before)";
    // The first cycle plus the hundred of the loop, with 3 + 3 events each: 606.
    EXPECT_EQ(log.names().size(), 101 * (CONNECT_EVENTS.size() + DISCONNECT_EVENTS.size()));
}

} // namespace
} // namespace ombrel
