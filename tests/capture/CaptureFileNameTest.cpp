/*
 * Runs tables of text cases through the functions that build a capture file's name. Free text is
 * checked first as a cleaned name part, then as the tail of a proposed name behind a UTC stamp and
 * a rounded frequency, and last as a typed name that must end in .csv. The cases are independent
 * and share no state.
 */
#include "CaptureFileName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ombrel {
namespace {

// An empty expected text means an empty result in SafeName, but no name at all (std::nullopt) in
// EditedName.
struct TextCase
{
    // Becomes part of the gtest test name, so it must be unique within its suite and hold just
    // ASCII letters, digits or underscores.
    const char* name;
    const char16_t* input;
    const char16_t* expected;
};

// Test names already say which case; keep gtest from dumping its bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string caseName(const ::testing::TestParamInfo<TextCase>& info)
{
    return info.param.name;
}

class SafeName : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(SafeName, CleansTextForAFileName)
{
    EXPECT_EQ(SafeFileNamePart(GetParam().input), QString::fromUtf16(GetParam().expected));
}

// Control and direction characters are dropped at the outer edges and become one underscore each
// inside. NeighboursKept holds code points right beside the replaced ranges, such as U+2029 before
// U+202A, so a range one too wide fails. Some literals are split because a hex escape swallows
// following hex digits: \x01 and c would become \x01c.
INSTANTIATE_TEST_SUITE_P(
    Texts, SafeName,
    ::testing::Values(
        TextCase{"ColonAndTrailingDotsSpaces", u"  40m dipole: test. .", u"40m dipole_ test"},
        TextCase{"EveryForbiddenCharacter", u"a\"b*c/d:e<f>g?h\\i|j", u"a_b_c_d_e_f_g_h_i_j"},
        TextCase{"InnerControlCharacters",
                 u"a\tb\x01"
                 u"c",
                 u"a_b_c"},
        TextCase{"OuterControlCharactersTrimmed", u"\t\r\nname\x1f ", u"name"},
        TextCase{"OnlyDotsAndSpaces", u" . . ", u""}, TextCase{"Empty", u"", u""},
        TextCase{"TrailingDotAfterForbidden", u"x?.", u"x_"},
        TextCase{"NonAsciiKept", u"Gürtel ✓", u"Gürtel ✓"},
        TextCase{"RightToLeftOverrideInside", u"evil\u202Etxt.csv", u"evil_txt.csv"},
        TextCase{"DelInside",
                 u"a\x7F"
                 u"b",
                 u"a_b"},
        TextCase{"EveryBidiControlInside",
                 u"a\u061Cb\u200Ec\u200Fd\u202Ae\u202Bf\u202Cg\u202Dh\u202Ei\u2066j\u2067k"
                 u"\u2068l\u2069m",
                 u"a_b_c_d_e_f_g_h_i_j_k_l_m"},
        TextCase{"OuterBidiAndDelTrimmed", u"\u202E\x7F name\u2069\u200F", u"name"},
        TextCase{"NeighboursKept", u"\u2029\u202F\u2065\u206A\u200D\u061B",
                 u"\u2029\u202F\u2065\u206A\u200D\u061B"}),
    caseName);

struct ProposalCase
{
    const char* name;
    // Zero and below leave the frequency part out; 400'000 is above zero, so it still prints as
    // 0Mhz.
    std::int64_t freqHz;
    const char16_t* namingData;
    const char16_t* expected;
};

void PrintTo(const ProposalCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProposedName : public ::testing::TestWithParam<ProposalCase>
{
};

TEST_P(ProposedName, StampsFrequencyAndNamingData)
{
    const ProposalCase& c = GetParam();
    const Timestamp utc = EncodeDateTime(2025, 1, 31, 12, 34, 56);
    EXPECT_EQ(ProposedCaptureFileName(utc, c.freqHz, c.namingData), QString::fromUtf16(c.expected));
}

// An exact half megahertz goes to the even neighbour: 3.5 gives 4 but 10.5 gives 10, where
// rounding half up would give 11. Naming data is judged after cleaning, so " . " loses its hyphen
// just as empty text does.
INSTANTIATE_TEST_SUITE_P(
    Names, ProposedName,
    ::testing::Values(
        ProposalCase{"NamingDataCleaned", 14'074'000, u"  40m dipole: test. .",
                     u"20250131-123456Z-14Mhz-40m dipole_ test.csv"},
        ProposalCase{"NoNamingData", 14'074'000, u"", u"20250131-123456Z-14Mhz.csv"},
        ProposalCase{"NamingDataThatCleansToNothing", 14'074'000, u" . ",
                     u"20250131-123456Z-14Mhz.csv"},
        ProposalCase{"NoFrequencyNoData", 0, u"", u"20250131-123456Z.csv"},
        ProposalCase{"NoFrequencyWithData", 0, u"dipole", u"20250131-123456Z-dipole.csv"},
        ProposalCase{"NegativeFrequencyIgnored", -5, u"", u"20250131-123456Z.csv"},
        ProposalCase{"HalfMegahertzToEvenUp", 3'500'000, u"", u"20250131-123456Z-4Mhz.csv"},
        ProposalCase{"HalfMegahertzToEvenDown", 10'500'000, u"", u"20250131-123456Z-10Mhz.csv"},
        ProposalCase{"BelowHalfAMegahertz", 400'000, u"", u"20250131-123456Z-0Mhz.csv"}),
    [](const ::testing::TestParamInfo<ProposalCase>& info) { return info.param.name; });

class EditedName : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(EditedName, EndsInCsvAndIsNotEmpty)
{
    const std::optional<QString> name = EditedCaptureFileName(GetParam().input);
    const QString expected = QString::fromUtf16(GetParam().expected);
    if (expected.isEmpty()) {
        // The streamed part runs on failure alone, when name does hold a value, so the dereference
        // never meets an empty optional.
        EXPECT_FALSE(name.has_value()) << name->toStdString();
    } else {
        EXPECT_EQ(name.value_or(QStringLiteral("<empty>")), expected);
    }
}

// Dots and spaces after the extension do not hide it: "report.csv. " ends as report.csv, with no
// second .csv. A stem of nothing but dots and spaces gives no name, yet in "report. .csv" the
// stem's own dot and space stay.
INSTANTIATE_TEST_SUITE_P(
    Typed, EditedName,
    ::testing::Values(TextCase{"NoExtension", u"report", u"report.csv"},
                      TextCase{"UpperCaseCsvKept", u"report.CSV", u"report.CSV"},
                      TextCase{"OtherExtensionKeptAndCsvAdded", u"report.txt", u"report.txt.csv"},
                      TextCase{"SlashReplaced", u"a/b", u"a_b.csv"},
                      TextCase{"OnlyTheExtension", u".csv", u""}, TextCase{"Empty", u"", u""},
                      TextCase{"OnlySpaces", u"   ", u""},
                      TextCase{"DotsBeforeTheExtension", u"..csv", u""},
                      TextCase{"StemOfDotsAndSpaces", u" . .csv", u""},
                      TextCase{"StemKeptAsTyped", u"report. .csv", u"report. .csv"},
                      TextCase{"TrailingDotsOfTheWholeName", u"report.csv. ", u"report.csv"},
                      TextCase{"ProposedNameUnchanged",
                               u"20250131-123456Z-14Mhz-40m dipole_ test.csv",
                               u"20250131-123456Z-14Mhz-40m dipole_ test.csv"}),
    caseName);

#ifndef Q_OS_WIN
TEST(CaptureFilePath, JoinsFolderAndNameWithASlash)
{
    EXPECT_EQ(CaptureFilePath(u"/opt/ombrel", u"20250131-123456Z.csv"),
              QStringLiteral("/opt/ombrel/20250131-123456Z.csv"));
}
#endif

} // namespace
} // namespace ombrel
