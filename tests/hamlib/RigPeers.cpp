/*
 * Runs rigctld, rigctl and socat as child processes and gives tests bounded waits around them. A
 * Rigctld object tries free ports until startOn() has seen the daemon answer a real query; stop()
 * and resume() freeze and thaw that process, and restart() puts a new one on the same port.
 * Rigctl() runs one client process to its end and doubles as the readiness check of startOn().
 * WaitUntil() runs the caller's event loop, while Watchdog counts on a thread of its own and so
 * still fires when the calling thread is blocked.
 */
#include "RigPeers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace ombrel::test {

namespace {

constexpr int PEER_WAIT_MS = 10000;
constexpr int PORT_ATTEMPTS = 5;

// A port the system has no use for right now. rigctld binds it itself, so
// it is let go here; a test running in parallel that takes it first makes
// rigctld exit, and another port is tried.
quint16 FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Stays 0 when a call below fails, which startOn() takes as a failed attempt.
    quint16 port = 0;
    // sin_port is still 0 here, so bind() lets the kernel choose a port and getsockname() reads it
    // back.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

bool Accepts(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool ok =
        fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Without a process processId() is 0, and kill(0, ...) would signal the test program's own process
// group, hence the check.
void Signal(const QProcess* process, int signal)
{
    if (process && process->state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(process->processId()), signal);
}

} // namespace

Rigctld::Rigctld(QStringList extraArgs) : m_extraArgs(std::move(extraArgs))
{
    for (int attempt = 0; attempt < PORT_ATTEMPTS; ++attempt)
        if (startOn(FreeLoopbackPort()))
            return;
    // When every attempt has failed, port() returning 0 is how the caller can tell.
    m_port = 0;
}

Rigctld::~Rigctld()
{
    resume();
    if (m_process) {
        m_process->kill();
        m_process->waitForFinished(PEER_WAIT_MS);
    }
}

QString Rigctld::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

bool Rigctld::startOn(quint16 port)
{
    if (port == 0)
        return false;
    // Replacing the pointer destroys the QProcess of a failed earlier attempt, and QProcess kills
    // a child that still runs when it is destroyed.
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    QStringList args{QStringLiteral("-m"),        QStringLiteral("1"),  QStringLiteral("-T"),
                     QStringLiteral("127.0.0.1"), QStringLiteral("-t"), QString::number(port)};
    args += m_extraArgs;
    m_process->start(QStringLiteral("rigctld"), args);
    if (!m_process->waitForStarted(PEER_WAIT_MS))
        return false;
    // Has to be set before the loop: address(), which the query below uses, is built from m_port.
    m_port = port;
    // Only the sleeps are counted; the time that connecting and rigctl take comes on top.
    for (int waited = 0; waited < PEER_WAIT_MS; waited += 20) {
        if (m_process->state() == QProcess::NotRunning)
            return false;
        // Listening comes before the daemon serves: ready once it answers.
        if (Accepts(port) && Rigctl(address(), {QStringLiteral("f")}))
            return true;
        QThread::msleep(20);
    }
    return false;
}

namespace {

// A stop signal is delivered some time after kill() returns; each of the
// daemon's threads shows the state T once it has stopped.
bool AllThreadsStopped(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // No entries means the process is gone, which must not pass for stopped.
    if (threads.isEmpty())
        return false;
    for (const QString& thread : threads) {
        QFile stat(tasks.filePath(thread + QStringLiteral("/stat")));
        // A thread can end between the listing and this open; stop() then simply polls again.
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        // "pid (name) S ...": the state follows the name's closing bracket.
        const qsizetype close = text.lastIndexOf(')');
        // The name may hold brackets itself, so the last one counts: in "12 (a) b) T 1" it is at
        // index 8 and the state T at 10.
        if (close < 0 || close + 2 >= text.size() || text[close + 2] != 'T')
            return false;
    }
    return true;
}

} // namespace

void Rigctld::stop()
{
    Signal(m_process.get(), SIGSTOP);
    m_stopped = true;
    if (!m_process)
        return;
    const qint64 pid = m_process->processId();
    // Returns once every thread is seen stopped, or silently when the limit is reached.
    for (int waited = 0; waited < PEER_WAIT_MS && !AllThreadsStopped(pid); waited += 5)
        QThread::msleep(5);
}

void Rigctld::resume()
{
    // kill() and the destructor call this without knowing the state, so SIGCONT goes out only
    // after a stop().
    if (m_stopped)
        Signal(m_process.get(), SIGCONT);
    m_stopped = false;
}

void Rigctld::kill()
{
    resume();
    if (!m_process)
        return;
    m_process->kill();
    // Waiting reaps the child. m_port keeps its value, which restart() relies on.
    m_process->waitForFinished(PEER_WAIT_MS);
}

bool Rigctld::restart()
{
    kill();
    // The old listener's port may linger for a moment; rigctld that cannot
    // bind exits, and is started again.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // If the constructor got no port, m_port is 0 and each pass fails at once, so false comes
        // after about 5 s (50 times 100 ms).
        if (startOn(m_port))
            return true;
        QThread::msleep(100);
    }
    return false;
}

std::optional<QStringList> Rigctl(const QString& address, const QStringList& args)
{
    QProcess rigctl;
    rigctl.setProcessChannelMode(QProcess::SeparateChannels);
    rigctl.start(QStringLiteral("rigctl"), QStringList{QStringLiteral("-m"), QStringLiteral("2"),
                                                       QStringLiteral("-r"), address} +
                                               args);
    // The wait also fails when rigctl could not be started. The exit code means something only
    // after a normal exit, so that is tested first.
    if (!rigctl.waitForFinished(PEER_WAIT_MS) || rigctl.exitStatus() != QProcess::NormalExit ||
        rigctl.exitCode() != 0)
        return std::nullopt;
    // A successful run that printed nothing gives an empty list, not nullopt.
    return QString::fromUtf8(rigctl.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

SilentPty::SilentPty()
{
    m_path = m_folder.filePath(QStringLiteral("rig"));
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // raw and echo=0 keep the terminal from editing the bytes or echoing them, as an echo would
    // look like an answer.
    m_process->start(QStringLiteral("socat"), {QStringLiteral("PTY,link=%1,raw,echo=0").arg(m_path),
                                               QStringLiteral("SYSTEM:cat >/dev/null")});
    m_process->waitForStarted(PEER_WAIT_MS);
    // A started socat has not necessarily made the link yet, so its appearance is what counts.
    for (int waited = 0; waited < PEER_WAIT_MS && !QFileInfo::exists(m_path); waited += 20)
        QThread::msleep(20);
}

SilentPty::~SilentPty()
{
    // Runs before the members are destroyed, so socat has been killed before m_folder removes the
    // directory with the link.
    m_process->kill();
    m_process->waitForFinished(PEER_WAIT_MS);
}

bool WaitUntil(const std::function<bool()>& done)
{
    for (int waited = 0; waited < PEER_WAIT_MS; waited += 5) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done())
            return true;
        QThread::msleep(5);
    }
    // One more pass, so that an event which arrived during the last sleep still counts.
    QCoreApplication::processEvents();
    return done();
}

// Shared by the Watchdog and its detached thread, as either may outlive the other.
struct Watchdog::State
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

Watchdog::Watchdog(const char* what) : m_state(std::make_shared<State>())
{
    // Only the pointer `what` is copied, so the text must live as long as the thread may; a string
    // literal does.
    std::thread([state = m_state, what] {
        std::unique_lock lock(state->mutex);
        // The predicate is tested before the first wait, so a Watchdog destroyed before this
        // thread gets the lock ends it at once.
        if (!state->ended.wait_for(lock, std::chrono::seconds(10), [&] { return state->done; })) {
            std::fprintf(stderr, "watchdog: %s has not returned after 10 s\n", what);
            // Skips destructors and exit handlers, which could themselves wait for the blocked
            // call.
            std::_Exit(EXIT_FAILURE);
        }
    }).detach();
}

Watchdog::~Watchdog()
{
    // Setting done under the mutex keeps the wake-up from falling between the thread's test of
    // done and its sleep.
    std::lock_guard lock(m_state->mutex);
    m_state->done = true;
    m_state->ended.notify_all();
}

} // namespace ombrel::test
