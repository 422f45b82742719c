#include "PrintGraphCommand.h"

#include "Dialogs.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace ombrel {

namespace {

// Ends the document on every way out of the page, so a failed draw never
// leaves the printer with a job that was begun and not ended.
class DocumentGuard
{
public:
    explicit DocumentGuard(QPainter& painter) : m_painter(painter) {}
    ~DocumentGuard()
    {
        if (m_painter.isActive())
            m_painter.end();
    }
    DocumentGuard(const DocumentGuard&) = delete;
    DocumentGuard& operator=(const DocumentGuard&) = delete;

private:
    QPainter& m_painter;
};

// The text of a printer's failure: what failed, then the system's reason.
std::runtime_error PrinterError(const char* what, const QString& reason)
{
    QString text = QString::fromUtf8(what);
    if (!reason.isEmpty())
        text += u'\r' + reason;
    return std::runtime_error(text.toStdString());
}

// The one page: the bitmap stretched onto PageR of the device.
void SendPage(QPaintDevice& device, const QRect& pageR, const QImage& bitmap)
{
    QPainter page;
    if (!page.begin(&device))
        throw std::runtime_error("The printer could not begin the document.");
    DocumentGuard ending(page);
    page.setRenderHint(QPainter::SmoothPixmapTransform);
    page.drawImage(pageR, bitmap);
    if (!page.end())
        throw std::runtime_error("The printer could not end the document.");
}

// Writes all of bytes to the open file, or says why not. Each write goes
// to the system at once (the file is unbuffered): a buffered write that
// fails only when the file is closed is not reported by QSaveFile, and a
// short write is no error to Qt; the write after it gives the reason.
std::optional<QString> WriteAll(QSaveFile& file, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return file.errorString();
        done += n;
    }
    // Some file systems report a full disk only when the data reaches it.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        return QString::fromStdString(std::system_category().message(errno));
    return std::nullopt;
}

// A printer that writes a PDF file writes it itself and reports success
// whatever its writes did: a full disk left a truncated document without a
// word. So the same document (the printer's page, margins, resolution and
// colour mode) is made here in memory and written to a file whose every
// write is checked, and it takes the chosen name only once it is whole. A
// failed print leaves no broken file, and a file that had the name keeps it.
void SendPageToPdfFile(const QPrinter& printer, const QRect& pageR, const QImage& bitmap)
{
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&document);
        writer.setPageLayout(printer.pageLayout());
        writer.setResolution(printer.resolution());
        writer.setTitle(printer.docName());
        writer.setCreator(printer.creator());
        writer.setPdfVersion(printer.pdfVersion());
        SendPage(writer, pageR,
                 printer.colorMode() == QPrinter::GrayScale
                     ? bitmap.convertToFormat(QImage::Format_Grayscale8)
                     : bitmap);
    }

    QSaveFile file(printer.outputFileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw PrinterError("The printer could not begin the document.", file.errorString());
    if (const std::optional<QString> failed = WriteAll(file, document.data())) {
        file.cancelWriting();
        throw PrinterError("The printer could not finish the document.", *failed);
    }
    if (!file.commit())
        throw PrinterError("The printer could not finish the document.", file.errorString());
}

} // namespace

QImage PrintGraphPage(QPrinter& printer, const TPrintDraw& draw)
{
    // The painter of a printer draws in device pixels with its origin at the
    // printable area's corner, the same frame as the page's width and height.
    const TPrintGeometry geometry = PrintGeometry(printer.width(), printer.height());
    const QImage bitmap = RenderPrintBitmap(geometry, draw);

    printer.setDocName(QString::fromUtf16(PRINT_DOCUMENT_TITLE));
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        SendPageToPdfFile(printer, geometry.PageR(), bitmap);
    else
        SendPage(printer, geometry.PageR(), bitmap);
    return bitmap;
}

bool PrintGraph(QWidget* parent, QPrinter& printer, const TPreparePrint& prepare)
{
    if (!CurrentDialogs().printSetup(parent, printer))
        return false;
    PrintGraphPage(printer, prepare());
    return true;
}

} // namespace ombrel
