/*
 * Turns designed pixel positions into scaled widget geometry and, through an event filter on the
 * client, re-places the anchored controls each time the client is resized. The shift is worked out
 * afresh from the scaled designed size and the geometry recorded by anchor(), so repeated resizes
 * do not add up errors. A control must therefore stand at its designed place before it is
 * anchored.
 */
#include "DesignedPlaces.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace ombrel {

DesignedPlaces::DesignedPlaces(QWidget* client, double scale, QSize designedClient)
    : QObject(client), m_parent(client), m_scale(scale),
      m_client(length(designedClient.width()), length(designedClient.height()))
{
    client->installEventFilter(this);
}

int DesignedPlaces::length(int designed) const
{
    // Rounds to the nearest pixel, halves away from zero: 7 at scale 1.5 is 10.5 and gives 11.
    return static_cast<int>(std::lround(designed * m_scale));
}

QRect DesignedPlaces::rect(int left, int top, int width, int height) const
{
    return QRect(length(left), length(top), length(width), length(height));
}

QFrame* DesignedPlaces::panel(int left, int top, int width, int height)
{
    auto* frame = new QFrame(m_parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setGeometry(rect(left, top, width, height));
    return frame;
}

QLabel* DesignedPlaces::label(QWidget* parent, int left, int top, const QString& text, int width)
{
    auto* label = new QLabel(text, parent);
    label->move(length(left), length(top));
    if (width > 0)
        label->resize(length(width), label->sizeHint().height());
    else
        label->adjustSize();
    return label;
}

QPushButton* DesignedPlaces::button(QWidget* parent, int left, int top, int width, int height,
                                    const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(rect(left, top, width, height));
    return button;
}

QLineEdit* DesignedPlaces::edit(QWidget* parent, int left, int top, int width, int height,
                                const QString& text)
{
    auto* box = new QLineEdit(text, parent);
    box->setGeometry(rect(left, top, width, height));
    return box;
}

void DesignedPlaces::anchor(QWidget* control, Anchor anchor)
{
    // Only the pointer is kept, so the control must outlive the resizes that apply() answers.
    m_anchored.push_back({control, control->geometry(), anchor});
}

void DesignedPlaces::apply()
{
    // Negative when the client is smaller than designed. A width of 400 at scale 1.5 gives 600; at
    // 650 dx is 50, and a Right control moves 50 pixels from its recorded place.
    const int dx = m_parent->width() - m_client.width();
    const int dy = m_parent->height() - m_client.height();
    for (const Anchored& a : m_anchored) {
        QRect r = a.designed;
        switch (a.anchor) {
        case Anchor::Right:
            r.translate(dx, 0);
            break;
        case Anchor::Stretch:
            r.setSize(r.size() + QSize(dx, dy));
            break;
        case Anchor::BottomLeft:
            r.translate(0, dy);
            break;
        case Anchor::BottomRight:
            r.translate(dx, dy);
            break;
        }
        a.control->setGeometry(r);
    }
}

bool DesignedPlaces::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends Resize after the new size is set, so apply() already reads it.
    if (watched == m_parent && event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}

} // namespace ombrel
