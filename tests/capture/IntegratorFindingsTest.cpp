// Readings the fuzzer found (fuzz/radio_reply/findings/round-*): a cleaned
// reply of twenty digits, or two of three hundred, overflowed the rounding
// of the total and the average to whole numbers. The labels must show the
// nearest end of the 64-bit range, never a wrapped or undefined value.

#include "Integrator.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ombrel {
namespace {

struct FindingCase
{
    const char* name;
    std::vector<std::u16string> readings;
    const char* lAccumulatorTotal;
    const char* lAverage;
};

void PrintTo(const FindingCase& c, std::ostream* os)
{
    *os << c.name;
}

class IntegratorFindings : public ::testing::TestWithParam<FindingCase>
{
};

TEST_P(IntegratorFindings, HugeReadingsSaturateTheWholeNumbers)
{
    const FindingCase& c = GetParam();
    const QLocale invariant = QLocale::c();
    TIntegrator integrator;
    ReadingLabels labels;
    for (const std::u16string& reading : c.readings)
        labels = integrator.addReading(reading, invariant);
    EXPECT_EQ(labels.lAccumulatorTotal, QString::fromLatin1(c.lAccumulatorTotal));

    const PeriodClose closed = integrator.closePeriod(invariant);
    ASSERT_TRUE(closed.FinalIntervalAverage.has_value());
    EXPECT_EQ(closed.lAverage, QString::fromLatin1(c.lAverage));
    // The stored whole average converts back to the label's number.
    EXPECT_EQ(QString::number(static_cast<std::int64_t>(integrator.FAverage)), closed.lAverage);
}

const std::u16string TWENTY_NINES(20, u'9');
const std::u16string MOST_DIGITS = std::u16string(u"17") + std::u16string(307, u'0'); // 1.7e308

INSTANTIATE_TEST_SUITE_P(
    FuzzerFindings, IntegratorFindings,
    ::testing::Values(
        FindingCase{"TwentyDigits", {TWENTY_NINES}, "9223372036854774784", "9223372036854774784"},
        FindingCase{"TwentyDigitsNegative",
                    {u"-" + TWENTY_NINES},
                    "-9223372036854775808",
                    "-9223372036854775808"},
        FindingCase{"TotalReachesInfinity",
                    {MOST_DIGITS, MOST_DIGITS},
                    "9223372036854774784",
                    "9223372036854774784"},
        FindingCase{"NegativeInfinity",
                    {u"-" + MOST_DIGITS, u"-" + MOST_DIGITS, u"-90"},
                    "-9223372036854775808",
                    "-9223372036854775808"},
        FindingCase{"JustInsideTheRange",
                    {u"9223372036854774784", u"-9223372036854774784", u"-90"},
                    "-90",
                    "-30"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ombrel
