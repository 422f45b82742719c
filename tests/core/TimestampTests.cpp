/*
 * Checks the conversion between calendar dates, day numbers and timestamps, and the text patterns
 * built on them. Day numbers count whole days from 30 December 1899, and a timestamp adds the time
 * as a fraction of a day. Most of the cases sit at leap days, range limits and fractions that
 * binary cannot hold exactly.
 */
#include "Timestamp.h"

#include <gtest/gtest.h>

using namespace ombrel;

TEST(Timestamp, DayNumbersCountFromTheEpochAndRoundTrip)
{
    EXPECT_EQ(DateToDays(1899, 12, 30), 0);
    EXPECT_EQ(DateToDays(1900, 1, 1), 2);
    EXPECT_EQ(DateToDays(2025, 1, 31), 45688);
    EXPECT_EQ(DateToDays(1, 1, 1), -693593);

    // The first and last values are 1 January of year 1 and 31 December 9999, the limits that the
    // validation test accepts.
    for (std::int64_t day : {-693593LL, -1LL, 0LL, 59LL, 60LL, 45688LL, 2958465LL}) {
        const DateParts d = DaysToDate(day);
        EXPECT_EQ(DateToDays(d.year, d.month, d.day), day) << day;
    }
    const DateParts leap = DaysToDate(DateToDays(2024, 2, 29));
    EXPECT_EQ(leap.year, 2024);
    EXPECT_EQ(leap.month, 2);
    EXPECT_EQ(leap.day, 29);
}

TEST(Timestamp, CalendarValidation)
{
    // Century years are leap years only when divisible by 400, so 29 February exists in 2000 but
    // not in 1900.
    struct Case
    {
        int y, m, d;
        bool valid;
    } cases[] = {{2025, 2, 28, true},  {2025, 2, 29, false}, {2024, 2, 29, true},
                 {1900, 2, 29, false}, {2000, 2, 29, true},  {2025, 2, 30, false},
                 {2025, 4, 31, false}, {2025, 13, 1, false}, {0, 1, 1, false},
                 {9999, 12, 31, true}, {10000, 1, 1, false}, {2025, 1, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsValidDate(c.y, c.m, c.d), c.valid) << c.y << "-" << c.m << "-" << c.d;
}

TEST(Timestamp, DecodingDoesNotShowBinaryFractionsAsASecondEarly)
{
    // 12:34:56 is not exact in binary; the decoded clock must still say 56.
    const Timestamp t = EncodeDateTime(2025, 1, 31, 12, 34, 56);
    DateParts d;
    TimeParts tm;
    DecodeDateTime(t, d, tm);
    EXPECT_EQ(d.year, 2025);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 31);
    EXPECT_EQ(tm.hour, 12);
    EXPECT_EQ(tm.minute, 34);
    EXPECT_EQ(tm.second, 56);
    // 12:34:56 is 45296/86400 of a day. Cutting off a value stored just below that would show 55
    // seconds and 999 milliseconds.
    EXPECT_EQ(tm.msec, 0);
}

TEST(Timestamp, FormatPatternsOfTheProgram)
{
    // The 789 milliseconds must be dropped, not rounded, or the clock would show 12:34:57.
    const Timestamp t = EncodeDateTime(2025, 1, 31, 12, 34, 56, 789);
    struct Case
    {
        const char16_t* pattern;
        const char* expected;
    } cases[] = {
        {PATTERN_CSV_DATE_TIME, "2025-01-31,12:34:56,"},
        {PATTERN_FILE_STAMP, "20250131-123456Z"},
        {PATTERN_MONTH_DAY, "01-31"},
        {PATTERN_CLOCK, "12:34:56"},
        {PATTERN_PRINTED_AT, "2025-01-31 at 12:34:56"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(c.pattern, t).toStdString(), c.expected);

    const Timestamp early = EncodeDateTime(2025, 3, 4, 5, 6, 7);
    EXPECT_EQ(FormatDateTime(PATTERN_CLOCK, early), QStringLiteral("05:06:07"));
    // Single letters print without a leading zero, while zzz fills up to three digits.
    EXPECT_EQ(FormatDateTime(u"yy/m/d h:n:s.zzz", early), QStringLiteral("25/3/4 5:6:7.000"));
}
