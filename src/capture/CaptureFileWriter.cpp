#include "CaptureFileWriter.h"

#include "CaptureRow.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <memory>
#include <string_view>

namespace ombrel {

std::unique_ptr<CaptureFileWriter> CaptureFileWriter::create(const QString& path, QString& error)
{
    return create(QFile::encodeName(path), error);
}

std::unique_ptr<CaptureFileWriter> CaptureFileWriter::create(const QByteArray& nativePath,
                                                             QString& error)
{
    LockedFile file = LockedFile::createExclusive(nativePath, error);
    if (!file.isOpen())
        return nullptr;
    std::unique_ptr<CaptureFileWriter> writer(new CaptureFileWriter(std::move(file)));
    QString firstLine(QChar(0xFEFF)); // the byte-order mark
    firstLine += QStringView(CAPTURE_FILE_HEADER);
    if (!writer->writeLine(firstLine, error)) {
        // No capture started: an empty file that was not there before would
        // only be litter (on a full disk, one for every try).
        writer->m_file.closeAndRemoveIfCreated();
        return nullptr;
    }
    return writer;
}

bool CaptureFileWriter::writeLine(QStringView text, QString& error)
{
    if (!m_file.isOpen()) {
        error = QStringLiteral("The capture file is closed.");
        return false;
    }
    QByteArray line = text.toUtf8();
    line.append("\r\n", 2);
    if (!m_file.appendDurably({line.constData(), static_cast<std::size_t>(line.size())}, error)) {
        m_file.truncateTo(m_size);
        return false;
    }
    m_size += static_cast<std::uint64_t>(line.size());
    // A deleted file takes rows as before, and they would all go with its
    // last descriptor.
    if (!m_file.isAtPath())
        return writeAgainAtPath(error);
    return true;
}

bool CaptureFileWriter::writeAgainAtPath(QString& error)
{
    LockedFile fresh = LockedFile::createExclusive(m_file.nativePath(), error);
    if (!fresh.isOpen())
        return false;
    // Copied a whole number of lines at a time, so that a copy cut short by
    // a full disk still ends in a complete row.
    constexpr std::size_t BLOCK_BYTES = 64 * 1024;
    const auto block = std::make_unique_for_overwrite<char[]>(BLOCK_BYTES);
    for (std::uint64_t copied = 0; copied < m_size;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(BLOCK_BYTES, m_size - copied));
        const std::ptrdiff_t n = m_file.readAt(block.get(), want, copied, error);
        if (n == 0)
            error = QStringLiteral("The capture file ended early.");
        if (n <= 0)
            return false;
        const std::string_view read(block.get(), static_cast<std::size_t>(n));
        const std::size_t lastEnd = read.rfind('\n');
        const std::string_view lines =
            lastEnd == std::string_view::npos ? read : read.substr(0, lastEnd + 1);
        if (!fresh.appendDurably(lines, error)) {
            fresh.truncateTo(copied);
            return false;
        }
        copied += lines.size();
    }
    m_file = std::move(fresh);
    return true;
}

void CaptureFileWriter::close()
{
    m_file.close();
}

} // namespace ombrel
