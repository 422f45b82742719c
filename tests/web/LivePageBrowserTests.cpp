// The page in a real browser: Debian's chromium, headless, against the
// server and a station polling the simulated radio, all on loopback. The
// page is read through the browser's DevTools protocol as a user would read
// it: the texts on screen.

#include "ChromiumDriver.h"
#include "WebFixture.h"

namespace webtest {
namespace {

const QString DBM = QStringLiteral("document.getElementById('dbm').textContent");
const QString LINK = QStringLiteral("document.getElementById('link').textContent");
const QString FRESHNESS = QStringLiteral("document.getElementById('freshness').textContent");

class LivePageBrowserTest : public WebFixture
{
protected:
    void SetUp() override
    {
        if (ChromiumDriver::Executable().isEmpty())
            GTEST_SKIP() << "Debian's chromium is not installed";
    }

    void startPolling(int dbm)
    {
        sim->setFixedReadingDbm(dbm);
        station->bStartPollerClick();
        ASSERT_TRUE(WaitUntil([&] { return station->state().dBm == dbm; }));
    }

    QString address(const QByteArray& query = QByteArray()) const
    {
        return QStringLiteral("http://127.0.0.1:%1/").arg(port()) +
               (query.isEmpty() ? QString() : QStringLiteral("?") + QString::fromLatin1(query));
    }
};

TEST_F(LivePageBrowserTest, ThePageFollowsTheRadioTheLinkAndTheProgram)
{
    serve(ombrel::WebPageMode::ThisComputer);
    startPolling(-87);
    ChromiumDriver browser;
    QString error;
    ASSERT_TRUE(browser.start(address(), error)) << error.toStdString();

    // The reading the simulator sends, live.
    EXPECT_EQ(browser.waitForText(DBM, QStringLiteral("-87")), "-87");
    EXPECT_EQ(browser.waitForText(QStringLiteral("document.getElementById('sunits').textContent"),
                                  QStringLiteral("S7")),
              "S7");
    EXPECT_EQ(browser.waitForText(LINK, QStringLiteral("Receiving from the radio")),
              "Receiving from the radio");
    EXPECT_TRUE(browser.waitFor(FRESHNESS, [](const QString& v) { return v.startsWith("Live"); })
                    .startsWith("Live"));
    EXPECT_EQ(browser.evaluate(QStringLiteral("document.getElementById('frequency').textContent")),
              QStringLiteral("14.074000 MHz"));

    // It updates.
    sim->setFixedReadingDbm(-61);
    EXPECT_EQ(browser.waitForText(DBM, QStringLiteral("-61")), "-61");

    // The radio goes away: the page says the link is lost.
    sim->setRefuseConnections(true);
    sim->closeAllConnections();
    EXPECT_EQ(browser.waitForText(LINK, QStringLiteral("Link to the radio lost; trying again")),
              "Link to the radio lost; trying again");
    EXPECT_EQ(browser.evaluate(
                  QStringLiteral("document.getElementById('lamps').children[0].textContent")),
              QStringLiteral("Network status: Not connected"));

    // It comes back at the station's next reconnect.
    sim->setRefuseConnections(false);
    sim->setFixedReadingDbm(-70);
    station->Reconnect_tmrTimer();
    EXPECT_EQ(browser.waitForText(LINK, QStringLiteral("Receiving from the radio")),
              "Receiving from the radio");
    EXPECT_EQ(browser.waitForText(DBM, QStringLiteral("-70")), "-70");

    // The program stops serving: the page says it is no longer up to date,
    // and catches up by itself once the program serves again.
    const quint16 was = port();
    server->apply(ombrel::WebPageChoice{});
    EXPECT_TRUE(
        browser.waitFor(FRESHNESS, [](const QString& v) { return v.startsWith("Not up to date"); })
            .startsWith("Not up to date"));
    ombrel::WebPageChoice again;
    again.mode = ombrel::WebPageMode::ThisComputer;
    again.port = was;
    ASSERT_EQ(server->apply(again), QString());
    EXPECT_TRUE(browser.waitFor(FRESHNESS, [](const QString& v) { return v.startsWith("Live"); })
                    .startsWith("Live"));
    station->bStopPollerClick();
}

TEST_F(LivePageBrowserTest, OtherDevicesSeeThePageOnlyWithTheKey)
{
    serve(ombrel::WebPageMode::Network);
    startPolling(-99);
    {
        ChromiumDriver browser;
        QString error;
        ASSERT_TRUE(browser.start(address(keyQuery()), error)) << error.toStdString();
        // The page passes its key on to its push channel.
        EXPECT_EQ(browser.waitForText(DBM, QStringLiteral("-99")), "-99");
        EXPECT_TRUE(
            browser.waitFor(FRESHNESS, [](const QString& v) { return v.startsWith("Live"); })
                .startsWith("Live"));
    }
    ChromiumDriver browser;
    QString error;
    ASSERT_TRUE(browser.start(address("key=wrong"), error)) << error.toStdString();
    // A refusal has no content: nothing of the page is there.
    EXPECT_EQ(browser.waitForText(QStringLiteral("String(document.getElementById('dbm'))"),
                                  QStringLiteral("null"), 10),
              "null");
    EXPECT_EQ(server->pageCount(), 0);
    station->bStopPollerClick();
}

} // namespace
} // namespace webtest
