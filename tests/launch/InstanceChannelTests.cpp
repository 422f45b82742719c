// The channel between two starts, both ends in this process: the client
// runs on a thread of its own, as a second program would wait on its own,
// while the server answers from this thread's event loop.

#include "InstanceChannel.h"
#include "InstanceMessage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <future>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using ombrel::InstanceServer;
using Listening = InstanceServer::Listening;

// Spins the event loop until ready holds; a cap only so that a fault
// fails the test instead of hanging it.
template <typename Ready> bool Spin(Ready ready)
{
    QDeadlineTimer cap(30000);
    while (!ready() && !cap.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return ready();
}

// A second start handing names over, on a thread of its own.
bool HandOver(const QString& name, const QList<QByteArray>& names, int timeoutMs = 20000)
{
    std::future<bool> done = std::async(
        std::launch::async, [&] { return ombrel::HandToRunningCopy(name, names, timeoutMs); });
    Spin([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return done.get();
}

// A socket file at path that nobody listens on, as a killed copy leaves.
bool MakeStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo(path).exists();
}

class InstanceChannelTest : public ::testing::Test
{
protected:
    QString name() const { return dir.filePath(QStringLiteral("ombrel.socket")); }

    QTemporaryDir dir;
};

TEST_F(InstanceChannelTest, NamesArriveExactlyAndEachStartIsAnswered)
{
    InstanceServer server;
    ASSERT_EQ(server.listen(name()), Listening::Yes);
    QSignalSpy received(&server, &InstanceServer::namesReceived);

    const QList<QList<QByteArray>> starts = {
        {QByteArray("/home/op/bad\xff\xfename.csv")},
        {},
        {QByteArray("/a.csv"), QByteArray("/b c.csv"), QByteArray(200000, 'x')},
    };
    for (const QList<QByteArray>& names : starts) {
        ASSERT_TRUE(HandOver(name(), names));
        ASSERT_TRUE(Spin([&] { return !received.isEmpty(); }));
        EXPECT_EQ(received.takeFirst().at(0).value<QList<QByteArray>>(), names);
    }
    // Every client of a finished hand-over is let go.
    EXPECT_TRUE(Spin([&] { return server.clientsNow() == 0; }));
}

TEST_F(InstanceChannelTest, OnlyTheUserMayReachTheSocket)
{
    InstanceServer server;
    ASSERT_EQ(server.listen(name()), Listening::Yes);
    struct stat status
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(server.fullServerName()).constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 077, 0u) << std::oct << status.st_mode;
}

QByteArray U32(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

struct GarbageCase
{
    const char* name;
    QByteArray bytes;
};

class GarbageTest : public InstanceChannelTest, public ::testing::WithParamInterface<GarbageCase>
{
};

// The client is dropped (the server closes on it) without a word to the
// window, and the next start is served as if nothing had happened.
TEST_P(GarbageTest, IsDroppedAndTheNextStartIsServed)
{
    InstanceServer server;
    server.setClientTimeoutMs(200);
    ASSERT_EQ(server.listen(name()), Listening::Yes);
    QSignalSpy received(&server, &InstanceServer::namesReceived);

    QLocalSocket client;
    client.connectToServer(name());
    ASSERT_TRUE(client.waitForConnected(10000));
    client.write(GetParam().bytes);
    QByteArray answer;
    ASSERT_TRUE(Spin([&] {
        answer += client.readAll();
        return client.state() == QLocalSocket::UnconnectedState;
    }));
    EXPECT_TRUE(answer.isEmpty()) << answer.toStdString();
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(Spin([&] { return server.clientsNow() == 0; }));

    ASSERT_TRUE(HandOver(name(), {QByteArray("/next.csv")}));
    ASSERT_TRUE(Spin([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.takeFirst().at(0).value<QList<QByteArray>>(),
              QList<QByteArray>{QByteArray("/next.csv")});
}

const GarbageCase GARBAGE[] = {
    {"AnotherProtocol", "GET / HTTP/1.0\r\n\r\n"},
    // The header promises 64 MiB; the server does not wait for them.
    {"Oversized", "OMBR" + U32(64u * 1024 * 1024) + QByteArray(1000, 'x')},
    {"BadBody", "OMBR" + U32(8) + U32(1) + U32(99)},
    // Half a message, then silence: dropped when the client's time is up.
    {"SilentAfterAHeader", "OMBR" + U32(100)},
    {"SilentFromTheStart", QByteArray()},
};

INSTANTIATE_TEST_SUITE_P(Cases, GarbageTest, ::testing::ValuesIn(GARBAGE),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstanceChannelTest, ASocketLeftByACopyThatIsGoneDoesNotStopTheNextStart)
{
    ASSERT_TRUE(MakeStaleSocket(name()));
    // Nobody answers there.
    EXPECT_FALSE(HandOver(name(), {QByteArray("/a.csv")}));

    InstanceServer server;
    ASSERT_EQ(server.listen(name()), Listening::Yes);
    QSignalSpy received(&server, &InstanceServer::namesReceived);
    ASSERT_TRUE(HandOver(name(), {QByteArray("/a.csv")}));
    EXPECT_TRUE(Spin([&] { return !received.isEmpty(); }));
}

// What the user may have at the socket's name that is not a socket: listening
// fails and leaves it exactly as it was.
enum class UsersThing
{
    File,
    LinkToFile,
    LinkToNothing,
    Folder
};

class UsersThingTest : public InstanceChannelTest, public ::testing::WithParamInterface<UsersThing>
{
};

TEST_P(UsersThingTest, AtTheSocketsNameIsLeftAloneAndNotListenedOn)
{
    const QString target = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile notes(target);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("the user's own words\n");
    }
    switch (GetParam()) {
    case UsersThing::File:
        ASSERT_TRUE(QFile::copy(target, name()));
        break;
    case UsersThing::LinkToFile:
        ASSERT_TRUE(QFile::link(target, name()));
        break;
    case UsersThing::LinkToNothing:
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), name()));
        break;
    case UsersThing::Folder:
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ombrel.socket")));
        break;
    }
    struct stat before
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(name()).constData(), &before), 0);

    InstanceServer server;
    EXPECT_EQ(server.listen(name()), Listening::Failed);

    struct stat after
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(name()).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    QFile notes(target);
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("the user's own words\n"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UsersThingTest,
                         ::testing::Values(UsersThing::File, UsersThing::LinkToFile,
                                           UsersThing::LinkToNothing, UsersThing::Folder));

TEST_F(InstanceChannelTest, ASecondServerLeavesTheRunningCopysSocketAlone)
{
    InstanceServer first;
    ASSERT_EQ(first.listen(name()), Listening::Yes);
    QSignalSpy toFirst(&first, &InstanceServer::namesReceived);
    {
        InstanceServer second;
        EXPECT_EQ(second.listen(name()), Listening::AnotherCopy);
    }
    ASSERT_TRUE(HandOver(name(), {QByteArray("/a.csv")}));
    EXPECT_TRUE(Spin([&] { return !toFirst.isEmpty(); }));
}

TEST_F(InstanceChannelTest, NoCopyOrACopyThatNeverAnswersMeansStartingAlone)
{
    EXPECT_FALSE(HandOver(name(), {}));

    // A socket that takes connections but never reads: the second start
    // gives up when its time is up.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(name());
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    EXPECT_FALSE(HandOver(name(), {QByteArray("/a.csv")}, 300));
    ::close(fd);
}

TEST(InstanceSocketName, IsInTheUsersRuntimeFolderAndNamesTheUser)
{
    const QString name = ombrel::InstanceSocketName();
    EXPECT_TRUE(name.endsWith(QStringLiteral("/ombrel-%1.socket").arg(::getuid())))
        << name.toStdString();
}

} // namespace
