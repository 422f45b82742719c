#pragma once
// Helpers for tests of the settings store: the key's file in the test-mode
// config folder, written and read as raw bytes.

#include "Registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace ombrel::test {

inline const QString kKey = QStringLiteral("\\Software\\Velmor\\TarnwickLogger");

inline QString StorePath()
{
    return TRegistry::KeyFilePath(kKey);
}

inline QByteArray StoreBytes(const QString& path = StorePath())
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

inline bool WriteStore(const QByteArray& bytes, const QString& path = StorePath())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The store's text with the usual header and section around the lines.
inline QByteArray StoreText(const QByteArray& valueLines)
{
    return "Windows Registry Editor Version 5.00\n\n"
           "[HKEY_CURRENT_USER\\Software\\Velmor\\TarnwickLogger]\n" +
           valueLines;
}

} // namespace ombrel::test
