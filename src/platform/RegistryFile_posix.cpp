// POSIX back-end of the settings file. The lock lives on a file of its own
// because the settings file itself is replaced by a rename at every save: a
// lock on it would stay with the old inode and let a second writer in.

#include "RegistryFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace ombrel {

namespace {

constexpr int LOCK_WAIT_MS = 5000;
constexpr int LOCK_POLL_MS = 2;
// A temporary file is "<file>.~saving-" and sixteen hex digits: a name no
// person gives a file, and one the lock file names before it exists.
constexpr char TEMP_MARKER[] = ".~saving-";
constexpr int TEMP_DIGITS = 16;
constexpr qsizetype MAX_NOTE_BYTES = 8192;
constexpr int MAX_LINKS = 40; // as the kernel follows at most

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

bool isTemporaryName(const QByteArray& path)
{
    const qsizetype marker = path.lastIndexOf(TEMP_MARKER);
    const qsizetype slash = path.lastIndexOf('/');
    if (marker <= slash + 1 ||
        path.size() - marker - qsizetype(sizeof TEMP_MARKER - 1) != TEMP_DIGITS)
        return false;
    for (qsizetype i = path.size() - TEMP_DIGITS; i < path.size(); ++i) {
        const char c = path[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

QByteArray newTemporaryName(const QByteArray& target)
{
    return target + TEMP_MARKER +
           QByteArray::number(QRandomGenerator::system()->generate64(), 16)
               .rightJustified(TEMP_DIGITS, '0');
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

void RegistryLock::removeLeftover()
{
    if (m_fd < 0)
        return;
    QByteArray note(MAX_NOTE_BYTES, Qt::Uninitialized);
    ssize_t got;
    do
        got = ::pread(m_fd, note.data(), static_cast<size_t>(note.size()), 0);
    while (got < 0 && errno == EINTR);
    if (got <= 0)
        return;
    note.truncate(got);
    if (!note.endsWith('\n'))
        return; // not a whole note
    note.chop(1);
    // Only the file the note names, and only while it is still a plain file
    // of this user with a temporary file's name.
    struct stat st
    {
    };
    if (isTemporaryName(note) && ::lstat(note.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid())
        ::unlink(note.constData());
    notePending(QByteArray());
}

bool RegistryLock::notePending(const QByteArray& tempPath)
{
    if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0)
        return false;
    if (tempPath.isEmpty())
        return true;
    const QByteArray note = tempPath + '\n';
    return ::pwrite(m_fd, note.constData(), static_cast<size_t>(note.size()), 0) == note.size();
}

FileRead ReadRegularFile(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    const QByteArray name = QFile::encodeName(path);
    // Opening a pipe waits for a writer and reading a device never ends:
    // the open does not wait, and what was opened is looked at before a
    // byte is read.
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ENOENT ? FileRead::Missing : FileRead::Refused;
    struct stat st
    {
    };
    FileRead result = FileRead::Refused;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MAX_SETTINGS_FILE_BYTES) {
        bytes.reserve(static_cast<qsizetype>(st.st_size));
        result = FileRead::Read;
        // The file may grow while it is read; the bound holds all the same.
        char chunk[65536];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 || bytes.size() + got > MAX_SETTINGS_FILE_BYTES) {
                result = FileRead::Refused;
                break;
            }
            if (got == 0)
                break;
            bytes.append(chunk, got);
        }
    }
    ::close(fd);
    if (result != FileRead::Read)
        bytes.clear();
    return result;
}

QString FollowLinks(const QString& path)
{
    QByteArray name = QFile::encodeName(path);
    for (int hops = 0; hops <= MAX_LINKS; ++hops) {
        // The folder is made real first, so that a relative link is read
        // from where the link lies, as the kernel reads it.
        const qsizetype slash = name.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray(".") : name.left(slash > 0 ? slash : 1);
        const QByteArray leaf = name.mid(slash + 1);
        char real[PATH_MAX];
        if (::realpath(folder.constData(), real) != nullptr)
            name = (QByteArray(real) == "/" ? QByteArray() : QByteArray(real)) + '/' + leaf;
        struct stat st
        {
        };
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return QFile::decodeName(name);
        char target[PATH_MAX];
        const ssize_t length = ::readlink(name.constData(), target, sizeof target);
        if (length <= 0 || length >= qsizetype(sizeof target))
            return QString();
        const QByteArray link(target, length);
        name = link.startsWith('/') ? link : name.left(name.lastIndexOf('/') + 1) + link;
    }
    return QString();
}

bool MayWrite(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st
    {
    };
    return ::stat(name.constData(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) &&
           ::access(name.constData(), W_OK) == 0;
}

bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes, RegistryLock& lock,
                           QString& error)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray pattern;
    int fd = -1;
    // The note comes first: a save cut off at any point leaves no file that
    // the note does not name.
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        pattern = newTemporaryName(target);
        if (!lock.notePending(pattern)) {
            error = errorText(errno);
            return false;
        }
        do
            fd = ::open(pattern.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0600);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = errorText(errno);
        lock.notePending(QByteArray());
        return false;
    }
    // The new file keeps the owner's permissions of the old one, but no
    // one else's: the settings of one user hold the web page's access key,
    // so a file made readable by others (by hand, by an older program) is
    // made private again at the next save. A first one is the owner's only.
    struct stat old
    {
    };
    const mode_t mode =
        ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07700 & ~mode_t(06000)) : 0600;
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
        lock.notePending(QByteArray());
        error = errorText(err);
        return false;
    }
    syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
    lock.notePending(QByteArray());
    return true;
}

} // namespace ombrel
