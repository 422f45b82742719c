#pragma once
// What a capture test reads back: a file's bytes as they are on disk, the
// start every capture file has, and the system's text for an error number,
// as the program's messages quote it.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <system_error>

namespace ombrel::test {

// The byte-order mark, the header and its CR LF.
inline const QByteArray CAPTURE_FILE_START =
    QByteArrayLiteral("\xEF\xBB\xBF"
                      "Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)\r\n");

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<cannot open>");
    return file.readAll();
}

inline QString SystemErrorText(int err)
{
    return QString::fromStdString(std::system_category().message(err));
}

} // namespace ombrel::test
