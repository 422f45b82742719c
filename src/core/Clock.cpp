#include "Clock.h"

#include <array>
#include <ctime>

namespace ombrel {

namespace {
const Clock* g_override = nullptr;

const SystemClock& systemClock()
{
    static const SystemClock clock;
    return clock;
}
} // namespace

Timestamp WallFieldsToTimestamp(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(),
                          t.msec());
}

Timestamp LocalWallTimeToUtc(const QDateTime& localWallTime, const QTimeZone& zone)
{
    // Read the wall fields as if they were UTC, then find the offset o for
    // which the instant wall - o really shows that wall time in the zone.
    const QDateTime wallAsUtc(localWallTime.date(), localWallTime.time(), QTimeZone::utc());
    const qint64 wallSecs = wallAsUtc.toSecsSinceEpoch();

    std::array<int, 4> candidates{};
    int count = 0;
    auto addCandidate = [&](int offset) {
        for (int i = 0; i < count; ++i)
            if (candidates[i] == offset)
                return;
        if (count < static_cast<int>(candidates.size()))
            candidates[count++] = offset;
    };
    for (qint64 probe : {wallSecs - 86400, wallSecs, wallSecs + 86400})
        addCandidate(zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(probe, QTimeZone::utc())));

    int chosen = 0;
    bool found = false;
    for (int i = 0; i < count; ++i) {
        const int offset = candidates[i];
        const QDateTime instant = QDateTime::fromSecsSinceEpoch(wallSecs - offset, QTimeZone::utc());
        if (zone.offsetFromUtc(instant) != offset)
            continue;
        // Two valid readings: the repeated hour. Standard time wins.
        if (!found || offset == zone.standardTimeOffset(instant)) {
            chosen = offset;
            found = true;
        }
    }
    if (!found) {
        // A wall time inside the spring-forward gap: the offset in force a
        // day before, which is the one just before the jump.
        chosen = candidates[0];
    }
    return WallFieldsToTimestamp(localWallTime) - static_cast<double>(chosen) / SECS_PER_DAY;
}

Timestamp SystemClock::nowUtc() const
{
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return LocalWallTimeToUtc(QDateTime::currentDateTime(), zone);
}

std::uint64_t SystemClock::tickCount() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

const Clock& CurrentClock()
{
    return g_override ? *g_override : systemClock();
}

ScopedClock::ScopedClock(const Clock& clock) : m_previous(g_override)
{
    g_override = &clock;
}

ScopedClock::~ScopedClock()
{
    g_override = m_previous;
}

Timestamp NowUTC()
{
    return CurrentClock().nowUtc();
}

std::uint64_t TickCount()
{
    return CurrentClock().tickCount();
}

} // namespace ombrel
