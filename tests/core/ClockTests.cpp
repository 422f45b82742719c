#include "Clock.h"

#include <gtest/gtest.h>

using namespace ombrel;

namespace {
QDateTime wall(int y, int m, int d, int h, int n, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, n, s));
}
} // namespace

TEST(Clock, LocalWallTimeToUtcFollowsTheOffsetInForce)
{
    const QTimeZone paris("Europe/Paris"); // UTC+1, daylight saving UTC+2
    ASSERT_TRUE(paris.isValid());
    struct Case
    {
        QDateTime local;
        QDateTime utc;
    } cases[] = {
        // Winter: one hour.
        {wall(2025, 1, 31, 13, 34, 56), wall(2025, 1, 31, 12, 34, 56)},
        // Summer: two hours.
        {wall(2025, 7, 1, 14, 0), wall(2025, 7, 1, 12, 0)},
        // The hour repeated on 26 October 2025 (02:00-03:00) counts as
        // standard time: one hour.
        {wall(2025, 10, 26, 2, 30), wall(2025, 10, 26, 1, 30)},
        // Just before and after the repeated hour.
        {wall(2025, 10, 26, 1, 59, 59), wall(2025, 10, 25, 23, 59, 59)},
        {wall(2025, 10, 26, 3, 0), wall(2025, 10, 26, 2, 0)},
        // Crossing midnight backwards into the previous day.
        {wall(2025, 3, 1, 0, 30), wall(2025, 2, 28, 23, 30)},
    };
    for (const Case& c : cases) {
        const Timestamp got = LocalWallTimeToUtc(c.local, paris);
        EXPECT_NEAR(got, WallFieldsToTimestamp(c.utc), 1e-9)
            << c.local.toString(Qt::ISODate).toStdString() << " -> "
            << FormatDateTime(u"yyyy-mm-dd hh:nn:ss", got).toStdString();
    }
}

TEST(Clock, ZonesWestOfGreenwichAddTheirOffset)
{
    const QTimeZone newYork("America/New_York");
    ASSERT_TRUE(newYork.isValid());
    EXPECT_NEAR(LocalWallTimeToUtc(wall(2025, 1, 31, 7, 0), newYork),
                WallFieldsToTimestamp(wall(2025, 1, 31, 12, 0)), 1e-9);
    // The repeated 01:00 hour of 2 November 2025 counts as standard (UTC-5).
    EXPECT_NEAR(LocalWallTimeToUtc(wall(2025, 11, 2, 1, 30), newYork),
                WallFieldsToTimestamp(wall(2025, 11, 2, 6, 30)), 1e-9);
}

TEST(Clock, ScopedClockReplacesAndRestoresTheClock)
{
    const Timestamp before = NowUTC();
    {
        ManualClock manual(45688.5, 5000);
        ScopedClock scope(manual);
        EXPECT_EQ(NowUTC(), 45688.5);
        EXPECT_EQ(TickCount(), 5000u);
        manual.advanceMs(15001);
        EXPECT_EQ(TickCount(), 20001u);
        EXPECT_NEAR(NowUTC(), 45688.5 + 15001.0 / 86400000.0, 1e-12);
    }
    // The system clock again: close to what it said before.
    EXPECT_NEAR(NowUTC(), before, 1.0 / 1440);
    const auto t1 = TickCount();
    EXPECT_GE(TickCount(), t1);
}
