#pragma once
// An open file together with the capture lock: exclusive for the one writer
// of a capture, shared for readers. So a capture that is being written cannot
// be read or replaced, and a file that is being read cannot be replaced.
// The operating-system calls of the capture code live here and nowhere else.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>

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
    // running capture is never truncated. The folder is synced so that a new
    // file's name is as durable as its lines. On failure: not open, error set.
    static LockedFile createExclusive(const QString& path, QString& error);
    // Opens the file for reading with the shared lock.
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
    // The file's size as it stands, 0 when unknown.
    std::uint64_t sizeHint() const;

    void close();

private:
    explicit LockedFile(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

// The error text for a file whose lock is held by someone else.
QString FileInUseText();

} // namespace ombrel
