#pragma once
// Where capture files go. A program started from a folder its user can
// write (the build folder, a copy in the home folder) keeps its captures
// beside the executable, as it always has; an installed one, whose folder
// belongs to the system, writes them to the user's documents folder under
// "Ombrel". Knows nothing of windows: the main window asks it at Begin
// Capture and for the folder the open dialog starts in.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace ombrel {

// The folder under the documents folder that holds an installed program's
// captures.
inline constexpr char16_t CAPTURE_DOCUMENTS_SUBFOLDER[] = u"Ombrel";

// What the choice depends on, gathered once so that the rule itself needs
// no disk.
struct CapturePlaces
{
    QString executableFolder;      // as ExecutableFolder() gives it
    bool executableFolderWritable; // the user can create files there
    QString documentsFolder;       // the desktop's documents folder; may be empty or missing
    QString homeFolder;            // the user's home; may be empty
};

// The capture folder, native separators, no trailing one: the executable's
// folder when it can be written; otherwise "Ombrel" in the documents folder,
// or in the home's "Documents" when the desktop names no documents folder.
// With neither known, the executable's folder, so that creating the file
// reports the system's reason as it would without this rule.
QString ChooseCaptureFolder(const CapturePlaces& places);

// The places of the running user for a program in executableFolder.
CapturePlaces CapturePlacesFor(const QString& executableFolder);

// True when folder is an existing folder in which this user may create
// files (permissions, ACLs and read-only mounts as the system applies them).
bool IsWritableFolder(const QString& folder);
// The same for a folder named by the system's own bytes, which need not be
// valid text.
bool IsWritableFolder(const QByteArray& folder);

// Creates folder and any missing parents. Nothing when it exists as a folder
// afterwards, the system's reason otherwise.
std::optional<QString> MakeCaptureFolder(const QString& folder);
std::optional<QString> MakeCaptureFolder(const QByteArray& folder);

// Makes folder when it is missing and checks that this user may create
// files in it. Nothing when a capture file can be made there, the system's
// reason otherwise.
std::optional<QString> PrepareCaptureFolder(const QByteArray& folder);

// Below this many bytes free (50 MB, decimal, as disks are sold) a capture
// stops before its next row: the rows written so far stay whole, and the
// system keeps room for everything else it must write.
inline constexpr std::uint64_t MIN_CAPTURE_FREE_BYTES = 50ULL * 1000 * 1000;

// The bytes this user may still fill on the file system that holds folder
// (those kept back for the system administrator do not count); nothing when
// the system cannot tell.
std::optional<std::uint64_t> FreeBytesAt(const QByteArray& folder);

} // namespace ombrel
