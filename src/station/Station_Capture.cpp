// The station's capture control and integrator: Begin and End Capture,
// closing the capture file, Clear, the period close of the integration
// timer (which also feeds the live series) and the integrator steps the
// poller tick runs.

#include "Station.h"

#include "CaptureFileName.h"
#include "CaptureFileWriter.h"
#include "CaptureFolder.h"
#include "CaptureRow.h"
#include "Clock.h"
#include "Numbers.h"
#include "StationPrompts.h"
#include "Text.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace ombrel {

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

void Station::bBeginCaptureClick(const QString& namingData, qint32 periodSeconds)
{
    if (m_source->needsHostAddress() && !IPTest(TrimSpaces(m_hostText))) {
        tell(&StationPrompts::badHost, QStringLiteral("You must enter a valid IP address."));
        return;
    }

    if (!ConfirmClearGraph())
        return;

    QString name = ProposedCaptureFileName(NowUTC(), m_source->frequencyHz(), namingData);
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

    // The first period starts now, with a full interval.
    DisableTimer(UserTimer);
    UserTimer.setInterval(static_cast<int>(periodSeconds * MSECS_PER_SECOND));
    EnableTimer(UserTimer);
    FIntegrator.beginCapture(TickCount());
    publish();
    Q_EMIT savePoint();
}

bool Station::OpenCaptureFile(const QString& name)
{
    // The file is opened by the folder's own bytes; the texts are for
    // showing only, and lose a name that is no valid text.
    const QByteArray folder = CaptureFolder();
    FsFilePath = QDir::toNativeSeparators(QFile::decodeName(folder));
    FsFileName = CaptureFilePath(FsFilePath, name);
    m_state.fileName = name;

    CloseCaptureFile();

    QString error;
    // The documents folder of an installed program is made when first
    // needed; the program's own folder is never made.
    const bool inDocuments = m_captureFolder.isEmpty() && folder != m_programFolder;
    if (const std::optional<QString> failure =
            inDocuments ? MakeCaptureFolder(folder) : std::nullopt)
        error = *failure;
    else
        FLogWriter = CaptureFileWriter::create(CaptureFileNativePath(folder, name), error);
    if (!FLogWriter)
        tell(&StationPrompts::plain, QStringLiteral("Failed to create log file: ") + error);
    return FLogWriter != nullptr;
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
    WriteCaptureRow(CaptureRowText(UtcNow, FsNewSMH, closed.FinalIntervalAverage));
    publish();
}

void Station::WriteCaptureRow(const QString& sDataToWrite)
{
    // Shown before the write is tried, so a failed row can still be read.
    m_state.writtenRow = sDataToWrite;
    if (!FLogWriter)
        return;
    QString error;
    if (FLogWriter->writeLine(sDataToWrite, error))
        return;
    CloseCaptureFile();
    m_state.canEndCapture = false;
    m_state.canBeginCapture = FbConnectionStatus;
    tell(&StationPrompts::plain,
         QStringLiteral("Writing to the capture file failed; capture stopped.\r\r") + FsFileName +
             QStringLiteral("\r") + error);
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
