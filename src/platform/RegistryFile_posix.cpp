// POSIX back-end of the settings file. The lock lives on a file of its own
// because the settings file itself is replaced by a rename at every save: a
// lock on it would stay with the old inode and let a second writer in.

#include "RegistryFile.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace ombrel {

namespace {

constexpr int LOCK_WAIT_MS = 5000;
constexpr int LOCK_POLL_MS = 2;

QString errorText(int err)
{
    return QString::fromStdString(std::system_category().message(err));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

RegistryLock::~RegistryLock()
{
    release();
}

bool RegistryLock::acquire(const QString& lockPath)
{
    release();
    const QByteArray name = QFile::encodeName(lockPath);
    int fd;
    do
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // Saves are short, so another copy's lock is waited for; one that is
    // held for seconds belongs to a copy that hangs, and the save is given up
    // rather than hanging this one too.
    for (int waited = 0;; waited += LOCK_POLL_MS) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= LOCK_WAIT_MS)
            break;
        QThread::msleep(LOCK_POLL_MS);
    }
    ::close(fd);
    return false;
}

void RegistryLock::release()
{
    if (m_fd >= 0) {
        ::close(m_fd); // drops the lock
        m_fd = -1;
    }
}

bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes, QString& error)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray pattern = target + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errorText(errno);
        return false;
    }
    // The new file keeps the old one's permissions; a first one is readable
    // by its owner only, as settings of one user are.
    struct stat old
    {
    };
    const mode_t mode = ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : 0600;
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(pattern.constData(), target.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(pattern.constData());
        error = errorText(err);
        return false;
    }
    syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
    return true;
}

} // namespace ombrel
