#include "TGraphBox.h"

#include <QPainter>
#include <QRectF>
#include <QTransform>
#include <cmath>

TGraphBox::TGraphBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGraphBox::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    if (!m_draw) {
        // Without a picture the box must still cover what lay beneath it.
        canvas.fillRect(rect(), palette().window());
        return;
    }
    // The painter maps the box's logical pixels to the device, scaled by the
    // device pixel ratio (1.25, 1.5, ... on a scaled display, or that of the
    // image the box is rendered into). A picture laid out in logical pixels
    // would have its crisp lines stretched over 1 or 2 device pixels in
    // turn, so it is drawn in device pixels instead, at a size factor that
    // grows by the same ratio. The box's offset in its window is pinned to
    // whole device pixels, so that pixel centres stay pixel centres.
    const QTransform toDevice = canvas.deviceTransform();
    const bool axisAligned = toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 &&
                             toDevice.m11() == toDevice.m22();
    const double ratio = axisAligned ? toDevice.m11() : devicePixelRatioF();
    if (axisAligned) {
        const QTransform pinned =
            QTransform::fromTranslate(std::round(toDevice.dx()), std::round(toDevice.dy()));
        canvas.setWorldTransform(pinned * toDevice.inverted());
    } else {
        canvas.scale(1 / ratio, 1 / ratio);
    }
    const QRectF dest(0, 0, width() * ratio, height() * ratio);
    m_draw(canvas, dest, static_cast<float>(logicalDpiX() / 96.0 * ratio));
}
