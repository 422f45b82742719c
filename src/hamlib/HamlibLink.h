#pragma once
// HamlibLink: a rig through Hamlib, seen from the thread that made it. It
// opens and closes the rig and asks for readings without ever calling
// Hamlib itself: the calls run on its worker, and what they give comes back
// through the worker's bounded mailbox, taken here in one go when the
// worker wakes this thread (a queued call of Qt's event loop). Its events
// are raised on this thread only, in the order things happened, and are
// those of the K4's link: status texts, connected, data arrived, lost.
// It knows nothing of polling, timers or the user.

#include "HamlibMailbox.h"
#include "HamlibReading.h"
#include "HamlibRig.h"
#include "HamlibWorker.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>

namespace ombrel {

// What failed, in words for the user.
class HamlibError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class HamlibLink final : public QObject
{
public:
    // open() waits this long for the worker's answer, as the K4's connect.
    static constexpr std::chrono::milliseconds OPEN_WAIT{2000};
    // close() waits this long for the worker to let the rig go.
    static constexpr std::chrono::milliseconds CLOSE_WAIT{1000};

    struct Events
    {
        std::function<void()> connected;
        std::function<void(const QString&)> status;
        std::function<void()> dataArrived;
        std::function<void()> lost;
    };

    HamlibLink();
    ~HamlibLink() override;

    void setEvents(Events events) { m_events = std::move(events); }

    // Raises "Connecting to <rig>." and, on success, "Connected." and the
    // connected event before returning; throws a HamlibError with what
    // failed (also raised as a status text) when the rig cannot be used.
    void open(const HamlibRig& rig);
    // Raises "Disconnecting.", lost and "Disconnected." after anything
    // that was still waiting; does nothing when nothing is open. Returns
    // within CLOSE_WAIT, however silent the rig.
    void close();
    // From a successful open until close(), also when the port has gone.
    bool isOpen() const { return m_open; }

    // Asks for one reading; it comes later, with the data-arrived event.
    void requestReading();
    // The newest reading that came since the last take.
    std::optional<HamlibReading> takeNewReading();
    // The newest reading of this link, kept from take to take.
    const std::optional<HamlibReading>& lastReading() const { return m_lastReading; }
    void forgetReadings();
    qint64 frequencyHz() const { return m_lastReading ? m_lastReading->frequencyHz : 0; }

    // For tests: the worker holds no rig, runs no call, has nothing queued.
    bool workerIdle() const { return m_worker.idle(); }
    quint64 workerCalls() const { return m_worker.callsStarted(); }
    // Everything the worker handed over, handled now.
    void takeFromWorker();

private:
    void status(const QString& text);

    Events m_events;
    bool m_open = false;
    bool m_destroying = false;
    qint32 m_generation = 0;
    std::optional<HamlibReading> m_lastReading;
    bool m_newReading = false;
    // Taken from the worker, not yet handled: a handler that closes the
    // link goes on from here, so that nothing is handled twice or late.
    std::deque<HamlibMailbox::Entry> m_pending;
    HamlibWorker m_worker; // last: its thread ends before anything above goes
};

} // namespace ombrel
