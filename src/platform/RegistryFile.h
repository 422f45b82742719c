#pragma once
// The operating-system side of the settings file: an advisory lock on a
// lock file beside it, held while a key is open for writing, and the atomic
// replacement of a file (temporary file in the same folder, flush and fsync,
// rename, fsync of the folder).

#include <QByteArray>
#include <QString>

namespace ombrel {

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

private:
    int m_fd = -1;
};

// Replaces the file at path by bytes, atomically; on failure the file at
// path is as it was and error says why.
bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes, QString& error);

} // namespace ombrel
