// The real program, started as a user starts it: --help and --version
// without any display, an unknown option, and a second start that hands
// its capture to the copy already running (or, asked to, runs beside it).
// Each program has a home, settings (with the agreement given), a runtime
// folder and a log of its own; the log is Qt's "ombrel.launch" category,
// which tells where a start went and what the running copy opened.

#include "ProgramChild.h"
#include "ViewerTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Caps only, so that a fault fails instead of hanging; a loaded machine
// and the sanitizer build take their time.
constexpr auto START_CAP = 60s;

class LaunchProgramTest : public ::testing::Test
{
protected:
    LaunchProgramTest()
    {
        for (const char* folder : {"home", "config/Velmor", "run", "work"})
            QDir(root.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile settings(path("config/Velmor/TarnwickLogger.reg"));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("Windows Registry Editor Version 5.00\n\n"
                           "[HKEY_CURRENT_USER\\Software\\Velmor\\TarnwickLogger]\n"
                           "\"EulaAccepted\"=dword:00000001\n"
                           "\"HostAddress\"=\"127.0.0.1\"\n");
    }

    QString path(const char* name) const { return root.filePath(QString::fromLatin1(name)); }
    QByteArray bytes(const char* name) const { return QFile::encodeName(path(name)); }

    ProgramChild::Start start(const QList<QByteArray>& args, const char* log)
    {
        ProgramChild::Start s;
        s.args = args;
        s.folder = bytes("home");
        s.environment = {
            {"QT_QPA_PLATFORM", "offscreen"},
            {"HOME", path("home").toStdString()},
            {"XDG_CONFIG_HOME", path("config").toStdString()},
            {"XDG_RUNTIME_DIR", path("run").toStdString()},
            {"QT_LOGGING_RULES", "ombrel.launch.info=true"},
        };
        s.out = root.filePath(QStringLiteral("%1.out").arg(QString::fromLatin1(log)));
        s.err = root.filePath(QStringLiteral("%1.err").arg(QString::fromLatin1(log)));
        return s;
    }

    QByteArray socket() const
    {
        return bytes("run") + "/ombrel-" + QByteArray::number(::getuid()) + ".socket";
    }

    QTemporaryDir root;
};

TEST_F(LaunchProgramTest, HelpAndVersionNeedNoDisplay)
{
    struct Case
    {
        const char* arg;
        QByteArray first;
    };
    const Case cases[] = {
        {"--help", "Usage: Tarnwick [options] [capture.csv ...]\n"},
        {"--version", "Ombrel, version " OMBREL_VERSION ", by Velmor\n"},
    };
    for (const Case& c : cases) {
        ProgramChild::Start s = start({c.arg, "capture.csv"}, c.arg + 2);
        // No display of any kind: a program that opened one would fail.
        s.environment["QT_QPA_PLATFORM"] = std::nullopt;
        s.environment["DISPLAY"] = std::nullopt;
        s.environment["WAYLAND_DISPLAY"] = std::nullopt;
        ProgramChild program(s);
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.waitForExit(START_CAP), 0)
            << c.arg << ": " << program.err().toStdString();
        const QByteArray out = program.out();
        EXPECT_TRUE(out.startsWith(c.first)) << out.toStdString();
        EXPECT_TRUE(program.err().isEmpty()) << program.err().toStdString();
        // The one running copy's socket is never looked at.
        EXPECT_TRUE(QDir(path("run")).isEmpty());
    }
    ProgramChild help(start({"--help"}, "help"));
    ASSERT_EQ(help.waitForExit(START_CAP), 0);
    for (const char* option :
         {"--poll", "--capture", "--minimized", "--new-instance", "--help", "--version", "--  "})
        EXPECT_TRUE(help.out().contains(option)) << option;
}

TEST_F(LaunchProgramTest, AnUnknownOptionEndsWithCodeTwoAndSaysWhy)
{
    ProgramChild program(start({"night.csv", "--bogus"}, "bogus"));
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.waitForExit(START_CAP), 2);
    EXPECT_EQ(program.err(), QByteArray("Tarnwick: unknown option '--bogus'\n"
                                        "Try 'Tarnwick --help' for the options.\n"));
    EXPECT_TRUE(program.out().isEmpty());
    EXPECT_TRUE(QDir(path("run")).isEmpty());
}

TEST_F(LaunchProgramTest, ASecondStartHandsItsCaptureToTheRunningCopy)
{
    // A capture in the second start's folder, by a name that is no text.
    const QByteArray badName = QByteArrayLiteral("bad\xff\xfename.csv");
    const QString written = path("work/written.csv");
    viewertest::WriteCapture(written, ombrel::Timestamp(45688.5), 40, 15,
                             [](int i) { return -90.0 + i % 5; });
    ASSERT_EQ(::rename(QFile::encodeName(written).constData(),
                       (bytes("work") + '/' + badName).constData()),
              0);

    ProgramChild first(start({}, "first"));
    ASSERT_TRUE(first.waitForError("listening at", START_CAP)) << first.err().toStdString();

    ProgramChild::Start again = start({badName}, "second");
    again.folder = bytes("work");
    ProgramChild second(again);
    EXPECT_EQ(second.waitForExit(START_CAP), 0) << second.err().toStdString();
    EXPECT_TRUE(second.err().contains("handed over to the running copy"))
        << second.err().toStdString();

    // The first copy opened it, by its whole name, in a viewer.
    const QByteArray opened =
        "opened in a viewer: " + (bytes("work") + '/' + badName).toPercentEncoding("/");
    EXPECT_TRUE(first.waitForError(opened, START_CAP)) << first.err().toStdString();
    EXPECT_TRUE(first.running());
    EXPECT_FALSE(first.err().contains("not opened"));

    // --version asks nobody.
    ProgramChild version(start({"--version"}, "version"));
    EXPECT_EQ(version.waitForExit(START_CAP), 0);
    EXPECT_EQ(first.err().count("another start handed over"), 1);
}

TEST_F(LaunchProgramTest, NewInstanceRunsBesideTheRunningCopy)
{
    ProgramChild first(start({}, "first"));
    ASSERT_TRUE(first.waitForError("listening at", START_CAP)) << first.err().toStdString();

    ProgramChild second(start({"--new-instance"}, "second"));
    ASSERT_TRUE(second.waitForError("another copy listens", START_CAP))
        << second.err().toStdString();
    EXPECT_TRUE(second.running());
    EXPECT_TRUE(first.running());
    EXPECT_FALSE(first.err().contains("another start handed over"));

    // The first still serves later starts.
    ProgramChild third(start({}, "third"));
    EXPECT_EQ(third.waitForExit(START_CAP), 0) << third.err().toStdString();
    EXPECT_TRUE(first.waitForError("another start handed over 0 files", START_CAP));
    EXPECT_FALSE(second.err().contains("another start handed over"));
}

TEST_F(LaunchProgramTest, ACopyThatWasKilledLeavesNoObstacle)
{
    {
        ProgramChild killed(start({}, "killed"));
        ASSERT_TRUE(killed.waitForError("listening at", START_CAP)) << killed.err().toStdString();
        ::kill(killed.pid(), SIGKILL);
        killed.waitForExit(START_CAP);
    }
    ASSERT_TRUE(QFile::exists(QFile::decodeName(socket()))) << "a killed copy leaves its socket";

    ProgramChild next(start({}, "next"));
    ASSERT_TRUE(next.waitForError("listening at", START_CAP)) << next.err().toStdString();
    ProgramChild again(start({}, "again"));
    EXPECT_EQ(again.waitForExit(START_CAP), 0) << again.err().toStdString();
    EXPECT_TRUE(next.waitForError("another start handed over 0 files", START_CAP));
}

} // namespace
