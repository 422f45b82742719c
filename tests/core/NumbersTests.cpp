/*
 * Holds the number helpers to tables of inputs and expected results: rounding, formatting to a set
 * number of decimals, regional output and strict parsing. Each table test walks its cases and
 * reports a mismatch with the input that caused it. The tables lean on values at the edge of a
 * rule, such as exact halves, results that round to zero and the limits of the integer types.
 * Rounding to whole numbers and rounding to decimals treat an exact half differently, so the two
 * must not be merged.
 */
#include "Numbers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ombrel;

// An exact half goes to the even neighbour: -94.5 gives -94 but -95.5 gives -96, and both 1.5 and
// 2.5 give 2.
TEST(Numbers, RoundToWholeGoesHalfToEven)
{
    struct Case
    {
        double v;
        std::int64_t expected;
    } cases[] = {{-94.5, -94}, {-95.5, -96}, {-95.25, -95}, {0.5, 0}, {1.5, 2},
                 {2.5, 2},     {-0.5, 0},    {-381.0, -381}, {-2.17, -2}, {8.83, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundHalfEven(c.v), c.expected) << c.v;
}

// -95.25 is exact in binary, a true half, and becomes -95.3. 0.05 is stored slightly above the
// half and gives 0.1, while 9.95 is stored below it and gives 9.9. A negative value that rounds to
// zero loses its minus sign.
TEST(Numbers, OneDecimalRoundsAnExactHalfAwayFromZero)
{
    struct Case
    {
        double v;
        const char* expected;
    } cases[] = {
        {-95.25, "-95.3"}, {95.25, "95.3"}, {-94.5, "-94.5"}, {-96.5, "-96.5"},
        {-95.0, "-95.0"},  {0.0, "0.0"},    {-0.04, "0.0"},   {0.05, "0.1"},
        {-0.05, "-0.1"},   {9.96, "10.0"}, {9.95, "9.9"} /* binary 9.9499999... */,  {-99.96, "-100.0"}, {1234567.89, "1234567.9"},
        // 0.15 is 0.1499999999999999944... in binary: its 18-digit expansion
        // is below the half, so it rounds down.
        {0.15, "0.1"},
        {-95.333333333333333, "-95.3"},
        // Far below the last decimal: still exactly one decimal.
        {0.004, "0.0"}, {-0.004, "0.0"}, {1e-20, "0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatOneDecimal(c.v).toStdString(), c.expected) << c.v;
}

// 0.125 is an exact half at the second decimal and goes up to 0.13; -0.001 must print as 0, not
// -0.
TEST(Numbers, UpToTwoDecimalsDropsTrailingZeros)
{
    struct Case
    {
        double v;
        const char* expected;
    } cases[] = {{-90, "-90"},         {-87.5, "-87.5"}, {0.25, "0.25"},  {-90.25, "-90.25"},
                 {-89.75, "-89.75"},   {0, "0"},         {0.125, "0.13"}, {-0.001, "0"},
                 {-96 + 2 * 2.0, "-92"}, {1e-20, "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatUpToTwoDecimals(c.v).toStdString(), c.expected) << c.v;
}

TEST(Numbers, RegionalFormatsUseTheLocaleSeparatorButNoGrouping)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(FormatOneDecimalRegional(-95.25, german), QStringLiteral("-95,3"));
    EXPECT_EQ(FormatOneDecimalRegional(-95.25, QLocale::c()), QStringLiteral("-95.3"));
    // With grouping on, a German locale would write this as -1.140.
    EXPECT_EQ(FormatWholeRegional(-1140, german), QStringLiteral("-1140"));
    EXPECT_EQ(FormatWholeRegional(12, german), QStringLiteral("12"));
}

// The whole text must be the number: blanks, a second sign or a trailing sign give nullopt.
TEST(Numbers, StrictIntegerReading)
{
    struct Case
    {
        const char16_t* text;
        std::optional<std::int32_t> expected;
    } cases[] = {
        {u"-97", -97},          {u"12", 12},          {u"+5", 5},           {u"007", 7},
        {u"-0", 0},             {u"", std::nullopt},  {u"-", std::nullopt}, {u"+", std::nullopt},
        {u"9-", std::nullopt},  {u"1-2", std::nullopt}, {u"--1", std::nullopt},
        {u"+-1", std::nullopt}, {u"2147483647", 2147483647},
        {u"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {u"2147483648", std::nullopt}, {u"-2147483649", std::nullopt},
        {u" 1", std::nullopt},  {u"1 ", std::nullopt}, {u"0x10", std::nullopt},
        {u"00000000000000000000042", 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseInt32(c.text), c.expected) << QString::fromUtf16(c.text).toStdString();

    // Leading zeros do not count towards the range, and one above the largest value gives nullopt
    // instead of wrapping round.
    EXPECT_EQ(ParseInt64(u"00014074000"), 14074000);
    EXPECT_EQ(ParseInt64(u"9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ParseInt64(u"9223372036854775808"), std::nullopt);
    EXPECT_EQ(ParseInt64(u"99999999999999999999"), std::nullopt);
}

// The values are compared exactly, without a tolerance. A number too large for a double, such as
// 1e999, is refused and not read as infinity.
TEST(Numbers, InvariantFloatReading)
{
    struct Case
    {
        const char16_t* text;
        std::optional<double> expected;
    } cases[] = {
        {u"-95.3", -95.3}, {u"180", 180.0}, {u"+1.5", 1.5}, {u"1e3", 1000.0},
        {u"-2.5E-1", -0.25}, {u".5", 0.5}, {u"5.", 5.0}, {u"-", std::nullopt},
        {u"--95", std::nullopt}, {u"", std::nullopt}, {u"1,5", std::nullopt},
        {u"1e", std::nullopt}, {u"inf", std::nullopt}, {u"nan", std::nullopt},
        {u" 1", std::nullopt}, {u"1.2.3", std::nullopt}, {u"1e999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseFloatInvariant(c.text), c.expected)
            << QString::fromUtf16(c.text).toStdString();
}
