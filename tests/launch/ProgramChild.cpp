/*
 * Runs the program under test as a child process and follows it through its pid and two output
 * files. The constructor merges the environment, builds the argument list and spawns; a failed
 * spawn leaves the pid at -1, which the waiting and stopping methods treat as not running. The
 * other methods learn of the child's end through waitForExit, which reaps it once and remembers
 * the result. Output is read afresh from the files on each call, so it can be looked at while the
 * child still writes.
 */
#include "ProgramChild.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

ProgramChild::ProgramChild(const Start& start) : m_out(start.out), m_err(start.err)
{
    std::map<std::string, std::string> variables;
    for (char** e = environ; *e; ++e) {
        // Split at the first equals sign only, so "A=b=c" gives the name A and the value "b=c".
        const std::string entry = *e;
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos)
            variables[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : start.environment) {
        if (value)
            variables[name] = *value;
        else
            variables.erase(name);
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables)
        entries.push_back(name + '=' + value);
    // The pointers are taken only once entries is complete: a later push_back could move the
    // strings and leave them dangling.
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const QByteArray program = OMBREL_TARNWICK_PATH;
    QList<QByteArray> args = start.args;
    args.prepend(program);
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const QByteArray out = QFile::encodeName(start.out);
    const QByteArray err = QFile::encodeName(start.err);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order added, so the folder change comes before the output files are
    // opened.
    if (!start.folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, start.folder.constData());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data()) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ProgramChild::~ProgramChild()
{
    stop();
}

std::optional<int> ProgramChild::waitForExit(std::chrono::milliseconds cap)
{
    QDeadlineTimer deadline(cap);
    while (!m_reaped && m_pid > 0) {
        int status = 0;
        // WNOHANG returns 0 while the child still runs, so a cap of zero makes this a single poll.
        // Once reaped, the pid is not waited for again.
        const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
        if (got == m_pid) {
            m_reaped = true;
            if (WIFEXITED(status))
                m_status = WEXITSTATUS(status);
            break;
        }
        if (got < 0 || deadline.hasExpired())
            break;
        QThread::msleep(10);
    }
    return m_status;
}

bool ProgramChild::running()
{
    waitForExit(std::chrono::milliseconds(0));
    return m_pid > 0 && !m_reaped;
}

bool ProgramChild::waitForError(const QByteArray& text, std::chrono::milliseconds cap)
{
    QDeadlineTimer deadline(cap);
    while (!err().contains(text)) {
        // The child may write the text and end between the read above and this check, hence one
        // last read.
        if (deadline.hasExpired() || !running())
            return err().contains(text);
        QThread::msleep(20);
    }
    return true;
}

QByteArray ProgramChild::out() const
{
    return ReadAll(m_out);
}

QByteArray ProgramChild::err() const
{
    return ReadAll(m_err);
}

void ProgramChild::stop()
{
    if (!running())
        return;
    ::kill(m_pid, SIGTERM);
    // An empty result can also mean that SIGTERM ended the child, so running() decides whether
    // SIGKILL is needed.
    if (!waitForExit(std::chrono::seconds(10)) && running()) {
        ::kill(m_pid, SIGKILL);
        waitForExit(std::chrono::seconds(10));
    }
}
