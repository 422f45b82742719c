#pragma once
// What the live page shows, as the JSON text the server sends: the
// station's state in words and numbers, and graph points as pairs of UTC
// milliseconds since 1970 and the period's average in dBm. Reads the
// station's plain values only; knows nothing of sockets.

#include "GraphSeries.h"
#include "StationState.h"
#include "Timestamp.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

namespace ombrel {

// The history a page gets when it connects: the last hour, and never more
// than this many points, so that a long capture costs a new page no more
// than a short one.
inline constexpr qint64 HISTORY_MS = 3600 * 1000;
inline constexpr std::int32_t MAX_HISTORY_POINTS = 3600;

qint64 TimestampToUnixMs(Timestamp time);

// The link's state in one phrase, from the three lamps and the poller.
QString LinkSummary(const StationState& state);

QJsonObject StateToJson(const StationState& state);

// The points of series from index `from` on, at most the last `maxPoints`.
QJsonArray PointsToJson(const TGraphSeries& series, std::int32_t from,
                        std::int32_t maxPoints = MAX_HISTORY_POINTS);

// The index of the first point of the last hour before now; the scan
// stops after MAX_HISTORY_POINTS points.
std::int32_t FirstPointOfLastHour(const TGraphSeries& series, Timestamp now);

// One message: {"type", "now", "state", "points", "reset"}.
QByteArray SnapshotMessage(const char* type, const StationState& state, const QJsonArray& points,
                           bool reset, Timestamp now);

} // namespace ombrel
