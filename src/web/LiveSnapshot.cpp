/*
 * Turns the station's state and graph series into the compact JSON text sent to the pages. A
 * caller picks a start index, from FirstPointOfLastHour or one it remembered, gives it to
 * PointsToJson, and passes the resulting array to SnapshotMessage, which adds the state and the
 * time. Nothing is kept between calls, so the caller tracks which points were already sent.
 */
#include "LiveSnapshot.h"

#include "StationState.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace ombrel {

namespace {

// 1970-01-01 as a day number of Timestamp.
constexpr double UNIX_EPOCH_DAYS = 25569.0;

// Any colour other than Red counts as on.
QJsonObject LampJson(LampRole role, Lamp colour)
{
    return QJsonObject{{QStringLiteral("name"), LampName(role)},
                       {QStringLiteral("words"), LampWords(role, colour)},
                       {QStringLiteral("on"), colour != Lamp::Red}};
}

// "S9+10 (-63 dBm)" to "S9+10": the page shows the dBm on its own.
QString SUnitsOnly(const QString& text)
{
    const qsizetype bracket = text.indexOf(QLatin1String(" ("));
    return bracket < 0 ? text : text.first(bracket);
}

} // namespace

qint64 TimestampToUnixMs(Timestamp time)
{
    // A Timestamp counts days, so 25569.5 becomes 43200000. Rounded, not truncated: a fraction of
    // a day is seldom exact in a double and could lose a millisecond.
    return std::llround((time - UNIX_EPOCH_DAYS) * static_cast<double>(MSECS_PER_DAY));
}

QString LinkSummary(const StationState& state)
{
    // Polling on, link down: the station is bringing it back (after the
    // no-data timeout when the radio closed it).
    if (state.onLine == Lamp::Red)
        return state.reconnecting || state.polling
                   ? QStringLiteral("Link to the radio lost; trying again")
                   : QStringLiteral("Not connected to the radio");
    if (!state.polling)
        return QStringLiteral("Connected, not polling");
    if (state.data == Lamp::Red)
        return QStringLiteral("Connected, no data from the radio");
    return QStringLiteral("Receiving from the radio");
}

QJsonObject StateToJson(const StationState& state)
{
    QJsonObject json;
    // Without a reading the key stays, with the value null.
    json[QStringLiteral("dBm")] = state.dBm ? QJsonValue(*state.dBm) : QJsonValue();
    json[QStringLiteral("sUnits")] = SUnitsOnly(state.sUnits);
    json[QStringLiteral("bar")] = state.bar ? QJsonValue(*state.bar) : QJsonValue();
    json[QStringLiteral("barMax")] = 42;
    json[QStringLiteral("link")] = LinkSummary(state);
    json[QStringLiteral("lastRequest")] = state.lastRequest;
    // The same condition under which LinkSummary says "Receiving from the radio"; change both
    // together.
    json[QStringLiteral("receiving")] =
        state.onLine != Lamp::Red && state.polling && state.data != Lamp::Red;
    json[QStringLiteral("lamps")] =
        QJsonArray{LampJson(LampRole::Network, state.onLine),
                   LampJson(LampRole::Poller, state.poller), LampJson(LampRole::Data, state.data)};
    json[QStringLiteral("frequencyHz")] = static_cast<double>(state.frequencyHz);
    json[QStringLiteral("clock")] = state.clock;
    json[QStringLiteral("polling")] = state.polling;
    json[QStringLiteral("reconnecting")] = state.reconnecting;
    json[QStringLiteral("capturing")] = state.capturing;
    json[QStringLiteral("fileName")] = state.fileName;
    json[QStringLiteral("average")] = state.average;
    json[QStringLiteral("runningAverage")] = state.runningAverage;
    json[QStringLiteral("nextReset")] = state.nextReset;
    return json;
}

QJsonArray PointsToJson(const TGraphSeries& series, std::int32_t from, std::int32_t maxPoints)
{
    const std::int32_t count = series.Count();
    // With 5000 points and a maxPoints of 3600, a from of 0 becomes 1400, and one past the end
    // becomes 5000 and gives an empty array. maxPoints must not be negative, or the clamp's bounds
    // would cross.
    from = std::clamp(from, std::max(0, count - maxPoints), count);
    QJsonArray points;
    const Timestamp* times = series.Times();
    const double* values = series.Values();
    for (std::int32_t i = from; i < count; ++i) {
        // JSON has no NaN or infinity, so such a point is left out and the array may be shorter
        // than the range.
        if (!std::isfinite(values[i]) || !std::isfinite(times[i]))
            continue;
        // Two decimals keep the message short: -73.456 is sent as -73.46.
        points.append(QJsonArray{static_cast<double>(TimestampToUnixMs(times[i])),
                                 std::round(values[i] * 100.0) / 100.0});
    }
    return points;
}

std::int32_t FirstPointOfLastHour(const TGraphSeries& series, Timestamp now)
{
    const Timestamp start = now - static_cast<double>(HISTORY_MS) / MSECS_PER_DAY;
    const Timestamp* times = series.Times();
    std::int32_t first = series.Count();
    const std::int32_t stop = std::max(0, series.Count() - MAX_HISTORY_POINTS);
    // Walks back from the newest point and ends at the first one older than the hour, which relies
    // on times in ascending order. If no point is recent, the result is Count(), an empty range.
    while (first > stop && times[first - 1] >= start)
        --first;
    return first;
}

QByteArray SnapshotMessage(const char* type, const StationState& state, const QJsonArray& points,
                           bool reset, Timestamp now)
{
    const QJsonObject message{{QStringLiteral("type"), QLatin1String(type)},
                              {QStringLiteral("now"), static_cast<double>(TimestampToUnixMs(now))},
                              {QStringLiteral("state"), StateToJson(state)},
                              {QStringLiteral("points"), points},
                              {QStringLiteral("reset"), reset}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

} // namespace ombrel
