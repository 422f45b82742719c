// The Telnet client against a real TCP peer on 127.0.0.1: connecting, the
// bytes in both directions, Telnet negotiation and connect failures.

#include "K4Telnet.h"
#include "LoopbackPeer.h"
#include "LoopbackPorts.h"
#include "RadioProtocol.h"
#include "TelnetEventLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace ombrel {
namespace {

using test::LoopbackPeer;
using test::TelnetEventLog;

const QString LOOPBACK = QStringLiteral("127.0.0.1");

// Takes ints because codes above 127 could not be written in a list of signed chars without a
// narrowing error. The cast keeps the low eight bits, so 255 becomes the byte 0xFF.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// DO asks the receiver to enable an option and WILL offers to enable it on the sender's side; WONT
// and DONT are the matching refusals. SB and SE enclose an option's parameters.
constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr int ECHO = 1, TTYPE = 24, EOR = 25, NAWS = 31, BINARY = 0;

class K4TelnetTest : public testing::Test
{
protected:
    LoopbackPeer peer;
    TelnetEventLog log;
    K4Telnet client; // declared last: gone before the peer

    void SetUp() override
    {
        client.setEvents(log.events());
        client.setHost(LOOPBACK);
        client.setPort(peer.port());
        client.setConnectTimeoutMs(2000);
    }

    // The kernel can finish the handshake before the peer's thread has accepted. Without the wait,
    // a following peer.send() could find no client and drop its bytes.
    void connect()
    {
        ASSERT_NO_THROW(client.connectToRadio());
        ASSERT_TRUE(peer.waitForConnections(1));
    }
};

TEST_F(K4TelnetTest, ConnectRaisesStatusesAndConnectedBeforeReturning)
{
    // Starts as false, so the test also fails if the "connected" event is never raised.
    bool connectedDuringEvent = false;
    client.setEvents(log.events([&](const QString& name) {
        if (name == u"connected")
            connectedDuringEvent = client.connected();
    }));
    EXPECT_FALSE(client.connected());

    client.connectToRadio();

    // Read without waiting: the events must already be in the log when connectToRadio() returns.
    EXPECT_EQ(log.names(),
              QStringList({"status:Connecting to 127.0.0.1.", "status:Connected.", "connected"}));
    for (const auto& entry : log.entries())
        EXPECT_EQ(entry.thread, std::this_thread::get_id()) << entry.name.toStdString();
    EXPECT_TRUE(connectedDuringEvent);
    EXPECT_TRUE(client.connected());
    EXPECT_TRUE(peer.waitForConnections(1));
}

TEST_F(K4TelnetTest, ReceivedBytesArriveInOrderOnTheReaderThread)
{
    connect();
    QByteArray expected;
    // Many small sends first, then one block far larger than a single read is likely to return, so
    // both joined and split deliveries have to keep the order.
    for (int i = 0; i < 200; ++i) {
        const QByteArray replies = "SMH-" + QByteArray::number(i) + ";FA14074000;";
        peer.send(replies);
        expected += replies;
    }
    QByteArray block;
    // Cycles through the printable characters from 32 to 126: i = 94 gives '~' and i = 95 a space
    // again. Byte 255 never occurs, so nothing in the block counts as a Telnet command.
    for (int i = 0; i < 200000; ++i)
        block.append(static_cast<char>(' ' + i % 95));
    peer.send(block);
    expected += block;

    ASSERT_TRUE(log.waitForData(expected));
    for (const auto& entry : log.entries()) {
        // The connect events are in the log as well and belong to the calling thread, so they are
        // passed over.
        if (entry.name != u"data")
            continue;
        EXPECT_FALSE(entry.data.isEmpty());
        EXPECT_NE(entry.thread, std::this_thread::get_id());
    }
}

TEST_F(K4TelnetTest, TelnetNegotiationIsAnsweredAndKeptOutOfTheData)
{
    connect();
    // Requests mixed into the text, each with the answer it must get.
    struct Exchange
    {
        QByteArray request;
        QByteArray answer;
    };
    // ECHO is accepted in one direction and refused in the other: WILL ECHO means the peer echoes,
    // DO ECHO asks the client to. In the terminal type exchange 1 requests the name and 0
    // introduces it; "dumb" is what the client answers when no type was set.
    const Exchange exchanges[] = {
        {bytes({IAC, DO, TTYPE}), bytes({IAC, WILL, TTYPE})},
        {bytes({IAC, WILL, ECHO}), bytes({IAC, DO, ECHO})},
        {bytes({IAC, DO, NAWS}), bytes({IAC, WONT, NAWS})},
        {bytes({IAC, WILL, EOR}), bytes({IAC, DO, EOR})},
        {bytes({IAC, SB, TTYPE, 1, IAC, SE}),
         bytes({IAC, SB, TTYPE, 0}) + "dumb" + bytes({IAC, SE})},
        {bytes({IAC, WILL, NAWS}), bytes({IAC, DONT, NAWS})},
        {bytes({IAC, DO, ECHO}), bytes({IAC, WONT, ECHO})},
        {bytes({IAC, DO, BINARY}), bytes({IAC, WONT, BINARY})},
        {bytes({IAC, 239}) + bytes({IAC, 241}), QByteArray()}, // end of record, no-op
    };
    QByteArray sent;
    QByteArray answers;
    int i = 0;
    for (const Exchange& e : exchanges) {
        // Each request sits inside a reply, between the digit and the ";". "SM0", the request and
        // ";" must come out as "SM0;", so a byte that leaks or gets lost is visible in the text.
        sent += "SM" + QByteArray::number(i++) + e.request + ";";
        answers += e.answer;
    }
    peer.send(sent);

    // Waits for the length, not for equality, so that wrong answers are shown by the comparison
    // below instead of ending in a timeout.
    ASSERT_TRUE(
        peer.waitForReceived([&](const QByteArray& r) { return r.size() >= answers.size(); }));
    EXPECT_EQ(peer.received(), answers);
    EXPECT_TRUE(log.waitForData("SM0;SM1;SM2;SM3;SM4;SM5;SM6;SM7;SM8;"))
        << log.data().toHex(' ').toStdString();
}

TEST_F(K4TelnetTest, TerminalTypeIsTheOneSet)
{
    client.setTerminalType("K4-LOGGER");
    connect();
    // Option request and name request arrive in one piece; both answers must come back, in the
    // same order.
    peer.send(bytes({IAC, DO, TTYPE, IAC, SB, TTYPE, 1, IAC, SE}));
    const QByteArray answer =
        bytes({IAC, WILL, TTYPE, IAC, SB, TTYPE, 0}) + "K4-LOGGER" + bytes({IAC, SE});
    ASSERT_TRUE(
        peer.waitForReceived([&](const QByteArray& r) { return r.size() >= answer.size(); }));
    EXPECT_EQ(peer.received(), answer);
}

TEST_F(K4TelnetTest, EscapedIacArrivesAsOneByte)
{
    connect();
    // Within Telnet data a doubled IAC stands for one byte 255.
    peer.send("SMH-9" + bytes({IAC, IAC}) + "7;");
    // The literal is split because a hex escape takes every hex digit that follows: "\xff7" would
    // be read as one oversized character.
    ASSERT_TRUE(log.waitForData("SMH-9\xff"
                                "7;"));
    EXPECT_EQ(WireBytesToText(log.data()), QStringLiteral("SMH-9\uFFFD7;"));
}

TEST_F(K4TelnetTest, SentTextArrivesAsAsciiBytes)
{
    connect();
    client.send(QStringLiteral("K41;fa;"));
    client.send(QStringLiteral("sm\u00e9;"));
    client.send(QString(QChar(0xFF))); // cannot become an IAC on the wire
    // Sends nothing and must not throw: the expected bytes are "K41;fa;", "sm?;" and "?", with
    // nothing after them.
    client.send(QString());
    const QByteArray expected = "K41;fa;sm?;?";
    ASSERT_TRUE(
        peer.waitForReceived([&](const QByteArray& r) { return r.size() >= expected.size(); }));
    EXPECT_EQ(peer.received(), expected);
}

TEST_F(K4TelnetTest, SendWithoutConnectionThrows)
{
    // Covers both states without a link: never connected, and disconnected again.
    EXPECT_THROW(client.send(QStringLiteral("sm;")), TelnetError);
    connect();
    client.disconnect();
    EXPECT_THROW(client.send(QStringLiteral("sm;")), TelnetError);
}

TEST_F(K4TelnetTest, ConnectWhileConnectedThrowsAndKeepsTheLink)
{
    connect();
    EXPECT_THROW(client.connectToRadio(), TelnetError);
    EXPECT_TRUE(client.connected());
    // The refused second attempt must leave the open socket working, and the peer must not have
    // seen another connection.
    client.send(QStringLiteral("sm;"));
    EXPECT_TRUE(peer.waitForReceived([](const QByteArray& r) { return r == "sm;"; }));
    EXPECT_EQ(peer.connections(), 1);
}

enum class Target
{
    ClosedPort,     // refused at once
    UnansweredPort, // no answer at all
    GivenPort,
};

// The host also appears in the status the test expects, so it is kept exactly as the client gets
// it.
struct FailureCase
{
    const char* name;
    QString host;
    Target target;
    int port;           // for GivenPort
    const char* reason; // part of the error text
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class K4TelnetConnectFailure : public testing::TestWithParam<FailureCase>
{
};

TEST_P(K4TelnetConnectFailure, ThrowsWithinTheTimeout)
{
    const FailureCase& c = GetParam();
    // Created for the cases that need them, and kept until the test ends so that the port goes on
    // refusing or ignoring connections while the client tries it.
    std::optional<test::UnansweredListener> unanswered;
    std::optional<test::RefusingPort> refusing;
    int port = c.port;
    if (c.target == Target::ClosedPort) {
        refusing.emplace();
        port = refusing->port();
    }
    if (c.target == Target::UnansweredPort) {
        unanswered.emplace();
        if (!unanswered->full())
            GTEST_SKIP() << "this kernel answers every connection on loopback";
        port = unanswered->port();
    }
    TelnetEventLog log;
    K4Telnet client;
    client.setEvents(log.events());
    client.setHost(c.host);
    client.setPort(port);
    constexpr int TIMEOUT_MS = 300;
    client.setConnectTimeoutMs(TIMEOUT_MS);

    const auto start = std::chrono::steady_clock::now();
    // Stays empty if nothing is thrown, which the first check below reports.
    std::string error;
    try {
        client.connectToRadio();
    } catch (const TelnetError& e) {
        error = e.what();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_FALSE(error.empty()) << "no TelnetError";
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // Generous slack: the point is that the timeout bounds the wait at all.
    EXPECT_LT(elapsed, std::chrono::milliseconds(TIMEOUT_MS + 2000));
    // The status comes even for a host or port that is rejected, for example "status:Connecting to
    // localhost.", and no other event may follow.
    EXPECT_EQ(log.names(), QStringList({QStringLiteral("status:Connecting to ") + c.host + u'.'}));
    EXPECT_FALSE(client.connected());
}

// With the two bad hosts the error has to be about the address, so port 9200 is just a valid
// number there. 65536 is one above the largest TCP port.
const FailureCase FAILURE_CASES[] = {
    {"Refused", "127.0.0.1", Target::ClosedPort, 0, "refused"},
    {"NoAnswer", "127.0.0.1", Target::UnansweredPort, 0, "timed out"},
    {"NotAnAddress", "127.0.0", Target::GivenPort, 9200, "IPv4"},
    {"HostName", "localhost", Target::GivenPort, 9200, "IPv4"},
    {"PortZero", "127.0.0.1", Target::GivenPort, 0, "Port"},
    {"PortTooLarge", "127.0.0.1", Target::GivenPort, 65536, "Port"},
};

// The lambda makes the case's name the last part of the test name, in place of an index;
// GoogleTest allows no spaces or punctuation in it.
INSTANTIATE_TEST_SUITE_P(Cases, K4TelnetConnectFailure, testing::ValuesIn(FAILURE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ombrel
