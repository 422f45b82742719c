/*
 * Setting a text encodes it at once and keeps the matrix; each paint works out the layout again
 * from the widget's current size, so a resize needs no new encoding.
 */
#include "QrCodeView.h"

#include <QPainter>

#include <algorithm>

namespace ombrel {

QrCodeView::QrCodeView(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("QR code of the page's address"));
}

void QrCodeView::setText(const QByteArray& text)
{
    std::optional<QrMatrix> matrix = EncodeQr(text);
    // Also true when neither the old nor the new text gives a code: the picture stays the same.
    if (matrix == m_matrix)
        return;
    m_matrix = std::move(matrix);
    update();
}

int QrCodeView::moduleSize() const
{
    if (!m_matrix)
        return 0;
    const int modules = m_matrix->size + 2 * QUIET_ZONE;
    // Rounds down: 21 modules plus margins make 29, so 200 by 300 pixels give 6 per module, and
    // fewer than 29 give 0.
    return std::min(width(), height()) / modules;
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    const int module = moduleSize();
    if (module == 0)
        return;
    const int side = (m_matrix->size + 2 * QUIET_ZONE) * module;
    const QPoint origin((width() - side) / 2, (height() - side) / 2);
    QPainter painter(this);
    painter.fillRect(QRect(origin, QSize(side, side)), Qt::white);
    const QPoint first = origin + QPoint(QUIET_ZONE * module, QUIET_ZONE * module);
    for (int y = 0; y < m_matrix->size; ++y)
        for (int x = 0; x < m_matrix->size; ++x)
            if (m_matrix->dark(x, y))
                painter.fillRect(first.x() + x * module, first.y() + y * module, module, module,
                                 Qt::black);
}

} // namespace ombrel
