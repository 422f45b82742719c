// The Hamlib link against real peers: Debian's rigctld with Hamlib's Dummy
// rig on loopback, reached through Hamlib's network model as any rigctld
// is; rigctl reading the same daemon; a daemon killed, started again and
// hung; a serial rig on a pseudo-terminal that never answers.

#include "HamlibLink.h"
#include "HamlibModels.h"
#include "LoopbackPorts.h"
#include "RigPeers.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <thread>

namespace ombrel {
namespace {

using test::Rigctl;
using test::Rigctld;
using test::WaitUntil;
using test::Watchdog;

// What the link raised, in order, and on which thread.
struct EventLog
{
    QStringList names;
    bool offThread = false;

    HamlibLink::Events events()
    {
        const std::thread::id owner = std::this_thread::get_id();
        auto note = [this, owner](const QString& name) {
            if (std::this_thread::get_id() != owner)
                offThread = true;
            names.append(name);
        };
        HamlibLink::Events events;
        events.connected = [note] { note(QStringLiteral("connected")); };
        events.status = [note](const QString& text) { note(QStringLiteral("status:") + text); };
        events.dataArrived = [note] { note(QStringLiteral("data")); };
        events.lost = [note] { note(QStringLiteral("lost")); };
        return events;
    }
    qsizetype count(const QString& name) const { return names.count(name); }
    bool hasStatusContaining(const QString& part) const
    {
        return std::any_of(names.begin(), names.end(), [&](const QString& name) {
            return name.startsWith(u"status:") && name.contains(part);
        });
    }
};

HamlibRig NetworkRig(const QString& address)
{
    return HamlibRig{HAMLIB_MODEL_NET_RIGCTL, address, 0};
}

class HamlibLinkTest : public testing::Test
{
protected:
    EventLog log;
    HamlibLink link;

    void SetUp() override { link.setEvents(log.events()); }

    // One reading asked for and waited for.
    std::optional<HamlibReading> readOnce()
    {
        const qsizetype before = log.count(QStringLiteral("data"));
        link.requestReading();
        if (!WaitUntil([&] { return log.count(QStringLiteral("data")) > before; }))
            return std::nullopt;
        return link.takeNewReading();
    }
};

TEST_F(HamlibLinkTest, OpenReadAndCloseRaiseTheLinkEventsInOrderOnThisThread)
{
    Rigctld daemon({QStringLiteral("-C"), QStringLiteral("static_data=1")});
    ASSERT_NE(daemon.port(), 0);

    link.open(NetworkRig(daemon.address()));
    EXPECT_TRUE(link.isOpen());
    ASSERT_TRUE(readOnce());
    link.close();

    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(log.names, QStringList({
                             QStringLiteral("status:Connecting to Hamlib NET rigctl on ") +
                                 daemon.address() + u'.',
                             QStringLiteral("status:Connected."),
                             QStringLiteral("connected"),
                             QStringLiteral("data"),
                             QStringLiteral("status:Disconnecting."),
                             QStringLiteral("lost"),
                             QStringLiteral("status:Disconnected."),
                         }));
    EXPECT_FALSE(log.offThread);
    EXPECT_TRUE(link.workerIdle());
    link.close(); // nothing open: nothing raised
    EXPECT_EQ(log.names.size(), 7);
}

struct Band
{
    const char* frequency; // as rigctl sets it
    qint64 hz;
    qint32 s9Dbm;
};

class HamlibReadingsTest : public HamlibLinkTest, public testing::WithParamInterface<Band>
{
};

// The Dummy rig's static data gives one strength for every frequency;
// the frequency and the band's S9 reference are what vary.
TEST_P(HamlibReadingsTest, ReadingsAreWhatRigctlReadsFromTheSameDaemon)
{
    Rigctld daemon({QStringLiteral("-C"), QStringLiteral("static_data=1")});
    ASSERT_NE(daemon.port(), 0);
    ASSERT_TRUE(Rigctl(daemon.address(), {QStringLiteral("F"), GetParam().frequency}));
    const QStringList expected =
        Rigctl(daemon.address(),
               {QStringLiteral("l"), QStringLiteral("STRENGTH"), QStringLiteral("f")})
            .value_or(QStringList());
    ASSERT_EQ(expected.size(), 2);
    const qint32 strength = expected[0].toInt();
    ASSERT_EQ(expected[1].toLongLong(), GetParam().hz);

    link.open(NetworkRig(daemon.address()));
    const std::optional<HamlibReading> reading = readOnce();

    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->strengthDb, strength);
    EXPECT_EQ(reading->frequencyHz, GetParam().hz);
    EXPECT_EQ(link.frequencyHz(), GetParam().hz);
    EXPECT_EQ(reading->dbm(), strength + GetParam().s9Dbm);
    EXPECT_EQ(reading->bar(), StrengthToBar(strength));
    EXPECT_EQ(reading->rawText(), QStringLiteral("STRENGTH %1 dB, %2 MHz")
                                      .arg(strength)
                                      .arg(QString::number(GetParam().hz / 1e6, 'f', 6)));
    // Taken once; kept as the last reading.
    EXPECT_FALSE(link.takeNewReading());
    ASSERT_TRUE(link.lastReading());
    EXPECT_EQ(*link.lastReading(), *reading);
}

INSTANTIATE_TEST_SUITE_P(Bands, HamlibReadingsTest,
                         testing::Values(Band{"14074000", 14'074'000, -73},
                                         Band{"29999999", 29'999'999, -73},
                                         Band{"30000000", 30'000'000, -93},
                                         Band{"145000000", 145'000'000, -93}));

// Without static data the Dummy's meter wanders; each reading lies within
// what rigctl reads just before and just after it.
TEST_F(HamlibLinkTest, AWanderingMeterIsReadAsRigctlReadsIt)
{
    Rigctld daemon;
    ASSERT_NE(daemon.port(), 0);
    link.open(NetworkRig(daemon.address()));
    const QStringList asks{QStringLiteral("l"), QStringLiteral("STRENGTH"),
                           QStringLiteral("l"), QStringLiteral("STRENGTH"),
                           QStringLiteral("l"), QStringLiteral("STRENGTH")};
    for (int round = 0; round < 3; ++round) {
        const QStringList before = Rigctl(daemon.address(), asks).value_or(QStringList());
        const std::optional<HamlibReading> reading = readOnce();
        const QStringList after = Rigctl(daemon.address(), asks).value_or(QStringList());
        ASSERT_EQ(before.size(), 3);
        ASSERT_EQ(after.size(), 3);
        ASSERT_TRUE(reading);
        std::vector<int> seen;
        for (const QString& line : before + after)
            seen.push_back(line.toInt());
        const auto [low, high] = std::minmax_element(seen.begin(), seen.end());
        // The Dummy adds a few dB of noise to every reading.
        EXPECT_GE(reading->strengthDb, *low - 4);
        EXPECT_LE(reading->strengthDb, *high + 4);
    }
}

TEST_F(HamlibLinkTest, ADaemonKilledMidPollIsLostAndOpensAgainOnceBack)
{
    Rigctld daemon({QStringLiteral("-C"), QStringLiteral("static_data=1")});
    ASSERT_NE(daemon.port(), 0);
    link.open(NetworkRig(daemon.address()));
    ASSERT_TRUE(readOnce());

    daemon.kill();
    link.requestReading();
    ASSERT_TRUE(WaitUntil([&] { return log.count(QStringLiteral("lost")) == 1; }));
    // What failed is said before the loss, and the link stays open (as a
    // peer that closed leaves the K4's) until it is closed.
    EXPECT_TRUE(log.hasStatusContaining(QStringLiteral("Hamlib NET rigctl on ") + daemon.address() +
                                        QStringLiteral(": IO error")));
    EXPECT_LT(log.names.lastIndexOf(QRegularExpression(QStringLiteral("^status:.*IO error"))),
              log.names.indexOf(QStringLiteral("lost")));
    EXPECT_TRUE(link.isOpen());
    link.close();
    EXPECT_TRUE(link.workerIdle());

    EXPECT_THROW(link.open(NetworkRig(daemon.address())), HamlibError);
    EXPECT_FALSE(link.isOpen());

    ASSERT_TRUE(daemon.restart());
    link.open(NetworkRig(daemon.address()));
    EXPECT_TRUE(link.isOpen());
    const std::optional<HamlibReading> reading = readOnce();
    ASSERT_TRUE(reading);
    EXPECT_GT(reading->frequencyHz, 0);
}

// A hung daemon keeps its connections open and answers nothing: every
// Hamlib call then waits for its port timeout.
TEST_F(HamlibLinkTest, CloseLetsGoOfAHungDaemonWithinItsBound)
{
    Rigctld daemon({QStringLiteral("-C"), QStringLiteral("static_data=1")});
    ASSERT_NE(daemon.port(), 0);
    link.open(NetworkRig(daemon.address()));
    ASSERT_TRUE(readOnce());

    daemon.stop();
    const quint64 callsBefore = link.workerCalls();
    link.requestReading();
    // The worker is inside a call that the daemon will not answer.
    ASSERT_TRUE(WaitUntil([&] { return link.workerCalls() > callsBefore; }));
    {
        Watchdog watchdog("close() on a hung daemon");
        link.close();
    }
    // close() waited for the worker, and the worker was back in time: the
    // port timeout is short enough for a stop to answer within a second.
    EXPECT_TRUE(link.workerIdle());
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(log.count(QStringLiteral("data")), 1) << log.names.join(u'|').toStdString();
}

TEST_F(HamlibLinkTest, OpeningAHungDaemonFailsAndLeavesNothingHeld)
{
    Rigctld daemon({QStringLiteral("-C"), QStringLiteral("static_data=1")});
    ASSERT_NE(daemon.port(), 0);
    daemon.stop();
    {
        Watchdog watchdog("open() on a hung daemon");
        EXPECT_THROW(link.open(NetworkRig(daemon.address())), HamlibError);
    }
    EXPECT_FALSE(link.isOpen());
    EXPECT_TRUE(
        log.hasStatusContaining(QStringLiteral("Hamlib NET rigctl on ") + daemon.address()));
    EXPECT_EQ(log.count(QStringLiteral("connected")), 0);
    EXPECT_TRUE(WaitUntil([&] { return link.workerIdle(); }));
}

TEST_F(HamlibLinkTest, ARigThatCannotBeUsedIsRefusedWithWhatFailed)
{
    const test::RefusingPort refusing;
    const QString refusingAddress = QStringLiteral("127.0.0.1:%1").arg(refusing.port());
    struct Case
    {
        HamlibRig rig;
        QString text;
        bool portTouched;
    } const cases[] = {
        // No strength in the model: refused before its port is opened.
        {{1014, QStringLiteral("/nonexistent/tty"), 4800},
         QStringLiteral("Yaesu FT-920 gives no signal strength through Hamlib."),
         false},
        {{2002, QStringLiteral("/dev/ttyS0"), 0},
         QStringLiteral("Kenwood TS-440S gives no signal strength through Hamlib."),
         false},
        {{999999, QStringLiteral("/dev/ttyS0"), 0},
         QStringLiteral("Hamlib knows no rig model 999999."),
         false},
        {NetworkRig(refusingAddress),
         QStringLiteral("Hamlib NET rigctl on ") + refusingAddress + QStringLiteral(": IO error"),
         true},
        // Unplugged.
        {{3073, QStringLiteral("/nonexistent/tty"), 19200},
         QStringLiteral("Icom IC-7300 on /nonexistent/tty: there is no such device"),
         false},
    };
    for (const Case& c : cases) {
        HamlibLink fresh;
        EventLog freshLog;
        fresh.setEvents(freshLog.events());
        try {
            fresh.open(c.rig);
            ADD_FAILURE() << "opened " << c.text.toStdString();
        } catch (const HamlibError& error) {
            EXPECT_EQ(QString::fromStdString(error.what()), c.text);
        }
        EXPECT_FALSE(fresh.isOpen());
        EXPECT_EQ(freshLog.names.size(), 2) << c.text.toStdString();
        EXPECT_EQ(freshLog.names.value(1), QStringLiteral("status:") + c.text);
        EXPECT_EQ(fresh.workerCalls() > 0, c.portTouched) << c.text.toStdString();
        EXPECT_TRUE(WaitUntil([&] { return fresh.workerIdle(); }));
    }
}

class SilentSerialRigTest : public HamlibLinkTest, public testing::WithParamInterface<qint32>
{
};

// A serial model on a port where nothing answers: Hamlib either refuses to
// open it or opens it and times out on every read. Either way nothing
// hangs, no reading is made up, and the rig is let go.
TEST_P(SilentSerialRigTest, IsRefusedOrTimesOutCleanly)
{
    test::SilentPty pty;
    const HamlibRig rig{GetParam(), pty.path(), 9600};
    const QString name = HamlibRigDescription(rig);
    bool opened = false;
    {
        Watchdog watchdog("open() on a silent serial port");
        try {
            link.open(rig);
            opened = true;
        } catch (const HamlibError& error) {
            EXPECT_TRUE(QString::fromStdString(error.what()).startsWith(name)) << error.what();
        }
    }
    if (opened) {
        link.requestReading();
        EXPECT_TRUE(
            WaitUntil([&] { return log.hasStatusContaining(QStringLiteral("timed out")); }));
        EXPECT_TRUE(log.hasStatusContaining(name + QStringLiteral(": Communication timed out")));
        Watchdog watchdog("close() on a silent serial port");
        link.close();
        EXPECT_TRUE(link.workerIdle());
    }
    EXPECT_EQ(log.count(QStringLiteral("data")), 0);
    EXPECT_FALSE(link.lastReading());
    EXPECT_TRUE(WaitUntil([&] { return link.workerIdle(); }));
}

INSTANTIATE_TEST_SUITE_P(Models, SilentSerialRigTest,
                         testing::Values(1020 /* Yaesu FT-817 */, 3073 /* Icom IC-7300 */,
                                         2014 /* Kenwood TS-2000 */));

} // namespace
} // namespace ombrel
