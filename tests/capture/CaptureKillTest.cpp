// A capture whose process is killed outright keeps every row it wrote: the
// test program starts a copy of itself as a capture writer, lets it write a
// few rows, kills it with SIGKILL and reads the file.

#include "CaptureFileReader.h"
#include "CaptureFileWriter.h"
#include "CaptureRow.h"
#include "CaptureTestFiles.h"
#include "ChildEnvironment.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ombrel {
namespace {

constexpr char kChildFileVariable[] = "OMBREL_CAPTURE_KILL_CHILD_FILE";
constexpr int kChildNoticeFd = 3; // the child writes one byte here per row written
constexpr int kMaxChildRows = 1000;

Timestamp rowTime(int i)
{
    const int seconds = 12 * 3600 + 15 * i;
    return EncodeDateTime(2025, 1, 31, seconds / 3600, seconds / 60 % 60, seconds % 60);
}

double rowValue(int i)
{
    return -(900 + i % 100) / 10.0;
}

// The child's whole life: capture rows until killed. Runs while the test
// program's application object is being made, long before any test, and
// never returns.
void runCaptureChildWhenAsked()
{
    const char* path = std::getenv(kChildFileVariable);
    if (!path)
        return;
    QString error;
    const auto writer = CaptureFileWriter::create(QString::fromLocal8Bit(path), error);
    if (!writer)
        _exit(2);
    for (int i = 0; i < kMaxChildRows; ++i) {
        if (!writer->writeLine(CaptureRowText(rowTime(i), u"-95", rowValue(i)), error))
            _exit(3);
        const char notice = 1;
        if (::write(kChildNoticeFd, &notice, 1) != 1)
            _exit(4);
    }
    for (;;)
        pause();
}
Q_COREAPP_STARTUP_FUNCTION(runCaptureChildWhenAsked)

// Waits for the child's next notice; false on end of file or after a minute,
// which only a broken child would take.
bool awaitNotice(int fd)
{
    pollfd p{fd, POLLIN, 0};
    char notice;
    return ::poll(&p, 1, 60'000) == 1 && ::read(fd, &notice, 1) == 1;
}

TEST(CaptureKill, RowsWrittenBeforeSigkillSurviveAndReadBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("killed.csv"));

    int notices[2];
    ASSERT_EQ(::pipe2(notices, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, notices[1], kChildNoticeFd);
    const ChildEnvironment env(kChildFileVariable, path.toStdString());
    char program[] = "/proc/self/exe";
    char* argv[] = {program, nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, env.envp());
    posix_spawn_file_actions_destroy(&actions);
    ::close(notices[1]);
    ASSERT_EQ(spawned, 0);

    constexpr int kRowsBeforeKill = 5;
    int rowsNoticed = 0;
    while (rowsNoticed < kRowsBeforeKill && awaitNotice(notices[0]))
        ++rowsNoticed;
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    while (awaitNotice(notices[0])) // rows finished between the last notice read and the kill
        ++rowsNoticed;
    ::close(notices[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    ASSERT_GE(rowsNoticed, kRowsBeforeKill);

    // The file is free again and holds every noticed row; at most one more
    // row may have been written without its notice, and never a partial one.
    const QByteArray bytes = test::FileContents(path);
    EXPECT_TRUE(bytes.startsWith(test::CaptureFileStart()));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const CaptureReadResult read = ReadCaptureFile(path);
    ASSERT_EQ(read.status, CaptureReadStatus::Ok) << read.error.toStdString();
    const auto rows = static_cast<int>(read.points.times.size());
    EXPECT_GE(rows, rowsNoticed);
    EXPECT_LE(rows, rowsNoticed + 1);
    for (int i = 0; i < rows; ++i) {
        EXPECT_EQ(read.points.times[static_cast<std::size_t>(i)], rowTime(i)) << "row " << i;
        EXPECT_EQ(read.points.values[static_cast<std::size_t>(i)], rowValue(i)) << "row " << i;
    }
}

} // namespace
} // namespace ombrel
