#pragma once
// A status lamp: a filled circle in one colour, as on the front of the
// radio. It is responsible only for showing its colour, and shows a change
// at once (repaint, not a queued update) so that a short flash is seen even
// while the user-interface thread is busy.

#include <QColor>
#include <QWidget>

// The three colours the program's lamps show.
inline const QColor LAMP_RED(255, 0, 0);
inline const QColor LAMP_LIME(0, 255, 0);
inline const QColor LAMP_BLUE(0, 0, 255);

class TLed : public QWidget
{
public:
    explicit TLed(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // Paints the new colour on screen before returning.
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = LAMP_RED;
};
