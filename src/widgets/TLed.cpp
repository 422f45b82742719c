/*
 * Paints a round lamp whose colour is set directly or by a timed flash. Both ways go through
 * paintColor(), which keeps the tooltip and accessible description in step with the colour shown.
 */
#include "TLed.h"

#include <QPainter>

#include <utility>

TLed::TLed(QWidget* parent) : QWidget(parent)
{
    m_flashTimer.setSingleShot(true);
    m_flashTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_flashTimer, &QTimer::timeout, this, [this] { paintColor(m_afterFlash); });
}

void TLed::setColor(const QColor& color)
{
    // Otherwise a pending timeout would paint the flash's end colour over this one.
    m_flashTimer.stop();
    paintColor(color);
}

void TLed::flash(const QColor& flashColor, const QColor& after, int ms)
{
    // A flash during a running one is dropped, its end colour included.
    if (m_flashTimer.isActive())
        return;
    m_afterFlash = after;
    paintColor(flashColor);
    m_flashTimer.start(ms);
}

void TLed::paintColor(const QColor& color)
{
    const bool changed = color != m_color;
    m_color = color;
    if (changed && !m_stateWords.isEmpty()) {
        const QString words = stateWords();
        setToolTip(words);
        setAccessibleDescription(words);
    }
    // Paints at once, where update() would wait for the event loop and could miss a short flash.
    repaint();
}

void TLed::setStateWords(QList<StateWords> words)
{
    m_stateWords = std::move(words);
    setToolTip(stateWords());
    setAccessibleDescription(stateWords());
}

QString TLed::stateWords() const
{
    for (const StateWords& state : m_stateWords)
        if (state.color == m_color)
            return state.words;
    return QString();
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
    // The half-pixel inset keeps the one-pixel outline inside the circle's bounds.
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}
