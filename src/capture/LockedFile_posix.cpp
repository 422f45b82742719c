// POSIX back-end of LockedFile: open(2) with O_CLOEXEC (and O_NOFOLLOW for
// the writer, O_NONBLOCK for the reader), flock(2) for the capture lock,
// write(2) + fdatasync(2) for durable lines, fsync(2) of the folder for a
// durable new file. flock rather than fcntl record locks: flock locks belong
// to the open file, so a viewer in the same process as the running capture
// is refused too, and closing the viewer's descriptor cannot drop the
// writer's lock.

#include "LockedFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace ombrel {

namespace {

QString errorText(int err)
{
    return QString::fromStdString(std::system_category().message(err));
}

int openFile(const QByteArray& name, int flags, QString& error)
{
    int fd;
    do
        fd = ::open(name.constData(), flags | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        error = errorText(errno);
    return fd;
}

// The folder part of a path of bytes: "." for a bare name, "/" at the root.
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool lockFile(int fd, int operation, QString& error)
{
    int rc;
    do
        rc = ::flock(fd, operation | LOCK_NB);
    while (rc < 0 && errno == EINTR);
    // Only from a lock that is not waited for does EWOULDBLOCK mean someone
    // else holds the file; any other call that says EAGAIN (the same number
    // here) gets the system's own text.
    if (rc < 0)
        error = errno == EWOULDBLOCK ? FileInUseText() : errorText(errno);
    return rc == 0;
}

void closeFd(int fd)
{
    // Not retried on EINTR: on Linux the descriptor is gone either way.
    ::close(fd);
}

// A new file's name is an entry of its folder, and syncing the file does
// not sync that entry: until the folder is synced too, a power loss can take
// the whole file, every durable row with it. Best effort: a folder that
// cannot be opened or synced leaves the capture as good as before.
void syncFolderOf(const QByteArray& path)
{
    const QByteArray folder = folderOf(path);
    int fd;
    do
        fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return;
    int rc;
    do
        rc = ::fsync(fd);
    while (rc < 0 && errno == EINTR);
    closeFd(fd);
}

// Why a file that is not a regular file is not read: what it is instead.
// A folder keeps the system's own words.
QString NotARegularFileText(mode_t mode)
{
    if (S_ISDIR(mode))
        return errorText(EISDIR);
    if (S_ISFIFO(mode))
        return QStringLiteral("It is a named pipe, not a file");
    if (S_ISCHR(mode))
        return QStringLiteral("It is a character device, not a file");
    if (S_ISBLK(mode))
        return QStringLiteral("It is a block device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("It is a socket, not a file");
    return QStringLiteral("It is not a regular file");
}

} // namespace

QString FileInUseText()
{
    return QStringLiteral("The file is in use by a running capture.");
}

LockedFile::~LockedFile()
{
    close();
}

LockedFile::LockedFile(LockedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)),
      m_created(std::exchange(other.m_created, false))
{}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_created = std::exchange(other.m_created, false);
    }
    return *this;
}

LockedFile LockedFile::createExclusive(const QString& path, QString& error)
{
    return createExclusive(QFile::encodeName(path), error);
}

LockedFile LockedFile::createExclusive(const QByteArray& nativePath, QString& error)
{
    // Made new, or opened as it is: whether it was there before decides
    // whether a failed start may remove it. O_EXCL never follows a link
    // either; a link found there is refused by O_NOFOLLOW. Open for reading
    // too, so that a file deleted while it is written can be read back.
    bool created = true;
    int fd = openFile(nativePath, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, error);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = openFile(nativePath, O_RDWR | O_NOFOLLOW, error);
    }
    if (fd < 0)
        return {};
    LockedFile file(fd, nativePath, created);
    if (!lockFile(fd, LOCK_EX, error)) {
        file.closeAndRemoveIfCreated();
        return {};
    }
    // Only a regular file is emptied, as a device or pipe cannot be. From a
    // regular file every failure, EINVAL too, is an error: the old bytes
    // would stay behind the new header. So not knowing the kind is one too.
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = errorText(errno);
        file.closeAndRemoveIfCreated();
        return {};
    }
    if (S_ISREG(st.st_mode)) {
        if (::ftruncate(fd, 0) != 0) {
            error = errorText(errno);
            file.closeAndRemoveIfCreated();
            return {};
        }
        // The file may have been made just now. A device's entry is not ours.
        syncFolderOf(nativePath);
    }
    return file;
}

LockedFile LockedFile::openForAppend(const QByteArray& nativePath, QString& error)
{
    // Without waiting: a named pipe put at the name must not hold the window.
    const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    bool created = true;
    int fd = openFile(nativePath, flags | O_CREAT | O_EXCL, error);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = openFile(nativePath, flags, error);
    }
    if (fd < 0)
        return {};
    LockedFile file(fd, nativePath, created);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = errorText(errno);
        file.close();
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        error = NotARegularFileText(st.st_mode);
        file.close();
        return {};
    }
    if (!lockFile(fd, LOCK_EX, error)) {
        file.closeAndRemoveIfCreated();
        return {};
    }
    // The end is found once the lock is held, so no other writer's line
    // can be overwritten.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 ||
        ::lseek(fd, 0, SEEK_END) < 0) {
        error = errorText(errno);
        file.closeAndRemoveIfCreated();
        return {};
    }
    if (created)
        syncFolderOf(nativePath);
    return file;
}

LockedFile LockedFile::openShared(const QString& path, QString& error)
{
    return openShared(QFile::encodeName(path), error);
}

LockedFile LockedFile::openShared(const QByteArray& nativePath, QString& error)
{
    // A named pipe blocks open(2) until someone writes to it, and a device
    // such as /dev/zero never ends: a reader must not touch either. Most are
    // turned away by their name, without being opened at all (opening some
    // devices does something). What was opened is asked again, so that a
    // name swapped in between cannot slip one in, and it was opened without
    // waiting, so that even then nothing blocks.
    struct stat st;
    if (::stat(nativePath.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = NotARegularFileText(st.st_mode);
        return {};
    }
    const int fd = openFile(nativePath, O_RDONLY | O_NONBLOCK | O_NOCTTY, error);
    if (fd < 0)
        return {};
    if (::fstat(fd, &st) != 0) {
        error = errorText(errno);
        closeFd(fd);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        error = NotARegularFileText(st.st_mode);
        closeFd(fd);
        return {};
    }
    // A regular file's reads wait for the disk alone; the flag is taken off
    // so that they are plain blocking reads again.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = errorText(errno);
        closeFd(fd);
        return {};
    }
    if (!lockFile(fd, LOCK_SH, error)) {
        closeFd(fd);
        return {};
    }
    return LockedFile(fd, nativePath, false);
}

bool LockedFile::appendDurably(std::string_view bytes, QString& error)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errorText(errno);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    int rc;
    do
        rc = ::fdatasync(m_fd);
    while (rc < 0 && errno == EINTR);
    // Devices and pipes cannot be synced; what they took is all they give.
    if (rc < 0 && errno != EINVAL && errno != EROFS) {
        error = errorText(errno);
        return false;
    }
    return true;
}

void LockedFile::truncateTo(std::uint64_t size)
{
    // A file that cannot be cut, such as a device, refuses with EINVAL; there
    // is nothing to drop then, so no need to ask what kind of file it is.
    if (::ftruncate(m_fd, static_cast<off_t>(size)) == 0) {
        ::lseek(m_fd, static_cast<off_t>(size), SEEK_SET);
        ::fdatasync(m_fd);
    }
}

std::ptrdiff_t LockedFile::read(char* data, std::size_t size, QString& error)
{
    for (;;) {
        const ssize_t n = ::read(m_fd, data, size);
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            error = errorText(errno);
            return -1;
        }
    }
}

std::ptrdiff_t LockedFile::readAt(char* data, std::size_t size, std::uint64_t offset,
                                  QString& error)
{
    for (;;) {
        const ssize_t n = ::pread(m_fd, data, size, static_cast<off_t>(offset));
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            error = errorText(errno);
            return -1;
        }
    }
}

bool LockedFile::isAtPath() const
{
    struct stat open, named;
    if (::fstat(m_fd, &open) != 0)
        return true; // nothing known: no reason to act
    if (open.st_nlink == 0)
        return false;
    return ::lstat(m_path.constData(), &named) == 0 && sameFile(open, named);
}

void LockedFile::closeAndRemoveIfCreated()
{
    if (m_fd < 0)
        return;
    struct stat open, named;
    // Removed while still held, so no one else can have taken the name's
    // lock in between; a name that meanwhile points elsewhere is left.
    if (m_created && ::fstat(m_fd, &open) == 0 && ::lstat(m_path.constData(), &named) == 0 &&
        sameFile(open, named) && ::unlink(m_path.constData()) == 0)
        syncFolderOf(m_path);
    close();
}

std::uint64_t LockedFile::sizeHint() const
{
    struct stat st;
    return ::fstat(m_fd, &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

std::uint64_t LockedFile::linkCount() const
{
    struct stat st;
    return ::fstat(m_fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_nlink) : 0;
}

void LockedFile::close()
{
    if (m_fd >= 0)
        closeFd(std::exchange(m_fd, -1));
}

} // namespace ombrel
