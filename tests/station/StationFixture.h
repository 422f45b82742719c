#pragma once
// A station without any window, talking to a simulated radio on a loopback
// port. Its timers do not run: tests call the handlers at the moments they
// choose, and a ManualClock says what time it is. Prompts are recorded and
// answered from a script; capture files go to a temporary folder.

#include "Clock.h"
#include "K4Sim.h"
#include "RecordingPrompts.h"
#include "Station.h"
#include "StationTestPeer.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace stationtest {

using ombrel::test::WaitUntil;

k4sim::Options LoopbackSimulator();

class StationFixture : public ::testing::Test
{
protected:
    StationFixture();
    ~StationFixture() override;

    // Start Poller against the simulator; returns once the link is up and
    // the simulator has seen the connect commands.
    void startPolling();
    // One poller tick, one second after the last.
    void tick();
    // Ticks, a second apart, until the reconnect cycle runs (at most 20).
    void tickUntilReconnecting();
    bool waitForCommands(std::size_t count);
    std::vector<std::string> commands() const { return sim->observed().commands; }
    const ombrel::StationState& state() const { return station->state(); }

    QTemporaryDir captureDir;
    RecordingPrompts prompts;
    ombrel::ManualClock clock;
    ombrel::ScopedClock scopedClock{clock};
    std::unique_ptr<k4sim::Server> sim;
    std::unique_ptr<ombrel::Station> station;
    std::unique_ptr<StationTestPeer> peer;
    // Every state the station published, in order.
    std::vector<ombrel::StationState> published;
};

} // namespace stationtest
