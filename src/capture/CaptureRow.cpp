#include "CaptureRow.h"

#include "Numbers.h"

namespace ombrel {

QString CaptureRowText(Timestamp utc, QStringView FsNewSMH, std::optional<double> average)
{
    // The pattern already ends with the field separator after the time.
    QString sDataToWrite = FormatDateTime(PATTERN_CSV_DATE_TIME, utc); // CurTime
    if (!average)
        return sDataToWrite + u',';
    sDataToWrite += FsNewSMH;
    sDataToWrite += u',';
    sDataToWrite += FormatOneDecimal(*average);
    return sDataToWrite;
}

} // namespace ombrel
