/*
 * Converts between calendar fields and a day count held in a double, and writes such values out
 * through a small pattern language. Encoding adds a day number and a fraction of a day; decoding
 * rounds to whole milliseconds before it splits them. DayNumberOf and FormatDateTime both decode
 * this way, so they agree on the date near midnight. The encoders do not check their fields:
 * IsValidDate and IsValidTime do that separately.
 */
#include "Timestamp.h"

#include <cmath>

namespace ombrel {

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Tested before the table is indexed; a length of 0 leaves no valid day.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int msec)
{
    // Both 24:00 and a leap second written as 60 are refused.
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
           msec >= 0 && msec < 1000;
}

// Days from civil date, proleptic Gregorian (the classic algorithm counted
// from 0000-03-01), shifted so that 1899-12-30 is day 0.
namespace {
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count as the end of the year before, which puts the leap day last in
    // the shifted year.
    y -= m <= 2;
    // Rounds down for negative years too, so yoe stays within 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days before each month, counted from March: March 0, April 31, May 61.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// A constant of the translation, not of start-up: dates made by other
// files' static objects are encoded before this file's would be.
constexpr std::int64_t kEpochShift = daysFromCivil(1899, 12, 30);
} // namespace

std::int64_t DateToDays(int year, int month, int day)
{
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
           kEpochShift;
}

DateParts DaysToDate(std::int64_t days)
{
    std::int64_t z = days + kEpochShift + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing. On an era's last day, 146096 - 100 + 4 - 1 = 145999
    // gives year 399; without the last term it would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Undoes the month formula: day 31 gives (155 + 2) / 153 = 1, April, and then d = 1.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return DateParts{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

Timestamp EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return static_cast<double>(DateToDays(year, month, day)) +
           TimeToFraction(hour, minute, second, msec);
}

void DecodeDateTime(Timestamp t, DateParts& date, TimeParts& time)
{
    // Work in whole milliseconds so that binary fractions do not show as
    // one second early.
    const std::int64_t totalMs = std::llround(t * static_cast<double>(MSECS_PER_DAY));
    std::int64_t days = totalMs / MSECS_PER_DAY;
    std::int64_t msOfDay = totalMs % MSECS_PER_DAY;
    // Division truncates towards zero, so times before day 0 need a borrow: -0.25 is -21600000 ms,
    // which becomes day -1 at 18:00, matching EncodeDateTime's -1 + 0.75.
    if (msOfDay < 0) {
        msOfDay += MSECS_PER_DAY;
        --days;
    }
    date = DaysToDate(days);
    time.hour = static_cast<int>(msOfDay / 3600000);
    time.minute = static_cast<int>(msOfDay / 60000 % 60);
    time.second = static_cast<int>(msOfDay / 1000 % 60);
    time.msec = static_cast<int>(msOfDay % 1000);
}

std::int64_t DayNumberOf(Timestamp t)
{
    DateParts date;
    TimeParts time;
    DecodeDateTime(t, date, time);
    return DateToDays(date.year, date.month, date.day);
}

namespace {
void appendNumber(QString& out, int value, int width)
{
    // The width is a minimum: longer numbers are not cut, so 123 at width 1 stays "123".
    out += QString::number(value).rightJustified(width, u'0');
}

// Length of the run of the same letter (case-insensitive) starting at i.
qsizetype runLength(QStringView p, qsizetype i)
{
    const QChar c = p[i].toLower();
    qsizetype n = 1;
    while (i + n < p.size() && p[i + n].toLower() == c)
        ++n;
    return n;
}
} // namespace

QString FormatDateTime(QStringView pattern, Timestamp t)
{
    DateParts d;
    TimeParts tm;
    DecodeDateTime(t, d, tm);

    QString out;
    out.reserve(pattern.size() + 8);
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            // A quote left open takes the rest of the pattern as literal text, and i then passes
            // the end and stops the loop.
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const QChar lower = c.toLower();
        // A whole run makes one field whatever its case, so "dddd" is still the two-digit day.
        // Minutes are "n"; "m" is the month even after hours.
        const qsizetype n = runLength(pattern, i);
        switch (lower.unicode()) {
        case u'y':
            if (n >= 3)
                appendNumber(out, d.year, 4);
            else
                appendNumber(out, d.year % 100, 2);
            break;
        case u'm':
            appendNumber(out, d.month, n >= 2 ? 2 : 1);
            break;
        case u'd':
            appendNumber(out, d.day, n >= 2 ? 2 : 1);
            break;
        case u'h':
            appendNumber(out, tm.hour, n >= 2 ? 2 : 1);
            break;
        case u'n':
            appendNumber(out, tm.minute, n >= 2 ? 2 : 1);
            break;
        case u's':
            appendNumber(out, tm.second, n >= 2 ? 2 : 1);
            break;
        case u'z':
            appendNumber(out, tm.msec, n >= 3 ? 3 : 1);
            break;
        default:
            // Copied from the pattern itself, not from lower, so the case is kept.
            out += pattern.mid(i, n);
            break;
        }
        i += n;
    }
    return out;
}

} // namespace ombrel
