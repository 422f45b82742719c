#pragma once
// Writes one capture file: creates or replaces it with the byte-order mark
// and the header, keeps it locked against other openers while it is open,
// and has every line on the disk before writeLine returns, so that neither a
// crash nor a failed write loses a row written before. A file deleted or
// moved away while it is written is made again at its path with every row.
// It knows nothing of what the rows mean.

#include "LockedFile.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>

namespace ombrel {

class CaptureFileWriter
{
public:
    // Creates the file at path (an existing file is replaced, unless a
    // running capture holds it; a symbolic link is refused) and writes the
    // UTF-8 byte-order mark and the header line. Nothing on failure, with
    // the system's error text, and no file left behind that this call made.
    // nativePath is the path as the system's bytes.
    static std::unique_ptr<CaptureFileWriter> create(const QByteArray& nativePath, QString& error);
    static std::unique_ptr<CaptureFileWriter> create(const QString& path, QString& error);

    // Appends text and CR LF. On failure the file is cut back to the rows
    // written before, so it never ends in a partial row, and the error text
    // is set. When the file is found gone from its path afterwards, it is
    // written there again, every row of it; false with the error text when
    // that cannot be done.
    [[nodiscard]] bool writeLine(QStringView text, QString& error);

    // Releases the lock and the file; later writes fail.
    void close();

    // The path the file was created at, as the system's bytes: files that
    // belong to the capture (its event marks) are named from it.
    const QByteArray& nativePath() const { return m_file.nativePath(); }

private:
    explicit CaptureFileWriter(LockedFile file) : m_file(std::move(file)) {}
    bool writeAgainAtPath(QString& error);

    LockedFile m_file;
    std::uint64_t m_size = 0; // bytes of complete lines in the file
};

} // namespace ombrel
