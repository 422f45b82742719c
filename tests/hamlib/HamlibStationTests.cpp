// The station reading a rig through Hamlib, without any window: Start
// Poller with no IP address, the readings shown and captured as rigctl
// reads them, a rigctld killed in the middle of a capture and started
// again, a hung rigctld that Stop Poller lets go of, and a refused model.
// The station's timers do not run: the test calls the handlers and a
// ManualClock says the time, while the rigctld is real.

#include "HamlibModels.h"
#include "HamlibSource.h"
#include "RecordingPrompts.h"
#include "RigPeers.h"
#include "Station.h"
#include "StationTestPeer.h"

#include "Clock.h"
#include "RadioProtocol.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace stationtest;
using ombrel::Lamp;
using ombrel::test::Rigctl;
using ombrel::test::Rigctld;
using ombrel::test::WaitUntil;
using ombrel::test::Watchdog;

class HamlibStationTest : public ::testing::Test
{
protected:
    HamlibStationTest()
    {
        clock.setUtc(ombrel::EncodeDateTime(2025, 1, 31, 12, 34, 56));
        auto source = std::make_unique<ombrel::HamlibSource>();
        hamlib = source.get();
        hamlib->setRig(ombrel::HamlibRig{ombrel::HAMLIB_MODEL_NET_RIGCTL, daemon.address(), 0});
        station = std::make_unique<ombrel::Station>(std::move(source), prompts,
                                                    QFile::encodeName(captureDir.path()));
        peer = std::make_unique<StationTestPeer>(*station);
        for (QTimer* timer : {&station->Poller, &station->Reconnect_tmr, &station->UserTimer})
            QObject::disconnect(timer, &QTimer::timeout, station.get(), nullptr);
        peer->setCaptureFolder(captureDir.path());
        // No address: a rig through Hamlib needs none.
        station->setHostText(QString());
    }
    ~HamlibStationTest() override
    {
        peer.reset();
        station.reset();
    }

    const ombrel::StationState& state() const { return station->state(); }

    // One poller tick a second after the last, and the reading it asked
    // for waited for; the tick after it shows it.
    void tickAndRead()
    {
        const quint64 before = state().dataFlashes;
        tick();
        // The hand-over from the worker runs in the event loop.
        ASSERT_TRUE(WaitUntil([&] { return state().dataFlashes > before; }));
    }
    void tick()
    {
        clock.advanceMs(1000);
        station->PollerTimer();
    }

    Rigctld daemon{{QStringLiteral("-C"), QStringLiteral("static_data=1")}};
    QTemporaryDir captureDir;
    RecordingPrompts prompts;
    ombrel::ManualClock clock;
    ombrel::ScopedClock scopedClock{clock};
    ombrel::HamlibSource* hamlib = nullptr;
    std::unique_ptr<ombrel::Station> station;
    std::unique_ptr<StationTestPeer> peer;
};

TEST_F(HamlibStationTest, StartPollerNeedsNoAddressAndShowsWhatRigctlReads)
{
    ASSERT_NE(daemon.port(), 0);
    ASSERT_TRUE(Rigctl(daemon.address(), {QStringLiteral("F"), QStringLiteral("14074000")}));
    const QStringList expected =
        Rigctl(daemon.address(), {QStringLiteral("l"), QStringLiteral("STRENGTH")})
            .value_or(QStringList());
    ASSERT_EQ(expected.size(), 1);
    const qint32 strength = expected[0].toInt();
    const qint32 dbm = strength - 73;

    station->bStartPollerClick();
    ASSERT_TRUE(station->Poller.isActive());
    EXPECT_EQ(state().onLine, Lamp::Lime);
    EXPECT_EQ(state().lastRequest, QStringLiteral("Connected."));
    tickAndRead();
    tick();

    EXPECT_EQ(state().rawReply, QStringLiteral("STRENGTH %1 dB, 14.074000 MHz").arg(strength));
    EXPECT_EQ(state().sUnits, ombrel::SUnitText(dbm));
    EXPECT_EQ(state().bar, ombrel::StrengthToBar(strength));
    EXPECT_EQ(state().frequencyHz, 14074000);
    EXPECT_EQ(peer->newSmh(), QString::number(dbm));
    EXPECT_TRUE(prompts.prompts().empty());
}

TEST_F(HamlibStationTest, ADaemonKilledMidCaptureIsLostAndTheRowsBeforeAndAfterAreWhole)
{
    ASSERT_NE(daemon.port(), 0);
    ASSERT_TRUE(Rigctl(daemon.address(), {QStringLiteral("F"), QStringLiteral("7100000")}));
    const qint32 dbm = Rigctl(daemon.address(), {QStringLiteral("l"), QStringLiteral("STRENGTH")})
                           .value_or(QStringList{QStringLiteral("0")})
                           .value(0)
                           .toInt() -
                       73;
    station->bStartPollerClick();
    tickAndRead();
    station->bBeginCaptureClick(QString(), 2);
    ASSERT_TRUE(peer->captureOpen());
    const QString fileName = state().fileName;
    EXPECT_EQ(fileName, QStringLiteral("20250131-123457Z-7Mhz.csv"));
    tickAndRead();
    tickAndRead();
    station->UserTimerTimer();
    const QString before = state().writtenRow;

    daemon.kill();
    tick();
    ASSERT_TRUE(WaitUntil([&] { return station->Reconnect_tmr.isActive(); }));
    EXPECT_EQ(state().onLine, Lamp::Red);
    EXPECT_EQ(state().data, Lamp::Red);
    EXPECT_EQ(state().poller, Lamp::Red);
    EXPECT_FALSE(state().polling);
    EXPECT_TRUE(peer->captureOpen());
    // The period of the loss holds what came before it; the next one, with
    // the link down all through, still writes its row, with empty fields.
    station->UserTimerTimer();
    const QString atLoss = state().writtenRow;
    station->UserTimerTimer();
    const QString during = state().writtenRow;

    // Not back yet: the attempt fails silently and the next comes 10 s on.
    station->Reconnect_tmrTimer();
    EXPECT_EQ(state().lastRequest, QStringLiteral("Link lost, retry every 10 s"));
    EXPECT_TRUE(station->Reconnect_tmr.isActive());

    ASSERT_TRUE(daemon.restart());
    // A daemon started afresh has the Dummy's own frequency, 145 MHz: the
    // level now counts from the VHF S9.
    const QStringList again =
        Rigctl(daemon.address(),
               {QStringLiteral("l"), QStringLiteral("STRENGTH"), QStringLiteral("f")})
            .value_or(QStringList());
    ASSERT_EQ(again.size(), 2);
    const qint32 dbmAfter = again[0].toInt() + (again[1].toLongLong() >= 30'000'000 ? -93 : -73);
    station->Reconnect_tmrTimer();
    ASSERT_TRUE(station->Poller.isActive());
    EXPECT_EQ(state().onLine, Lamp::Lime);
    tickAndRead();
    tickAndRead();
    tick();
    station->UserTimerTimer();
    const QString after = state().writtenRow;
    station->bEndCaptureClick();
    EXPECT_TRUE(prompts.prompts().empty());

    EXPECT_TRUE(before.endsWith(QStringLiteral(",%1,%1.0").arg(dbm))) << before.toStdString();
    EXPECT_TRUE(during.endsWith(QStringLiteral(",,"))) << during.toStdString();
    EXPECT_TRUE(after.endsWith(QStringLiteral(",%1,%1.0").arg(dbmAfter))) << after.toStdString();
    QFile file(captureDir.filePath(fileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // The header, four rows, and the end of the last line.
    ASSERT_EQ(lines.size(), 6) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.mid(1, 4), QStringList({before, atLoss, during, after}));
    EXPECT_TRUE(lines[5].isEmpty());
}

TEST_F(HamlibStationTest, StopPollerLetsGoOfAHungDaemon)
{
    ASSERT_NE(daemon.port(), 0);
    station->bStartPollerClick();
    tickAndRead();
    daemon.stop();
    const quint64 calls = hamlib->link().workerCalls();
    tick();
    ASSERT_TRUE(WaitUntil([&] { return hamlib->link().workerCalls() > calls; }));
    {
        Watchdog watchdog("Stop Poller on a hung rigctld");
        station->bStopPollerClick();
    }
    EXPECT_FALSE(station->Poller.isActive());
    EXPECT_FALSE(hamlib->isOpen());
    EXPECT_TRUE(hamlib->link().workerIdle());
}

TEST_F(HamlibStationTest, AModelWithoutStrengthIsRefusedAtStartPoller)
{
    hamlib->setRig(ombrel::HamlibRig{2002, QStringLiteral("/dev/ttyS0"), 0});
    prompts.expect(PromptKind::Warning);
    station->bStartPollerClick();
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text,
              QStringLiteral("Kenwood TS-440S gives no signal strength through Hamlib."));
    EXPECT_FALSE(station->Poller.isActive());
    EXPECT_FALSE(station->Reconnect_tmr.isActive());
    EXPECT_FALSE(peer->commanded());
}

} // namespace
