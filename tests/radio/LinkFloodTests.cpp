// What keeps a misbehaving peer from costing more than the link: the
// hand-over mailbox and its bound, the filter that keeps refused compression
// out, and sends that give up instead of waiting on a peer that never reads.

#include "CompressionStartFilter.h"
#include "K4Sim.h"
#include "K4Telnet.h"
#include "LoopbackPeer.h"
#include "RadioProtocol.h"
#include "ReceiveMailbox.h"
#include "TelnetEventLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ombrel {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(static_cast<char>(v));
    return out;
}

constexpr int IAC = 255, DO = 253, SB = 250, SE = 240, TTYPE = 24, COMPRESS2 = 86;

TEST(ReceiveMailboxTest, KeepsOrderAndAsksForOneWakeUpPerBatch)
{
    ReceiveMailbox mailbox;
    EXPECT_TRUE(mailbox.postData(1, "SM0"));
    EXPECT_FALSE(mailbox.postData(1, "5;"));
    EXPECT_FALSE(mailbox.postStatus(1, QStringLiteral("Disconnected.")));
    EXPECT_FALSE(mailbox.postData(2, "FA1;"));
    EXPECT_FALSE(mailbox.postDisconnected(2));

    const auto taken = mailbox.takeAll();
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[0].bytes, "SM05;"); // joined into one hand-over
    EXPECT_EQ(taken[1].status, QStringLiteral("Disconnected."));
    EXPECT_EQ(taken[2].generation, 2);
    EXPECT_EQ(taken[2].bytes, "FA1;");
    EXPECT_EQ(taken[3].kind, ReceiveMailbox::Kind::Disconnected);
    EXPECT_TRUE(mailbox.empty());
    EXPECT_TRUE(mailbox.postData(2, "x")); // empty again: the next post wakes
}

TEST(ReceiveMailboxTest, FloodKeepsOnlyTheLastWholeReplies)
{
    ReceiveMailbox mailbox;
    QByteArray chunk;
    while (chunk.size() < 4096)
        chunk += "SMH-073;";
    for (int i = 0; i < 100; ++i)
        mailbox.postData(1, chunk);
    mailbox.postData(1, "SMH-0");

    const auto taken = mailbox.takeAll();
    ASSERT_EQ(taken.size(), 1u);
    const QByteArray& kept = taken[0].bytes;
    EXPECT_TRUE(taken[0].cut);
    EXPECT_LE(kept.size(), RECEIVE_BUFFER_LIMIT);
    EXPECT_GE(kept.size(), RECEIVE_BUFFER_KEEP - 8);
    EXPECT_TRUE(kept.startsWith("SMH-073;")); // starts after a ";", never mid-reply
    EXPECT_TRUE(kept.endsWith("SMH-073;SMH-0"));
}

TEST(ReceiveMailboxTest, TextWithoutSeparatorsKeepsItsLastBytes)
{
    ReceiveMailbox mailbox;
    const QByteArray noise(RECEIVE_BUFFER_LIMIT + 1, 'x');
    mailbox.postData(1, noise);
    const auto taken = mailbox.takeAll();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(taken[0].cut);
    EXPECT_EQ(taken[0].bytes.size(), RECEIVE_BUFFER_KEEP);
}

struct FilterCase
{
    const char* name;
    QByteArray in;
    QByteArray out;
};

class CompressionStartFilterTest : public testing::TestWithParam<FilterCase>
{
};

TEST_P(CompressionStartFilterTest, RemovesOnlyACompressionStart)
{
    const FilterCase& c = GetParam();
    CompressionStartFilter whole;
    QByteArray out;
    whole.feed(c.in.constData(), static_cast<std::size_t>(c.in.size()), out);
    EXPECT_EQ(out.toHex(' '), c.out.toHex(' '));

    // Split anywhere, the same bytes come out.
    CompressionStartFilter bytewise;
    QByteArray outBytewise;
    for (const char b : c.in)
        bytewise.feed(&b, 1, outBytewise);
    EXPECT_EQ(outBytewise.toHex(' '), c.out.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompressionStartFilterTest,
    testing::Values(FilterCase{"Start", "A" + bytes({IAC, SB, COMPRESS2, IAC, SE}) + "B", "AB"},
                    FilterCase{"EscapedIacInside",
                               bytes({IAC, SB, COMPRESS2, IAC, IAC, 7, IAC, SE}) + "B", "B"},
                    FilterCase{"EscapedIacBefore", bytes({IAC, IAC, SB, COMPRESS2}),
                               bytes({IAC, IAC, SB, COMPRESS2})},
                    FilterCase{"OptionCode", bytes({IAC, DO, COMPRESS2, IAC, DO, IAC}),
                               bytes({IAC, DO, COMPRESS2, IAC, DO, IAC})},
                    FilterCase{"OtherSubnegotiation",
                               bytes({IAC, SB, TTYPE, 1, IAC, IAC, IAC, SE}) + "C",
                               bytes({IAC, SB, TTYPE, 1, IAC, IAC, IAC, SE}) + "C"},
                    // Found by fuzzing: "IAC a" ends the first subnegotiation
                    // for the parser, which reads the SB after it as a command.
                    FilterCase{"StartRightAfterABrokenSubnegotiation",
                               bytes({IAC, SB, 39, 0, 0, IAC, 'a', SB, COMPRESS2, IAC, SE}) + "z",
                               bytes({IAC, SB, 39, 0, 0, IAC, SE}) + "z"},
                    FilterCase{"Twice",
                               bytes({IAC, SB, COMPRESS2, IAC, SE}) + "x" +
                                   bytes({IAC, SB, COMPRESS2, IAC, SE}) + "y",
                               "xy"}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

class K4TelnetFloodTest : public testing::Test
{
protected:
    test::TelnetEventLog log;
    K4Telnet client;

    void SetUp() override
    {
        client.setEvents(log.events());
        client.setHost(QStringLiteral("127.0.0.1"));
        client.setConnectTimeoutMs(2000);
    }
};

TEST_F(K4TelnetFloodTest, RefusedCompressionIsNeverApplied)
{
    test::LoopbackPeer peer;
    client.setPort(peer.port());
    client.connectToRadio();
    ASSERT_TRUE(peer.waitForConnections(1));
    QByteArray readings;
    for (int i = 0; i < 1000; ++i)
        readings += "SMH-042;";
    // qCompress puts the size in front of the zlib stream.
    const QByteArray zlib = qCompress(readings).mid(4);
    peer.send(bytes({IAC, SB, COMPRESS2, IAC, SE}) + zlib + "SMH-050;");

    ASSERT_TRUE(
        log.waitFor([](const test::TelnetEventLog& l) { return l.data().endsWith("SMH-050;"); }));
    EXPECT_FALSE(log.data().contains("SMH-042;"));
    EXPECT_GT(log.data().size(), zlib.size() / 2); // the stream came through as bytes
}

TEST_F(K4TelnetFloodTest, SendToAPeerThatNeverReadsGivesUpWithinItsBound)
{
    k4sim::Options options;
    options.port = 0;
    options.telnetFlood = true;
    k4sim::Server flooder(options);
    flooder.start();
    client.setPort(flooder.port());
    client.connectToRadio();

    // The reader answers every request; the answers pile up unread. No send
    // may wait for them longer than a short bound, and sending fails in the end.
    auto longest = SteadyClock::duration::zero();
    bool failed = false;
    const auto end = SteadyClock::now() + 10s;
    while (!failed && SteadyClock::now() < end) {
        const auto begin = SteadyClock::now();
        try {
            client.send(QStringLiteral("sm;"));
        } catch (const TelnetError&) {
            failed = true;
        }
        longest = std::max(longest, SteadyClock::now() - begin);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(failed);
    EXPECT_LT(longest, 500ms)
        << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count();
    client.disconnect();
}

} // namespace
} // namespace ombrel
