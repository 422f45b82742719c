/*
 * Splits a relaid copy into bands one page high, then shifts and scales each band in turn onto its
 * own sheet, so the page count and the drawing both come from one layout.
 */
#include "ManualPrint.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

#include <memory>

namespace ombrel {

namespace {

// The view lays out at 96 pixels per inch; the page is drawn at that scale
// so that pixel-sized and point-sized text keep their proportions.
constexpr double LAYOUT_DPI = 96.0;

} // namespace

bool PrintDocument(const QTextDocument& document, QPrinter& printer)
{
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->setDocumentMargin(0);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    // At 600 dots per inch the scale is 6.25, so a printable width of 4800 device pixels becomes a
    // page 768 units wide.
    const double scale = printer.resolution() / LAYOUT_DPI;
    if (printable.isEmpty() || scale <= 0)
        return false;
    const QSizeF page(printable.width() / scale, printable.height() / scale);
    copy->setPageSize(page);

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int pages = copy->pageCount();
    for (int index = 0; index < pages; ++index) {
        if (index > 0)
            printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        const QRectF band(0, index * page.height(), page.width(), page.height());
        // For index 2 and a page height of 1000, the band starts at 2000 and moves up to the
        // sheet's top. The clip follows the shift, so it is given in layout coordinates.
        painter.translate(0, -band.top());
        painter.setClipRect(band);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = band;
        context.palette.setColor(QPalette::Text, Qt::black);
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    return painter.end();
}

} // namespace ombrel
