// The link to the radio against the simulator over loopback TCP: connecting,
// the Telnet negotiation, losing the link and getting it back, and the
// hand-over of the reader thread's events.

#include "AppTestSupport.h"

#include "K4Telnet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>

#include <algorithm>
#include <thread>

using namespace apptest;
using ombrel::BoxKind;

namespace {

const QColor RED(255, 0, 0);
const QColor LIME(0, 255, 0);

// Compared as a whole, with a lone \r for each line break. A refused Start Poller and a failed
// switch to another host must both show this text.
const QString CONNECT_FAILED =
    QStringLiteral("K4 communications failed, possible problems are:\r\r1.  The radio may be "
                   "off.\r2.  Your network may be misconfigured.\r3.  The IP address may be "
                   "wrong.\r4.  The port may be wrong, normally use port 9200.\r\rTap MENU on "
                   "your K4, and scroll to \"IP Address\", to get the radios IP address.");

using RadioLinkTest = WindowFixture;

// Looks for an exact match anywhere in the list, so the order in which answers arrived does not
// matter.
bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST_F(RadioLinkTest, ConnectingShowsTheLinkAndSendsTheConnectCommandsFirst)
{
    startPolling();
    EXPECT_EQ(w->OnLineLED->color(), LIME);
    EXPECT_EQ(peer->linkGeneration(), 1);
    EXPECT_EQ(w->LastNetRequestLabel->text(), QStringLiteral("Connected."));
    EXPECT_EQ(w->LastIP->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(w->LastPortlabel->text(), QString::number(sim->port()));
    // Comparing the whole list checks the order as well, and that no poll query has been sent
    // before the first tick.
    EXPECT_EQ(commands(), (std::vector<std::string>{"K41;", "fa;"}));
    EXPECT_TRUE(w->bBeginCapture->isEnabled());
    EXPECT_FALSE(w->bEndCapture->isEnabled());
    // The frequency reply is taken from the buffer as it arrives.
    EXPECT_TRUE(WaitUntil([&] { return peer->frequencyHz() == 14074000; }));
    // The data lamp flashes for the reply and then shows lime.
    EXPECT_TRUE(WaitUntil([&] { return w->DataLED->color() == LIME; }));
}

TEST_F(RadioLinkTest, TelnetNegotiationIsAnsweredAndNeverReachesTheReplies)
{
    // Set before connecting, since the simulator has to negotiate on the link that startPolling
    // opens.
    sim->setTelnetNegotiation(true);
    startPolling();
    // The answers arrive on other threads, so the test waits for the terminal type before it takes
    // its one snapshot of what the simulator saw.
    ASSERT_TRUE(WaitUntil([&] { return sim->observed().terminalType == "dumb"; }));
    const k4sim::Observed seen = sim->observed();
    EXPECT_TRUE(seen.terminalTypeRequested);
    for (const char* answer : {"DO 1", "WILL 24", "DO 25", "WONT 31", "WONT 3"})
        EXPECT_TRUE(Contains(seen.telnetReplies, answer)) << answer;

    // Replies now end with an end-of-record mark; two rounds of queries show
    // that none of it is left in the text.
    for (int round = 0; round < 2; ++round) {
        tick(); // sm;
        tick(); // smh;fa;
        ASSERT_TRUE(WaitUntil([&] { return !peer->smhReply().isEmpty(); }));
    }
    // The label is written by a tick, so one more is needed to show the last stored reply.
    tick();
    EXPECT_EQ(w->lReturnedData->text(), QStringLiteral("SMH-073;"));
    // An end-of-record byte not removed from the stream would stay behind in the buffer after the
    // last complete reply.
    EXPECT_TRUE(WaitUntil([&] { return peer->networkBuffer().isEmpty(); }))
        << peer->networkBuffer().toStdString();
}

TEST_F(RadioLinkTest, RefusedStartPollerShowsTheWarningAndDoesNotRetry)
{
    // The object must live until the click, as it stands for a port where connections are refused.
    RefusingPort nobody;
    w->PortAddress->setText(QString::number(nobody.port()));
    dialogs.expect(BoxKind::Warning);
    w->bStartPollerClick();

    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].text, CONNECT_FAILED);
    // A first connection that fails is not a lost link: polling is given up and no reconnect timer
    // is left running. SwitchToNewHost behaves differently and goes on retrying.
    EXPECT_FALSE(peer->commanded());
    EXPECT_FALSE(w->bBeginCapture->isEnabled());
    EXPECT_FALSE(w->station().Poller.isActive());
    EXPECT_FALSE(w->station().Reconnect_tmr.isActive());
}

struct BadAddress
{
    const char* text;
};

class InvalidAddressTest : public WindowFixture, public ::testing::WithParamInterface<BadAddress>
{
};

TEST_P(InvalidAddressTest, IsRefusedWithItsMessageAndNoConnection)
{
    w->HostAddress->setText(QString::fromUtf8(GetParam().text));

    dialogs.expect(BoxKind::Plain);
    w->bStartPollerClick();
    dialogs.expect(BoxKind::Plain);
    // Three attempts raise only two boxes: Start Poller and the plain call have different texts,
    // and the silent call reports failure through its result alone.
    EXPECT_FALSE(w->station().ConnectToRadio(false));
    EXPECT_FALSE(w->station().ConnectToRadio(true)); // silent: no box

    ASSERT_EQ(dialogs.boxes().size(), 2u);
    EXPECT_EQ(dialogs.boxes()[0].text,
              QStringLiteral("You must enter a valid IP address in the host window."));
    EXPECT_EQ(dialogs.boxes()[1].text,
              QStringLiteral("Connect To Radio: You must enter a valid IP address"));
    EXPECT_FALSE(peer->telnet().connected());
    // The address is refused before a socket is opened, so the simulator sees no connection.
    EXPECT_EQ(sim->observed().connections, 0);
}

// In order: nothing, too few parts, a part above 255, a trailing dot, and a host name, which is
// not looked up.
INSTANTIATE_TEST_SUITE_P(Addresses, InvalidAddressTest,
                         ::testing::Values(BadAddress{""}, BadAddress{"1.2.3"},
                                           BadAddress{"256.1.1.1"}, BadAddress{"1.2.3.4."},
                                           BadAddress{"localhost"}));

TEST_F(RadioLinkTest, InvalidAddressLeavesAPendingReconnectionRunning)
{
    startPolling();
    ASSERT_NO_FATAL_FAILURE(loseTheLink());
    w->HostAddress->setText(QStringLiteral("1.2.3"));
    dialogs.expect(BoxKind::Plain);
    w->bStartPollerClick();
    // The address check comes before Start Poller touches the waiting reconnection, so a typing
    // mistake does not end it. With a valid address that refuses, the cycle does end.
    EXPECT_TRUE(w->station().Reconnect_tmr.isActive());
}

// A port text that is no usable port number falls back to 9200.
struct PortCase
{
    // What is typed, the number the client must use, and the text the status must show.
    const char* text;
    qint32 port;
    const char* shown;
};

class PortFallbackTest : public WindowFixture, public ::testing::WithParamInterface<PortCase>
{
};

TEST_P(PortFallbackTest, PortTextBecomesTheClientsPort)
{
    w->PortAddress->setText(QString::fromUtf8(GetParam().text));
    // Whether anything answers on the port does not matter here.
    w->station().ConnectToRadio(true);
    // The number, its text and the Telnet client's own port are held separately and must agree
    // after the fallback.
    EXPECT_EQ(peer->port(), GetParam().port);
    EXPECT_EQ(peer->portText(), QString::fromUtf8(GetParam().shown));
    EXPECT_EQ(peer->telnet().port(), GetParam().port);
    EXPECT_EQ(peer->telnet().host(), QStringLiteral("127.0.0.1"));
    // The status text of the attempt shows the port in use.
    EXPECT_EQ(w->LastPortlabel->text(), QString::fromUtf8(GetParam().shown));
    // The fallback is not written back: the edit keeps what the user typed.
    EXPECT_EQ(w->PortAddress->text(), QString::fromUtf8(GetParam().text));
}

// 70000 is above 65535, 0 and -5 are below the usable range, and 99999999999 does not fit in 32
// bits. "+9202" is accepted as 9202 and keeps its typed form in the status, whereas a rejected
// text is shown as 9200.
INSTANTIATE_TEST_SUITE_P(
    Texts, PortFallbackTest,
    ::testing::Values(PortCase{"", 9200, "9200"}, PortCase{"abc", 9200, "9200"},
                      PortCase{"70000", 9200, "9200"}, PortCase{"0", 9200, "9200"},
                      PortCase{"-5", 9200, "9200"}, PortCase{"99999999999", 9200, "9200"},
                      PortCase{"9201", 9201, "9201"}, PortCase{"+9202", 9202, "+9202"}));

TEST_F(RadioLinkTest, HostAddressIsTrimmedBeforeUse)
{
    w->HostAddress->setText(QStringLiteral("  127.0.0.1 "));
    startPolling();
    EXPECT_EQ(peer->host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(w->LastIP->text(), QStringLiteral("127.0.0.1"));
}

TEST_F(RadioLinkTest, PeerClosingShowsAtOnceAndReconnectsAfterTheTimeout)
{
    startPolling();
    ASSERT_TRUE(WaitUntil([&] { return peer->frequencyHz() != 0; }));
    // The timeout runs from the last data received, not from the moment the peer closed, so this
    // tick count is the base for the loop below.
    const std::uint64_t lastData = peer->lastDataTick();
    sim->closeAllConnections();
    ASSERT_TRUE(waitForPeerClosed());

    EXPECT_EQ(w->OnLineLED->color(), RED);
    EXPECT_EQ(w->DataLED->color(), RED);
    // Not noticed by the poller yet: it keeps ticking and sends nothing.
    EXPECT_TRUE(w->station().Poller.isActive());
    EXPECT_TRUE(peer->commanded());
    EXPECT_FALSE(w->station().Reconnect_tmr.isActive());

    // Each tick moves the clock by 1000 ms. The loop stops when one more would pass the limit, so
    // exactly at the limit the poller must still be waiting. If the limit were 5000 ms, the ticks
    // at 1000 to 5000 would change nothing and the one at 6000 would start the reconnection.
    while (clock.tickCount() + 1000 - lastData <= NO_DATA_TIMEOUT_MS) {
        tick();
        ASSERT_FALSE(w->station().Reconnect_tmr.isActive()) << clock.tickCount() - lastData;
    }
    tick();
    EXPECT_TRUE(w->station().Reconnect_tmr.isActive());
    EXPECT_FALSE(w->station().Poller.isActive());
    EXPECT_EQ(w->LastNetRequestLabel->text(), QStringLiteral("Link lost, reconnecting"));
    EXPECT_EQ(w->PollerLED->color(), RED);
    EXPECT_FALSE(w->bBeginCapture->isEnabled());

    // Forgets the first link's commands, so that the two awaited below can only come from the new
    // one.
    sim->clearObserved();
    // The timer's handler is called directly, which saves waiting for the real interval.
    w->Reconnect_tmrTimer();
    EXPECT_TRUE(w->station().Poller.isActive());
    EXPECT_FALSE(w->station().Reconnect_tmr.isActive());
    EXPECT_EQ(w->OnLineLED->color(), LIME);
    EXPECT_EQ(peer->linkGeneration(), 2);
    EXPECT_TRUE(dialogs.boxes().empty());
    ASSERT_TRUE(waitForCommands(2));
    EXPECT_EQ(commands(), (std::vector<std::string>{"K41;", "fa;"}));
}

TEST_F(RadioLinkTest, RefusedReconnectionRetriesSilentlyEveryTick)
{
    startPolling();
    // Refusal is switched on before the link is lost, so even the first retry fails.
    sim->setRefuseConnections(true);
    ASSERT_NO_FATAL_FAILURE(loseTheLink());

    for (int attempt = 0; attempt < 3; ++attempt) {
        w->Reconnect_tmrTimer();
        EXPECT_EQ(w->LastNetRequestLabel->text(), QStringLiteral("Link lost, retry every 10 s"));
        EXPECT_TRUE(w->station().Reconnect_tmr.isActive());
        EXPECT_FALSE(w->station().Poller.isActive());
        EXPECT_FALSE(peer->telnet().connected());
    }
    EXPECT_TRUE(dialogs.boxes().empty());

    sim->setRefuseConnections(false);
    w->Reconnect_tmrTimer();
    EXPECT_TRUE(w->station().Poller.isActive());
    EXPECT_FALSE(w->station().Reconnect_tmr.isActive());
    // Refused attempts are not counted: the first link and the one successful retry make 2.
    EXPECT_TRUE(WaitUntil([&] { return sim->observed().connections == 2; }));
}

TEST_F(RadioLinkTest, StartPollerWhileWaitingReplacesTheSilentLink)
{
    // A silent simulator keeps the socket open without answering, so only the data timeout can
    // reveal the loss.
    sim->setSilent(true);
    startPolling();
    tickUntilReconnecting();
    // The silent link is only marked lost; the client still holds it.
    ASSERT_TRUE(peer->telnet().connected());
    sim->setSilent(false);

    w->bStartPollerClick();
    EXPECT_TRUE(dialogs.boxes().empty());
    EXPECT_TRUE(w->station().Poller.isActive());
    EXPECT_FALSE(w->station().Reconnect_tmr.isActive());
    EXPECT_TRUE(peer->connectionUp());
    EXPECT_EQ(w->OnLineLED->color(), LIME);
    EXPECT_TRUE(WaitUntil([&] { return sim->observed().connections == 2; }));
    // Two connections made but one open: the old socket was closed and not just forgotten.
    EXPECT_TRUE(WaitUntil([&] { return sim->observed().openConnections == 1; }));
}

TEST_F(RadioLinkTest, FailedStartPollerWhileWaitingEndsTheReconnectCycle)
{
    sim->setSilent(true);
    startPolling();
    tickUntilReconnecting();
    sim->setRefuseConnections(true);

    // Start Poller is the user's own request, so its failure is shown in a box and also stops the
    // background retries that were waiting.
    dialogs.expect(BoxKind::Warning);
    w->bStartPollerClick();
    EXPECT_FALSE(peer->commanded());
    EXPECT_FALSE(w->station().Reconnect_tmr.isActive());
    EXPECT_FALSE(w->station().Poller.isActive());
    EXPECT_FALSE(peer->telnet().connected());
}

TEST_F(RadioLinkTest, StaleNoticesOfAnEarlierLinkAreIgnored)
{
    startPolling();
    // Notices raised on another thread for the first link, handled only
    // after a second link was made.
    std::thread reader([&] {
        peer->raiseData("SM21;SMH-60;");
        peer->raiseStatus(QStringLiteral("Disconnected."));
        peer->raiseDisconnected();
    });
    // Joining makes sure all three notices are queued under generation 1 before the second link
    // raises the count to 2.
    reader.join();
    w->bStopPollerClick();
    w->bStartPollerClick();
    ASSERT_EQ(peer->linkGeneration(), 2);
    // Kept for comparison: a stale "Disconnected." would overwrite this text.
    const QString statusOfTheNewLink = w->LastNetRequestLabel->text();

    // Only now are the queued notices delivered. If they were taken as current, the old reply
    // would enter the buffer and the old disconnect would tear down a working link.
    QCoreApplication::processEvents();
    EXPECT_EQ(w->LastNetRequestLabel->text(), statusOfTheNewLink);
    EXPECT_FALSE(peer->networkBuffer().contains(u"SMH-60;"));
    EXPECT_NE(peer->smhReply(), QStringLiteral("SMH-60;"));
    EXPECT_TRUE(peer->connectionUp());
    EXPECT_TRUE(peer->telnet().connected());
    EXPECT_TRUE(w->station().Poller.isActive());
    EXPECT_FALSE(w->station().Reconnect_tmr.isActive());
    EXPECT_EQ(w->OnLineLED->color(), LIME);
}

TEST_F(RadioLinkTest, CurrentDisconnectNoticeEndsInTheReconnectCycle)
{
    startPolling();
    // The counterpart to the stale notices: this one belongs to the present link and must be
    // obeyed. No tick is made, so the reconnection starts from the notice itself and not from the
    // data timeout.
    std::thread reader([&] { peer->raiseDisconnected(); });
    reader.join();
    ASSERT_TRUE(WaitUntil([&] { return w->station().Reconnect_tmr.isActive(); }));
    EXPECT_FALSE(peer->connectionUp());
    EXPECT_FALSE(peer->telnet().connected());
    EXPECT_FALSE(w->station().Poller.isActive());
    for (const TLed* lamp : {w->OnLineLED, w->PollerLED, w->DataLED})
        EXPECT_EQ(lamp->color(), RED);
}

TEST_F(RadioLinkTest, DataFromTheReaderThreadIsHandledOnTheWindowsThread)
{
    // Three replies in one block, which must be split at the semicolons and stored separately; the
    // FA digits become 14074000 Hz.
    std::thread reader([&] { peer->raiseData("SM05;SMH-101;FA00014074000;"); });
    reader.join();
    EXPECT_TRUE(peer->smReply().isEmpty()); // queued, not run on the reader
    ASSERT_TRUE(WaitUntil([&] { return !peer->smReply().isEmpty(); }));
    EXPECT_EQ(peer->smReply(), QStringLiteral("SM05;"));
    EXPECT_EQ(peer->smhReply(), QStringLiteral("SMH-101;"));
    EXPECT_EQ(peer->frequencyHz(), 14074000);
    // Arrival is stamped from the test clock, the same one that the no-data timeout is measured
    // against.
    EXPECT_EQ(peer->lastDataTick(), clock.tickCount());
}

TEST_F(RadioLinkTest, ClosuresQueuedToADestroyedWindowDoNothing)
{
    // The notices must all be queued before the window goes, so that each of them outlives the
    // object it was meant for.
    std::thread reader([&] {
        peer->raiseData("SM05;");
        peer->raiseStatus(QStringLiteral("Disconnected."));
        peer->raiseDisconnected();
    });
    reader.join();
    peer.reset();
    w.reset();
    // The check is that nothing runs: no crash, and the sanitizer build sees
    // no use of freed memory.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

TEST_F(RadioLinkTest, SwitchToSilentAddressWarnsOnceThenRetriesQuietly)
{
    startPolling();
    RefusingPort nobody;
    w->PortAddress->setText(QString::number(nobody.port()));

    dialogs.expect(BoxKind::Warning);
    // Unlike a refused Start Poller, a failed switch counts as a lost link: it warns once and
    // leaves the reconnect timer running.
    w->station().SwitchToNewHost();
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].text, CONNECT_FAILED);
    EXPECT_EQ(w->LastNetRequestLabel->text(), QStringLiteral("Link lost, retry every 10 s"));
    EXPECT_TRUE(w->station().Reconnect_tmr.isActive());
    EXPECT_FALSE(w->station().Poller.isActive());
    EXPECT_FALSE(w->bBeginCapture->isEnabled());
    // The old link is given up even though the new address did not answer.
    EXPECT_TRUE(WaitUntil([&] { return sim->observed().openConnections == 0; }));

    for (int attempt = 0; attempt < 2; ++attempt) {
        w->Reconnect_tmrTimer();
        EXPECT_TRUE(w->station().Reconnect_tmr.isActive());
    }
    // Still the one box from the switch: the retries made by the timer are silent.
    EXPECT_EQ(dialogs.boxes().size(), 1u);

    // Each retry reads the port field again, so correcting it is enough and Start Poller need not
    // be pressed.
    w->PortAddress->setText(QString::number(sim->port()));
    w->Reconnect_tmrTimer();
    EXPECT_TRUE(w->station().Poller.isActive());
    EXPECT_TRUE(WaitUntil([&] { return sim->observed().connections == 2; }));
}

TEST_F(RadioLinkTest, SwitchToNewHostMovesAWorkingLink)
{
    startPolling();
    // A second simulator on a port of its own, so that each end can be asked which link it holds.
    k4sim::Server second(LoopbackSimulator());
    second.start();
    w->PortAddress->setText(QString::number(second.port()));
    w->station().SwitchToNewHost();
    EXPECT_TRUE(w->station().Poller.isActive());
    EXPECT_EQ(peer->port(), second.port());
    EXPECT_TRUE(WaitUntil([&] { return sim->observed().openConnections == 0; }));
    // At least two and not exactly two, as polling may already have added queries to the connect
    // commands.
    EXPECT_TRUE(WaitUntil([&] { return second.observed().commands.size() >= 2; }));
}

TEST_F(RadioLinkTest, SendWhileTheLinkIsDownSendsNothing)
{
    // Sent once before any link exists and once after the peer has closed it. Neither may raise a
    // box or reach the simulator, so the list at the end holds only the connect commands.
    w->station().SendToRadio(ombrel::RadioQuery::Bar);
    startPolling();
    sim->closeAllConnections();
    ASSERT_TRUE(waitForPeerClosed());
    w->station().SendToRadio(ombrel::RadioQuery::Bar);
    EXPECT_TRUE(dialogs.boxes().empty());
    EXPECT_EQ(commands(), (std::vector<std::string>{"K41;", "fa;"}));
}

TEST_F(RadioLinkTest, HundredReconnectCyclesLeaveNoThreadOrSocketBehind)
{
    // Qt may start workers of its global thread pool for painting (each with
    // an event descriptor) and lets them idle for 30 s: they are not the
    // link's. Ending them before each count leaves only what the link holds.
    auto threadCount = [] {
        QThreadPool::globalInstance()->waitForDone(1000);
        return ombrel::test::CountProcEntries("/proc/self/task");
    };
    startPolling();
    // Counted with one link up, so the reader thread and socket of a healthy connection are part
    // of the baseline.
    const int threads = threadCount();
    const int descriptors = ombrel::test::CountProcEntries("/proc/self/fd");

    for (int cycle = 0; cycle < 100; ++cycle) {
        sim->closeAllConnections();
        ASSERT_TRUE(waitForPeerClosed()) << cycle;
        // Jumps the whole timeout at once. The tick adds another 1000 ms, which takes the silence
        // past the limit, where exactly the limit would not be enough.
        clock.advanceMs(NO_DATA_TIMEOUT_MS);
        tick();
        ASSERT_TRUE(w->station().Reconnect_tmr.isActive()) << cycle;
        // Must come before the retry: cleared later, it could drop the new link's commands and the
        // wait for two would fail.
        sim->clearObserved();
        w->Reconnect_tmrTimer();
        ASSERT_TRUE(w->station().Poller.isActive()) << cycle;
        // The simulator has taken the connection before it is closed again.
        ASSERT_TRUE(waitForCommands(2)) << cycle;
    }
    // The first link and 100 reconnections.
    EXPECT_EQ(peer->linkGeneration(), 101);
    // Threads and sockets may end a little after the last cycle, so the counts are polled until
    // they fall back to the baseline. The simulator runs in this process, so its side of each link
    // is counted too.
    EXPECT_TRUE(WaitUntil([&] {
        return threadCount() <= threads &&
               ombrel::test::CountProcEntries("/proc/self/fd") <= descriptors;
    })) << ombrel::test::CountProcEntries("/proc/self/task")
        << " threads (" << threads << " before), "
        << ombrel::test::CountProcEntries("/proc/self/fd") << " descriptors (" << descriptors
        << " before)";
}

} // namespace
