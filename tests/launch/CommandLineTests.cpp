// The program's command line: its options, "--", file names of any bytes,
// and what an unknown option makes of it.

#include "CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ombrel::LaunchOptions;
using Action = LaunchOptions::Action;

// One row of the table: the arguments, without the program's own name, and what the parse must
// leave in LaunchOptions. Rows are filled by position, and poll, capture, minimized and
// newInstance are all bool, so swapping two of them here would change what the rows mean without a
// compile error.
struct CommandLineCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters and digits.
    const char* name;
    std::vector<QByteArray> args;
    Action action;
    bool poll;
    bool capture;
    bool minimized;
    bool newInstance;
    // Expected in the order given, with the options taken out. Error and Help rows fill it too,
    // because the files are compared whatever the action.
    std::vector<QByteArray> files;
    // For Error: a part of the message.
    const char* error = "";
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLineTest, ReadsAsTheUsageSays)
{
    const CommandLineCase& c = GetParam();
    const LaunchOptions got =
        ombrel::ParseCommandLine(QList<QByteArray>(c.args.begin(), c.args.end()));
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.poll, c.poll);
    EXPECT_EQ(got.capture, c.capture);
    EXPECT_EQ(got.minimized, c.minimized);
    EXPECT_EQ(got.newInstance, c.newInstance);
    EXPECT_EQ(got.files, QList<QByteArray>(c.files.begin(), c.files.end()));
    // An Error row needs only a part of the message to match, so the wording around the option may
    // change. Help and Version rows leave the message unchecked.
    if (c.action == Action::Error) {
        EXPECT_TRUE(got.error.contains(QString::fromUtf8(c.error))) << got.error.toStdString();
    } else if (c.action == Action::Run) {
        EXPECT_TRUE(got.error.isEmpty()) << got.error.toStdString();
    }
}

// In DoubleDashEndsTheOptions the first "--" is dropped and all that follows is a file, even the
// second "--", so capture stays false although "--capture" is there. A \x escape takes in every
// hex digit after it: "\xfename" is right only because n is not one.
const CommandLineCase CASES[] = {
    {"Nothing", {}, Action::Run, false, false, false, false, {}},
    {"Files",
     {"night.csv", "/home/op/day one.csv"},
     Action::Run,
     false,
     false,
     false,
     false,
     {"night.csv", "/home/op/day one.csv"}},
    {"BytesThatAreNoText",
     {QByteArray("bad\xff\xfename.csv"), QByteArray("\xc3(")},
     Action::Run,
     false,
     false,
     false,
     false,
     {QByteArray("bad\xff\xfename.csv"), QByteArray("\xc3(")}},
    {"Poll", {"--poll"}, Action::Run, true, false, false, false, {}},
    {"CaptureImpliesPoll", {"--capture"}, Action::Run, true, true, false, false, {}},
    {"Minimized", {"--minimized", "a.csv"}, Action::Run, false, false, true, false, {"a.csv"}},
    {"NewInstance",
     {"a.csv", "--new-instance", "b.csv"},
     Action::Run,
     false,
     false,
     false,
     true,
     {"a.csv", "b.csv"}},
    {"All",
     {"--minimized", "--capture", "--poll", "--new-instance"},
     Action::Run,
     true,
     true,
     true,
     true,
     {}},
    {"DoubleDashEndsTheOptions",
     {"--poll", "--", "--capture", "-x", "--help", "--"},
     Action::Run,
     true,
     false,
     false,
     false,
     {"--capture", "-x", "--help", "--"}},
    {"ALoneDashIsAFile", {"-"}, Action::Run, false, false, false, false, {"-"}},
    {"Help", {"a.csv", "--help"}, Action::Help, false, false, false, false, {"a.csv"}},
    {"ShortHelp", {"-h"}, Action::Help, false, false, false, false, {}},
    {"Version", {"--version"}, Action::Version, false, false, false, false, {}},
    {"HelpWinsOverVersion", {"--version", "--help"}, Action::Help, false, false, false, false, {}},
    {"HelpWinsOverAMistypedOption",
     {"--pol", "--help"},
     Action::Help,
     false,
     false,
     false,
     false,
     {}},
    {"UnknownLong",
     {"a.csv", "--bogus"},
     Action::Error,
     false,
     false,
     false,
     false,
     {"a.csv"},
     "unknown option '--bogus'"},
    {"UnknownShort", {"-p"}, Action::Error, false, false, false, false, {}, "unknown option '-p'"},
    {"NoValueTaken",
     {"--poll=1"},
     Action::Error,
     false,
     false,
     false,
     false,
     {},
     "unknown option '--poll=1'"},
    {"TheFirstUnknownIsNamed",
     {"--one", "--two"},
     Action::Error,
     false,
     false,
     false,
     false,
     {},
     "'--one'"},
    {"AfterTheEndNothingIsUnknown",
     {"--", "--bogus"},
     Action::Run,
     false,
     false,
     false,
     false,
     {"--bogus"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineText, AnOverlongOptionIsCutInTheMessage)
{
    // 502 bytes in all, while the whole message must stay under 100 characters, so the option
    // cannot be quoted in full.
    const QByteArray longOption = "--" + QByteArray(500, 'x');
    const LaunchOptions got = ombrel::ParseCommandLine({longOption});
    ASSERT_EQ(got.action, Action::Error);
    EXPECT_LT(got.error.size(), 100);
}

TEST(CommandLineText, TheProgramIsNamedWithoutItsFolder)
{
    // Only what follows the last slash is kept, with its case as typed. An empty path has no such
    // part and gives the fixed lower-case name.
    EXPECT_EQ(ombrel::ProgramName("/usr/bin/tarnwick"), QStringLiteral("tarnwick"));
    EXPECT_EQ(ombrel::ProgramName("build/bin/Tarnwick"), QStringLiteral("Tarnwick"));
    EXPECT_EQ(ombrel::ProgramName("Tarnwick"), QStringLiteral("Tarnwick"));
    EXPECT_EQ(ombrel::ProgramName(""), QStringLiteral("tarnwick"));
}

} // namespace
