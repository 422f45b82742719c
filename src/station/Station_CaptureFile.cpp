// The station's capture file: where it goes, making it (and its folder),
// each period's row with the checks before it (room on the disk, a new UTC
// day), and stopping a capture that cannot go on.

#include "Station.h"

#include "CaptureFileName.h"
#include "CaptureFileWriter.h"
#include "CaptureFolder.h"
#include "StationPrompts.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace ombrel {

namespace {

const QString CREATE_FAILED = QStringLiteral("Failed to create log file: ");

QString ShownFolder(const QByteArray& folder)
{
    return QDir::toNativeSeparators(QFile::decodeName(folder));
}

QString LowSpaceMessage(const QString& outcome, const QString& where)
{
    return QStringLiteral("Less than %1 MB is free on the disk; %2\r\r%3")
        .arg(MIN_CAPTURE_FREE_BYTES / (1000 * 1000))
        .arg(outcome, where);
}

} // namespace

QByteArray Station::CaptureFolder() const
{
    if (!m_captureFolder.isEmpty())
        return m_captureFolder;
    // A program folder the user can write keeps the captures beside the
    // executable, named by its own bytes; an installed program's folder
    // belongs to the system, so its captures go to the user's documents.
    if (IsWritableFolder(m_programFolder))
        return m_programFolder;
    return QFile::encodeName(
        ChooseCaptureFolder(CapturePlacesFor(QFile::decodeName(m_programFolder))));
}

std::optional<QString> Station::CaptureFolderFailure(const QByteArray& folder) const
{
    // A chosen folder is made when first needed, and one that exists but
    // cannot be written is said so with its path; the documents folder of
    // an installed program is made too; the program's own folder is never
    // made.
    if (!m_captureFolder.isEmpty()) {
        if (const std::optional<QString> failure = PrepareCaptureFolder(folder))
            return CREATE_FAILED + QStringLiteral("the folder cannot be written.\r\r") +
                   ShownFolder(folder) + u'\r' + *failure;
    } else if (folder != m_programFolder) {
        if (const std::optional<QString> failure = MakeCaptureFolder(folder))
            return CREATE_FAILED + *failure;
    }
    return std::nullopt;
}

bool Station::HasRoomAt(const QByteArray& folder) const
{
    const std::optional<std::uint64_t> free =
        m_freeSpace ? m_freeSpace(folder) : FreeBytesAt(folder);
    // A disk that cannot tell its room is written as before: a full one
    // still fails the write, which says so.
    return !free || *free >= MIN_CAPTURE_FREE_BYTES;
}

bool Station::OpenCaptureFile(const QString& name)
{
    // The file is opened by the folder's own bytes; the texts are for
    // showing only, and lose a name that is no valid text.
    const QByteArray folder = CaptureFolder();
    FsFilePath = ShownFolder(folder);
    FsFileName = CaptureFilePath(FsFilePath, name);
    m_state.fileName = name;

    CloseCaptureFile();

    if (const std::optional<QString> failure = CaptureFolderFailure(folder)) {
        tell(&StationPrompts::plain, *failure);
        return false;
    }
    if (!HasRoomAt(folder)) {
        tell(&StationPrompts::warning,
             LowSpaceMessage(QStringLiteral("no capture started."), FsFilePath));
        return false;
    }
    QString error;
    FLogWriter = CaptureFileWriter::create(CaptureFileNativePath(folder, name), error);
    if (!FLogWriter) {
        tell(&StationPrompts::plain, CREATE_FAILED + error);
        return false;
    }
    m_fileFolder = folder;
    return true;
}

bool Station::FollowUtcDay(Timestamp UtcNow)
{
    const std::int64_t day = DayNumberOf(UtcNow);
    // A clock set back keeps the file: a file named for a day already
    // written could replace that day's file.
    if (!m_dailyFiles || day <= m_fileDay)
        return true;

    // Named as Begin Capture would name it now, in the same folder.
    const std::int64_t frequency =
        m_source->frequencyHz() > 0 ? m_source->frequencyHz() : m_beginFreqHz;
    const QString name = ProposedCaptureFileName(UtcNow, frequency, m_namingData);
    QString failure;
    std::unique_ptr<CaptureFileWriter> next;
    if (const std::optional<QString> folderFailure = CaptureFolderFailure(m_fileFolder)) {
        failure = *folderFailure;
    } else {
        QString error;
        next = CaptureFileWriter::create(CaptureFileNativePath(m_fileFolder, name), error);
        if (!next)
            failure = CREATE_FAILED + error;
    }
    FsDTG = name;
    FsFileName = CaptureFilePath(FsFilePath, name);
    m_state.fileName = name;
    if (!next) {
        // The day's rows so far stay whole in the file that had them.
        StopCapture();
        tell(&StationPrompts::plain, failure);
        return false;
    }
    // Every row is on the disk once written, so the old file is whole as
    // soon as it is closed.
    std::unique_ptr<CaptureFileWriter> old = std::exchange(FLogWriter, std::move(next));
    old->close();
    m_fileDay = day;
    return true;
}

void Station::WriteCaptureRow(const QString& sDataToWrite, Timestamp UtcNow)
{
    // Shown before the write is tried, so a failed row can still be read.
    m_state.writtenRow = sDataToWrite;
    if (!FLogWriter)
        return;
    if (!HasRoomAt(m_fileFolder)) {
        StopCapture();
        tell(&StationPrompts::warning,
             LowSpaceMessage(QStringLiteral("capture stopped."), FsFileName));
        return;
    }
    if (!FollowUtcDay(UtcNow))
        return;
    QString error;
    if (FLogWriter->writeLine(sDataToWrite, error))
        return;
    StopCapture();
    tell(&StationPrompts::plain,
         QStringLiteral("Writing to the capture file failed; capture stopped.\r\r") + FsFileName +
             QStringLiteral("\r") + error);
}

void Station::StopCapture()
{
    CloseCaptureFile();
    m_state.canEndCapture = false;
    m_state.canBeginCapture = FbConnectionStatus;
}

} // namespace ombrel
