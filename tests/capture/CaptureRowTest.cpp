/*
 * Checks the text of a single capture row: from a time, the raw reading as text and an optional
 * average, CaptureRowText must build exactly the expected row. The cases all run through one
 * parameterized body, so a new case needs only a new table entry.
 */
#include "CaptureRow.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ombrel {
namespace {

struct RowCase
{
    const char* name;
    Timestamp utc;
    const char16_t* raw;
    // With no value the row still ends in its last comma, with nothing after it.
    std::optional<double> average;
    const char* row;
};

// Test names already say which case; keep gtest from dumping its bytes.
void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

class CaptureRow : public ::testing::TestWithParam<RowCase>
{
};

TEST_P(CaptureRow, ComposesDateTimeRawAndAverage)
{
    const RowCase& c = GetParam();
    EXPECT_EQ(CaptureRowText(c.utc, c.raw, c.average), QString::fromLatin1(c.row));
}

// -95.25 is exact in a double, so it is a true tie: it must give -95.3, where ties to even would
// give -95.2. The 999 ms must not carry 23:59:59 into the next day.
INSTANTIATE_TEST_SUITE_P(
    Rows, CaptureRow,
    ::testing::Values(RowCase{"QuarterAverageRoundsAwayFromZero",
                              EncodeDateTime(2025, 1, 31, 12, 34, 56), u"-95", -95.25,
                              "2025-01-31,12:34:56,-95,-95.3"},
                      RowCase{"PeriodWithoutReadings", EncodeDateTime(2025, 1, 31, 12, 35, 11), u"",
                              std::nullopt, "2025-01-31,12:35:11,,"},
                      RowCase{"HalfAverage", EncodeDateTime(2025, 1, 31, 12, 35, 26), u"-97", -96.5,
                              "2025-01-31,12:35:26,-97,-96.5"},
                      RowCase{"WholeAverageKeepsOneDecimal", EncodeDateTime(2024, 12, 1, 0, 0, 0),
                              u"-90", -90, "2024-12-01,00:00:00,-90,-90.0"},
                      RowCase{"FractionOfTheSecondDropped",
                              EncodeDateTime(2025, 6, 30, 23, 59, 59, 999), u"-80", -80.04,
                              "2025-06-30,23:59:59,-80,-80.0"}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });

} // namespace
} // namespace ombrel
