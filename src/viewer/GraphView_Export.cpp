// The viewer's export commands: the picture as printed to PNG or SVG, and
// the rows shown to a capture file, each through the save-file dialog.

#include "GraphView_U.h"

#include "Dialogs.h"
#include "ViewerExport.h"

#include <QFileInfo>
#include <QPrinter>

namespace {

// Pairs of label and pattern, split by bars. The pair chosen in the dialog does not set the
// format; ExportImageTo goes by the name's suffix.
const char16_t* const IMAGE_FILTER = u"PNG image (*.png)|*.png|SVG drawing (*.svg)|*.svg";
const char16_t* const ROWS_FILTER = u"Capture files (*.csv)|*.csv|All files (*.*)|*.*";

} // namespace

// Draws what Print would draw, on the printer's page size. The suffix picks the format without
// regard to case: "run.SVG" becomes a drawing, while "run.jpg" or a bare "run" is written as PNG.
bool Tfrm_GraphView::ExportImageTo(const QString& path)
{
    const QPrinter& printer = PrintDialogPrinter();
    const ombrel::TPrintGeometry geometry =
        ombrel::PrintGeometry(printer.width(), printer.height());
    const ombrel::TPrintDraw draw = PreparePrint();
    QString error;
    bool saved = false;
    if (QFileInfo(path).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
        // The drawing function reads this flag when it is called, during the save, so the flag
        // must be set around the save and cleared after it, or the screen would be drawn in the
        // same way.
        m_shapesOnly = true;
        saved = ombrel::SaveGraphSvg(path, geometry, draw, error);
        m_shapesOnly = false;
    } else {
        saved = ombrel::SaveGraphPng(path, geometry, draw, error);
    }
    if (!saved)
        ombrel::CurrentDialogs().warning(QStringLiteral("The image could not be saved:\r\n") +
                                         path + QStringLiteral("\r\n") + error);
    return saved;
}

// Writes the capture's own readings in the visible window, both ends included. The overlay and the
// daily profile play no part.
bool Tfrm_GraphView::ExportRowsTo(const QString& path)
{
    int first = 0, last = -1;
    VisibleWindow(first, last);
    QString error;
    if (ombrel::SaveCaptureRows(path, FTimes.data(), FValues.data(), first, last, error))
        return true;
    ombrel::CurrentDialogs().warning(QStringLiteral("The rows could not be saved:\r\n") + path +
                                     QStringLiteral("\r\n") + error);
    return false;
}

void Tfrm_GraphView::ExportImage_click()
{
    const QFileInfo shown(FFileName);
    const std::optional<QString> path = ombrel::CurrentDialogs().saveFile(
        this,
        {QStringLiteral("Export Image"), QString::fromUtf16(IMAGE_FILTER), QStringLiteral("png"),
         shown.absolutePath(), shown.completeBaseName() + QStringLiteral(".png")});
    if (path)
        ExportImageTo(*path);
}

// The suggested name differs from the capture's, so accepting it does not aim at the file being
// viewed: "run.csv" suggests "run-shown.csv" in the same folder.
void Tfrm_GraphView::ExportRows_click()
{
    const QFileInfo shown(FFileName);
    const std::optional<QString> path = ombrel::CurrentDialogs().saveFile(
        this, {QStringLiteral("Export Visible Rows"), QString::fromUtf16(ROWS_FILTER),
               QStringLiteral("csv"), shown.absolutePath(),
               shown.completeBaseName() + QStringLiteral("-shown.csv")});
    if (path)
        ExportRowsTo(*path);
}
