#include "TLed.h"

#include <QPainter>

TLed::TLed(QWidget* parent) : QWidget(parent) {}

void TLed::setColor(const QColor& color)
{
    m_color = color;
    repaint();
}

void TLed::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A circle as large as the shorter side allows, centred in the box.
    const int side = qMin(width(), height()) - 1;
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(m_color);
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}
