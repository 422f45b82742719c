// The agreement seen from the program: the gate before the main window, the
// Help menu's review of it, which shuts a running capture down in order when
// the user withdraws, and the real executable on a first start.

#include "CaptureTestSupport.h"
#include "EulaDialogDriver.h"
#include "EulaForm.h"
#include "RegistryTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace apptest {
namespace {

using ombrel::test::EulaDialogDriver;
using ombrel::test::StoreBytes;
using ombrel::test::StorePath;

// A shutdown run earlier in this process leaves Qt's quit flag set, and a
// modal dialog's loop would then end the moment it starts. The application's
// own loop clears it, as it does in the program. (exit, not quit: quit
// would ask every window to close first.)
void ClearQuitFlag()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

// Runs the application's loop, as main() does, with action queued as its
// first event; the loop's exit code, or 99 when nothing ended it in time.
int RunProgramLoop(std::function<void()> action)
{
    QTimer::singleShot(0, qApp, std::move(action));
    QTimer cap;
    cap.setSingleShot(true);
    QObject::connect(&cap, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    cap.start(10000);
    return QApplication::exec();
}

TEST(AgreementGate, FirstStartAsksBeforeAnyWindowAndTheWindowFindsOnlyTheFlag)
{
    ombrel::test::ScriptedDialogs dialogs;
    ClearQuitFlag();
    // As main() runs it: the gate, then the main window.
    EulaDialogDriver driver([](TfrmEula& d) { d.Agree_btn->click(); });
    ASSERT_TRUE(PassAgreementGate());
    EXPECT_TRUE(driver.ran());
    EXPECT_TRUE(driver.otherWindows().isEmpty()) << driver.otherWindows().join(u',').toStdString();
    EXPECT_EQ(StoreBytes(), ombrel::test::StoreText("\"EulaAccepted\"=dword:00000001\n"));

    Tfrm_framework window;
    window.show();
    EXPECT_EQ(window.HostAddress->text(), QStringLiteral("192.168.1.76"));
    EXPECT_EQ(window.seHowLong->value(), 15);
    EXPECT_TRUE(dialogs.boxes().empty());
}

class AgreementReviewTest : public CaptureFixture
{
protected:
    AgreementReviewTest() { ClearQuitFlag(); }
};

TEST_F(AgreementReviewTest, AgreeingAgainChangesNothing)
{
    startPolling();
    SaveEulaAccepted(true);
    const QByteArray stored = StoreBytes();
    ASSERT_TRUE(stored.contains("\"EulaAccepted\"=dword:00000001"));

    EulaDialogDriver driver([](TfrmEula& d) { d.Agree_btn->click(); });
    w->MenuHelpEula->trigger();

    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(StoreBytes(), stored);
    EXPECT_FALSE(peer->closeRequested());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->station().Poller.isActive());
    EXPECT_TRUE(peer->connectionUp());
    EXPECT_TRUE(dialogs.boxes().empty());
}

TEST_F(AgreementReviewTest, DecliningDuringACaptureEndsItWholeSavesAndQuits)
{
    pollRadio();
    begin();
    reading("-085");
    closePeriod();
    reading("-090"); // a period under way
    SaveEulaAccepted(true);
    // A setting changed since the last save point; the shutdown saves it.
    w->MenuViewDarkGraph->setChecked(true);
    const QString path = capturePath();
    const QByteArray rows = FileBytes(path);
    ASSERT_TRUE(rows.startsWith(CAPTURE_FILE_START));

    EulaDialogDriver driver([](TfrmEula& d) { d.Disagree_btn->click(); });
    const int code = RunProgramLoop([&] { w->MenuHelpEula->trigger(); });

    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(code, 0); // ComsClose ended the application's loop
    EXPECT_TRUE(peer->closeRequested());
    EXPECT_FALSE(peer->captureOpen());
    EXPECT_FALSE(peer->writerOpen());
    EXPECT_EQ(FileBytes(path), rows); // every row written, nothing torn
    EXPECT_EQ(rows.count("\r\n"), 2);
    EXPECT_FALSE(peer->telnet().connected());
    EXPECT_TRUE(WaitUntil([&] { return sim->observed().openConnections == 0; }));

    const QByteArray stored = StoreBytes();
    EXPECT_TRUE(stored.contains("\"EulaAccepted\"=dword:00000000")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("\"GraphDark\"=dword:00000001"));
    EXPECT_TRUE(stored.contains("\"HostAddress\"=\"127.0.0.1\""));
    EXPECT_TRUE(dialogs.boxes().empty());

    // The next start asks again.
    EulaDialogDriver next([](TfrmEula& d) { d.Disagree_btn->click(); });
    EXPECT_FALSE(PassAgreementGate());
    EXPECT_TRUE(next.ran());
    EXPECT_EQ(StoreBytes(), stored);
}

// The real program on a first start: it waits on the agreement, and a kill
// there leaves the user's config folder as empty as it found it. (Offscreen,
// the dialog itself cannot be seen from outside; the gate tests above answer
// it.)
TEST(AgreementProgram, AFirstStartWaitsOnTheAgreementAndAKillWritesNothing)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString config = home.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(config));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(OMBREL_TARNWICK_PATH), {});
    ASSERT_TRUE(program.waitForStarted(10000));

    // Still there after a while: the gate holds it.
    EXPECT_FALSE(program.waitForFinished(1500));
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_TRUE(QDir(config).isEmpty());

    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(10000);
    }
    EXPECT_TRUE(QDir(config).isEmpty())
        << QDir(config).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u',').toStdString();
}

// A bare X server of the test's own, and xdotool to see and answer the
// program's windows as a user would. Neither is needed by the build, so the
// test steps aside where they are missing.
class XDisplay
{
public:
    ~XDisplay()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    bool start()
    {
        // -displayfd picks a free display and prints its number.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(10000);
        while (!m_server.canReadLine() && !deadline.hasExpired())
            m_server.waitForReadyRead(100);
        const QByteArray number = m_server.readLine().trimmed();
        if (number.isEmpty())
            return false;
        m_name = QStringLiteral(":") + QString::fromLatin1(number);
        return true;
    }

    const QString& name() const { return m_name; }

    // The captions of the mapped windows, and the id of the first whose
    // caption is caption.
    QStringList windows(const QString& caption = {}, QString* id = nullptr) const
    {
        QStringList names;
        for (const QString& window :
             xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"), QStringLiteral(".")})
                 .split(u'\n', Qt::SkipEmptyParts)) {
            const QString name = xdotool({QStringLiteral("getwindowname"), window}).trimmed();
            if (id && id->isEmpty() && name == caption)
                *id = window;
            names << name;
        }
        return names;
    }

    QString xdotool(const QStringList& arguments) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
    }

private:
    QProcess m_server;
    QString m_name;
};

bool OnPath(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

TEST(AgreementProgram, AFirstStartShowsOnlyTheAgreementAndDecliningWritesNothing)
{
    if (!OnPath(QStringLiteral("Xvfb")) || !OnPath(QStringLiteral("xdotool")))
        GTEST_SKIP() << "needs Xvfb and xdotool";
    XDisplay display;
    ASSERT_TRUE(display.start());

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString config = home.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(config));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    // In the sanitizer build: the D-Bus library that Qt's X11 platform loads
    // keeps a buffer at exit that LeakSanitizer would report as the
    // program's; leaks of the program itself are still reported.
    QFile suppressions(home.filePath(QStringLiteral("lsan.supp")));
    ASSERT_TRUE(suppressions.open(QIODevice::WriteOnly));
    suppressions.write("leak:libdbus-1.so\n");
    suppressions.close();
    QString lsan = env.value(QStringLiteral("LSAN_OPTIONS"));
    if (!lsan.isEmpty())
        lsan += u':';
    env.insert(QStringLiteral("LSAN_OPTIONS"),
               lsan + QStringLiteral("suppressions=") + suppressions.fileName());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(OMBREL_TARNWICK_PATH), {});
    ASSERT_TRUE(program.waitForStarted(10000));

    const QString agreement = QStringLiteral("Ombrel - End User License Agreement");
    QString dialog;
    QStringList shown;
    QDeadlineTimer deadline(15000);
    while (dialog.isEmpty() && !deadline.hasExpired() && program.state() == QProcess::Running) {
        program.waitForFinished(100);
        shown = display.windows(agreement, &dialog);
    }
    ASSERT_FALSE(dialog.isEmpty()) << "windows: " << shown.join(u',').toStdString();
    EXPECT_EQ(shown, QStringList{agreement});

    // Alt+D, as the underlined letter of "I Disagree" offers.
    display.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog,
                     QStringLiteral("key"), QStringLiteral("alt+d")});
    const bool ended = program.waitForFinished(10000);
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(QDir(config).isEmpty())
        << QDir(config).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u',').toStdString();
}

} // namespace
} // namespace apptest
