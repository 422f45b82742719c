// The simulator over real loopback TCP, driven by a raw socket client.

#include "K4Sim.h"

#include "LoopbackPorts.h"
#include "RawClient.h"

#include <QTest>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace k4simtest;

// Port 0 lets the system choose, so tests have to ask server->port() after start().
k4sim::Options onAnyPort()
{
    k4sim::Options options;
    options.port = 0;
    return options;
}

// Each test starts its own simulator on an ephemeral loopback port.
class K4SimServer : public ::testing::Test
{
protected:
    void start(k4sim::Options options = onAnyPort())
    {
        server = std::make_unique<k4sim::Server>(options);
        server->start();
    }

    // Sends the text and returns what came back for it: the simulator records
    // a command only after its reply went out, so once every command of the
    // text is recorded, the whole answer has arrived.
    std::string ask(RawClient& client, const std::string& text)
    {
        // Counted before sending, as the server may record a command at once. "smh;sm;fa;" raises
        // the target by three. Text without a semicolon waits for nothing, so its return value
        // says little.
        const std::size_t count =
            server->observed().commands.size() +
            static_cast<std::size_t>(std::count(text.begin(), text.end(), ';'));
        client.send(text);
        EXPECT_TRUE(waitFor([&] { return server->observed().commands.size() >= count; }))
            << "commands of " << text << " not received";
        // Does not wait for more bytes; it relies on the replies having arrived before the
        // commands were recorded.
        return client.available();
    }

    // Destroyed after the test body, so the clients, which are locals there, have closed their
    // sockets by then.
    std::unique_ptr<k4sim::Server> server;
};

TEST_F(K4SimServer, AnswersTheLoggersPollingSequence)
{
    start();
    ASSERT_NE(server->port(), 0);
    RawClient client(server->port());
    client.send("K41;fa;");
    // The first bytes back are the frequency, so "K41;" got no reply.
    EXPECT_EQ(client.read(14), "FA00014074000;");
    client.send("sm;");
    EXPECT_TRUE(std::regex_match(client.read(5), std::regex("SM[0-4][0-9];")));
    client.send("smh;fa;");
    // 22 bytes are the 8 of the SMH reply and the 14 of the FA reply.
    EXPECT_TRUE(std::regex_match(client.read(22), std::regex("SMH[-+][0-9]{3};FA00014074000;")));

    // The last command is recorded just after its reply went out, so it may
    // still be on its way into the record when the reply has arrived.
    EXPECT_TRUE(waitFor([&] { return server->observed().commands.size() >= 5; }));
    // One snapshot, so the checks below all look at the same moment. "K41;" is in it although it
    // was not answered.
    const k4sim::Observed seen = server->observed();
    EXPECT_EQ(seen.received, "K41;fa;sm;smh;fa;");
    EXPECT_EQ(seen.commands, (std::vector<std::string>{"K41;", "fa;", "sm;", "smh;", "fa;"}));
    EXPECT_EQ(seen.connections, 1);
    EXPECT_EQ(seen.openConnections, 1);
}

TEST_F(K4SimServer, RepliesToEachCommand)
{
    start();
    server->setFixedReadingDbm(-73);
    RawClient client(server->port());
    const struct
    {
        std::string sent;
        std::string reply;
    } rows[] = {
        {"K41;", ""},
        {"k41;", ""},
        {"FA;SM;SMH;", "FA00014074000;SM17;SMH-073;"},
        {"smh;sm;fa;", "SMH-073;SM17;FA00014074000;"},
        {"\r\n Fa;", "FA00014074000;"},
        {"FA00007074000;fa;", "FA00007074000;"},
        {"xyz;", "xyz?;"},
        {"fa;xyz;sm;", "FA00007074000;xyz?;SM17;"},
    };
    // The rows share one connection and one server, so their order matters: "FA00007074000;" sets
    // the frequency, and the last row still reads it back. An unknown command comes back with a
    // question mark, in the case it was sent in.
    for (const auto& row : rows)
        EXPECT_EQ(ask(client, row.sent), row.reply) << row.sent;
}

TEST_F(K4SimServer, CommandSplitOverPacketsIsAnswered)
{
    start();
    RawClient client(server->port());
    client.send("sm");
    client.send("h");
    // Only "smh;" is complete here. Its value comes from the noise model, so just the prefix is
    // compared, and the "f" waits in the server for the "a;" of the next line.
    EXPECT_EQ(ask(client, ";f").substr(0, 3), "SMH");
    EXPECT_EQ(ask(client, "a;"), "FA00014074000;");
    EXPECT_EQ(server->observed().received, "smh;fa;");
}

TEST_F(K4SimServer, SettersChangeTheReplies)
{
    start();
    RawClient client(server->port());
    server->setFixedReadingDbm(5);
    server->setFrequencyHz(3573000);
    // smh gives the reading itself and sm the bar for that same reading, so 5 dBm shows as +005
    // and as the top bar 42.
    EXPECT_EQ(ask(client, "smh;sm;fa;"), "SMH+005;SM42;FA00003573000;");
    server->setFixedReadingDbm(-121);
    EXPECT_EQ(ask(client, "smh;sm;"), "SMH-121;SM01;");
}

TEST_F(K4SimServer, ShapingFaultsChangeTheBytesSent)
{
    const struct
    {
        const char* name;
        void (k4sim::Server::*set)(bool);
        std::string reply;
    } rows[] = {
        {"noSeparators", &k4sim::Server::setNoSeparators, "SMH-073SM17FA00014074000xyz?"},
        {"highBytes", &k4sim::Server::setHighBytes,
         "SMH\xB0-073;SM\xB0"
         "17;FA\xB0"
         "00014074000;xyz?;"},
    };
    start();
    server->setFixedReadingDbm(-73);
    RawClient client(server->port());
    // Each switch is turned off again before the next row, so the faults do not mix. In the
    // highBytes reply the literals are split because digits right after \xB0 would be read as part
    // of the escape.
    for (const auto& row : rows) {
        (server.get()->*row.set)(true);
        EXPECT_EQ(ask(client, "smh;sm;fa;xyz;"), row.reply) << row.name;
        (server.get()->*row.set)(false);
    }
}

TEST_F(K4SimServer, ByteByByteSplitsTheReply)
{
    k4sim::Options options = onAnyPort();
    options.byteByByte = true;
    start(options);
    RawClient client(server->port());
    // Unsplit, a reply is one write and comes in one read. Split, a client
    // that was kept off the processor for the whole reply may still find it
    // complete, so one reply proves little: of three, one must come in parts.
    constexpr int REPLIES = 3;
    // Not reset between the replies: read() adds to it. Three unsplit replies make exactly 3
    // reads, so a fourth proves a split.
    int reads = 0;
    for (int i = 0; i < REPLIES; ++i) {
        client.send("fa;");
        EXPECT_EQ(client.read(14, &reads), "FA00014074000;");
    }
    EXPECT_GT(reads, REPLIES);
}

TEST_F(K4SimServer, TelnetNegotiationAsksAndRecordsTheAnswers)
{
    k4sim::Options options = onAnyPort();
    options.telnetNegotiation = true;
    start(options);
    RawClient client(server->port());
    // Five Telnet requests of three bytes each: WILL 1, DO 24, DO 31, WILL 25 and DO 3 (251 is
    // WILL, 253 is DO).
    EXPECT_EQ(client.read(15),
              bytes({255, 251, 1, 255, 253, 24, 255, 253, 31, 255, 251, 25, 255, 253, 3}));

    // Answers the five in order: DO 1, WILL 24, WONT 31, DO 25, WONT 3. WILL 24 is what allows the
    // server to ask for the terminal type next.
    client.send(bytes({255, 253, 1, 255, 251, 24, 255, 252, 31, 255, 253, 25, 255, 252, 3}));
    EXPECT_EQ(client.read(6), bytes({255, 250, 24, 1, 255, 240})); // terminal type, please
    const std::vector<std::string> answers{"DO 1", "WILL 24", "WONT 31", "DO 25", "WONT 3"};
    EXPECT_TRUE(waitFor([&] { return server->observed().telnetReplies == answers; }));
    EXPECT_TRUE(server->observed().terminalTypeRequested);

    // An option nobody offered, the terminal type, then commands with a NOP
    // inside one and an escaped 0xFF in another.
    const std::string reply =
        ask(client, bytes({255, 253, 5}) + bytes({255, 250, 24, 0}) + "dumb" + bytes({255, 240}) +
                        "f" + bytes({255, 241}) + "a;x" + IAC + IAC + ";");
    // DO 5 is refused with WONT 5 (252). Option 25, End of Record, was agreed above, and each
    // reply is followed by IAC 239, its record mark. A 0xFF inside the data is doubled on the
    // wire.
    EXPECT_EQ(reply, bytes({255, 252, 5}) + "FA00014074000;" + bytes({255, 239}) + "x" + IAC + IAC +
                         "?;" + bytes({255, 239}));

    const k4sim::Observed seen = server->observed();
    // The record holds the text without Telnet: the NOP is gone from "fa;" and the doubled 0xFF is
    // a single one.
    EXPECT_EQ(seen.received, "fa;x" + IAC + ";");
    EXPECT_EQ(seen.commands, (std::vector<std::string>{"fa;", "x" + IAC + ";"}));
    EXPECT_EQ(seen.terminalType, "dumb");
    // The request is recorded even though the server refused it.
    EXPECT_EQ(seen.telnetReplies.back(), "DO 5");
}

TEST_F(K4SimServer, CloseAfterEndsEachConnection)
{
    k4sim::Options options = onAnyPort();
    options.closeAfterSec = 1;
    start(options);
    // Taken before connecting, so the measured time includes the whole life of the connection; 900
    // ms leaves the server's timer some tolerance.
    const auto begin = SteadyClock::now();
    RawClient client(server->port());
    EXPECT_EQ(ask(client, "fa;"), "FA00014074000;");
    ASSERT_TRUE(client.waitForClose());
    EXPECT_GE(SteadyClock::now() - begin, 900ms);
    // The client may see the close before the server has updated its count, hence the wait.
    EXPECT_TRUE(waitFor([&] { return server->observed().openConnections == 0; }));
}

TEST_F(K4SimServer, SilentAfterStopsAnsweringButKeepsTheLink)
{
    k4sim::Options options = onAnyPort();
    options.silentAfterSec = 1;
    start(options);
    const auto begin = SteadyClock::now();
    RawClient client(server->port());
    // A silent server still records commands, so ask() returns an empty string promptly instead of
    // running into its own time limit, and that ends the loop.
    while (!ask(client, "fa;").empty() && SteadyClock::now() - begin < DEADLINE)
        std::this_thread::sleep_for(50ms);
    const auto silentAt = SteadyClock::now() - begin;
    EXPECT_GE(silentAt, 900ms);
    EXPECT_LT(silentAt, DEADLINE);
    // A closed connection would be readable as well, so this shows both that no data came and that
    // the link is still up.
    EXPECT_TRUE(client.quietAndOpen());

    // 0 turns the silence off, and the connection that is already open gets answers again.
    server->setSilentAfterSec(0);
    EXPECT_EQ(ask(client, "fa;"), "FA00014074000;");
}

TEST_F(K4SimServer, SetSilentStopsAnsweringAtOnce)
{
    start();
    RawClient client(server->port());
    server->setSilent(true);
    EXPECT_EQ(ask(client, "fa;sm;"), "");
    EXPECT_TRUE(client.quietAndOpen());
    server->setSilent(false);
    // Exactly one reply: the two commands sent during the silence are not answered afterwards.
    EXPECT_EQ(ask(client, "fa;"), "FA00014074000;");
}

TEST_F(K4SimServer, RefusedConnectionsFailToConnect)
{
    k4sim::Options options = onAnyPort();
    options.refuseConnections = true;
    start(options);
    // The port is already known while connections are refused, and it has to stay the same when
    // they are allowed later.
    const std::uint16_t port = server->port();
    EXPECT_EQ(connectTo(port), -ECONNREFUSED);

    server->setRefuseConnections(false);
    RawClient client(port);
    EXPECT_EQ(ask(client, "fa;"), "FA00014074000;");

    server->setRefuseConnections(true);
    EXPECT_EQ(connectTo(port), -ECONNREFUSED);
    EXPECT_EQ(ask(client, "fa;"), "FA00014074000;"); // the open link stays
    EXPECT_EQ(server->port(), port);
    // Refused attempts are not counted; only the client's connection is.
    EXPECT_EQ(server->observed().connections, 1);
}

TEST_F(K4SimServer, CloseAllThenReconnect)
{
    start();
    RawClient first(server->port());
    EXPECT_EQ(ask(first, "fa;"), "FA00014074000;");
    server->closeAllConnections();
    // Checked without waiting, so closeAllConnections() must have updated the count by the time it
    // returns.
    EXPECT_EQ(server->observed().openConnections, 0);
    EXPECT_TRUE(first.waitForClose());

    RawClient second(server->port());
    EXPECT_EQ(ask(second, "fa;"), "FA00014074000;");
    // connections counts all that were ever accepted, while openConnections falls again when one
    // ends.
    EXPECT_EQ(server->observed().connections, 2);
}

TEST_F(K4SimServer, ResetAllEndsEachConnectionWithAReset)
{
    start();
    // A bare socket, because RawClient treats a failed read and an orderly close alike and could
    // not show the reset.
    const int fd = connectTo(server->port());
    ASSERT_GE(fd, 0);
    // connect() succeeds once the kernel has finished the handshake, possibly before the server
    // has taken the connection. Without this wait there might be nothing to reset yet.
    ASSERT_TRUE(waitFor([&] { return server->observed().openConnections == 1; }));
    server->resetAllConnections();
    EXPECT_EQ(server->observed().openConnections, 0);
    // No orderly close first: the read fails.
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    char byte;
    EXPECT_EQ(::recv(fd, &byte, 1, 0), -1);
    // Has to come before close(), which may overwrite errno.
    EXPECT_EQ(errno, ECONNRESET);
    ::close(fd);

    RawClient next(server->port());
    EXPECT_EQ(ask(next, "fa;"), "FA00014074000;");
}

TEST_F(K4SimServer, ConcurrentConnectionsAreEachAnswered)
{
    start();
    server->setFixedReadingDbm(-90);
    RawClient first(server->port());
    RawClient second(server->port());
    // Both commands are sent before either reply is read, so the two connections are served side
    // by side and a mixed-up reply would show.
    first.send("smh;");
    second.send("fa;");
    EXPECT_EQ(first.read(8), "SMH-090;");
    EXPECT_EQ(second.read(14), "FA00014074000;");
    EXPECT_EQ(server->observed().openConnections, 2);
}

// Linux keeps one entry in this folder for each thread of the process.
std::size_t threadCount()
{
    return static_cast<std::size_t>(ombrel::test::CountProcEntries("/proc/self/task"));
}

TEST_F(K4SimServer, StopClosesEverythingAndLeavesNoThreads)
{
    // Has to be counted before start(), as the server's own threads would otherwise be part of the
    // baseline.
    const std::size_t before = threadCount();
    start();
    const std::uint16_t port = server->port();
    RawClient first(server->port());
    RawClient second(server->port());
    EXPECT_EQ(ask(first, "fa;"), "FA00014074000;");
    EXPECT_EQ(ask(second, "fa;"), "FA00014074000;");
    // Shows that the count does see the server's threads; without that the check after stop()
    // would prove nothing.
    EXPECT_GT(threadCount(), before);

    server->stop();
    // stop() joins every thread of the server; other helper threads of the
    // test process may come and go.
    EXPECT_TRUE(QTest::qWaitFor([&] { return threadCount() <= before; }))
        << threadCount() << " threads, " << before << " before";
    EXPECT_TRUE(first.waitForClose());
    EXPECT_TRUE(second.waitForClose());
    // Uses the port saved before stop(): nothing may be listening there any more.
    EXPECT_EQ(connectTo(port), -ECONNREFUSED);
}

TEST_F(K4SimServer, PortInUseMakesStartThrow)
{
    start();
    k4sim::Options options;
    // The first server still holds this port, so the second cannot bind it, and start(), not the
    // constructor, reports that.
    options.port = server->port();
    k4sim::Server other(options);
    EXPECT_THROW(other.start(), std::runtime_error);
}

} // namespace
