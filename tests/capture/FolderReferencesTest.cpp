// The capture folder the user typed: environment references and the home
// folder expanded, nothing else touched, nothing run.

#include "FolderReferences.h"

#include <QDir>
#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace ombrel {
namespace {

struct ReferenceCase
{
    const char* name;
    const char* typed;
    const char* expanded;
};

void PrintTo(const ReferenceCase& c, std::ostream* os)
{
    *os << c.name << ": \"" << c.typed << "\"";
}

// The environment of these cases; HOME differs from the home folder given,
// so each case shows which one it used.
const std::map<QString, QString> ENVIRONMENT{
    {QStringLiteral("HOME"), QStringLiteral("/home/ham")},
    {QStringLiteral("DATA"), QStringLiteral("/srv/noise")},
    {QStringLiteral("EMPTY"), QString()},
    {QStringLiteral("TRICK"), QStringLiteral("/x/$HOME")},
    {QStringLiteral("_Y2"), QStringLiteral("2025")},
};

std::optional<QString> Lookup(const QString& name)
{
    const auto found = ENVIRONMENT.find(name);
    if (found == ENVIRONMENT.end())
        return std::nullopt;
    return found->second;
}

class FolderReferences : public ::testing::TestWithParam<ReferenceCase>
{
};

TEST_P(FolderReferences, ExpandsWhatTheEnvironmentKnows)
{
    const ReferenceCase& c = GetParam();
    EXPECT_EQ(ExpandFolderReferences(QString::fromUtf8(c.typed), Lookup,
                                     QStringLiteral("/var/home-folder")),
              QString::fromUtf8(c.expanded));
}

INSTANTIATE_TEST_SUITE_P(
    Typed, FolderReferences,
    ::testing::Values(
        // Empty keeps the designed folder.
        ReferenceCase{"Empty", "", ""}, ReferenceCase{"Blank", "   ", ""},
        ReferenceCase{"Absolute", "/srv/captures", "/srv/captures"},
        ReferenceCase{"TildeAlone", "~", "/home/ham"},
        ReferenceCase{"TildeFolder", "~/captures", "/home/ham/captures"},
        ReferenceCase{"TildeInside", "/srv/~/x", "/srv/~/x"},
        // Another user's home is not looked up: a name under this home.
        ReferenceCase{"TildeUser", "~ham/x", "/home/ham/~ham/x"},
        ReferenceCase{"Dollar", "$HOME/captures", "/home/ham/captures"},
        ReferenceCase{"Braces", "${HOME}/captures", "/home/ham/captures"},
        ReferenceCase{"Percent", "%DATA%/40m", "/srv/noise/40m"},
        ReferenceCase{"SeveralAndUnderscore", "$DATA/${_Y2}-%_Y2%", "/srv/noise/2025-2025"},
        // The longest name counts: HOMEX is no HOME.
        ReferenceCase{"LongestName", "/d/$HOMEX", "/d/$HOMEX"},
        // Unset or empty: kept as written, never "/captures" of the system.
        ReferenceCase{"UnsetStays", "/d/$NOPE/x", "/d/$NOPE/x"},
        ReferenceCase{"EmptyStays", "$EMPTY/captures", "/home/ham/$EMPTY/captures"},
        ReferenceCase{"UnsetBracesStay", "/d/${NOPE}/x", "/d/${NOPE}/x"},
        ReferenceCase{"UnsetPercentStays", "/d/%NOPE%/x", "/d/%NOPE%/x"},
        // A value is not expanded again.
        ReferenceCase{"NoSecondRound", "$TRICK", "/x/$HOME"},
        // No reference: copied as it stands, and nothing is run.
        ReferenceCase{"LoneSigns", "/d/100%/$/x", "/d/100%/$/x"},
        ReferenceCase{"DigitFirst", "/d/$1abc", "/d/$1abc"},
        ReferenceCase{"UnclosedBrace", "/d/${HOME", "/d/${HOME"},
        ReferenceCase{"UnclosedPercent", "/d/%HOME", "/d/%HOME"},
        ReferenceCase{"CommandText", "/d/$(whoami)/`id`;x", "/d/$(whoami)/`id`;x"},
        // Relative to the home folder, whatever the working folder.
        ReferenceCase{"Relative", "captures/40m", "/home/ham/captures/40m"},
        ReferenceCase{"Cleaned", "/srv//captures/", "/srv/captures"}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) { return info.param.name; });

TEST(FolderReferencesHome, WithoutHomeTheUsersHomeFolderServes)
{
    const auto none = [](const QString&) -> std::optional<QString> { return std::nullopt; };
    EXPECT_EQ(ExpandFolderReferences(QStringLiteral("~/captures"), none,
                                     QStringLiteral("/var/home-folder")),
              QStringLiteral("/var/home-folder/captures"));
    EXPECT_EQ(ExpandFolderReferences(QStringLiteral("$HOME/captures"), none,
                                     QStringLiteral("/var/home-folder")),
              QStringLiteral("/var/home-folder/$HOME/captures"));
}

TEST(FolderReferencesHome, ReadsThisProcesssEnvironment)
{
    qputenv("OMBREL_TEST_CAPTURES", "/srv/from-env");
    qunsetenv("OMBREL_TEST_UNSET");
    EXPECT_EQ(ExpandFolderReferences(QStringLiteral("${OMBREL_TEST_CAPTURES}/$OMBREL_TEST_UNSET")),
              QStringLiteral("/srv/from-env/$OMBREL_TEST_UNSET"));
    EXPECT_EQ(ExpandFolderReferences(QStringLiteral("~")),
              QDir::cleanPath(qEnvironmentVariable("HOME", QDir::homePath())));
    qunsetenv("OMBREL_TEST_CAPTURES");
}

} // namespace
} // namespace ombrel
