// Print Chart: the live graph as the window shows it, on one page.

#include "Tarnwick_U.h"

#include "Clock.h"
#include "GraphPrint.h"
#include "PrintGraphCommand.h"

#include <QLineEdit>
#include <QPrinter>

void Tfrm_framework::Print_ButtonClick()
{
    // A printer of its own for each click: the live graph keeps no print
    // settings between prints.
    QPrinter printer(QPrinter::HighResolution);
    ombrel::PrintGraph(this, printer, [this] {
        const QString title = ombrel::LivePrintTitle(Additionaldata->text());
        const QString foot = ombrel::LivePrintFooter(ombrel::NowUTC());
        return [this, title, foot](QPainter& canvas, const QRectF& dest, float scale) {
            DrawGraph(canvas, dest, scale, title, ombrel::PRINT_TITLE_SIZE, foot, false);
        };
    });
}
