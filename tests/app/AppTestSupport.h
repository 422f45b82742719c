#pragma once
// Shared pieces of the main window's tests: a window wired to a simulated
// radio on a loopback port, a stepped clock, scripted message boxes, and a
// bounded wait that lets closures from the reader thread arrive.

#include "Clock.h"
#include "FrameworkTestPeer.h"
#include "K4Sim.h"
#include "K4Telnet.h"
#include "LoopbackPorts.h"
#include "ScriptedDialogs.h"
#include "Tarnwick_U.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using ombrel::NO_DATA_TIMEOUT_MS;

class Tfrm_Manual;

namespace apptest {

using ombrel::test::WaitUntil;

using ombrel::test::RefusingPort;

// A main window talking to a simulator on 127.0.0.1. Timer handlers are not
// run by the timers here: tests call them at the moments they choose, and
// the ManualClock says what time it is. Capture files go to a temporary
// folder of the test's own.
class WindowFixture : public ::testing::Test
{
protected:
    WindowFixture();
    ~WindowFixture() override;

    // Replaces the window by a fresh one (for tests that set it up first).
    void makeWindow();
    // Start Poller against the simulator; returns once the link is up and
    // the simulator has seen the connect commands.
    void startPolling();
    // One poller tick, one second after the last.
    void tick();
    // Waits until the simulator has seen this many commands.
    bool waitForCommands(std::size_t count);
    // Waits until the link-lost state of a closed peer is shown.
    bool waitForPeerClosed();
    // Drives the no-data timeout: ticks until the reconnect cycle starts.
    void tickUntilReconnecting();
    // The simulator closes the link; returns once the reconnect cycle runs.
    void loseTheLink();

    std::vector<std::string> commands() const { return sim->observed().commands; }

    QTemporaryDir captureDir;
    ombrel::test::ScriptedDialogs dialogs;
    ombrel::ManualClock clock;
    ombrel::ScopedClock scopedClock{clock};
    std::unique_ptr<k4sim::Server> sim;
    std::unique_ptr<Tfrm_framework> w;
    std::unique_ptr<FrameworkTestPeer> peer;
};

k4sim::Options LoopbackSimulator();

// Writes a one-paragraph help document into the folder and opens it in the
// document window; that window, or null when either step failed.
Tfrm_Manual* ShowSmallHelpDocument(const QTemporaryDir& folder);

} // namespace apptest
