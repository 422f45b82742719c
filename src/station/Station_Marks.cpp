// The station's event marks: Mark Event's note, the mark on the live graph
// and its row in the events file beside the capture.

#include "Station.h"

#include "CaptureFileWriter.h"
#include "Clock.h"
#include "EventsFile.h"
#include "StationPrompts.h"

#include <QFile>
#include <algorithm>

namespace ombrel {

void Station::bMarkEventClick()
{
    // Without a capture there is no graph to mark and no file to keep it.
    if (!FFileWrite || !FLogWriter)
        return;
    // The moment is the click's, not the end of the typing; and so is the
    // file: a capture that moves on to a new file while the note is typed
    // keeps the mark beside the file that was written when it was made.
    const Timestamp when = NowUTC();
    const QByteArray eventsPath = EventsFileNativePathFor(FLogWriter->nativePath());
    publish();
    const std::optional<QString> typed =
        m_prompts.inputQuery(QStringLiteral("Mark Event"),
                             QStringLiteral("Note for ") + FormatDateTime(PATTERN_CLOCK, when) +
                                 QStringLiteral(" UTC (what was switched on or off):"),
                             QString());
    if (!typed)
        return;
    const EventMark mark{when, CleanEventNote(*typed)};

    // The first mark of a capture run starts its file: one left there by an
    // older capture of the same name belongs to a capture that is gone.
    const bool begun = std::find(FEventsFilesBegun.begin(), FEventsFilesBegun.end(), eventsPath) !=
                       FEventsFilesBegun.end();
    QString error;
    const bool written = WriteEventMark(
        eventsPath, mark, begun ? EventsFileStart::Continue : EventsFileStart::Replace, error);
    if (written && !begun)
        FEventsFilesBegun.push_back(eventsPath);
    // Shown on the graph either way: the capture goes on, and the user sees
    // what was marked.
    FMarks.push_back(mark);
    Q_EMIT marksChanged();
    if (!written)
        tell(&StationPrompts::plain,
             QStringLiteral(
                 "The event mark could not be written; it is shown on the graph only.\r\r") +
                 QFile::decodeName(eventsPath) + QStringLiteral("\r") + error);
}

void Station::ForgetMarks()
{
    FEventsFilesBegun.clear();
    if (FMarks.empty())
        return;
    FMarks.clear();
    Q_EMIT marksChanged();
}

} // namespace ombrel
