/*
 * Connects the span and step buttons to one shared window over the series. Every click changes
 * that window first and then goes through refresh(), which sets the step buttons' enabled state
 * before it calls the owner back, so the owner sees buttons and window in agreement.
 */
#include "GraphSpanButtons.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace ombrel {

GraphSpanButtons::GraphSpanButtons(QButtonGroup& spans, QAbstractButton& back,
                                   QAbstractButton& forward, QAbstractButton& newest,
                                   std::function<Points()> series, std::function<void()> changed,
                                   QObject* parent)
    : QObject(parent), m_back(back), m_forward(forward), m_newest(newest),
      m_series(std::move(series)), m_changed(std::move(changed))
{
    connect(&spans, &QButtonGroup::buttonClicked, this, [this, &spans](QAbstractButton* button) {
        // Fetched anew on each click, so no pointer into the series is kept between events.
        const Points points = m_series();
        m_span.SetSpan(spans.id(button), points.times, points.count);
        refresh();
    });
    connect(&back, &QAbstractButton::clicked, this, [this] { step(&TGraphSpan::StepBack); });
    connect(&forward, &QAbstractButton::clicked, this, [this] { step(&TGraphSpan::StepForward); });
    connect(&newest, &QAbstractButton::clicked, this, [this] {
        m_span.ToNewest();
        refresh();
    });
}

void GraphSpanButtons::step(void (TGraphSpan::*move)(const Timestamp*, int))
{
    const Points points = m_series();
    (m_span.*move)(points.times, points.count);
    refresh();
}

void GraphSpanButtons::refresh()
{
    const Points points = m_series();
    m_back.setEnabled(m_span.CanBack(points.times, points.count));
    const bool forward = m_span.CanForward();
    m_forward.setEnabled(forward);
    m_newest.setEnabled(forward);
    // An empty callback is allowed; calling it unchecked would throw std::bad_function_call.
    if (m_changed)
        m_changed();
}

void GraphSpanButtons::seriesCleared()
{
    // Must come before refresh(), which reads the window to set the buttons.
    m_span.ToNewest();
    refresh();
}

} // namespace ombrel
