#pragma once
// The text of the capture file: its header line and the row of one
// integration period. Both are invariant texts (no regional formats).

#include "Timestamp.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace ombrel {

inline constexpr char16_t CAPTURE_FILE_HEADER[] =
    u"Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)";

// `sDataToWrite` of a period closed at utc: the date, the time, the last raw
// reading and the unrounded average in one decimal, for example
// "2025-01-31,12:34:56,-95,-95.3"; for a period without readings (no
// average) the date and time with two empty fields, "2025-01-31,12:35:11,,".
// No line ending.
QString CaptureRowText(Timestamp utc, QStringView FsNewSMH, std::optional<double> average);

} // namespace ombrel
