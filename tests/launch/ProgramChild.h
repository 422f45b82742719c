#pragma once
// A program started by a test with arguments of any bytes, in a folder of
// the test's choosing, its output in files the test reads; stopped by its
// pid when the test is done with it.

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include <sys/types.h>

class ProgramChild
{
public:
    struct Start
    {
        QList<QByteArray> args;
        QByteArray folder;
        // Set (or, with an empty optional, removed) over this process's own.
        std::map<std::string, std::optional<std::string>> environment;
        // Where standard output and standard error go.
        QString out;
        QString err;
    };

    explicit ProgramChild(const Start& start);
    ~ProgramChild();
    ProgramChild(const ProgramChild&) = delete;
    ProgramChild& operator=(const ProgramChild&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // The exit code once it has ended within the cap (a cap so that a
    // fault fails the test instead of hanging it); nothing while it runs
    // or when a signal ended it.
    std::optional<int> waitForExit(std::chrono::milliseconds cap);
    bool running();
    // Waits until its standard error holds text.
    bool waitForError(const QByteArray& text, std::chrono::milliseconds cap);
    QByteArray out() const;
    QByteArray err() const;
    // SIGTERM, then SIGKILL if it does not go.
    void stop();

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    std::optional<int> m_status;
    QString m_out;
    QString m_err;
};
