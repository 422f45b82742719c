/*
 * Generates synthetic capture files, built in memory and written out in blocks, inside one
 * temporary folder shared by the whole process, and clears away viewers between runs.
 */
#include "BenchCaptures.h"

#include "GraphView_U.h"
#include "Timestamp.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {
QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}
} // namespace

QString BenchFile(const QString& name)
{
    return Folder().filePath(name);
}

QString BenchCapture(const QString& name, std::int64_t rows)
{
    const QString file = BenchFile(name);
    // The name alone decides: a second call with another row count gets the first file unchanged.
    if (QFile::exists(file))
        return file;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        std::abort();
    QByteArray text("\xEF\xBB\xBF"
                    "Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)\r\n");
    // The calendar by hand: FormatDateTime millions of times would take
    // longer than the runs.
    const std::int64_t day0 = ombrel::DateToDays(2025, 1, 1);
    char row[64];
    for (std::int64_t i = 0; i < rows; ++i) {
        const std::int64_t secs = i * 15;
        const ombrel::DateParts date = ombrel::DaysToDate(day0 + secs / 86400);
        const int tod = static_cast<int>(secs % 86400);
        // Cycles through all 400 tenths, so averages span -70.0 to -109.9; row 1 gives 7919 % 400
        // = 319, written as -101.9.
        const int tenths = static_cast<int>(i * 7919 % 400);
        const int n = std::snprintf(row, sizeof row, "%04d-%02d-%02d,%02d:%02d:%02d,-90,-%d.%d\r\n",
                                    date.year, date.month, date.day, tod / 3600, tod / 60 % 60,
                                    tod % 60, 70 + tenths / 10, tenths % 10);
        text.append(row, n);
        // Flushing past 4 MiB keeps the buffer small however many rows are asked for.
        if (text.size() > (1 << 22)) {
            out.write(text);
            text.clear();
        }
    }
    out.write(text);
    return file;
}

void CloseAllViewers()
{
    for (Tfrm_GraphView* viewer : Tfrm_GraphView::OpenViewers())
        viewer->close();
    // processEvents() leaves deferred deletions queued, so they are delivered here; viewers
    // awaiting deletion would otherwise pile up across runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
