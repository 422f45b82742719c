// The poller: Start and Stop Poller, the alternating queries, what each
// tick shows, and the no-data timeout.

#include "AppTestSupport.h"

#include "K4Telnet.h"
#include "Timestamp.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace apptest;
using ombrel::BoxKind;

namespace {

const QColor RED(255, 0, 0);
const QColor LIME(0, 255, 0);

using PollerTest = WindowFixture;

QString FromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

TEST_F(PollerTest, TicksAlternateQueriesAndShowEachReplyOnTheNextTick)
{
    clock.setUtc(ombrel::EncodeDateTime(2025, 1, 31, 14, 5, 8));
    startPolling();
    const QString smReply = FromStd(k4sim::FormatSM(k4sim::DbmToBar(-73)));

    tick(); // sm;
    EXPECT_EQ(w->Label6->text(), QStringLiteral("14:05:09"));
    // The tick flashes the lamp blue; a timer turns it lime again.
    EXPECT_EQ(w->PollerLED->color(), QColor(0, 0, 255));
    EXPECT_TRUE(WaitUntil([&] { return w->PollerLED->color() == LIME; }));
    ASSERT_TRUE(WaitUntil([&] { return peer->smReply() == smReply; }));

    tick(); // smh;fa; and the bar reading shown
    EXPECT_EQ(w->SMeterBar->value(), k4sim::DbmToBar(-73));
    EXPECT_EQ(w->SMeterBarCount->text(), QStringLiteral("-"));
    ASSERT_TRUE(WaitUntil([&] { return !peer->smhReply().isEmpty(); }));
    EXPECT_EQ(peer->smhReply(), FromStd(k4sim::FormatSMH(-73)));

    sim->setFixedReadingDbm(-100);
    tick(); // sm; and the high-resolution reading shown, once
    EXPECT_EQ(w->lReturnedData->text(), FromStd(k4sim::FormatSMH(-73)));
    EXPECT_EQ(w->SMeterBarCount->text(), QStringLiteral("S9 (-73 dBm)"));
    EXPECT_EQ(peer->newSmh(), QStringLiteral("-073"));
    EXPECT_TRUE(peer->smhReply().isEmpty());
    ASSERT_TRUE(WaitUntil(
        [&] { return peer->smReply() == FromStd(k4sim::FormatSM(k4sim::DbmToBar(-100))); }));

    tick(); // smh;fa; with no new high-resolution reply to show
    EXPECT_EQ(w->SMeterBar->value(), k4sim::DbmToBar(-100));
    EXPECT_EQ(w->lReturnedData->text(), FromStd(k4sim::FormatSMH(-73)));
    EXPECT_EQ(w->SMeterBarCount->text(), QStringLiteral("S9 (-73 dBm)"));
    ASSERT_TRUE(WaitUntil([&] { return !peer->smhReply().isEmpty(); }));

    tick();
    EXPECT_EQ(w->lReturnedData->text(), FromStd(k4sim::FormatSMH(-100)));
    EXPECT_EQ(w->SMeterBarCount->text(), QStringLiteral("S4 (-100 dBm)"));
    EXPECT_EQ(w->Label6->text(), QStringLiteral("14:05:13"));

    ASSERT_TRUE(waitForCommands(9));
    EXPECT_EQ(commands(), (std::vector<std::string>{"K41;", "fa;", "sm;", "smh;", "fa;", "sm;",
                                                    "smh;", "fa;", "sm;"}));
}

TEST_F(PollerTest, RepliesSplitIntoSingleBytesAreJoinedAgain)
{
    sim->setByteByByte(true);
    sim->setFixedReadingDbm(-53);
    startPolling();
    tick(); // sm;
    tick(); // smh;fa;
    ASSERT_TRUE(WaitUntil([&] { return !peer->smhReply().isEmpty(); }));
    ASSERT_TRUE(WaitUntil([&] { return peer->networkBuffer().isEmpty(); }));
    tick();
    EXPECT_EQ(w->SMeterBar->value(), k4sim::DbmToBar(-53));
    EXPECT_EQ(w->lReturnedData->text(), FromStd(k4sim::FormatSMH(-53)));
    EXPECT_EQ(w->SMeterBarCount->text(), QStringLiteral("S9+20 (-53 dBm)"));
    EXPECT_EQ(peer->frequencyHz(), 14074000);
}

TEST_F(PollerTest, AlternationCarriesOnAcrossAReconnection)
{
    startPolling();
    tick(); // sm;
    tick(); // smh;fa;
    sim->closeAllConnections();
    ASSERT_TRUE(waitForPeerClosed());
    // The ticks until the loss is noticed go on alternating, sending nothing.
    tickUntilReconnecting();
    ASSERT_EQ(peer->pollState(), 1); // not the value a fresh start would have
    sim->clearObserved();
    w->Reconnect_tmrTimer();
    ASSERT_TRUE(waitForCommands(2));
    tick();
    ASSERT_TRUE(waitForCommands(4));
    EXPECT_EQ(commands(), (std::vector<std::string>{"K41;", "fa;", "smh;", "fa;"}));
}

TEST_F(PollerTest, NoDataTimeoutFiresOnlyOnceMoreThan15SecondsHavePassed)
{
    sim->setSilent(true);
    startPolling();
    const std::uint64_t started = clock.tickCount();
    for (int second = 1; second <= 15; ++second) {
        tick();
        ASSERT_TRUE(w->station().Poller.isActive()) << second;
        ASSERT_FALSE(w->station().Reconnect_tmr.isActive()) << second;
    }
    ASSERT_EQ(clock.tickCount() - started, NO_DATA_TIMEOUT_MS);

    const qint32 pollState = peer->pollState();
    clock.advanceMs(1);
    w->PollerTimer();
    EXPECT_TRUE(w->station().Reconnect_tmr.isActive());
    EXPECT_FALSE(w->station().Poller.isActive());
    EXPECT_FALSE(peer->connectionUp());
    EXPECT_TRUE(peer->commanded());
    for (const TLed* lamp : {w->OnLineLED, w->PollerLED, w->DataLED})
        EXPECT_EQ(lamp->color(), RED);
    EXPECT_EQ(w->LastNetRequestLabel->text(), QStringLiteral("Link lost, reconnecting"));
    EXPECT_EQ(peer->pollState(), pollState); // the timeout tick queries nothing
    // The link is only marked lost; the reconnect tick takes the client down.
    EXPECT_TRUE(peer->telnet().connected());
}

TEST_F(PollerTest, FailedSendInsideATickStartsTheReconnectCycleAtOnce)
{
    startPolling();
    sim->closeAllConnections();
    // No Qt events are processed here: the status closure of the closed peer
    // must stay queued, so that the ticks still believe the link is up and
    // try to send.
    for (int i = 0; i < 1000 && sim->observed().openConnections != 0; ++i)
        QThread::msleep(2);
    ASSERT_EQ(sim->observed().openConnections, 0);
    for (int i = 0; i < 10 && !w->station().Reconnect_tmr.isActive(); ++i) {
        tick();
        QThread::msleep(20); // time for the peer's reset to come back
    }
    ASSERT_TRUE(w->station().Reconnect_tmr.isActive());
    EXPECT_FALSE(w->station().Poller.isActive());
    EXPECT_FALSE(peer->connectionUp());
    // The tick was using the client, so it was left connected ...
    EXPECT_TRUE(peer->telnet().connected());
    // ... and the reconnect tick takes it down and connects again.
    sim->clearObserved();
    w->Reconnect_tmrTimer();
    EXPECT_TRUE(w->station().Poller.isActive());
    EXPECT_TRUE(waitForCommands(2));
}

TEST_F(PollerTest, StartWhilePollingShowsTheAlreadyRunningBox)
{
    startPolling();
    dialogs.expect(BoxKind::Information);
    w->bStartPollerClick();
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].text,
              QStringLiteral("The S-Meter background poller engine is already running!\r\rPlease "
                             "click \"Stop Poller\" before attempting to initiate a new "
                             "connection link."));
    EXPECT_EQ(sim->observed().connections, 1);
    EXPECT_TRUE(w->station().Poller.isActive());
}

const QString ALREADY_STOPPED =
    QStringLiteral("The S-Meter background poller engine is already stopped!\r\rThere is no "
                   "active tracking pipeline context running to disconnect.");

// Stop Poller in each state it can be pressed in.
enum class StopFrom
{
    Idle,
    Polling,
    WaitingToReconnect,
    AlreadyStopped
};

struct StopCase
{
    const char* name;
    StopFrom state;
    bool shutdown;       // run by the shutdown rather than pressed by the user
    bool alreadyStopped; // the already-stopped box is shown
    const char* label;   // the status label afterwards, or nullptr for any
};

class StopPollerTest : public WindowFixture, public ::testing::WithParamInterface<StopCase>
{
protected:
    void reach(StopFrom state)
    {
        switch (state) {
        case StopFrom::Idle:
            break;
        case StopFrom::Polling:
            startPolling();
            break;
        case StopFrom::WaitingToReconnect:
            // After a failed attempt the client is down too.
            startPolling();
            sim->setRefuseConnections(true);
            ASSERT_NO_FATAL_FAILURE(loseTheLink());
            w->Reconnect_tmrTimer();
            ASSERT_FALSE(peer->telnet().connected());
            break;
        case StopFrom::AlreadyStopped:
            startPolling();
            w->bStopPollerClick();
            break;
        }
    }
};

TEST_P(StopPollerTest, EndsWhateverRuns)
{
    const StopCase& c = GetParam();
    reach(c.state);
    const int connections = sim->observed().connections;
    if (c.alreadyStopped)
        dialogs.expect(BoxKind::Information);

    if (c.shutdown)
        w->ComsClose();
    else
        w->bStopPoller->click();

    if (c.alreadyStopped) {
        ASSERT_EQ(dialogs.boxes().size(), 1u);
        EXPECT_EQ(dialogs.boxes()[0].text, ALREADY_STOPPED);
    } else {
        EXPECT_TRUE(dialogs.boxes().empty());
    }
    EXPECT_FALSE(w->station().Poller.isActive());
    EXPECT_FALSE(w->station().Reconnect_tmr.isActive());
    EXPECT_FALSE(peer->commanded());
    EXPECT_FALSE(peer->telnet().connected());
    EXPECT_FALSE(w->bBeginCapture->isEnabled());
    EXPECT_FALSE(w->bEndCapture->isEnabled());
    if (c.label) {
        EXPECT_EQ(w->LastNetRequestLabel->text(), QString::fromUtf8(c.label));
    }

    // Nothing comes back by itself.
    w->Reconnect_tmrTimer();
    EXPECT_EQ(sim->observed().connections, connections);
    EXPECT_TRUE(WaitUntil([&] { return sim->observed().openConnections == 0; }));
}

INSTANTIATE_TEST_SUITE_P(
    States, StopPollerTest,
    ::testing::Values(
        StopCase{"Polling", StopFrom::Polling, false, false, "Disconnected."},
        StopCase{"WaitingToReconnect", StopFrom::WaitingToReconnect, false, false, "Stopped"},
        StopCase{"Idle", StopFrom::Idle, false, true, "Unknown"},
        StopCase{"PressedTwice", StopFrom::AlreadyStopped, false, true, "Disconnected."},
        StopCase{"ShutdownWhilePolling", StopFrom::Polling, true, false, nullptr},
        StopCase{"ShutdownWhileWaiting", StopFrom::WaitingToReconnect, true, false, "Stopped"},
        StopCase{"ShutdownWhenIdle", StopFrom::Idle, true, false, "Unknown"}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST_F(PollerTest, StopWhilePollingPaintsThePollerLampRed)
{
    startPolling();
    tick();
    ASSERT_TRUE(WaitUntil([&] { return w->PollerLED->color() == LIME; }));
    w->bStopPollerClick();
    EXPECT_EQ(w->PollerLED->color(), RED);
    EXPECT_TRUE(w->lReturnedData->text().isEmpty());
}

TEST_F(PollerTest, StopDuringAFlashLeavesTheLampRed)
{
    startPolling();
    tick();
    ASSERT_TRUE(w->PollerLED->flashing());
    w->bStopPollerClick();
    // The flash's end must not paint over the red of the stopped poller.
    WaitUntil([] { return false; }, std::chrono::milliseconds(60));
    EXPECT_EQ(w->PollerLED->color(), RED);
}

// What one tick makes of the replies received before it, starting from a
// bar at 5 and the S-unit text of -100 dBm.
struct ReplyCase
{
    const char* received;
    int bar;
    const char* sUnits;
    const char* raw;
    const char* newSmh;
};

class TickDisplayTest : public WindowFixture, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(TickDisplayTest, ShowsWhatTheRepliesSay)
{
    peer->raiseData("SM05;SMH-100;");
    w->PollerTimer();
    ASSERT_EQ(w->SMeterBar->value(), 5);
    ASSERT_EQ(w->SMeterBarCount->text(), QStringLiteral("S4 (-100 dBm)"));

    const ReplyCase& c = GetParam();
    peer->raiseData(c.received);
    w->PollerTimer();
    EXPECT_EQ(w->SMeterBar->value(), c.bar);
    EXPECT_EQ(w->SMeterBarCount->text(), QString::fromUtf8(c.sUnits));
    EXPECT_EQ(w->lReturnedData->text(), QString::fromUtf8(c.raw));
    EXPECT_EQ(peer->newSmh(), QString::fromUtf8(c.newSmh));

    // Each high-resolution reply is used once; the bar reading stays.
    w->lReturnedData->setText(QStringLiteral("seen"));
    w->PollerTimer();
    EXPECT_EQ(w->lReturnedData->text(), QStringLiteral("seen"));
    EXPECT_EQ(w->SMeterBar->value(), c.bar);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, TickDisplayTest,
    ::testing::Values(
        ReplyCase{"SM57;", 42, "S4 (-100 dBm)", "SMH-100;", "-100"},
        ReplyCase{"SM-3;", 0, "S4 (-100 dBm)", "SMH-100;", "-100"},
        ReplyCase{"SM12;", 12, "S4 (-100 dBm)", "SMH-100;", "-100"},
        ReplyCase{"SM;", 5, "S4 (-100 dBm)", "SMH-100;", "-100"},
        ReplyCase{"SMxy;", 5, "S4 (-100 dBm)", "SMH-100;", "-100"},
        ReplyCase{"SM1", 5, "S4 (-100 dBm)", "SMH-100;", "-100"},
        ReplyCase{"SMH-097;", 5, "S5 (-97 dBm)", "SMH-097;", "-097"},
        ReplyCase{"SMH-;", 5, "S4 (-100 dBm)", "SMH-;", "-"},
        ReplyCase{"SMH--5;", 5, "S4 (-100 dBm)", "SMH--5;", "--5"},
        ReplyCase{"SMH\xc3\xbf-90;", 5, "S6 (-90 dBm)", "SMH\xef\xbf\xbd\xef\xbf\xbd-90;", "-90"},
        ReplyCase{"SMH;", 5, "S4 (-100 dBm)", "SMH-100;", "-100"},
        // Replies that came without their ";" run into the next
        // one; only what follows its last mnemonic is its value.
        ReplyCase{"SM17SMH-073FA00014074000SM17SMH-095;", 5, "S5 (-95 dBm)",
                  "SM17SMH-073FA00014074000SM17SMH-095;", "-095"},
        ReplyCase{"SM17SM17SM09;", 9, "S4 (-100 dBm)", "SMH-100;", "-100"},
        ReplyCase{"xSMH-83;", 5, "S7 (-83 dBm)", "xSMH-83;", "-83"},
        ReplyCase{"SMH-073FA00014074000SM17;", 17, "S4 (-100 dBm)", "SMH-100;", "-100"}));

} // namespace
