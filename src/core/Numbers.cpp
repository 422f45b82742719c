#include "Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace ombrel {

std::int64_t RoundHalfEven(double v)
{
    // A radio reply of twenty digits, or a running total that reached
    // infinity, must not overflow the conversion. The top end is the largest
    // 64-bit integer a double holds, so a result stored as a double (the
    // period average) converts back to an integer safely.
    constexpr double HIGHEST = 9223372036854774784.0; // 2^63 - 1024
    constexpr double LOWEST = -9223372036854775808.0; // -2^63
    const double rounded = std::nearbyint(v);         // default mode: to nearest, ties to even
    if (std::isnan(rounded))
        return 0;
    if (rounded >= HIGHEST)
        return static_cast<std::int64_t>(HIGHEST);
    if (rounded <= LOWEST)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

namespace {

// v as decimal text with at most `decimals` fraction digits, rounded on its
// 18-significant-digit expansion with an exact half going away from zero.
// Trailing fraction zeros are kept (keepZeros) or dropped.
QString formatFixed(double v, int decimals, bool keepZeros)
{
    if (!std::isfinite(v))
        return QString::number(v);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(v));
    // buf: d.ddddddddddddddddde[+-]XX
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 17);
    const int exponent = std::atoi(buf + 20);
    const bool negative = std::signbit(v);

    // Digits kept: the integer digits (exponent + 1) plus the decimals.
    int intDigits = exponent + 1;
    int keep = intDigits + decimals;
    if (keep < 0) {
        // Too small to reach the last kept decimal: the result is zero, with
        // no integer digits of its own (the padding below supplies "0").
        digits.clear();
        intDigits = -decimals;
    } else if (keep < static_cast<int>(digits.size())) {
        const bool roundUp = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (roundUp) {
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
                digits[static_cast<size_t>(i--)] = '0';
            if (i >= 0) {
                ++digits[static_cast<size_t>(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++intDigits;
            }
        }
    }
    // Pad so that there are exactly intDigits + decimals digits, with the
    // integer part at least "0".
    const int total = intDigits + decimals;
    if (static_cast<int>(digits.size()) < total)
        digits.append(static_cast<size_t>(total - static_cast<int>(digits.size())), '0');
    if (intDigits <= 0) {
        digits.insert(0, static_cast<size_t>(1 - intDigits), '0');
        intDigits = 1;
    }
    std::string intPart = digits.substr(0, static_cast<size_t>(intDigits));
    std::string fracPart = digits.substr(static_cast<size_t>(intDigits));
    if (!keepZeros)
        while (!fracPart.empty() && fracPart.back() == '0')
            fracPart.pop_back();
    const bool allZero = intPart.find_first_not_of('0') == std::string::npos &&
                         fracPart.find_first_not_of('0') == std::string::npos;

    std::string out;
    if (negative && !allZero)
        out += '-';
    out += intPart;
    if (!fracPart.empty()) {
        out += '.';
        out += fracPart;
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

// The ASCII bytes of text, or false when it holds anything else.
bool toAscii(QStringView text, std::string& out)
{
    out.resize(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 127)
            return false;
        out[static_cast<size_t>(i)] = static_cast<char>(c);
    }
    return true;
}

template <typename Int> std::optional<Int> parseInteger(QStringView text)
{
    std::string s;
    if (text.isEmpty() || !toAscii(text, s))
        return std::nullopt;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    const bool negative = *first == '-';
    if (*first == '+' || *first == '-')
        ++first;
    if (first == last)
        return std::nullopt;
    for (const char* p = first; p != last; ++p)
        if (*p < '0' || *p > '9')
            return std::nullopt;
    // Parse the magnitude as unsigned so that the most negative value fits.
    unsigned long long magnitude = 0;
    const auto [ptr, ec] = std::from_chars(first, last, magnitude);
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    using Limits = std::numeric_limits<Int>;
    if (negative) {
        if (magnitude > static_cast<unsigned long long>(Limits::max()) + 1ULL)
            return std::nullopt;
        return static_cast<Int>(-static_cast<long long>(magnitude - 1) - 1);
    }
    if (magnitude > static_cast<unsigned long long>(Limits::max()))
        return std::nullopt;
    return static_cast<Int>(magnitude);
}

} // namespace

QString FormatOneDecimal(double v)
{
    return formatFixed(v, 1, true);
}

QString FormatUpToTwoDecimals(double v)
{
    return formatFixed(v, 2, false);
}

QString FormatOneDecimalRegional(double v, const QLocale& locale)
{
    QString text = formatFixed(v, 1, true);
    text.replace(u'.', locale.decimalPoint());
    return text;
}

QString FormatWholeRegional(std::int64_t v, const QLocale&)
{
    // The labels show plain digits with a leading "-", never grouped, as
    // the regional whole-number format of the labels does.
    return QString::number(v);
}

std::optional<std::int32_t> ParseInt32(QStringView text)
{
    return parseInteger<std::int32_t>(text);
}

std::optional<std::int64_t> ParseInt64(QStringView text)
{
    return parseInteger<std::int64_t>(text);
}

std::optional<double> ParseFloatInvariant(QStringView text)
{
    std::string s;
    if (text.isEmpty() || !toAscii(text, s))
        return std::nullopt;
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-')
        ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const size_t expStart = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == expStart)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;

    // from_chars takes no leading "+"; a "-" it handles itself.
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), value);
    if (ptr != s.data() + s.size())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range)
        return std::nullopt;
    return value;
}

} // namespace ombrel
