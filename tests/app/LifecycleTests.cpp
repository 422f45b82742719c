// The main window as created, its layout rules, and closing it.

#include "AppTestSupport.h"
#include "AppVersion.h"
#include "TGraphBox.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <cmath>
#include <functional>

using namespace apptest;
using ombrel::BoxKind;
using ombrel::FileVersion;

namespace {

using LifecycleTest = WindowFixture;

TEST_F(LifecycleTest, CaptionCarriesTheBuildVersion)
{
    // Checks the shape first, so an empty version cannot slip through the caption comparison
    // below. At least two numeric parts are needed: "1.0" matches, "1" does not.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d+(\\.\\d+)+$")).match(FileVersion()).hasMatch())
        << FileVersion().toStdString();
    EXPECT_EQ(w->windowTitle(),
              QStringLiteral("Ombrel, version ") + FileVersion() + QStringLiteral(", by Velmor"));
}

TEST_F(LifecycleTest, StartsIdleWithRedLampsAndOnlyTheIntegrationTimerRunning)
{
    for (const TLed* lamp : {w->OnLineLED, w->PollerLED, w->DataLED})
        EXPECT_EQ(lamp->color(), QColor(255, 0, 0));
    EXPECT_FALSE(w->station().Poller.isActive());
    EXPECT_EQ(w->station().Poller.interval(), 1000);
    // The integration timer ticks from creation, before there is a link or a capture. The other
    // two timers already hold their intervals but wait to be started.
    EXPECT_TRUE(w->station().UserTimer.isActive());
    EXPECT_EQ(w->station().UserTimer.interval(), 1000);
    EXPECT_FALSE(w->station().Reconnect_tmr.isActive());
    EXPECT_EQ(w->station().Reconnect_tmr.interval(), 10000);

    EXPECT_FALSE(w->bBeginCapture->isEnabled());
    EXPECT_FALSE(w->bEndCapture->isEnabled());
    EXPECT_FALSE(w->PortAddress->isEnabled());
    for (const QLabel* placeholder :
         {w->lAverage, w->lFileName, w->lWrittenData, w->lRunningAverage, w->lAverageCount,
          w->lAccumulatorTotal, w->lNextReset})
        EXPECT_TRUE(placeholder->text().isEmpty()) << placeholder->text().toStdString();

    EXPECT_EQ(w->SMeterBar->minimum(), 0);
    // 42 is also where the poller's tick clamps a larger bar reply: "SM57;" shows as 42.
    EXPECT_EQ(w->SMeterBar->maximum(), 42);
    EXPECT_EQ(w->seHowLong->minimum(), 2);
    EXPECT_EQ(w->seHowLong->maximum(), 3600);
    EXPECT_EQ(w->seHowLong->value(), 15);

    EXPECT_TRUE(w->MenuViewAverageLine->isChecked());
    EXPECT_FALSE(w->MenuViewDarkGraph->isChecked());
    EXPECT_EQ(w->MenuFileOpen->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_FALSE(peer->commanded());
    EXPECT_FALSE(peer->connectionUp());
    // From state 0 the first tick asks "sm;" and the second "smh;fa;".
    EXPECT_EQ(peer->pollState(), 0);
}

TEST_F(LifecycleTest, CannotShrinkBelowLayoutWidthNorGraphBelowItsMinimum)
{
    // Sizes are given for 96 dots per inch and grow with the screen's logical resolution: at 144
    // the scale is 1.5 and the graph's minimum of 200 becomes 300.
    const double scale = w->logicalDpiX() / 96.0;
    const int minGraph = static_cast<int>(std::lround(200 * scale));
    EXPECT_EQ(w->minimumWidth(), w->width());
    // Only the graph gives way when the window gets lower. A window 700 high with a graph of 350
    // and a minimum of 200 could shrink to 550.
    EXPECT_EQ(w->minimumHeight(), w->height() + minGraph - w->Graph_pbx->height());

    // Qt holds the request to the minimum size. The layout may follow only once events are
    // processed, hence the wait for the graph.
    w->resize(1, 1);
    ASSERT_TRUE(WaitUntil([&] { return w->Graph_pbx->height() == minGraph; }));
    EXPECT_EQ(w->width(), w->minimumWidth());
}

TEST_F(LifecycleTest, AnchoredControlsFollowTheWindowEdges)
{
    // These are copies taken before the resize, so they still hold the old positions afterwards.
    const QRect panel5 = w->Panel5->geometry();
    const QRect graph = w->Graph_pbx->geometry();
    const QRect whole = w->SpanAll_btn->geometry();
    const QRect newest = w->Newest_btn->geometry();
    const QRect clear = w->Clear_btn->geometry();
    const QRect quit = w->Quit_btn->geometry();
    const QRect panel1 = w->Panel1->geometry();

    w->resize(w->width() + 100, w->height() + 50);
    ASSERT_TRUE(WaitUntil([&] { return w->Graph_pbx->width() == graph.width() + 100; }));

    // translated() moves a control and keeps its size, while adjusted(0, 0, 100, 50) moves only
    // the right and bottom edges, so the graph alone stretches.
    EXPECT_EQ(w->Panel5->geometry(), panel5.translated(100, 0));
    EXPECT_EQ(w->Graph_pbx->geometry(), graph.adjusted(0, 0, 100, 50));
    EXPECT_EQ(w->SpanAll_btn->geometry(), whole.translated(0, 50));
    EXPECT_EQ(w->Newest_btn->geometry(), newest.translated(0, 50));
    EXPECT_EQ(w->Clear_btn->geometry(), clear.translated(100, 50));
    EXPECT_EQ(w->Quit_btn->geometry(), quit.translated(100, 50));
    EXPECT_EQ(w->Panel1->geometry(), panel1);
}

TEST_F(LifecycleTest, FocusGoesToTheHostBoxOnlyWhenItIsEmpty)
{
    // The fixture's window was shown with an address in the host box.
    w->activateWindow();
    // hasFocus() is false for any widget in an inactive window, so without this wait the next
    // check would pass whatever the focus rule did.
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == w.get(); }));
    EXPECT_FALSE(w->HostAddress->hasFocus());

    w = std::make_unique<Tfrm_framework>();
    // Emptied before show(), so that the window first appears with no address.
    w->HostAddress->clear();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == w.get(); }));
    EXPECT_TRUE(w->HostAddress->hasFocus());
}

// Every way of closing asks first; No leaves polling and the link alone.
struct CloseWay
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    // Takes the window as an argument because the cases are built before any fixture has created
    // one.
    std::function<void(Tfrm_framework&)> close;
};

class CloseQuestionTest : public WindowFixture, public ::testing::WithParamInterface<CloseWay>
{
};

TEST_P(CloseQuestionTest, NoChangesNothing)
{
    startPolling();
    // The answer has to be queued before closing, because the question is asked and answered
    // inside the close call.
    dialogs.expectConfirm(false);
    GetParam().close(*w);

    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Confirmation);
    EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("Are you sure you want to exit?"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->station().Poller.isActive());
    EXPECT_TRUE(peer->connectionUp());
    EXPECT_TRUE(peer->telnet().connected());
    // A refused close must not leave the shutdown flag set, since a later close would then skip
    // the question.
    EXPECT_FALSE(peer->closeRequested());
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, CloseQuestionTest,
    ::testing::Values(CloseWay{"CloseBox", [](Tfrm_framework& f) { f.close(); }},
                      CloseWay{"QuitButton", [](Tfrm_framework& f) { f.Quit_btn->click(); }},
                      CloseWay{"FileQuit", [](Tfrm_framework& f) { f.MenuFileQuit->trigger(); }}),
    [](const ::testing::TestParamInfo<CloseWay>& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, YesWhilePollingClosesTheLinkWithoutAnotherBox)
{
    startPolling();
    dialogs.expectConfirm(true);
    w->Quit_btn->click();

    EXPECT_EQ(dialogs.boxes().size(), 1u); // any other box fails the test by itself
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(peer->closeRequested());
    EXPECT_FALSE(w->station().Poller.isActive());
    EXPECT_FALSE(w->station().Reconnect_tmr.isActive());
    EXPECT_FALSE(peer->telnet().connected());
    EXPECT_EQ(w->OnLineLED->color(), QColor(255, 0, 0));
    EXPECT_EQ(w->DataLED->color(), QColor(0, 0, 255));
    // The simulator notices the closed socket in its own time, so its count is waited for, unlike
    // the window's own state above.
    EXPECT_TRUE(WaitUntil([&] { return sim->observed().openConnections == 0; }));
}

TEST_F(LifecycleTest, ClosingWhileWaitingToReconnectAttemptsNothing)
{
    startPolling();
    // A fatal failure inside the helper returns only from the helper; this wrapper ends the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(loseTheLink());
    // Counts connections ever accepted, not those open now, so even a brief reconnection would
    // show up below.
    const int connections = sim->observed().connections;

    dialogs.expectConfirm(true);
    w->close();

    EXPECT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_FALSE(w->station().Reconnect_tmr.isActive());
    EXPECT_FALSE(peer->telnet().connected());
    // Called directly because the timer is stopped and would no longer fire.
    w->Reconnect_tmrTimer(); // a tick that was already due does nothing either
    EXPECT_FALSE(peer->telnet().connected());
    EXPECT_EQ(sim->observed().connections, connections);
}

TEST_F(LifecycleTest, ShutdownWhenIdleShowsNoAlreadyStoppedBox)
{
    // Pressing Stop Poller in this same idle state does show the already-stopped box; the shutdown
    // path has to stay silent.
    w->ComsClose();
    EXPECT_TRUE(dialogs.boxes().empty());
    EXPECT_TRUE(peer->closeRequested());
    // The window then goes without asking the close question.
    w->close();
    EXPECT_TRUE(dialogs.boxes().empty());
    EXPECT_FALSE(w->isVisible());
}

} // namespace
