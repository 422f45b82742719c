// The station's link without any window: the connect, the published state,
// the no-data timeout, the reconnect every 10 s, a failed send and the
// switch to a new host, against the simulator over real TCP.

#include "StationFixture.h"

#include "K4Telnet.h"

#include <algorithm>

using namespace stationtest;
using ombrel::Lamp;

namespace {

const QString CONNECT_FAILED =
    QStringLiteral("K4 communications failed, possible problems are:\r"
                   "\r"
                   "1.  The radio may be off.\r"
                   "2.  Your network may be misconfigured.\r"
                   "3.  The IP address may be wrong.\r"
                   "4.  The port may be wrong, normally use port 9200.\r"
                   "\r"
                   "Tap MENU on your K4, and scroll to \"IP Address\", to get the radios IP "
                   "address.");

class StationLinkTest : public StationFixture
{
protected:
    // Waits until the closed peer is shown, as the reader reports it.
    bool waitForPeerClosed()
    {
        return WaitUntil([&] {
            return state().lastRequest == QStringLiteral("Disconnected.") && !peer->connectionUp();
        });
    }
};

} // namespace

TEST_F(StationLinkTest, StartPollerConnectsAndPublishesTheLink)
{
    startPolling();
    EXPECT_EQ(commands(), (std::vector<std::string>{"K41;", "fa;"}));
    EXPECT_TRUE(state().polling);
    EXPECT_EQ(state().onLine, Lamp::Lime);
    EXPECT_EQ(state().lastRequest, QStringLiteral("Connected."));
    EXPECT_EQ(state().lastHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(state().lastPort, QString::number(sim->port()));
    EXPECT_TRUE(state().canBeginCapture);
    EXPECT_FALSE(state().canEndCapture);
    // What a view last received is what the station holds.
    ASSERT_FALSE(published.empty());
    EXPECT_EQ(published.back(), state());

    // Two ticks: the bar query, then the high-resolution one; the readings
    // come through the source into the state.
    tick();
    ASSERT_TRUE(waitForCommands(3));
    ASSERT_TRUE(WaitUntil([&] { return !peer->smReply().isEmpty(); }));
    tick();
    ASSERT_TRUE(waitForCommands(5));
    EXPECT_EQ(commands()[2], "sm;");
    EXPECT_EQ(commands()[3], "smh;");
    ASSERT_TRUE(WaitUntil([&] { return !peer->smhReply().isEmpty(); }));
    tick();
    EXPECT_EQ(state().rawReply, QStringLiteral("SMH-073;"));
    EXPECT_EQ(state().sUnits, QStringLiteral("S9 (-73 dBm)"));
    ASSERT_TRUE(state().bar.has_value());
    EXPECT_EQ(state().frequencyHz, peer->frequencyHz());
    EXPECT_GT(state().dataFlashes, 0u);
    EXPECT_GT(state().pollerFlashes, 0u);
    EXPECT_EQ(state().poller, Lamp::Lime);
    EXPECT_EQ(state().data, Lamp::Lime);
    EXPECT_TRUE(prompts.prompts().empty());
}

TEST_F(StationLinkTest, NoDataForFifteenSecondsStartsTheReconnectCycle)
{
    startPolling();
    ASSERT_TRUE(WaitUntil([&] { return peer->frequencyHz() != 0; }));
    sim->setSilent(true);
    const std::uint64_t lastData = peer->lastDataTick();
    // Up to the limit itself the link still counts as up.
    clock.setTick(lastData + ombrel::NO_DATA_TIMEOUT_MS);
    station->PollerTimer();
    EXPECT_TRUE(station->Poller.isActive());
    EXPECT_FALSE(station->Reconnect_tmr.isActive());

    clock.advanceMs(1);
    station->PollerTimer();
    EXPECT_FALSE(station->Poller.isActive());
    EXPECT_TRUE(station->Reconnect_tmr.isActive());
    EXPECT_EQ(station->Reconnect_tmr.interval(), 10000);
    EXPECT_TRUE(peer->commanded());
    EXPECT_FALSE(peer->connectionUp());
    EXPECT_EQ(state().lastRequest, QStringLiteral("Link lost, reconnecting"));
    for (Lamp lamp : {state().onLine, state().poller, state().data})
        EXPECT_EQ(lamp, Lamp::Red);
    EXPECT_FALSE(state().canBeginCapture);
    EXPECT_TRUE(state().reconnecting);
    // Only marked lost: the reconnect tick takes the source's link down.
    EXPECT_TRUE(peer->k4().isOpen());

    sim->setSilent(false);
    sim->clearObserved();
    const qint32 generation = peer->linkGeneration();
    station->Reconnect_tmrTimer();
    EXPECT_TRUE(station->Poller.isActive());
    EXPECT_FALSE(station->Reconnect_tmr.isActive());
    EXPECT_EQ(peer->linkGeneration(), generation + 1);
    // The new link starts with the connect commands (a query of the old
    // one may still be seen after the clear).
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<std::string> seen = commands();
        return std::find(seen.begin(), seen.end(), "K41;") != seen.end();
    }));
    EXPECT_EQ(state().onLine, Lamp::Lime);
    EXPECT_TRUE(prompts.prompts().empty());
}

TEST_F(StationLinkTest, PeerClosingIsShownAndTheLinkComesBackWhenTheRadioDoes)
{
    startPolling();
    sim->setRefuseConnections(true);
    sim->closeAllConnections();
    ASSERT_TRUE(waitForPeerClosed());
    EXPECT_EQ(state().onLine, Lamp::Red);
    EXPECT_EQ(state().data, Lamp::Red);
    // The poller has not noticed: only the no-data timeout starts the cycle.
    EXPECT_TRUE(station->Poller.isActive());
    tickUntilReconnecting();

    // While the radio refuses, every reconnect tick retries quietly.
    for (int attempt = 0; attempt < 3; ++attempt) {
        station->Reconnect_tmrTimer();
        EXPECT_FALSE(station->Poller.isActive());
        EXPECT_TRUE(station->Reconnect_tmr.isActive());
        EXPECT_EQ(state().lastRequest, QStringLiteral("Link lost, retry every 10 s"));
    }
    EXPECT_TRUE(prompts.prompts().empty());

    sim->setRefuseConnections(false);
    sim->clearObserved();
    station->Reconnect_tmrTimer();
    EXPECT_TRUE(station->Poller.isActive());
    EXPECT_TRUE(peer->connectionUp());
    EXPECT_TRUE(waitForCommands(2));
}

TEST_F(StationLinkTest, AFailedSendInsideATickStartsTheReconnectCycleAtOnce)
{
    startPolling();
    sim->resetAllConnections();
    // No events are processed: the reader's notice stays queued, so the
    // tick still believes the link is up and tries to send.
    for (int i = 0; i < 1000 && sim->observed().openConnections != 0; ++i)
        QThread::msleep(2);
    ASSERT_EQ(sim->observed().openConnections, 0);
    int ticks = 0;
    for (; ticks < 10 && !station->Reconnect_tmr.isActive(); ++ticks) {
        tick();
        QThread::msleep(20); // time for the peer's reset to come back
    }
    ASSERT_TRUE(station->Reconnect_tmr.isActive());
    // Long before the no-data timeout could have fired.
    EXPECT_LT(ticks * 1000u, ombrel::NO_DATA_TIMEOUT_MS);
    EXPECT_FALSE(station->Poller.isActive());
    EXPECT_FALSE(peer->connectionUp());
    // A failed send leaves the stopped poller's lamp red: no flash after it.
    EXPECT_EQ(state().poller, Lamp::Red);
    EXPECT_EQ(state().lastRequest, QStringLiteral("Link lost, reconnecting"));
    // The tick was using the source, so it was left open for the reconnect
    // tick to close.
    EXPECT_TRUE(peer->k4().isOpen());
    sim->clearObserved();
    station->Reconnect_tmrTimer();
    EXPECT_TRUE(station->Poller.isActive());
    EXPECT_TRUE(waitForCommands(2));
}

TEST_F(StationLinkTest, SwitchToNewHostMovesAWorkingLink)
{
    startPolling();
    k4sim::Server second(LoopbackSimulator());
    second.start();
    station->setPortText(QString::number(second.port()));
    station->HostChanged();
    EXPECT_TRUE(station->Poller.isActive());
    EXPECT_EQ(peer->port(), second.port());
    EXPECT_EQ(peer->k4().telnet().port(), second.port());
    EXPECT_TRUE(WaitUntil([&] { return sim->observed().openConnections == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return second.observed().commands.size() >= 2; }));
    EXPECT_EQ(second.observed().commands[0], "K41;");
    EXPECT_TRUE(prompts.prompts().empty());
}

TEST_F(StationLinkTest, SwitchToAHostThatRefusesWarnsOnceThenRetriesQuietly)
{
    startPolling();
    k4sim::Options refusing = LoopbackSimulator();
    refusing.refuseConnections = true;
    k4sim::Server second(refusing);
    second.start();
    station->setPortText(QString::number(second.port()));
    prompts.expect(PromptKind::Warning);
    station->SwitchToNewHost();
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text, CONNECT_FAILED);
    EXPECT_FALSE(station->Poller.isActive());
    EXPECT_TRUE(station->Reconnect_tmr.isActive());
    EXPECT_EQ(state().lastRequest, QStringLiteral("Link lost, retry every 10 s"));
    station->Reconnect_tmrTimer();
    EXPECT_EQ(prompts.prompts().size(), 1u);
    EXPECT_TRUE(station->Reconnect_tmr.isActive());
}

TEST_F(StationLinkTest, HostChangedWithoutPollingDoesNotConnect)
{
    station->HostChanged();
    EXPECT_FALSE(peer->k4().isOpen());
    EXPECT_EQ(sim->observed().connections, 0);
}

TEST_F(StationLinkTest, StopPollerEndsTheLinkAndTheCycle)
{
    startPolling();
    sim->closeAllConnections();
    ASSERT_TRUE(waitForPeerClosed());
    tickUntilReconnecting();
    station->bStopPollerClick();
    EXPECT_FALSE(station->Reconnect_tmr.isActive());
    EXPECT_FALSE(station->Poller.isActive());
    EXPECT_FALSE(peer->commanded());
    EXPECT_FALSE(peer->k4().isOpen());
    EXPECT_EQ(state().poller, Lamp::Red);
    EXPECT_TRUE(prompts.prompts().empty());

    // Nothing left to stop: the user is told so.
    prompts.expect(PromptKind::Information);
    station->bStopPollerClick();
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_TRUE(prompts.prompts()[0].text.startsWith(
        QStringLiteral("The S-Meter background poller engine is already stopped!")));
}

struct BadHostCase
{
    const char* name;
    void (*act)(ombrel::Station&);
    const char* message;
};

class StationBadHostTest : public StationFixture, public ::testing::WithParamInterface<BadHostCase>
{
};

TEST_P(StationBadHostTest, IsRefusedWithItsMessageAndNoConnection)
{
    station->setHostText(QStringLiteral("300.1.1.1"));
    prompts.expect(PromptKind::BadHost);
    GetParam().act(*station);
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text, QString::fromUtf8(GetParam().message));
    EXPECT_FALSE(peer->k4().isOpen());
    EXPECT_FALSE(station->Poller.isActive());
    EXPECT_EQ(sim->observed().connections, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, StationBadHostTest,
    ::testing::Values(BadHostCase{"StartPoller", [](ombrel::Station& s) { s.bStartPollerClick(); },
                                  "You must enter a valid IP address in the host window."},
                      BadHostCase{"Connect", [](ombrel::Station& s) { s.ConnectToRadio(false); },
                                  "Connect To Radio: You must enter a valid IP address"},
                      BadHostCase{"BeginCapture",
                                  [](ombrel::Station& s) { s.bBeginCaptureClick(QString(), 15); },
                                  "You must enter a valid IP address."}),
    [](const ::testing::TestParamInfo<BadHostCase>& info) { return std::string(info.param.name); });
