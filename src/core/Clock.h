#pragma once
// The program's one source of time: the UTC wall clock (NowUTC) and the
// monotonic millisecond tick count. Both go through a replaceable Clock so
// tests can step time instead of sleeping. The clock is read on the
// user-interface thread; the override is meant to be installed by a test
// before the code under test runs.

#include "Timestamp.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdint>

namespace ombrel {

class Clock
{
public:
    virtual ~Clock() = default;
    virtual Timestamp nowUtc() const = 0;
    // Milliseconds since an arbitrary fixed start, never going backwards.
    virtual std::uint64_t tickCount() const = 0;
};

// The operating system's clocks.
class SystemClock final : public Clock
{
public:
    Timestamp nowUtc() const override;
    std::uint64_t tickCount() const override;
};

// A clock that moves only when told to.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(Timestamp utc = 45658.5, std::uint64_t tick = 1'000'000)
        : m_utc(utc), m_tick(tick)
    {
    }
    Timestamp nowUtc() const override { return m_utc; }
    std::uint64_t tickCount() const override { return m_tick; }

    void setUtc(Timestamp utc) { m_utc = utc; }
    void setTick(std::uint64_t tick) { m_tick = tick; }
    // Moves both clocks forward together.
    void advanceMs(std::uint64_t ms)
    {
        m_tick += ms;
        m_utc += static_cast<double>(ms) / static_cast<double>(MSECS_PER_DAY);
    }

private:
    Timestamp m_utc;
    std::uint64_t m_tick;
};

// The clock in use; the system clock unless a ScopedClock is alive.
const Clock& CurrentClock();

// Installs a clock for its lifetime (tests).
class ScopedClock
{
public:
    explicit ScopedClock(const Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const Clock* m_previous;
};

// The current UTC time of the clock in use.
Timestamp NowUTC();
// The current millisecond tick count of the clock in use.
std::uint64_t TickCount();

// Local wall time (date and time fields only) to UTC: the wall time minus the
// zone's offset from UTC in effect at that wall time, daylight saving
// included. A wall time that occurs twice (the repeated hour when daylight
// saving ends) is taken as standard time; one that does not occur (skipped
// in spring) uses the offset in force just before the jump.
Timestamp LocalWallTimeToUtc(const QDateTime& localWallTime, const QTimeZone& zone);

// A QDateTime's date and time fields as a Timestamp, ignoring its zone.
Timestamp WallFieldsToTimestamp(const QDateTime& dt);

} // namespace ombrel
