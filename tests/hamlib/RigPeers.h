#pragma once
// The real peers the Hamlib tests talk to: Debian's rigctld running
// Hamlib's Dummy rig on a free loopback port, rigctl asking it what it
// reads, and socat's pseudo-terminal that never answers. Each is a child
// process, stopped and ended by its own pid.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

// Test failures show the text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace ombrel::test {

class Rigctld
{
public:
    // extraArgs go to rigctld, for example {"-C", "static_data=1"}.
    explicit Rigctld(QStringList extraArgs = {});
    ~Rigctld();
    Rigctld(const Rigctld&) = delete;
    Rigctld& operator=(const Rigctld&) = delete;

    quint16 port() const { return m_port; }
    // "127.0.0.1:PORT", as Hamlib's network model takes it.
    QString address() const;

    void stop();   // SIGSTOP: the daemon hangs, its connections stay open
    void resume(); // SIGCONT
    void kill();   // SIGKILL, and waited for
    // Starts it again on the same port; true once it answers.
    bool restart();

private:
    bool startOn(quint16 port);

    QStringList m_extraArgs;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
    bool m_stopped = false;
};

// rigctl -m 2 -r ADDRESS ARGS...: its output lines, or nothing when it
// failed.
std::optional<QStringList> Rigctl(const QString& address, const QStringList& args);

// A pseudo-terminal whose far end reads everything and answers nothing.
class SilentPty
{
public:
    SilentPty();
    ~SilentPty();
    SilentPty(const SilentPty&) = delete;
    SilentPty& operator=(const SilentPty&) = delete;
    QString path() const { return m_path; }

private:
    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<QProcess> m_process;
};

// Runs Qt's events until done() holds; false when it still does not after
// a generous bound (a watchdog, not a measurement).
bool WaitUntil(const std::function<bool()>& done);

// Fails the test run if the guarded call has not returned after 10 s: a
// call that blocks on a hung peer must not hang the test program with it.
class Watchdog
{
public:
    explicit Watchdog(const char* what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace ombrel::test
