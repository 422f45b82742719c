/*
 * Puts a rendered graph or a range of rows into a QSaveFile, which gathers the data in a temporary
 * file and gives it the chosen name only on commit. A failure before that drops the temporary
 * file, so a file already under the name stays as it was, and the caller gets the file's error
 * text through error.
 */
#include "ViewerExport.h"

#include "CaptureRow.h"

#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace ombrel {

bool SaveGraphPng(const QString& path, const TPrintGeometry& geometry, const TPrintDraw& draw,
                  QString& error)
{
    const QImage bitmap = RenderPrintBitmap(geometry, draw);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !bitmap.save(&file, "PNG") || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool SaveGraphSvg(const QString& path, const TPrintGeometry& geometry, const TPrintDraw& draw,
                  QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    {
        // The inner block destroys the painter, then the generator, before the commit:
        // QSvgGenerator writes the document out when painting ends, so an earlier commit would
        // miss the drawing.
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(QSize(geometry.BmpW, geometry.BmpH));
        svg.setViewBox(QRect(0, 0, geometry.BmpW, geometry.BmpH));
        svg.setTitle(QString::fromUtf16(PRINT_DOCUMENT_TITLE));
        QPainter painter(&svg);
        draw(painter, QRectF(0, 0, geometry.BmpW, geometry.BmpH), geometry.DrawScale);
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool SaveCaptureRows(const QString& path, const Timestamp* times, const double* values, int first,
                     int last, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    QByteArray text("\xEF\xBB\xBF");
    text += QString::fromUtf16(CAPTURE_FILE_HEADER).toUtf8();
    text += "\r\n";
    for (int i = first; i <= last; ++i) {
        text += CaptureRowText(times[i], QStringView(), values[i]).toUtf8();
        text += "\r\n";
        // Rows go out in pieces once they pass 1,048,576 bytes; the rest, or just the header when
        // last is below first, is written after the loop.
        if (text.size() > (1 << 20)) {
            if (file.write(text) != text.size())
                break;
            text.clear();
        }
    }
    if (file.write(text) != text.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ombrel
