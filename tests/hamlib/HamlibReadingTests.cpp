// The reading's arithmetic: the S9 reference by band, the K4 bar's scale,
// the raw text and which replies count as readings at all.

#include "HamlibReading.h"
#include "K4Sim.h"

#include <gtest/gtest.h>

#include <limits>

namespace ombrel {
namespace {

TEST(HamlibReading, S9IsMinus73BelowThirtyMegahertzAndMinus93FromThere)
{
    struct Case
    {
        qint64 hz;
        qint32 reference;
    } const cases[] = {
        {0, -73}, // not known yet: HF
        {1'810'000, -73},  {14'074'000, -73},  {29'999'999, -73},     {30'000'000, -93},
        {50'313'000, -93}, {145'000'000, -93}, {10'368'100'000, -93},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S9ReferenceDbm(c.hz), c.reference) << c.hz;
        const HamlibReading reading{-12, c.hz};
        EXPECT_EQ(reading.dbm(), -12 + c.reference) << c.hz;
    }
}

// The bar shows a Hamlib strength where it shows the same level from the
// K4, whose bar reading the simulator models from the scale printed under
// the bar.
TEST(HamlibReading, BarSitsWhereTheK4sBarShowsTheSameLevel)
{
    for (qint32 db = -120; db <= 120; ++db)
        EXPECT_EQ(StrengthToBar(db), k4sim::DbmToBar(db + S9_HF_DBM)) << db << " dB over S9";
}

TEST(HamlibReading, BarMarksOfTheScale)
{
    struct Case
    {
        qint32 dbOverS9;
        qint32 bar;
    } const cases[] = {
        {-54, 0}, // S0
        {-48, 1}, // S1, the scale's first mark
        {-36, 5}, // S3
        {-6, 15}, // S8
        {0, 17},  // S9
        {10, 21}, // +10
        {20, 25}, // +20
        {60, 42}, // +60, the end
        {61, 42},
        {-200, 0},
        {std::numeric_limits<qint32>::min(), 0},
        {std::numeric_limits<qint32>::max(), 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrengthToBar(c.dbOverS9), c.bar) << c.dbOverS9;
}

TEST(HamlibReading, RawTextGivesStrengthAndFrequencyInMegahertz)
{
    struct Case
    {
        HamlibReading reading;
        const char* text;
    } const cases[] = {
        {{-12, 14'074'000}, "STRENGTH -12 dB, 14.074000 MHz"},
        {{5, 145'000'000}, "STRENGTH 5 dB, 145.000000 MHz"},
        {{0, 7'100'123}, "STRENGTH 0 dB, 7.100123 MHz"},
        {{-54, 0}, "STRENGTH -54 dB, 0.000000 MHz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.reading.rawText(), QString::fromLatin1(c.text));
}

TEST(HamlibReading, ALateReplyReadAsTheWrongQuantityIsNoReading)
{
    struct Case
    {
        qint32 strength;
        double hz;
        bool plausible;
    } const cases[] = {
        {-12, 14'074'000.0, true}, {60, 145e6, true},
        {-12, -12.0, false},       // a strength taken for the frequency
        {-12, 0.0, false},         // no frequency
        {14'074'000, 14e6, false}, // a frequency taken for the strength
        {-12, 2e12, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlausibleReading(c.strength, c.hz), c.plausible) << c.strength << " " << c.hz;
}

} // namespace
} // namespace ombrel
