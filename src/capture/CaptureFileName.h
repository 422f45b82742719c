#pragma once
// Names and paths of capture files: the cleaning rule for text that becomes
// part of a file name, the proposed name of a new capture and the check of a
// name the user typed.

#include "Timestamp.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace ombrel {

// Naming data longer than this is cut where the user types it.
inline constexpr qsizetype NAMING_DATA_MAX_LENGTH = 25;

// The first NAMING_DATA_MAX_LENGTH characters of the naming data; a
// character that needs two UTF-16 units is not split in half.
QString CutNamingData(const QString& text);

// Makes S usable in a file name: strips leading and trailing characters at
// or below the space and control characters, replaces control characters
// inside, the double quote and * / : < > ? \ | with "_", then drops
// trailing dots and spaces. DEL and the bidirectional marks, embeddings,
// overrides and isolates (U+061C, U+200E/F, U+202A-E, U+2066-9) count as
// control characters.
QString SafeFileNamePart(QStringView S);

// `FsDTG` proposed for a capture begun at utc: "20250131-123456Z", then
// "-14Mhz" when the frequency is known (> 0 Hz, whole MHz with a half to the
// even neighbour), then "-" and the cleaned naming data when that is not
// empty, then ".csv".
QString ProposedCaptureFileName(Timestamp utc, std::int64_t FFreqHz, QStringView namingData);

// The file name made of what the user typed in the name box: cleaned, with
// ".csv" appended unless it already ends in ".csv" (any letter case).
// Nothing when the part before the extension cleans to nothing (the name
// would be no more than an extension).
std::optional<QString> EditedCaptureFileName(QStringView typed);

// `FsFileName`: the capture folder and the file name joined with the
// platform's separator (the folder as ExecutableFolder() gives it, native
// separators, no trailing one).
QString CaptureFilePath(QStringView FsFilePath, QStringView FsDTG);
// The same path as the system's bytes, from the folder's own bytes: a folder
// whose name is no valid text keeps its name (its QString form does not).
QByteArray CaptureFileNativePath(const QByteArray& folder, QStringView FsDTG);

} // namespace ombrel
