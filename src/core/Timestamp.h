#pragma once
// Timestamp: a UTC date-time as days since 1899-12-30 00:00, the fraction
// being the time of day. Whole numbers are midnights. This file also holds
// the calendar arithmetic and the date/time format patterns the program uses
// (always with invariant settings: these texts go into files and graphs).

#include <QString>
#include <QStringView>
#include <cstdint>

namespace ombrel {

using Timestamp = double;

inline constexpr int MINS_PER_DAY = 1440;
inline constexpr int SECS_PER_DAY = 86400;
inline constexpr std::int64_t MSECS_PER_DAY = 86400000;

struct DateParts
{
    int year = 1899;
    int month = 12;
    int day = 30;
};

struct TimeParts
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// True for a real calendar date in years 1..9999.
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int msec);

// Day number (the integer part of a Timestamp) of a valid date.
std::int64_t DateToDays(int year, int month, int day);
DateParts DaysToDate(std::int64_t days);

// Fraction of a day for a valid time of day.
// Inline: the capture reader calls it once per row.
inline double TimeToFraction(int hour, int minute, int second, int msec = 0)
{
    const std::int64_t ms = ((hour * 60LL + minute) * 60LL + second) * 1000LL + msec;
    return static_cast<double>(ms) / static_cast<double>(MSECS_PER_DAY);
}

Timestamp EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int msec = 0);

// Splits a Timestamp into calendar date and time of day, rounded to the
// millisecond the way the fraction is meant (so 12:00:00 never shows as
// 11:59:59 because of binary rounding).
void DecodeDateTime(Timestamp t, DateParts& date, TimeParts& time);

// The day number of t's date as DecodeDateTime rounds it: a moment a binary
// fraction short of midnight belongs to the day its text shows.
std::int64_t DayNumberOf(Timestamp t);

// Formats with a pattern of the classic form: yyyy, yy, mm, dd, hh, nn, ss,
// zzz, and literal text in double or single quotes, e.g.
// yyyy"-"mm"-"dd","hh":"nn":"ss","  or  yyyymmdd"-"hhnnss"Z".
// Characters outside quotes that are not pattern letters are copied as they
// stand.
QString FormatDateTime(QStringView pattern, Timestamp t);

// The patterns of the program, in one place.
inline constexpr char16_t PATTERN_CSV_DATE_TIME[] = u"yyyy\"-\"mm\"-\"dd\",\"hh\":\"nn\":\"ss\",\"";
inline constexpr char16_t PATTERN_FILE_STAMP[] = u"yyyymmdd\"-\"hhnnss\"Z\"";
inline constexpr char16_t PATTERN_MONTH_DAY[] = u"mm\"-\"dd";
inline constexpr char16_t PATTERN_CLOCK[] = u"hh\":\"nn\":\"ss";
inline constexpr char16_t PATTERN_PRINTED_AT[] = u"yyyy\"-\"mm\"-\"dd \"at\" hh\":\"nn\":\"ss";

} // namespace ombrel
