/*
 * Sets up a station wired to a simulated radio and steps it by hand. The simulator starts first,
 * because its port is known only then and goes into the station as text. Ticks move the clock and
 * call the poller handler directly; waits watch the simulator's command log grow.
 */
#include "StationFixture.h"

#include "K4Source.h"

#include <stdexcept>

namespace stationtest {

k4sim::Options LoopbackSimulator()
{
    k4sim::Options options;
    options.bindAddress = "127.0.0.1";
    // Port 0 lets the system pick a free port, so simulators can run side by side.
    options.port = 0;
    return options;
}

StationFixture::StationFixture() : sim(std::make_unique<k4sim::Server>(LoopbackSimulator()))
{
    if (!captureDir.isValid())
        throw std::runtime_error("cannot create a temporary capture folder");
    clock.setUtc(ombrel::EncodeDateTime(2025, 1, 31, 12, 34, 56));
    sim->setFixedReadingDbm(-73);
    sim->start();
    station = std::make_unique<ombrel::Station>(std::make_unique<ombrel::K4Source>(), prompts,
                                                QFile::encodeName(captureDir.path()));
    peer = std::make_unique<StationTestPeer>(*station);
    // The timers still start and stop, so isActive() stays meaningful, but their timeouts no
    // longer reach the station.
    for (QTimer* timer : {&station->Poller, &station->Reconnect_tmr, &station->UserTimer})
        QObject::disconnect(timer, &QTimer::timeout, station.get(), nullptr);
    QObject::connect(station.get(), &ombrel::Station::stateChanged,
                     [this](const ombrel::StationState& s) { published.push_back(s); });
    peer->setCaptureFolder(captureDir.path());
    station->setHostText(QStringLiteral("127.0.0.1"));
    station->setPortText(QString::number(sim->port()));
}

StationFixture::~StationFixture()
{
    // The peer holds a reference to the station, so it goes first.
    peer.reset();
    station.reset();
    sim.reset();
}

void StationFixture::startPolling()
{
    // Counted before the click, so earlier commands cannot satisfy the wait: with 3 seen, it waits
    // for 5.
    const std::size_t before = commands().size();
    station->bStartPollerClick();
    // A failed ASSERT leaves this helper, not the calling test.
    ASSERT_TRUE(peer->connectionUp());
    ASSERT_TRUE(station->Poller.isActive());
    // "K41;fa;" arrives as two commands.
    ASSERT_TRUE(waitForCommands(before + 2));
}

void StationFixture::tick()
{
    clock.advanceMs(1000);
    station->PollerTimer();
}

void StationFixture::tickUntilReconnecting()
{
    for (int i = 0; i < 20 && !station->Reconnect_tmr.isActive(); ++i)
        tick();
    ASSERT_TRUE(station->Reconnect_tmr.isActive());
}

bool StationFixture::waitForCommands(std::size_t count)
{
    return WaitUntil([&] { return commands().size() >= count; });
}

} // namespace stationtest
