#include "PrintGraphCommand.h"

#include "Dialogs.h"

#include <QPainter>
#include <QPrinter>

#include <stdexcept>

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

} // namespace

QImage PrintGraphPage(QPrinter& printer, const TPrintDraw& draw)
{
    // The painter of a printer draws in device pixels with its origin at the
    // printable area's corner, the same frame as the page's width and height.
    const TPrintGeometry geometry = PrintGeometry(printer.width(), printer.height());
    const QImage bitmap = RenderPrintBitmap(geometry, draw);

    printer.setDocName(QString::fromUtf16(PRINT_DOCUMENT_TITLE));
    QPainter page;
    if (!page.begin(&printer))
        throw std::runtime_error("The printer could not begin the document.");
    DocumentGuard ending(page);
    page.setRenderHint(QPainter::SmoothPixmapTransform);
    page.drawImage(geometry.PageR(), bitmap);
    if (!page.end())
        throw std::runtime_error("The printer could not end the document.");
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
