/*
 * The path runs from a station state to a TrayStatus, and from that status to a tooltip and a
 * picture. TrayIcon calls TrayIconImage for each size, which draws the SVG face and then has
 * DrawMark paint the status mark over it. Nothing is kept between calls.
 */
#include "TrayLook.h"

#include "LinkAlerts.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSvgRenderer>

namespace ombrel {

namespace {

// The mark sits in the lower right quarter, on a white disc that keeps it
// apart from the icon under it.
void DrawMark(QPainter& painter, TrayStatus status, const QRectF& box)
{
    const QPointF centre = box.center();
    // Every measure below is a fraction of r, so the mark keeps its proportions at any icon size.
    const double r = box.width() / 2;
    painter.setPen(QPen(QColor(0x1b, 0x27, 0x31), r * 0.12));
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, r, r);
    painter.setPen(Qt::NoPen);
    switch (status) {
    case TrayStatus::Idle: {
        // Stopped: a square.
        painter.setBrush(QColor(0x55, 0x5f, 0x68));
        const double side = r * 0.9;
        painter.drawRect(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side));
        break;
    }
    case TrayStatus::Polling: {
        // Running: a play triangle.
        painter.setBrush(QColor(0x2e, 0x7d, 0x32));
        QPainterPath play;
        // The tip reaches further from the centre (0.6 r) than the back edge (0.35 r), which keeps
        // the triangle's centre of mass near the middle of the disc.
        play.moveTo(centre.x() - r * 0.35, centre.y() - r * 0.55);
        play.lineTo(centre.x() + r * 0.6, centre.y());
        play.lineTo(centre.x() - r * 0.35, centre.y() + r * 0.55);
        play.closeSubpath();
        painter.drawPath(play);
        break;
    }
    case TrayStatus::Capturing:
        // Recording: a full disc.
        painter.setBrush(QColor(0xb3, 0x26, 0x1e));
        painter.drawEllipse(centre, r * 0.6, r * 0.6);
        break;
    case TrayStatus::LinkLost: {
        // A warning sign: a dark triangle with a light bar and dot.
        painter.setBrush(QColor(0x1b, 0x27, 0x31));
        QPainterPath sign;
        sign.moveTo(centre.x(), centre.y() - r * 0.75);
        sign.lineTo(centre.x() + r * 0.75, centre.y() + r * 0.6);
        sign.lineTo(centre.x() - r * 0.75, centre.y() + r * 0.6);
        sign.closeSubpath();
        painter.drawPath(sign);
        // Painted after the triangle so that it lies on top. The bar ends at 0.2 r below the
        // centre and the dot starts at 0.3 r, leaving a gap between them.
        painter.setBrush(QColor(0xff, 0xc1, 0x07));
        painter.drawRect(QRectF(centre.x() - r * 0.08, centre.y() - r * 0.35, r * 0.16, r * 0.55));
        painter.drawRect(QRectF(centre.x() - r * 0.08, centre.y() + r * 0.3, r * 0.16, r * 0.16));
        break;
    }
    }
}

} // namespace

TrayStatus TrayStatusFor(const StationState& state)
{
    // Tested first because a capture can go on while the link is down, and would otherwise show as
    // Capturing.
    if (LinkDown(state))
        return TrayStatus::LinkLost;
    if (state.capturing)
        return TrayStatus::Capturing;
    if (state.polling)
        return TrayStatus::Polling;
    return TrayStatus::Idle;
}

QString TrayToolTip(TrayStatus status, const StationState& state)
{
    switch (status) {
    case TrayStatus::Idle:
        return QStringLiteral("Ombrel: not polling");
    case TrayStatus::Polling:
        return QStringLiteral("Ombrel: polling the radio");
    case TrayStatus::Capturing:
        return QStringLiteral("Ombrel: capturing to %1").arg(state.fileName);
    case TrayStatus::LinkLost:
        return state.capturing
                   ? QStringLiteral("Ombrel: radio link lost, reconnecting; capturing to %1")
                         .arg(state.fileName)
                   : QStringLiteral("Ombrel: radio link lost, reconnecting");
    }
    return {};
}

QImage TrayIconImage(TrayStatus status, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, which would show around the face.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer face(QStringLiteral(":/ombrel/ombrel.svg"));
    face.render(&painter, QRectF(0, 0, size, size));
    const double mark = size * 0.5;
    // The inset leaves room for the disc's outline, half of which falls outside r. At size 64 the
    // box is 30 wide, r is 15 and the pen 1.8, so the outline reaches 0.9 beyond the disc, within
    // the 1 pixel left.
    DrawMark(painter, status, QRectF(size - mark, size - mark, mark, mark).adjusted(1, 1, -1, -1));
    return image;
}

QIcon TrayIcon(TrayStatus status)
{
    QIcon icon;
    // Each size is drawn afresh instead of scaled from one picture.
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(TrayIconImage(status, size)));
    return icon;
}

} // namespace ombrel
