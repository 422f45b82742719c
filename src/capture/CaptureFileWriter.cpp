#include "CaptureFileWriter.h"

#include "CaptureRow.h"

#include <QByteArray>

namespace ombrel {

std::unique_ptr<CaptureFileWriter> CaptureFileWriter::create(const QString& path, QString& error)
{
    LockedFile file = LockedFile::createExclusive(path, error);
    if (!file.isOpen())
        return nullptr;
    std::unique_ptr<CaptureFileWriter> writer(new CaptureFileWriter(std::move(file)));
    QString firstLine(QChar(0xFEFF)); // the byte-order mark
    firstLine += QStringView(CAPTURE_FILE_HEADER);
    if (!writer->writeLine(firstLine, error))
        return nullptr;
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
    return true;
}

void CaptureFileWriter::close()
{
    m_file.close();
}

} // namespace ombrel
