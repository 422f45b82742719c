// What the page is told: the snapshot of a station that polls the
// simulated radio, and the bound on the history a new page gets.

#include "LiveSnapshot.h"
#include "WebFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace webtest {
namespace {

class LiveSnapshotTest : public WebFixture
{
};

TEST_F(LiveSnapshotTest, TheSnapshotShowsWhatTheRadioSends)
{
    sim->setFixedReadingDbm(-87);
    sim->setFrequencyHz(7074000);
    serve(ombrel::WebPageMode::Network);
    station->bStartPollerClick();
    ASSERT_TRUE(WaitUntil([&] { return station->state().dBm == -87; }));
    const HttpAnswer answer = Exchange(port(), Get(port(), "/state.json?" + keyQuery()));
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.headers.value("content-type"), "application/json");
    const QJsonObject state =
        QJsonDocument::fromJson(answer.body).object().value("state").toObject();
    EXPECT_TRUE(state.value("dBm").isDouble());
    EXPECT_EQ(state.value("dBm").toInt(), -87);
    EXPECT_EQ(state.value("sUnits").toString(), "S7");
    EXPECT_EQ(state.value("frequencyHz").toDouble(), 7074000.0);
    EXPECT_EQ(state.value("link").toString(), "Receiving from the radio");
    EXPECT_TRUE(state.value("receiving").toBool());
    const QJsonArray lamps = state.value("lamps").toArray();
    ASSERT_EQ(lamps.size(), 3);
    EXPECT_EQ(lamps[0].toObject().value("words").toString(), "Connected");
    EXPECT_FALSE(state.value("capturing").toBool());

    // The radio goes away: the snapshot says so in words.
    sim->setRefuseConnections(true);
    sim->closeAllConnections();
    ASSERT_TRUE(WaitUntil([&] { return station->state().onLine == ombrel::Lamp::Red; }));
    const QJsonObject lost =
        QJsonDocument::fromJson(Exchange(port(), Get(port(), "/state.json?" + keyQuery())).body)
            .object()
            .value("state")
            .toObject();
    EXPECT_EQ(lost.value("link").toString(), "Link to the radio lost; trying again");
    EXPECT_FALSE(lost.value("receiving").toBool());
    EXPECT_EQ(lost.value("lamps").toArray()[0].toObject().value("words").toString(),
              "Not connected");
    station->bStopPollerClick();
}

TEST(LiveSnapshot, TheHistoryIsTheLastHourAndBounded)
{
    ombrel::TGraphSeries series;
    const ombrel::Timestamp now = 46000.5;
    // Five hours, one point every half second: more points in the last
    // hour than a page is ever sent.
    const int total = 5 * 3600 * 2;
    for (int i = total; i > 0; --i)
        series.Add(now - i * 0.5 / 86400.0, -100.0);
    const std::int32_t first = ombrel::FirstPointOfLastHour(series, now);
    EXPECT_EQ(series.Count() - first, ombrel::MAX_HISTORY_POINTS);
    EXPECT_EQ(ombrel::PointsToJson(series, first).size(), ombrel::MAX_HISTORY_POINTS);
    EXPECT_EQ(ombrel::PointsToJson(series, 0).size(), ombrel::MAX_HISTORY_POINTS);

    // Sparse points: exactly those of the last hour.
    ombrel::TGraphSeries sparse;
    for (int minute = 180; minute >= 0; minute -= 10)
        sparse.Add(now - minute / 1440.0, -90.0);
    const std::int32_t from = ombrel::FirstPointOfLastHour(sparse, now);
    EXPECT_EQ(sparse.Count() - from, 7); // 60, 50, ..., 0 minutes ago
}

TEST(LiveSnapshot, PointTimesAreUnixMilliseconds)
{
    EXPECT_EQ(ombrel::TimestampToUnixMs(25569.0), 0);
    EXPECT_EQ(ombrel::TimestampToUnixMs(ombrel::EncodeDateTime(2025, 1, 31, 12, 34, 56)),
              1738326896000);
}

} // namespace
} // namespace webtest
