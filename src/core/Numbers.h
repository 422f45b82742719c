#pragma once
// The program's two roundings and its number formats, kept apart on purpose:
// rounding to whole goes half-to-even; the one-decimal pattern "0.0" rounds
// an exact half (judged on the value's 18-significant-digit expansion) away
// from zero. Invariant formats ("." and no grouping) are for files, the
// radio and graphs; the regional ones are for the main window's labels.

#include <QLocale>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace ombrel {

// Nearest integer, an exact half to the even neighbour (-94.5 -> -94).
// Beyond the 64-bit range the nearer end (the top end being 2^63 - 1024, the
// largest such integer a double holds); NaN gives 0.
std::int64_t RoundHalfEven(double v);

// "0.0" with "." (e.g. -95.25 -> "-95.3", 95.25 -> "95.3", -0.04 -> "0.0"),
// never grouped.
QString FormatOneDecimal(double v);
// "0.##" with "." (e.g. -90, -87.5, 0.25).
QString FormatUpToTwoDecimals(double v);

// The same "0.0" pattern with the locale's decimal separator.
QString FormatOneDecimalRegional(double v, const QLocale& locale = QLocale());
// A whole number for a label, in the regional format (no grouping, as the
// labels have always shown it).
QString FormatWholeRegional(std::int64_t v, const QLocale& locale = QLocale());

// Strict integer readings used on radio text: optional single leading sign,
// then at least one decimal digit, leading zeros allowed, nothing else, no
// overflow.
std::optional<std::int32_t> ParseInt32(QStringView text);
std::optional<std::int64_t> ParseInt64(QStringView text);

// An invariant floating-point number: optional sign, digits with an optional
// "." fraction (at least one digit overall), optional exponent "e"/"E" with
// optional sign and digits. Nothing else, no spaces.
std::optional<double> ParseFloatInvariant(QStringView text);

} // namespace ombrel
