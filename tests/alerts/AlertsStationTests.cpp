// The alerts watching a real station: the simulator on a loopback port goes
// silent during a capture and comes back, and the notices arrive at a
// notification service on the test's own bus, the gap measured by the
// test's clock. The capture file meanwhile is what it would be without
// them: one row per period, the periods without readings empty.

#include "AlertsView.h"
#include "DesktopNotifier.h"
#include "PrivateBus.h"
#include "StationFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QWidget>

using alertstest::PrivateBus;
using alertstest::RecordingNotificationServer;
using stationtest::WaitUntil;

namespace {

class AlertsStationTest : public stationtest::StationFixture
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
        server =
            std::make_unique<RecordingNotificationServer>(bus.connect(QStringLiteral("server")));
        ASSERT_TRUE(server->registered());
        view = std::make_unique<ombrel::AlertsView>(
            *station,
            std::make_unique<ombrel::DesktopNotifier>(bus.connect(QStringLiteral("client"))),
            window, [this] { ++quits; });
    }

    // One poller tick whose query has been answered.
    void tickAnswered()
    {
        const quint64 flashes = state().dataFlashes;
        const std::size_t sent = commands().size();
        tick();
        ASSERT_TRUE(waitForCommands(sent + 1));
        ASSERT_TRUE(WaitUntil([&] { return state().dataFlashes > flashes; }));
    }
    QString closePeriod()
    {
        station->UserTimerTimer();
        return state().writtenRow;
    }
    std::size_t notices() const { return server->calls().size(); }

    PrivateBus bus;
    std::unique_ptr<RecordingNotificationServer> server;
    QWidget window;
    std::unique_ptr<ombrel::AlertsView> view;
    int quits = 0;
};

TEST_F(AlertsStationTest, ASilentRadioDuringACaptureIsToldAndItsReturnWithTheGap)
{
    startPolling();
    ASSERT_TRUE(WaitUntil([&] { return peer->frequencyHz() == 14074000; }));
    station->bBeginCaptureClick(QString(), 2);
    ASSERT_TRUE(state().capturing);
    const QString fileName = state().fileName;
    std::vector<QString> rows;
    // The second query asks for the high-resolution reading, the third
    // tick takes it.
    for (int i = 0; i < 3; ++i)
        tickAnswered();
    rows.push_back(closePeriod());

    sim->setSilent(true);
    const std::uint64_t lastData = peer->lastDataTick();
    // Up to the station's limit the link counts as up, and nothing is told.
    clock.setTick(lastData + ombrel::NO_DATA_TIMEOUT_MS);
    station->PollerTimer();
    clock.setTick(lastData + ombrel::NO_DATA_TIMEOUT_MS + 1);
    station->PollerTimer();
    ASSERT_TRUE(state().reconnecting);
    ASSERT_TRUE(WaitUntil([&] { return notices() == 1; }));
    EXPECT_EQ(server->calls()[0].summary, QStringLiteral("Radio link lost"));
    EXPECT_TRUE(server->calls()[0].body.contains(fileName));
    EXPECT_TRUE(view->alerts().lost());

    clock.advanceMs(2000);
    rows.push_back(closePeriod());
    // The radio takes the connection but says nothing: that is no return,
    // and the second timeout is no second loss.
    clock.setTick(lastData + 40000);
    station->Reconnect_tmrTimer();
    ASSERT_TRUE(station->Poller.isActive());
    ASSERT_TRUE(WaitUntil([&] { return sim->observed().connections == 2; }));
    clock.setTick(lastData + 40000 + ombrel::NO_DATA_TIMEOUT_MS + 1);
    station->PollerTimer();
    ASSERT_TRUE(state().reconnecting);
    clock.advanceMs(2000);
    rows.push_back(closePeriod());

    // The radio is back: its first reading ends the gap.
    sim->setSilent(false);
    const quint64 flashes = state().dataFlashes;
    clock.setTick(lastData + 125000);
    station->Reconnect_tmrTimer();
    ASSERT_TRUE(WaitUntil([&] { return state().dataFlashes > flashes; }));
    ASSERT_TRUE(WaitUntil([&] { return notices() == 2; }));
    EXPECT_EQ(server->calls()[1].summary, QStringLiteral("Radio link back"));
    EXPECT_EQ(server->calls()[1].body,
              QStringLiteral("Readings reach the capture %1 again after a gap of 0:02:05 "
                             "(h:mm:ss).")
                  .arg(fileName));
    EXPECT_EQ(server->calls()[1].replacesId, server->ids()[0]);
    EXPECT_FALSE(view->alerts().lost());
    EXPECT_EQ(view->notifier().failed(), 0);

    for (int i = 0; i < 3; ++i)
        tickAnswered();
    clock.advanceMs(2000);
    rows.push_back(closePeriod());
    station->bEndCaptureClick();
    EXPECT_EQ(notices(), 2u);

    // One row per period, nothing for the gap but its empty periods.
    QFile file(captureDir.filePath(fileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), 1 + static_cast<qsizetype>(rows.size()));
    const QRegularExpression withReading(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d,\\d\\d:\\d\\d:\\d\\d,-\\d+,-\\d+\\.\\d$"));
    // Both fields of a period without readings are empty.
    const QRegularExpression empty(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d,\\d\\d:\\d\\d:\\d\\d,,$"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(lines[static_cast<qsizetype>(i) + 1], rows[i]);
        const bool inGap = i == 1 || i == 2;
        EXPECT_TRUE((inGap ? empty : withReading).match(rows[i]).hasMatch())
            << i << ": " << rows[i].toStdString();
    }
}

TEST_F(AlertsStationTest, ALostLinkWithoutACaptureIsNotToldAndNoTrayIsNoFault)
{
    startPolling();
    ASSERT_TRUE(WaitUntil([&] { return peer->frequencyHz() == 14074000; }));
    sim->setRefuseConnections(true);
    sim->closeAllConnections();
    tickUntilReconnecting();
    EXPECT_FALSE(view->alerts().lost());
    // Where the desktop has no tray, none is made and the notices still go.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        EXPECT_EQ(view->tray(), nullptr);
        EXPECT_EQ(view->quitAction(), nullptr);
    }
    // Whatever the loop still delivers, nothing was told.
    sim->setRefuseConnections(false);
    station->Reconnect_tmrTimer();
    ASSERT_TRUE(waitForCommands(2));
    EXPECT_EQ(notices(), 0u);
    EXPECT_EQ(view->notifier().delivered() + view->notifier().failed(), 0);
}

TEST_F(AlertsStationTest, TheTrayFollowsTheStationAndQuitsThroughTheWindow)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has no tray";
    ASSERT_NE(view->tray(), nullptr);
    EXPECT_EQ(view->tray()->toolTip(), QStringLiteral("Ombrel: not polling"));
    startPolling();
    EXPECT_EQ(view->tray()->toolTip(), QStringLiteral("Ombrel: polling the radio"));
    view->quitAction()->trigger();
    EXPECT_EQ(quits, 1);
    view->showAction()->trigger();
    EXPECT_TRUE(window.isVisible());
}

} // namespace
