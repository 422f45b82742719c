#include "HamlibLink.h"

#include "HamlibModels.h"

#include <QMetaObject>
#include <QThread>

namespace ombrel {

HamlibLink::HamlibLink()
    : m_worker([this] {
          // On the worker thread: one queued take per batch. Qt drops it if
          // this object is gone by then, and the flag covers its destructor.
          QMetaObject::invokeMethod(
              this,
              [this] {
                  if (!m_destroying)
                      takeFromWorker();
              },
              Qt::QueuedConnection);
      })
{}

HamlibLink::~HamlibLink()
{
    m_destroying = true;
}

void HamlibLink::status(const QString& text)
{
    if (m_events.status)
        m_events.status(text);
}

void HamlibLink::open(const HamlibRig& rig)
{
    if (m_open)
        close();
    const qint32 generation = ++m_generation;
    status(QStringLiteral("Connecting to ") + HamlibRigDescription(rig) + u'.');
    m_worker.open(generation, rig);
    const std::optional<HamlibWorker::OpenOutcome> outcome =
        m_worker.waitOpened(generation, OPEN_WAIT);
    if (!outcome || !outcome->ok) {
        // A rig still opening when the wait ends is closed by the worker
        // as soon as it is open; nothing of it reaches this link.
        m_worker.release(std::chrono::milliseconds(0));
        const QString text = outcome
                                 ? outcome->text
                                 : HamlibRigDescription(rig) + QStringLiteral(" did not answer.");
        status(text);
        throw HamlibError(text.toStdString());
    }
    m_open = true;
    status(QStringLiteral("Connected."));
    if (m_events.connected)
        m_events.connected();
}

void HamlibLink::close()
{
    if (!m_open)
        return;
    // What came before the close is handled first, as it happened.
    takeFromWorker();
    if (!m_open)
        return;
    m_open = false;
    status(QStringLiteral("Disconnecting."));
    m_worker.release(CLOSE_WAIT);
    if (m_events.lost)
        m_events.lost();
    status(QStringLiteral("Disconnected."));
}

void HamlibLink::requestReading()
{
    if (m_open)
        m_worker.read(m_generation);
}

std::optional<HamlibReading> HamlibLink::takeNewReading()
{
    if (!m_newReading)
        return std::nullopt;
    m_newReading = false;
    return m_lastReading;
}

void HamlibLink::forgetReadings()
{
    m_lastReading.reset();
    m_newReading = false;
}

void HamlibLink::takeFromWorker()
{
    for (HamlibMailbox::Entry& entry : m_worker.take())
        m_pending.push_back(std::move(entry));
    while (!m_pending.empty()) {
        const HamlibMailbox::Entry entry = std::move(m_pending.front());
        m_pending.pop_front();
        if (m_destroying)
            return;
        // Notices of a link closed since, or of one given up while it
        // opened, must not touch this one.
        if (!m_open || entry.generation != m_generation)
            continue;
        switch (entry.kind) {
        case HamlibMailbox::Kind::Reading:
            m_lastReading = entry.reading;
            m_newReading = true;
            if (m_events.dataArrived)
                m_events.dataArrived();
            break;
        case HamlibMailbox::Kind::Status:
            status(entry.status);
            break;
        case HamlibMailbox::Kind::Lost:
            if (m_events.lost)
                m_events.lost();
            break;
        }
    }
}

} // namespace ombrel
