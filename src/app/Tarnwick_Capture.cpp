// Capture control and the integrator on the main window: Begin and End
// Capture, closing the capture file, Clear, the period close of the
// integration timer (which also feeds the live graph) and the integrator
// steps the poller tick runs.

#include "Tarnwick_U.h"

#include "CaptureFileName.h"
#include "CaptureFileWriter.h"
#include "CaptureFolder.h"
#include "CaptureRow.h"
#include "Clock.h"
#include "Dialogs.h"
#include "Numbers.h"
#include "Text.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Naming data longer than this is cut in the edit box itself.
constexpr qsizetype NAMING_DATA_MAX_LENGTH = 25;

// The first NAMING_DATA_MAX_LENGTH characters; a character that needs two
// UTF-16 units is not split in half.
QString CutNamingData(const QString& text)
{
    if (text.size() <= NAMING_DATA_MAX_LENGTH)
        return text;
    qsizetype length = NAMING_DATA_MAX_LENGTH;
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.left(length);
}

} // namespace

QByteArray Tfrm_framework::CaptureFolder() const
{
    if (!m_captureFolder.isEmpty())
        return m_captureFolder;
    // A program folder the user can write keeps the captures beside the
    // executable, named by its own bytes; an installed program's folder
    // belongs to the system, so its captures go to the user's documents.
    const QByteArray program = ombrel::ExecutableFolderName();
    if (ombrel::IsWritableFolder(program))
        return program;
    return QFile::encodeName(
        ombrel::ChooseCaptureFolder(ombrel::CapturePlacesFor(QFile::decodeName(program))));
}

void Tfrm_framework::bBeginCaptureClick()
{
    // A value still being typed counts as committed, as it would once the
    // box lost the focus to the button.
    seHowLong->interpretText();

    Additionaldata->setText(CutNamingData(Additionaldata->text()));

    if (!ombrel::IPTest(ombrel::TrimSpaces(HostAddress->text()))) {
        ombrel::CurrentDialogs().plain(QStringLiteral("You must enter a valid IP address."));
        FocusIfPossible(HostAddress);
        return;
    }

    if (!ConfirmClearGraph())
        return;

    const QString namingData = Additionaldata->text();
    QString name = ombrel::ProposedCaptureFileName(ombrel::NowUTC(), FFreqHz, namingData);
    if (!ombrel::SafeFileNamePart(namingData).isEmpty()) {
        const std::optional<QString> typed = ombrel::CurrentDialogs().inputQuery(
            QStringLiteral("Capture File Name"),
            QStringLiteral("Accept this file name, or change it:"), name);
        if (!typed)
            return;
        const std::optional<QString> edited = ombrel::EditedCaptureFileName(*typed);
        if (!edited) {
            ombrel::CurrentDialogs().plain(
                QStringLiteral("The file name is empty: no capture started."));
            return;
        }
        name = *edited;
    }
    FsDTG = name;

    bBeginCapture->setEnabled(false);
    bEndCapture->setEnabled(true);

    // The old graph was given up above, so it goes even when the file then
    // cannot be made.
    ClearGraph();

    // The file is opened by the folder's own bytes; the texts are for
    // showing only, and lose a name that is no valid text.
    const QByteArray folder = CaptureFolder();
    FsFilePath = QDir::toNativeSeparators(QFile::decodeName(folder));
    FsFileName = ombrel::CaptureFilePath(FsFilePath, FsDTG);
    lFileName->setText(FsDTG);

    CloseCaptureFile();

    QString error;
    // The documents folder of an installed program is made when first
    // needed; the program's own folder is never made.
    const bool inDocuments = m_captureFolder.isEmpty() && folder != ombrel::ExecutableFolderName();
    if (const std::optional<QString> failure =
            inDocuments ? ombrel::MakeCaptureFolder(folder) : std::nullopt)
        error = *failure;
    else
        FLogWriter =
            ombrel::CaptureFileWriter::create(ombrel::CaptureFileNativePath(folder, FsDTG), error);
    if (!FLogWriter) {
        // No capture runs: the naming data, Clear and the period stay
        // available for the next attempt.
        ombrel::CurrentDialogs().plain(QStringLiteral("Failed to create log file: ") + error);
        bBeginCapture->setEnabled(true);
        bEndCapture->setEnabled(false);
        return;
    }
    FFileWrite = true;
    Additionaldata->setEnabled(false);
    Clear_btn->setEnabled(false);
    seHowLong->setEnabled(false);

    // The first period starts now, with a full interval.
    DisableTimer(UserTimer);
    UserTimer.setInterval(static_cast<int>(seHowLong->value() * ombrel::MSECS_PER_SECOND));
    EnableTimer(UserTimer);
    FIntegrator.beginCapture(ombrel::TickCount());
    SaveSettingsAtSavePoint();
}

void Tfrm_framework::bEndCaptureClick()
{
    bBeginCapture->setEnabled(true);
    bEndCapture->setEnabled(false);
    FIntegrator.endCapture();
    if (FFileWrite || FLogWriter) {
        CloseCaptureFile();
        return;
    }
    ombrel::CurrentDialogs().plain(QStringLiteral(
        "No file is opened, you must begin a capture before you can close the file"));
}

void Tfrm_framework::CloseCaptureFile()
{
    FFileWrite = false;
    if (FLogWriter) {
        // The field is null before the file goes, so nothing can write to a
        // writer that is being closed.
        std::unique_ptr<ombrel::CaptureFileWriter> writer = std::move(FLogWriter);
        writer->close();
    }
    Additionaldata->setEnabled(true);
    Clear_btn->setEnabled(true);
    seHowLong->setEnabled(true);
}

void Tfrm_framework::Clear_btnClick()
{
    if (FFileWrite || !ConfirmClearGraph())
        return;
    Additionaldata->clear();
    ClearGraph();
}

bool Tfrm_framework::ConfirmClearGraph()
{
    if (FGraph.Count() == 0)
        return true;
    return ombrel::CurrentDialogs().confirm(QStringLiteral("This empties the graph. Continue?"));
}

void Tfrm_framework::UserTimerTimer()
{
    FIntegrator.restartPeriod(ombrel::TickCount());
    if (!FFileWrite)
        return;

    // One moment for the period's row (and its graph point).
    const ombrel::Timestamp UtcNow = ombrel::NowUTC();
    const ombrel::PeriodClose closed = FIntegrator.closePeriod(QLocale());
    lAverage->setText(closed.lAverage);
    // The graph takes the unrounded average, and keeps it even when the row
    // cannot be written.
    if (closed.FinalIntervalAverage)
        AddGraphPoint(UtcNow, *closed.FinalIntervalAverage);
    WriteCaptureRow(ombrel::CaptureRowText(UtcNow, FsNewSMH, closed.FinalIntervalAverage));
}

void Tfrm_framework::WriteCaptureRow(const QString& sDataToWrite)
{
    // Shown before the write is tried, so a failed row can still be read.
    lWrittenData->setText(sDataToWrite);
    if (!FLogWriter)
        return;
    QString error;
    if (FLogWriter->writeLine(sDataToWrite, error))
        return;
    CloseCaptureFile();
    bEndCapture->setEnabled(false);
    bBeginCapture->setEnabled(FbConnectionStatus);
    ombrel::CurrentDialogs().plain(
        QStringLiteral("Writing to the capture file failed; capture stopped.\r\r") + FsFileName +
        QStringLiteral("\r") + error);
}

void Tfrm_framework::AccumulateReading(const QString& reading)
{
    const ombrel::ReadingLabels labels = FIntegrator.addReading(reading, QLocale());
    // A reading that was not counted leaves the figures as they stood.
    if (!labels.counted)
        return;
    lAverageCount->setText(labels.lAverageCount);
    lAccumulatorTotal->setText(labels.lAccumulatorTotal);
    lRunningAverage->setText(labels.lRunningAverage);
}

void Tfrm_framework::CheckReadingCeiling()
{
    FIntegrator.checkCeiling();
}

void Tfrm_framework::RefreshCountdown()
{
    const std::int64_t seconds =
        FIntegrator.secondsToNextReset(UserTimer.interval(), ombrel::TickCount());
    lNextReset->setText(ombrel::FormatWholeRegional(seconds, QLocale()));
}
