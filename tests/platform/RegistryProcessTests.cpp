// The settings store shared by running copies of the program: two processes
// saving at once, and a process killed in the middle of a save; and settings
// files that would hang a process, opened in a child that a fault cannot
// keep from ending. The children are this test program started again with a
// variable that tells it what to do; they run inside the application
// object's construction and never reach the tests.

#include "ChildEnvironment.h"
#include "Registry.h"
#include "RegistryTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ombrel::test {
namespace {

constexpr char kChildVariable[] = "OMBREL_REGISTRY_CHILD";
constexpr int kNoticeFd = 3;
constexpr int kSavesEach = 200;
// Opening the store never waits, so a child still at it after this long is
// stuck for good.
constexpr unsigned kStuckSeconds = 3;

// One process's complete set of the fourteen values, every one carrying the
// process's letter, so that a file mixing two saves shows.
struct ValueSet
{
    char tag;
    int size; // length of the long strings
};

QString Text(const ValueSet& set, const char* what)
{
    return QString(set.size, QChar::fromLatin1(set.tag)) + QString::fromLatin1(what);
}

void SaveSet(TRegistry& reg, const ValueSet& set)
{
    const int n = set.tag;
    reg.WriteString(QStringLiteral("HostAddress"), Text(set, "host"));
    reg.WriteString(QStringLiteral("PortAddress"), Text(set, "port"));
    reg.WriteInteger(QStringLiteral("SampleInterval"), n);
    reg.WriteString(QStringLiteral("DefaultHostAddress"), Text(set, "default"));
    reg.WriteInteger(QStringLiteral("DefaultSampleInterval"), n + 1);
    reg.WriteInteger(QStringLiteral("FormTop"), n + 2);
    reg.WriteInteger(QStringLiteral("FormLeft"), n + 3);
    reg.WriteInteger(QStringLiteral("FormWidth"), n + 4);
    reg.WriteInteger(QStringLiteral("FormHeight"), n + 5);
    reg.WriteBool(QStringLiteral("FormMaximized"), n % 2 == 0);
    reg.WriteBool(QStringLiteral("GraphAverageLine"), n % 2 == 1);
    reg.WriteBool(QStringLiteral("GraphDark"), n % 2 == 0);
    reg.WriteInteger(QStringLiteral("GraphSpanMinutes"), n + 6);
    reg.WriteBool(QStringLiteral("EulaAccepted"), n % 2 == 1);
}

// The letter of the one process whose set the store holds whole, or 0.
char WholeSetIn(int size)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(kKey))
        return 0;
    const QString host = reg.ReadString(QStringLiteral("HostAddress"));
    if (host.isEmpty())
        return 0;
    const ValueSet set{host[0].toLatin1(), size};
    const int n = set.tag;
    const bool whole =
        host == Text(set, "host") &&
        reg.ReadString(QStringLiteral("PortAddress")) == Text(set, "port") &&
        reg.ReadInteger(QStringLiteral("SampleInterval")) == n &&
        reg.ReadString(QStringLiteral("DefaultHostAddress")) == Text(set, "default") &&
        reg.ReadInteger(QStringLiteral("DefaultSampleInterval")) == n + 1 &&
        reg.ReadInteger(QStringLiteral("FormTop")) == n + 2 &&
        reg.ReadInteger(QStringLiteral("FormLeft")) == n + 3 &&
        reg.ReadInteger(QStringLiteral("FormWidth")) == n + 4 &&
        reg.ReadInteger(QStringLiteral("FormHeight")) == n + 5 &&
        reg.ReadBool(QStringLiteral("FormMaximized")) == (n % 2 == 0) &&
        reg.ReadBool(QStringLiteral("GraphAverageLine")) == (n % 2 == 1) &&
        reg.ReadBool(QStringLiteral("GraphDark")) == (n % 2 == 0) &&
        reg.ReadInteger(QStringLiteral("GraphSpanMinutes")) == n + 6 &&
        reg.ReadBool(QStringLiteral("EulaAccepted")) == (n % 2 == 1);
    return whole ? set.tag : 0;
}

// Opens the store for reading, then for writing with one value written, and
// ends with bit 0 set when the first opened, bit 1 when the second did and
// bit 2 when its write-back failed; a child that hangs is ended by an alarm,
// one that eats memory by a limit where the sanitizer leaves room for one.
[[noreturn]] void OpenStoreAndEnd()
{
#if !defined(__SANITIZE_ADDRESS__)
    const rlimit memory{rlim_t(2) << 30, rlim_t(2) << 30};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    ::alarm(kStuckSeconds);
    int result = 0;
    {
        TRegistry reg;
        if (reg.OpenKeyReadOnly(kKey))
            result |= 1;
    }
    TRegistry reg;
    if (reg.OpenKey(kKey, true)) {
        result |= 2;
        reg.WriteInteger(QStringLiteral("SampleInterval"), 30);
        try {
            reg.CloseKey();
        } catch (const ERegistryException&) {
            result |= 4;
        }
    }
    _exit(result);
}

// "save:<letter>:<size>" saves its set kSavesEach times and ends;
// "loop:<size>" saves the sets A and B in turn, one notice byte after each,
// until it is killed; "open" runs OpenStoreAndEnd.
void RunRegistryChildWhenAsked()
{
    const char* job = std::getenv(kChildVariable);
    if (!job)
        return;
    const std::string what(job);
    if (what == "open")
        OpenStoreAndEnd();
    if (what.rfind("save:", 0) == 0) {
        const ValueSet set{what[5], std::atoi(what.c_str() + 7)};
        for (int i = 0; i < kSavesEach; ++i) {
            TRegistry reg;
            if (!reg.OpenKey(kKey, true))
                _exit(3);
            SaveSet(reg, set);
            reg.CloseKey();
        }
        _exit(0);
    }
    const int size = std::atoi(what.c_str() + 5);
    for (int i = 0;; ++i) {
        TRegistry reg;
        if (!reg.OpenKey(kKey, true))
            _exit(3);
        SaveSet(reg, {i % 2 == 0 ? 'A' : 'B', size});
        reg.CloseKey();
        const char notice = 1;
        if (::write(kNoticeFd, &notice, 1) != 1)
            _exit(4);
    }
}
Q_COREAPP_STARTUP_FUNCTION(RunRegistryChildWhenAsked)

// Starts this program as a child with the job; notices go to noticeFd when
// it is not -1.
pid_t StartChild(const std::string& job, int noticeFd = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (noticeFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, noticeFd, kNoticeFd);
    const ChildEnvironment env(kChildVariable, job);
    char program[] = "/proc/self/exe";
    char* argv[] = {program, nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, env.envp());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}

TEST(RegistryProcesses, TwoCopiesSavingAtOnceLeaveOneWholeSet)
{
    constexpr int kSize = 2000;
    const pid_t first = StartChild("save:A:" + std::to_string(kSize));
    const pid_t second = StartChild("save:B:" + std::to_string(kSize));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    for (const pid_t child : {first, second}) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }
    const char whole = WholeSetIn(kSize);
    EXPECT_TRUE(whole == 'A' || whole == 'B') << StoreBytes().left(300).toStdString();
}

TEST(RegistryProcesses, KillDuringASaveLeavesTheOldOrTheNewFileWhole)
{
    constexpr int kSize = 300'000; // long enough for a kill to land inside a save
    constexpr int kRounds = 24;
    int killedMidSave = 0;
    for (int round = 0; round < kRounds; ++round) {
        int notices[2];
        ASSERT_EQ(::pipe2(notices, O_CLOEXEC), 0);
        const pid_t child = StartChild("loop:" + std::to_string(kSize), notices[1]);
        ::close(notices[1]);
        ASSERT_GT(child, 0);
        // Time two saves, then kill at a moment that moves through the
        // next one from round to round.
        QElapsedTimer saveTime;
        qint64 cycleNs = 0;
        for (int seen = 0; seen < 3; ++seen) {
            pollfd p{notices[0], POLLIN, 0};
            char notice;
            ASSERT_EQ(::poll(&p, 1, 60'000), 1);
            ASSERT_EQ(::read(notices[0], &notice, 1), 1);
            if (seen == 1)
                saveTime.start();
            if (seen == 2)
                cycleNs = saveTime.nsecsElapsed();
        }
        QThread::usleep(
            static_cast<unsigned long>(cycleNs * (2 * round + 1) / (2 * kRounds) / 1000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(notices[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child status " << status;

        const char whole = WholeSetIn(kSize);
        EXPECT_TRUE(whole == 'A' || whole == 'B') << "round " << round;
        const QDir folder = QFileInfo(StorePath()).absolutePath();
        killedMidSave += static_cast<int>(
            folder.entryList({QStringLiteral("TarnwickLogger.reg.~saving-*")}, QDir::Files).size());
    }
    // A temporary file left by the kill is cleared by the next save.
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteInteger(QStringLiteral("SampleInterval"), 15);
        reg.CloseKey();
    }
    const QDir folder = QFileInfo(StorePath()).absolutePath();
    EXPECT_TRUE(
        folder.entryList({QStringLiteral("TarnwickLogger.reg.~saving-*")}, QDir::Files).isEmpty());
    std::printf("kills that left a temporary file: %d of %d\n", killedMidSave, kRounds);
}

// A settings file that is no file: a named pipe, or a link to a device as a
// person or a dotfile manager may make. Neither opening may wait or read
// without end, and nothing is written in its place.
struct NoFileCase
{
    const char* name;
    void (*make)(const QString& path);
};

void PrintTo(const NoFileCase& c, std::ostream* os)
{
    *os << c.name;
}

const NoFileCase kNoFiles[] = {
    {"NamedPipe",
     [](const QString& path) {
         ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
     }},
    {"LinkToDevZero",
     [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); }},
    {"LinkToDevNull",
     [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), path)); }},
    {"LinkToAPipeElsewhere",
     [](const QString& path) {
         const QString pipe = QFileInfo(path).absolutePath() + QStringLiteral("/../pipe");
         ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
         ASSERT_TRUE(QFile::link(pipe, path));
     }},
};

class NoFileTest : public ::testing::TestWithParam<NoFileCase>
{
};

TEST_P(NoFileTest, IsNeitherOpenedNorReplacedAndNothingWaits)
{
    const QString path = StorePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_NO_FATAL_FAILURE(GetParam().make(path));
    struct stat before
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);

    const pid_t child = StartChild("open");
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the child was ended by signal " << WTERMSIG(status)
                                      << (WTERMSIG(status) == SIGALRM ? " (it hung)" : "");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bit 0: read, bit 1: opened for writing";

    struct stat after
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".bad")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NoFileTest, ::testing::ValuesIn(kNoFiles),
                         [](const ::testing::TestParamInfo<NoFileCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace ombrel::test
