#pragma once
// A named pipe with a writer waiting at its other end: whoever opens it for
// reading gets the given bytes and then the end of the pipe, as a program
// that feeds a pipe would give them. So a reader that opens the pipe is
// seen to have read it (instead of waiting for ever for a writer), and one
// that refuses it leaves the writer waiting: the destructor then opens the
// pipe itself, without waiting, so that the writer can finish.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ombrel::test {

class FifoWriter
{
public:
    FifoWriter(const QString& path, QByteArray bytes)
        : m_path(QFile::encodeName(path)), m_made(::mkfifo(m_path.constData(), 0600) == 0)
    {
        if (m_made)
            m_writer = std::thread([this, bytes = std::move(bytes)] { write(bytes); });
    }
    ~FifoWriter()
    {
        if (!m_made)
            return;
        // Our own reading end lets a writer still waiting in open(2) go on;
        // its bytes fit the pipe's buffer, so it never waits for us to read.
        const int reader = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_writer.join();
        if (reader >= 0)
            ::close(reader);
    }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

    bool made() const { return m_made; }

private:
    void write(const QByteArray& bytes) const
    {
        // A reader that opens the pipe and closes it unread gives this
        // thread EPIPE, not the whole process SIGPIPE.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        int fd;
        do
            fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return;
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.constData() + done,
                                      static_cast<std::size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fd);
    }

    QByteArray m_path;
    bool m_made;
    std::thread m_writer;
};

} // namespace ombrel::test
