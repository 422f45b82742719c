// The station's capture control and integrator: Begin and End Capture,
// closing the capture file, Clear, the period close of the integration
// timer (which also feeds the live series) and the integrator steps the
// poller tick runs. The file itself is in Station_CaptureFile.cpp.

#include "Station.h"

#include "CaptureFileName.h"
#include "CaptureFileWriter.h"
#include "CaptureRow.h"
#include "Clock.h"
#include "Numbers.h"
#include "StationPrompts.h"
#include "Text.h"

#include <QLocale>

namespace ombrel {

void Station::bBeginCaptureClick(const QString& namingData, qint32 periodSeconds)
{
    if (m_source->needsHostAddress() && !IPTest(TrimSpaces(m_hostText))) {
        tell(&StationPrompts::badHost, QStringLiteral("You must enter a valid IP address."));
        return;
    }

    if (!ConfirmClearGraph())
        return;

    const Timestamp beginUtc = NowUTC();
    QString name = ProposedCaptureFileName(beginUtc, m_source->frequencyHz(), namingData);
    if (!SafeFileNamePart(namingData).isEmpty()) {
        publish();
        const std::optional<QString> typed =
            m_prompts.inputQuery(QStringLiteral("Capture File Name"),
                                 QStringLiteral("Accept this file name, or change it:"), name);
        if (!typed)
            return;
        const std::optional<QString> edited = EditedCaptureFileName(*typed);
        if (!edited) {
            tell(&StationPrompts::plain,
                 QStringLiteral("The file name is empty: no capture started."));
            return;
        }
        name = *edited;
    }
    FsDTG = name;

    m_state.canBeginCapture = false;
    m_state.canEndCapture = true;

    // The old graph was given up above, so it goes even when the file then
    // cannot be made.
    ClearGraph();

    if (!OpenCaptureFile(name)) {
        // No capture runs: the naming data, Clear and the period stay
        // available for the next attempt.
        m_state.canBeginCapture = true;
        m_state.canEndCapture = false;
        publish();
        return;
    }
    FFileWrite = true;
    // A file a day or one for the whole capture, as chosen when it began;
    // the next day's file is named from the same naming data.
    m_dailyFiles = m_dailyFilesNext;
    m_namingData = namingData;
    m_beginFreqHz = m_source->frequencyHz();
    m_fileDay = DayNumberOf(beginUtc);

    // The first period starts now, with a full interval.
    DisableTimer(UserTimer);
    UserTimer.setInterval(static_cast<int>(periodSeconds * MSECS_PER_SECOND));
    EnableTimer(UserTimer);
    FIntegrator.beginCapture(TickCount());
    publish();
    Q_EMIT savePoint();
}

void Station::bEndCaptureClick()
{
    m_state.canBeginCapture = true;
    m_state.canEndCapture = false;
    FIntegrator.endCapture();
    if (FFileWrite || FLogWriter) {
        CloseCaptureFile();
        publish();
        return;
    }
    tell(&StationPrompts::plain,
         QStringLiteral(
             "No file is opened, you must begin a capture before you can close the file"));
}

void Station::CloseCaptureFile()
{
    FFileWrite = false;
    if (FLogWriter) {
        // The field is null before the file goes, so nothing can write to a
        // writer that is being closed.
        std::unique_ptr<CaptureFileWriter> writer = std::move(FLogWriter);
        writer->close();
    }
    publish();
}

bool Station::Clear_btnClick()
{
    if (FFileWrite || !ConfirmClearGraph())
        return false;
    ClearGraph();
    return true;
}

bool Station::ConfirmClearGraph()
{
    if (FGraph.Count() == 0)
        return true;
    publish();
    return m_prompts.confirm(QStringLiteral("This empties the graph. Continue?"));
}

void Station::UserTimerTimer()
{
    FIntegrator.restartPeriod(TickCount());
    if (!FFileWrite)
        return;

    // One moment for the period's row (and its graph point).
    const Timestamp UtcNow = NowUTC();
    const PeriodClose closed = FIntegrator.closePeriod(QLocale());
    m_state.average = closed.lAverage;
    // The graph takes the unrounded average, and keeps it even when the row
    // cannot be written.
    if (closed.FinalIntervalAverage)
        AddGraphPoint(UtcNow, *closed.FinalIntervalAverage);
    WriteCaptureRow(CaptureRowText(UtcNow, FsNewSMH, closed.FinalIntervalAverage), UtcNow);
    publish();
}

void Station::AddGraphPoint(Timestamp time, double value)
{
    FGraph.Add(time, value);
    Q_EMIT graphPointAdded(time, value);
}

void Station::ClearGraph()
{
    FGraph.Clear();
    ForgetMarks();
    Q_EMIT graphCleared();
}

void Station::AccumulateReading(const QString& reading)
{
    const ReadingLabels labels = FIntegrator.addReading(reading, QLocale());
    // A reading that was not counted leaves the figures as they stood.
    if (!labels.counted)
        return;
    m_state.averageCount = labels.lAverageCount;
    m_state.accumulatorTotal = labels.lAccumulatorTotal;
    m_state.runningAverage = labels.lRunningAverage;
}

void Station::RefreshCountdown()
{
    const std::int64_t seconds = FIntegrator.secondsToNextReset(UserTimer.interval(), TickCount());
    m_state.nextReset = FormatWholeRegional(seconds, QLocale());
}

} // namespace ombrel
