#include "HamlibSource.h"

namespace ombrel {

void HamlibSource::setEvents(Events events)
{
    HamlibLink::Events linkEvents;
    linkEvents.connected = std::move(events.connected);
    linkEvents.status = std::move(events.status);
    linkEvents.dataArrived = std::move(events.dataArrived);
    linkEvents.lost = std::move(events.lost);
    m_link.setEvents(std::move(linkEvents));
}

void HamlibSource::open(const RadioEndpoint&)
{
    // The rig's model and port were chosen in the settings; the K4's
    // address means nothing to it.
    m_link.open(m_rig);
}

bool HamlibSource::query(RadioQuery)
{
    // Each kind of query reads both quantities: the rig gives its strength
    // and frequency in one reading.
    if (!m_link.isOpen())
        return false;
    m_link.requestReading();
    return true;
}

RadioReadings HamlibSource::takeReadings()
{
    RadioReadings readings;
    if (const std::optional<HamlibReading>& last = m_link.lastReading())
        readings.bar = last->bar();
    if (const std::optional<HamlibReading> fresh = m_link.takeNewReading())
        readings.highRes = HighResReading{fresh->rawText(), QString::number(fresh->dbm())};
    return readings;
}

std::optional<QString> HamlibSource::connectFailedText(const std::exception& error) const
{
    return QString::fromUtf8(error.what());
}

} // namespace ombrel
