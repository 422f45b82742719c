#pragma once
// A file system of the test's own, of a set size: a tmpfs mounted on a new
// folder for the test's lifetime, so that a disk can be made full (or
// nearly) or read-only without touching the machine's. Mounting needs the
// right to; a test checks mounted() and skips where it is not given.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>

namespace ombrel::test {

class SmallFileSystem
{
public:
    // options as tmpfs takes them, e.g. "size=64k" or "size=52m,ro".
    SmallFileSystem(const QString& folder, const char* options)
        : m_folder(QFile::encodeName(folder))
    {
        const QByteArray all = QByteArray(options) + ",mode=0700";
        const bool readOnly = QByteArray(options).split(',').contains("ro");
        m_mounted =
            QDir().mkpath(folder) &&
            ::mount("tmpfs", m_folder.constData(), "tmpfs",
                    MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0), all.constData()) == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

} // namespace ombrel::test
