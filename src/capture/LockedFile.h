#pragma once
// An open file together with the capture lock: exclusive for the one writer
// of a capture, shared for readers. So a capture that is being written cannot
// be read or replaced, and a file that is being read cannot be replaced.
// The file calls of the capture code live here and nowhere else (the hints
// about memory pages are in MemoryPages).

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace ombrel {

class LockedFile
{
public:
    LockedFile() = default;
    ~LockedFile();
    LockedFile(LockedFile&& other) noexcept;
    LockedFile& operator=(LockedFile&& other) noexcept;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Creates the file, or opens an existing one, for writing, takes the
    // exclusive lock and only then empties it, so that a file held by a
    // running capture is never truncated. A symbolic link in the last
    // component is not followed but refused (the system's "Too many levels
    // of symbolic links"): a capture never writes through a link. The
    // folder is synced so that a new file's name is as durable as its lines.
    // On failure: not open, error set. nativePath is the system's own bytes.
    static LockedFile createExclusive(const QByteArray& nativePath, QString& error);
    static LockedFile createExclusive(const QString& path, QString& error);
    // Creates the file, or opens an existing one as it is, for writing at
    // its end, with the exclusive lock: for a file that grows by lines over
    // many opens. Links are refused as by createExclusive, and anything but
    // a regular file is refused without waiting for it. A new file's folder
    // is synced.
    static LockedFile openForAppend(const QByteArray& nativePath, QString& error);
    // Opens the file for reading with the shared lock. Only a regular file
    // is opened: a named pipe, a device, a socket or a folder is refused
    // with a reason that says what it is, and nothing ever waits for one.
    static LockedFile openShared(const QByteArray& nativePath, QString& error);
    static LockedFile openShared(const QString& path, QString& error);

    bool isOpen() const { return m_fd >= 0; }

    // Writes all bytes at the end of what was written so far and makes them
    // durable before returning. False with the error text on failure; some
    // of the bytes may then have reached the file.
    bool appendDurably(std::string_view bytes, QString& error);
    // Cuts the file back to size bytes; best effort, used to drop a partly
    // written line.
    void truncateTo(std::uint64_t size);
    // Reads up to size bytes; the count read, 0 at the end of the file, -1
    // with the error text on failure.
    std::ptrdiff_t read(char* data, std::size_t size, QString& error);
    // Reads up to size bytes from offset on, as read does; the file's
    // position is left alone.
    std::ptrdiff_t readAt(char* data, std::size_t size, std::uint64_t offset, QString& error);
    // The file's size as it stands, 0 when unknown.
    std::uint64_t sizeHint() const;
    // How many names the file has (hard links), 0 when unknown.
    std::uint64_t linkCount() const;

    // The path it was opened by, as the system's bytes.
    const QByteArray& nativePath() const { return m_path; }
    // False once the file is no longer the one at its path: deleted, or
    // renamed and the path gone or naming another file.
    bool isAtPath() const;
    // Undoes a createExclusive that made a new file: closes it and removes
    // its name, if the path still names it. A file that was there before is
    // only closed.
    void closeAndRemoveIfCreated();

    void close();

private:
    LockedFile(int fd, QByteArray path, bool created)
        : m_fd(fd), m_path(std::move(path)), m_created(created)
    {}

    int m_fd = -1;
    QByteArray m_path;
    bool m_created = false; // made by createExclusive, not there before
};

// The error text for a file whose lock is held by someone else.
QString FileInUseText();

} // namespace ombrel
