// The simulator's flood switches over real loopback TCP, seen by a raw client.

#include "K4Sim.h"

#include "RawClient.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using namespace k4simtest;

class K4SimFlood : public ::testing::Test
{
protected:
    // Takes a plain function pointer, so the lambdas passed in cannot capture anything. The
    // options have to be complete here, before the server is built from them.
    void start(void (*configure)(k4sim::Options&))
    {
        k4sim::Options options;
        options.port = 0;
        configure(options);
        server = std::make_unique<k4sim::Server>(options);
        server->start();
    }
    std::unique_ptr<k4sim::Server> server;
};

// At least one whole reply must come first, and the tail must be the beginning of another:
// "SMH-073;SMH+0" matches, "MH-073;" does not.
bool OnlyReplies(const std::string& text)
{
    // Whole replies, possibly cut at the end.
    static const std::regex replies("(SMH[-+][0-9]{3};)+(S(M(H([-+][0-9]{0,3})?)?)?)?");
    return std::regex_match(text, replies);
}

TEST_F(K4SimFlood, FloodSendsRepliesBackToBackUnasked)
{
    start([](k4sim::Options& o) { o.floodReplies = true; });
    RawClient client(server->port());
    const std::string text = client.read(256 * 1024);
    // The last read may bring more than was still wanted, so the size can exceed the request.
    ASSERT_GE(text.size(), 256u * 1024u);
    // 4096 bytes are 512 replies of 8 bytes each.
    EXPECT_TRUE(OnlyReplies(text.substr(0, 4096)));
}

TEST_F(K4SimFlood, DripSendsOneByteAtATimeAtItsRate)
{
    start([](k4sim::Options& o) { o.dripBytesPerSec = 100; });
    RawClient client(server->port());
    int reads = 0;
    // The clock starts only after the connect, when the first bytes may already be under way. The
    // lower bound of 350 ms instead of 400 leaves room for that, and 36 reads instead of 40 for
    // bytes that arrive together.
    const auto begin = SteadyClock::now();
    const std::string text = client.read(40, &reads);
    const auto took = SteadyClock::now() - begin;
    ASSERT_EQ(text.size(), 40u);
    EXPECT_TRUE(OnlyReplies(text)) << text;
    // 40 bytes at 100 a second; each arrived on its own.
    EXPECT_GE(took, 350ms);
    EXPECT_GE(reads, 36);
}

TEST_F(K4SimFlood, HugeReplyPadsEachHighResolutionReply)
{
    start([](k4sim::Options& o) { o.hugeReplyBytes = 100'000; });
    RawClient client(server->port());
    client.send("smh;fa;");
    // The padded reply is 100000 bytes including its semicolon, and the FA reply, which is not
    // padded, adds 14.
    const std::string text = client.read(100'000 + 14);
    ASSERT_EQ(text.size(), 100'014u);
    EXPECT_TRUE(text.starts_with("SMH    "));
    // The padding sits between "SMH" and the sign. From 99990 on there are five spaces, five
    // characters such as "-073;" and then the FA reply.
    EXPECT_TRUE(std::regex_match(text.substr(99'990), std::regex(" +[-+][0-9]{3};FA00014074000;")));
}

TEST_F(K4SimFlood, TelnetFloodSendsRequestsAndNeverReads)
{
    start([](k4sim::Options& o) { o.telnetFlood = true; });
    RawClient client(server->port());
    client.send("fa;");
    const std::string text = client.read(30'000);
    ASSERT_GE(text.size(), 30'000u);
    // Each request is three bytes, so 30000 bytes hold 10000 of them and i stays on the first byte
    // of one.
    for (std::size_t i = 0; i + 3 <= 30'000; i += 3) {
        ASSERT_EQ(text.substr(i, 2), bytes({255, 253})) << i; // IAC DO
        ASSERT_NE(text[i + 2], '\x18') << i;                  // never an option the client takes
    }
    // The "fa;" sent above must not show up as a command, since the server does not read while it
    // floods.
    EXPECT_TRUE(server->observed().commands.empty());
}

TEST_F(K4SimFlood, CompressStartOpensWithTheSequenceAndAZlibStream)
{
    start([](k4sim::Options& o) { o.compressStartBytes = 2000; });
    RawClient client(server->port());
    // The comparison below needs DeflateBomb() to give the same bytes for the same size on each
    // call.
    const std::string stream = k4sim::DeflateBomb(2000);
    // IAC SB, option 86, IAC SE: an empty Telnet subnegotiation, after which the compressed bytes
    // follow directly.
    const std::string start = bytes({255, 250, 86, 255, 240});
    EXPECT_EQ(client.read(start.size() + stream.size()), start + stream);
    // The connection then answers as usual.
    client.send("fa;");
    EXPECT_EQ(client.read(14), "FA00014074000;");
}

TEST(K4SimDeflateBomb, InflatesToTheRepeatedReplyAboutAHundredFoldAndMore)
{
    for (std::size_t size : {64u, 2000u, 100'000u}) {
        const std::string stream = k4sim::DeflateBomb(size);
        EXPECT_NEAR(static_cast<double>(stream.size()), static_cast<double>(size), 8.0);
        // qUncompress wants the inflated size in front, as a hint.
        QByteArray framed("\x01\x00\x00\x00", 4);
        // The four bytes in front are big-endian, 0x01000000 or 16777216. Their count is passed
        // explicitly because a C string would end at the first zero.
        framed += QByteArray(stream.data(), static_cast<qsizetype>(stream.size()));
        const QByteArray inflated = qUncompress(framed);
        ASSERT_FALSE(inflated.isEmpty()) << size;
        EXPECT_GT(inflated.size(), static_cast<qsizetype>(size) * 100) << size;
        QByteArray expected;
        while (expected.size() < inflated.size())
            expected += "SMH-042;";
        // The inflated text may end in the middle of a reply, so the repeated text is cut to the
        // same length.
        expected.truncate(inflated.size());
        // Compared inside EXPECT_TRUE, so a failure does not print megabytes of text.
        EXPECT_TRUE(inflated == expected) << size;
    }
}

} // namespace
