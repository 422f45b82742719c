#pragma once
// The operating-system side of the settings file: an advisory lock on a
// lock file beside it, held while a key is open for writing, and the atomic
// replacement of a file (temporary file in the same folder, flush and fsync,
// rename, fsync of the folder).
//
// The lock file also names the temporary file of a save in progress, so
// that the next save removes exactly the file an interrupted one left and
// never a file of the user's that merely looks like one.

#include <QByteArray>
#include <QString>

namespace ombrel {

// The most a settings file may hold. A key takes a few hundred bytes and a
// file a person filled with comments stays far below this; anything larger
// is no settings file and is not read.
constexpr qint64 MAX_SETTINGS_FILE_BYTES = qint64(256) << 20;

enum class FileRead
{
    Read,
    Missing,
    Refused, // not a regular file, too large, or unreadable
};

// Reads the regular file at path whole without ever waiting: a pipe, a
// device, a folder or a file larger than MAX_SETTINGS_FILE_BYTES is refused
// unread.
FileRead ReadRegularFile(const QString& path, QByteArray& bytes);

// The file path names once every symbolic link is followed: path itself
// when it is no link, and the place a last link points to when nothing is
// there yet. Empty when the links go round.
QString FollowLinks(const QString& path);

// False when the file or folder at path may not be written: no write right,
// or no write bit at all. The bits are looked at too because a person marks
// a file read-only that way and the rights do not stop the superuser.
bool MayWrite(const QString& path);

class RegistryLock
{
public:
    RegistryLock() = default;
    ~RegistryLock();
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

    // Waits a few seconds at most for the lock; false when it cannot be had.
    bool acquire(const QString& lockPath);
    void release();

    // Removes the temporary file that a save interrupted while holding the
    // lock left behind, when the lock file names one.
    void removeLeftover();
    // Notes the temporary file about to be made; an empty path notes none.
    bool notePending(const QByteArray& tempPath);

private:
    int m_fd = -1;
};

// Replaces the file at path by bytes, atomically, through a temporary file
// noted in the held lock; on failure the file at path is as it was and
// error says why.
bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes, RegistryLock& lock,
                           QString& error);

} // namespace ombrel
