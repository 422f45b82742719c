// The desktop notices on a bus of the test's own, to a notification
// service that is a real peer there, and with no service at all.

#include "DesktopNotifier.h"
#include "PrivateBus.h"
#include "StationFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using alertstest::PrivateBus;
using alertstest::RecordingNotificationServer;
using ombrel::DesktopNotifier;
using ombrel::LinkNotice;
using stationtest::WaitUntil;

namespace {

const LinkNotice LOST{LinkNotice::Kind::Lost, QStringLiteral("Radio link lost"),
                      QStringLiteral("No readings reach the capture a.csv.")};
const LinkNotice BACK{LinkNotice::Kind::Back, QStringLiteral("Radio link back"),
                      QStringLiteral("Readings reach the capture a.csv again after a gap of "
                                     "0:02:05 (h:mm:ss).")};

class NotifierTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString(); }

    PrivateBus bus;
};

TEST_F(NotifierTest, LossAndReturnReachTheServiceAndTheReturnReplacesTheLoss)
{
    RecordingNotificationServer server(bus.connect(QStringLiteral("server")));
    ASSERT_TRUE(server.registered());
    DesktopNotifier notifier(bus.connect(QStringLiteral("client")));

    notifier.notify(LOST);
    ASSERT_TRUE(WaitUntil([&] { return notifier.delivered() == 1; }));
    notifier.notify(BACK);
    ASSERT_TRUE(WaitUntil([&] { return notifier.delivered() == 2; }));
    EXPECT_EQ(notifier.failed(), 0);

    ASSERT_EQ(server.calls().size(), 2u);
    const alertstest::NotifyCall& lost = server.calls()[0];
    EXPECT_EQ(lost.appName, QStringLiteral("Ombrel"));
    EXPECT_EQ(lost.appIcon, QStringLiteral("ombrel"));
    EXPECT_EQ(lost.replacesId, 0u);
    EXPECT_EQ(lost.summary, LOST.summary);
    EXPECT_EQ(lost.body, LOST.body);
    EXPECT_TRUE(lost.actions.isEmpty());
    EXPECT_EQ(lost.expireTimeout, -1);
    // A lost link is critical: it stays until the user has seen it.
    EXPECT_EQ(lost.hints.value(QStringLiteral("urgency")).value<uchar>(), 2);
    EXPECT_EQ(lost.hints.value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("org.velmor.ombrel"));

    const alertstest::NotifyCall& back = server.calls()[1];
    EXPECT_EQ(back.replacesId, server.ids()[0]);
    EXPECT_EQ(back.summary, BACK.summary);
    EXPECT_EQ(back.body, BACK.body);
    EXPECT_EQ(back.hints.value(QStringLiteral("urgency")).value<uchar>(), 1);

    // The next loss is a notice of its own, not a replacement.
    notifier.notify(LOST);
    ASSERT_TRUE(WaitUntil([&] { return notifier.delivered() == 3; }));
    EXPECT_EQ(server.calls()[2].replacesId, 0u);
}

TEST_F(NotifierTest, WithoutAServiceTheCallFailsLaterAndNothingWaitsForIt)
{
    DesktopNotifier notifier(bus.connect(QStringLiteral("client")));
    QSignalSpy finished(&notifier, &DesktopNotifier::finished);
    notifier.notify(LOST);
    // Nothing is decided inside the call: the answer comes through the loop.
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(notifier.failed(), 1);
    EXPECT_EQ(notifier.delivered(), 0);

    // A service that comes later is used at once.
    RecordingNotificationServer server(bus.connect(QStringLiteral("server")));
    ASSERT_TRUE(server.registered());
    notifier.notify(BACK);
    ASSERT_TRUE(WaitUntil([&] { return notifier.delivered() == 1; }));
    EXPECT_EQ(server.calls().size(), 1u);
}

TEST(Notifier, WithoutABusEveryNoticeFailsQuietly)
{
    DesktopNotifier notifier(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/ombrel-bus"), QStringLiteral("nowhere")));
    QSignalSpy finished(&notifier, &DesktopNotifier::finished);
    notifier.notify(LOST);
    notifier.notify(BACK);
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(notifier.failed(), 2);
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

} // namespace
