#pragma once
// A status lamp: a filled circle in one colour, as on the front of the
// radio. It is responsible only for showing its colour, and shows a change
// at once (repaint, not a queued update) so that a short flash is seen; a
// flash is a timer of its own, so the thread that asks for one never waits.
// What each colour means is told to it, so that its state is also given in
// words (tooltip and accessible description) for a screen reader and for a
// user who cannot tell the colours apart.

#include <QColor>
#include <QList>
#include <QString>
#include <QTimer>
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
    // Paints the new colour on screen before returning; ends a flash that
    // is showing, so the colour set here stays.
    void setColor(const QColor& color);
    // Shows `flashColor` at once and `after` once `ms` have passed. Asked
    // for while a flash shows, it does nothing: a burst flashes once.
    void flash(const QColor& flashColor, const QColor& after, int ms);
    bool flashing() const { return m_flashTimer.isActive(); }

    struct StateWords
    {
        QColor color;
        QString words;
    };
    // The lamp's meaning: the words for each colour it shows. The words of
    // the colour showing are its tooltip and accessible description.
    void setStateWords(QList<StateWords> words);
    QString stateWords() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintColor(const QColor& color);

    QColor m_color = LAMP_RED;
    QColor m_afterFlash = LAMP_RED;
    QTimer m_flashTimer;
    QList<StateWords> m_stateWords;
};
