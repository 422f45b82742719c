#pragma once
// Small file helpers shared by the capture tests.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ombrel::test {

inline QByteArray FileContents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<cannot open>");
    return file.readAll();
}

inline bool WriteFileContents(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The first bytes of every capture file: the byte-order mark and the header.
inline QByteArray CaptureFileStart()
{
    return QByteArray("\xEF\xBB\xBF"
                      "Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)\r\n");
}

} // namespace ombrel::test
