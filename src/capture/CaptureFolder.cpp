#include "CaptureFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ombrel {

QString ChooseCaptureFolder(const CapturePlaces& places)
{
    if (places.executableFolderWritable)
        return places.executableFolder;

    QString documents = places.documentsFolder;
    if (documents.isEmpty() && !places.homeFolder.isEmpty())
        documents = QDir(places.homeFolder).filePath(QStringLiteral("Documents"));
    if (documents.isEmpty())
        return places.executableFolder;

    const QString folder =
        QDir(documents).filePath(QString::fromUtf16(CAPTURE_DOCUMENTS_SUBFOLDER));
    return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

CapturePlaces CapturePlacesFor(const QString& executableFolder)
{
    // On Linux the documents location falls back to ~/Documents whether or
    // not that folder exists; a desktop without one still gets a sound path.
    return CapturePlaces{
        executableFolder,
        IsWritableFolder(executableFolder),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QDir::homePath(),
    };
}

bool IsWritableFolder(const QString& folder)
{
    // QFileInfo asks the system (access(2) on Unix), which knows ACLs and
    // read-only mounts that the permission bits do not show.
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isWritable();
}

bool IsWritableFolder(const QByteArray& folder)
{
    struct stat info
    {
    };
    return !folder.isEmpty() && ::stat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(folder.constData(), W_OK | X_OK) == 0;
}

std::optional<QString> MakeCaptureFolder(const QString& folder)
{
    return MakeCaptureFolder(QFile::encodeName(folder));
}

std::optional<QString> MakeCaptureFolder(const QByteArray& folder)
{
    // A path made from bytes keeps them as they are on this system.
    const std::filesystem::path path(folder.toStdString());
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (!error && !std::filesystem::is_directory(path, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    if (error)
        return QString::fromStdString(error.message());
    return std::nullopt;
}

std::optional<QString> PrepareCaptureFolder(const QByteArray& folder)
{
    if (std::optional<QString> failure = MakeCaptureFolder(folder))
        return failure;
    // Creating a file needs both the right to write and to search the folder.
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return QString::fromStdString(std::system_category().message(errno));
    return std::nullopt;
}

std::optional<std::uint64_t> FreeBytesAt(const QByteArray& folder)
{
    struct statvfs info
    {
    };
    if (folder.isEmpty() || ::statvfs(folder.constData(), &info) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

} // namespace ombrel
