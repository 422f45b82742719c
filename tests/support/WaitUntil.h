#pragma once
// A bounded wait for tests whose peers answer through the event loop (a
// simulator on a loopback port, a reader thread's queued closures). It
// needs only Qt Core, so the tests without any window use it too.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

namespace ombrel::test {

// Spins the event loop until the condition holds or the cap runs out;
// returns the condition's last value.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds cap = std::chrono::seconds(5))
{
    QDeadlineTimer deadline(cap);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
    return true;
}

} // namespace ombrel::test
