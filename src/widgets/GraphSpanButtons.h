#pragma once
// GraphSpanButtons: the span and step buttons under a graph and the visible
// window (TGraphSpan) they choose over its series. It owns the window and
// keeps the step buttons' enabled state in line with it: Back when a step
// back would show older data, Forward and Newest while stepped back. It
// reads the series through a callback and tells its owner of every change;
// it does not draw.

#include "GraphSpan.h"
#include "Timestamp.h"

#include <QObject>

#include <functional>

class QAbstractButton;
class QButtonGroup;

namespace ombrel {

class GraphSpanButtons : public QObject
{
public:
    // The series' times (non-decreasing) and their count.
    struct Points
    {
        const Timestamp* times = nullptr;
        int count = 0;
    };

    // spans: the span buttons, each one's id its span in minutes.
    GraphSpanButtons(QButtonGroup& spans, QAbstractButton& back, QAbstractButton& forward,
                     QAbstractButton& newest, std::function<Points()> series,
                     std::function<void()> changed, QObject* parent = nullptr);

    TGraphSpan& span() { return m_span; }
    const TGraphSpan& span() const { return m_span; }
    // The series changed (or the span was set from outside): the step
    // buttons, then the owner's callback.
    void refresh();
    // The series was emptied: the window follows the newest point again.
    void seriesCleared();

private:
    void step(void (TGraphSpan::*move)(const Timestamp*, int));

    QAbstractButton& m_back;
    QAbstractButton& m_forward;
    QAbstractButton& m_newest;
    std::function<Points()> m_series;
    std::function<void()> m_changed;
    TGraphSpan m_span;
};

} // namespace ombrel
