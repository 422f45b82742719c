#include "TGraphBox.h"

#include <QPainter>
#include <QRectF>

TGraphBox::TGraphBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGraphBox::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    if (m_draw) {
        m_draw(canvas, QRectF(rect()));
        return;
    }
    // Without a picture the box must still cover what lay beneath it.
    canvas.fillRect(rect(), palette().window());
}
