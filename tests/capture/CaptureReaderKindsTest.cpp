// Files that are no files, named as captures: a named pipe (which blocks a
// plain open until someone writes), a device that never ends, a socket, and
// links to them. The reader refuses each unread and at once, saying what it
// is. Each is read in a child process held to a few seconds of processor
// time, so that a reader that spins on /dev/zero is stopped and reported
// instead of keeping the test busy for ever.

#include "CaptureFileReader.h"
#include "CaptureTestFiles.h"
#include "FifoWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ombrel {
namespace {

struct ChildRead
{
    bool finished = false; // false: stopped by the processor limit or a crash
    int status = -1;       // a CaptureReadStatus
    std::string error;
};

ChildRead ReadInChild(const QString& path)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const pid_t child = ::fork();
    if (child < 0)
        return {};
    if (child == 0) {
        ::close(out[0]);
        rlimit cpu{};
        cpu.rlim_cur = cpu.rlim_max = 10;
        ::setrlimit(RLIMIT_CPU, &cpu);
        const CaptureReadResult read = ReadCaptureFile(path);
        const std::string report =
            std::to_string(static_cast<int>(read.status)) + '\n' + read.error.toStdString();
        const bool sent =
            ::write(out[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(out[1]);
    std::string report;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            report.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    ::close(out[0]);
    int wait = 0;
    ChildRead result;
    if (::waitpid(child, &wait, 0) != child || !WIFEXITED(wait) || WEXITSTATUS(wait) != 0)
        return result;
    const std::size_t line = report.find('\n');
    result.finished = line != std::string::npos;
    if (result.finished) {
        result.status = std::stoi(report.substr(0, line));
        result.error = report.substr(line + 1);
    }
    return result;
}

// A bound socket's name in the folder; false when none can be made.
bool MakeSocket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd); // the name stays behind
    return bound;
}

const QByteArray A_CAPTURE = test::CaptureFileStart() + "2025-01-31,12:34:56,-95,-95.3\r\n";

struct KindCase
{
    const char* name;
    // Makes the thing at path, keeping what must live as long as the test
    // in keep; false when this machine cannot have it.
    std::function<bool(const QString& path, const QString& folder, std::shared_ptr<void>& keep)>
        make;
    const char* reason;
};

bool MakeFifo(const QString& path, std::shared_ptr<void>& keep)
{
    auto writer = std::make_shared<test::FifoWriter>(path, A_CAPTURE);
    keep = writer;
    return writer->made();
}

const KindCase KIND_CASES[] = {
    {"NamedPipe",
     [](const QString& path, const QString&, std::shared_ptr<void>& keep) {
         return MakeFifo(path, keep);
     },
     "It is a named pipe, not a file"},
    {"LinkToANamedPipe",
     [](const QString& path, const QString& folder, std::shared_ptr<void>& keep) {
         const QString fifo = folder + QStringLiteral("/fifo");
         return MakeFifo(fifo, keep) && QFile::link(fifo, path);
     },
     "It is a named pipe, not a file"},
    {"LinkToDevZero",
     [](const QString& path, const QString&, std::shared_ptr<void>&) {
         return QFile::link(QStringLiteral("/dev/zero"), path);
     },
     "It is a character device, not a file"},
    {"LinkToDevNull",
     [](const QString& path, const QString&, std::shared_ptr<void>&) {
         return QFile::link(QStringLiteral("/dev/null"), path);
     },
     "It is a character device, not a file"},
    {"Socket",
     [](const QString& path, const QString&, std::shared_ptr<void>&) { return MakeSocket(path); },
     "It is a socket, not a file"},
};

class CaptureReaderKinds : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(CaptureReaderKinds, AnythingButARegularFileIsRefusedUnreadSayingWhatItIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("capture.csv"));
    std::shared_ptr<void> keep;
    ASSERT_TRUE(GetParam().make(path, dir.path(), keep));

    const ChildRead read = ReadInChild(path);
    ASSERT_TRUE(read.finished) << "the reader did not come back";
    EXPECT_EQ(read.status, static_cast<int>(CaptureReadStatus::CannotRead));
    EXPECT_EQ(read.error, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CaptureReaderKinds, ::testing::ValuesIn(KIND_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ombrel
