#include "CaptureLineParser.h"

#include "Numbers.h"

#include <QStringView>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>

namespace ombrel {

namespace {

// Bytes of one field, [begin, end).
struct Field
{
    const char* begin;
    const char* end;
};

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

Field trimmed(Field f)
{
    while (f.begin < f.end && isBlank(*f.begin))
        ++f.begin;
    while (f.end > f.begin && isBlank(f.end[-1]))
        --f.end;
    return f;
}

// One or more digits from p on, no sign. The value stops growing once past
// 99999: no date or time part can be that large, and it cannot overflow.
bool readDigits(const char*& p, const char* end, int& value)
{
    const char* start = p;
    value = 0;
    for (; p < end && isDigit(*p); ++p)
        if (value < 100000)
            value = value * 10 + (*p - '0');
    return p != start;
}

bool readWhole(Field f, int& value)
{
    const char* p = f.begin;
    return readDigits(p, f.end, value) && p == f.end;
}

// year-month-day, each a whole number without sign, a real date.
bool parseDate(Field f, int& year, int& month, int& day)
{
    const char* dash1 = std::find(f.begin, f.end, '-');
    if (dash1 == f.end)
        return false;
    const char* dash2 = std::find(dash1 + 1, f.end, '-');
    if (dash2 == f.end || std::find(dash2 + 1, f.end, '-') != f.end)
        return false;
    return readWhole({f.begin, dash1}, year) && readWhole({dash1 + 1, dash2}, month) &&
           readWhole({dash2 + 1, f.end}, day) && IsValidDate(year, month, day);
}

bool isLetter(char c, char upper)
{
    return c == upper || c == upper + ('a' - 'A');
}

// hours[:minutes[:seconds[.fraction]]][ ][AM|PM], the whole field; the
// fraction is kept to the millisecond.
bool parseTime(Field f, double& fractionOfDay)
{
    const char* p = f.begin;
    const char* end = f.end;
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!readDigits(p, end, hour))
        return false;
    if (p < end && *p == ':') {
        ++p;
        if (!readDigits(p, end, minute))
            return false;
        if (p < end && *p == ':') {
            ++p;
            if (!readDigits(p, end, second))
                return false;
            if (p < end && *p == '.') {
                ++p;
                if (p == end || !isDigit(*p))
                    return false;
                for (int scale = 100; p < end && isDigit(*p); ++p, scale /= 10)
                    msec += (*p - '0') * scale;
            }
        }
    }
    while (p < end && *p == ' ')
        ++p;
    if (p < end) {
        if (end - p != 2 || !isLetter(p[1], 'M'))
            return false;
        const bool pm = isLetter(p[0], 'P');
        if (!pm && !isLetter(p[0], 'A'))
            return false;
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (!IsValidTime(hour, minute, second, msec))
        return false;
    fractionOfDay = TimeToFraction(hour, minute, second, msec);
    return true;
}

// The invariant number grammar of the rest of the program, on bytes.
bool parseValue(Field f, double& value)
{
    const auto length = static_cast<std::size_t>(f.end - f.begin);
    std::array<char16_t, 64> small;
    std::u16string large;
    char16_t* text = small.data();
    if (length > small.size()) {
        large.resize(length);
        text = large.data();
    }
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<unsigned char>(f.begin[i]);
    const std::optional<double> parsed =
        ParseFloatInvariant(QStringView(text, static_cast<qsizetype>(length)));
    if (!parsed)
        return false;
    value = *parsed;
    return true;
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

void CaptureLineParser::parseAll(std::string_view text)
{
    // A row the writer wrote is read at once, and its grammar says where
    // it ends. Any other line is found with memchr up to its LF and goes to
    // the lenient rules, which split it at every line end themselves (lone
    // CRs included); both start at the same line start, so both see the
    // same lines.
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        if (const char* const next = m_fast ? parseWriterRow(p, end) : nullptr) {
            p = next;
            continue;
        }
        const char* const lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* const next = lf ? lf + 1 : end;
        parseLenient(p, next);
        p = next;
    }
}

void CaptureLineParser::parseLenient(const char* p, const char* end)
{
    while (p < end) {
        const char* const lineStart = p;
        while (p < end && !isLineEnd(*p))
            ++p;
        parseLine(lineStart, p);
        if (p < end)
            p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
    }
}

namespace {

// Two ASCII digits as a number; false when either is no digit.
bool twoDigits(const unsigned char* p, int& value)
{
    const unsigned tens = p[0] - unsigned{'0'};
    const unsigned ones = p[1] - unsigned{'0'};
    value = static_cast<int>(tens * 10 + ones);
    return tens <= 9 && ones <= 9;
}

// Digits of a number as one whole number, exact up to EXACT_DIGITS of them
// (below 2^53); past that only counted.
constexpr int EXACT_DIGITS = 15;

void addDigit(char c, std::uint64_t& mantissa, int& digitCount)
{
    if (digitCount++ < EXACT_DIGITS)
        mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
}

} // namespace

const char* CaptureLineParser::parseWriterRow(const char* begin, const char* end)
{
    // "2025-01-31,12:34:56," (20 bytes), the raw reading, ",", the average
    // -?digits[.digits], then CR LF, LF, a CR at the end of the text or the
    // end itself. Anything else is left to the lenient rules.
    constexpr std::ptrdiff_t STAMP_BYTES = 20;
    if (end - begin < STAMP_BYTES + 2)
        return nullptr;
    const auto* b = reinterpret_cast<const unsigned char*>(begin);
    if (b[4] != '-' || b[7] != '-' || b[10] != ',' || b[13] != ':' || b[16] != ':' || b[19] != ',')
        return nullptr;
    std::int64_t days;
    if (std::memcmp(begin, m_dateText, sizeof m_dateText) == 0 && m_dateValid) {
        days = m_dateDays;
    } else {
        int century, years, month, day;
        if (!twoDigits(b, century) || !twoDigits(b + 2, years) || !twoDigits(b + 5, month) ||
            !twoDigits(b + 8, day))
            return nullptr;
        const int year = century * 100 + years;
        if (!IsValidDate(year, month, day))
            return nullptr;
        std::memcpy(m_dateText, begin, sizeof m_dateText);
        m_dateValid = true;
        days = m_dateDays = DateToDays(year, month, day);
    }
    int hour, minute, second;
    if (!twoDigits(b + 11, hour) || !twoDigits(b + 14, minute) || !twoDigits(b + 17, second) ||
        hour > 23 || minute > 59 || second > 59)
        return nullptr;

    // The raw reading is never looked at, but a line end in it ends the
    // line for the lenient rules.
    const char* const lineLimit =
        begin + std::min<std::ptrdiff_t>(end - begin, CAPTURE_MAX_LINE_BYTES);
    const char* p = begin + STAMP_BYTES;
    while (p < lineLimit && *p != ',') {
        if (isLineEnd(*p))
            return nullptr;
        ++p;
    }
    if (p == lineLimit)
        return nullptr;
    const char* const value = ++p;
    const bool negative = p < lineLimit && *p == '-';
    if (negative)
        ++p;
    // The digits as one whole number, and how many of them follow the point.
    std::uint64_t mantissa = 0;
    int digitCount = 0;
    const char* const digits = p;
    for (; p < lineLimit && isDigit(*p); ++p)
        addDigit(*p, mantissa, digitCount);
    if (p == digits)
        return nullptr;
    int fractionDigits = 0;
    if (p < lineLimit && *p == '.') {
        const char* const fraction = ++p;
        for (; p < lineLimit && isDigit(*p); ++p)
            addDigit(*p, mantissa, digitCount);
        if (p == fraction)
            return nullptr;
        fractionDigits = static_cast<int>(p - fraction);
    }
    const char* const valueEnd = p;
    // The line must end here (and within the longest row).
    const char* next;
    if (p == end)
        next = end;
    else if (*p == '\n')
        next = p + 1;
    else if (*p == '\r' && (p + 1 == end || p[1] == '\n'))
        next = p + 1 == end ? end : p + 2;
    else
        return nullptr;
    if (valueEnd - begin > static_cast<std::ptrdiff_t>(CAPTURE_MAX_LINE_BYTES))
        return nullptr;
    // Read as the lenient rules read it, so the two give the same number:
    // up to 15 digits the whole number and the power of ten are both exact
    // doubles, and their quotient, rounded once, is the correctly rounded
    // value that from_chars gives too. Longer numbers go to from_chars.
    double dBm = 0;
    if (digitCount <= EXACT_DIGITS) {
        static constexpr double POWERS_OF_TEN[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        dBm = static_cast<double>(mantissa) / POWERS_OF_TEN[fractionDigits];
        if (negative)
            dBm = -dBm;
    } else {
        const auto [stop, error] = std::from_chars(value, valueEnd, dBm);
        if (stop != valueEnd || error != std::errc())
            return nullptr;
    }
    m_out.times.push_back(static_cast<double>(days) + TimeToFraction(hour, minute, second, 0));
    m_out.values.push_back(dBm);
    return next;
}

void CaptureLineParser::parseLine(const char* begin, const char* end)
{
    if (static_cast<std::size_t>(end - begin) > CAPTURE_MAX_LINE_BYTES)
        return;
    // Fields after the fourth are ignored, so only four commas matter.
    std::array<const char*, 4> commas;
    int commaCount = 0;
    for (const char* p = begin; p < end && commaCount < 4; ++p)
        if (*p == ',')
            commas[static_cast<std::size_t>(commaCount++)] = p;
    if (commaCount < 3)
        return;
    const Field value = trimmed({commas[2] + 1, commaCount == 4 ? commas[3] : end});
    if (value.begin == value.end)
        return;
    int year, month, day;
    double fractionOfDay;
    double dBm;
    if (!parseDate(trimmed({begin, commas[0]}), year, month, day) ||
        !parseTime(trimmed({commas[0] + 1, commas[1]}), fractionOfDay) || !parseValue(value, dBm))
        return;
    m_out.times.push_back(static_cast<double>(daysOf(year, month, day)) + fractionOfDay);
    m_out.values.push_back(dBm);
}

std::int64_t CaptureLineParser::daysOf(int year, int month, int day)
{
    if (year != m_year || month != m_month || day != m_day) {
        m_year = year;
        m_month = month;
        m_day = day;
        m_days = DateToDays(year, month, day);
    }
    return m_days;
}

} // namespace ombrel
