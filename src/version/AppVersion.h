#pragma once
// The program's version as its version resource states it. The lookup reads
// a private copy of the block and walks it like the platform's version query:
// every length is checked against the node that holds it, so a damaged or
// hostile block yields nothing rather than a read outside it. No window here.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace ombrel {

// Where the build puts the version block: resource identifier 1.
inline constexpr char VERSION_RESOURCE_PATH[] = ":/RT_VERSION/1";

// A copy of the resource at path; empty when the program carries none.
QByteArray ReadVersionResource(const QString& path = QString::fromLatin1(VERSION_RESOURCE_PATH));

// What a sub-block query finds: the value's bytes inside the block, and
// whether the node says they are text (UTF-16LE) or binary.
struct VersionValue
{
    QByteArrayView bytes;
    bool text = false;
};

// The value of the node at subBlock ("\\" is the root and its fixed file
// info, "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904E4\\Name").
// Keys match without regard to case. Nothing when the path does not exist or
// any node on the way is malformed.
std::optional<VersionValue> QueryVersionValue(QByteArrayView block, QStringView subBlock);

// AIdent from the string table of the block's first translation, up to its
// terminating zero; the empty string when anything is missing.
QString VersionInfoFromBlock(QByteArrayView block, const QString& AIdent);

// VersionInfoFromBlock on a copy of the program's own version resource.
QString GetVersionInfo(const QString& AIdent);
QString FileVersion();

} // namespace ombrel
