/*
 * Both sources get the same events once; choosing one then closes the active source's link before
 * the pointer that the header's calls go through moves.
 */
#include "RadioSelector.h"

#include <exception>

namespace ombrel {

RadioSelector::RadioSelector(std::unique_ptr<RadioSource> k4)
    : m_k4(std::move(k4)), m_active(m_k4.get())
{}

void RadioSelector::setEvents(Events events)
{
    // The source not chosen holds no link, so it raises nothing.
    m_k4->setEvents(events);
    m_hamlib.setEvents(std::move(events));
}

void RadioSelector::choose(RadioSource& source)
{
    // Choosing the active source again leaves its link open.
    if (m_active != &source && m_active->isOpen()) {
        try {
            m_active->close();
        } catch (const std::exception&) {
        }
    }
    m_active = &source;
}

void RadioSelector::chooseK4()
{
    choose(*m_k4);
}

void RadioSelector::chooseHamlib(const HamlibRig& rig)
{
    // choose() closes nothing when Hamlib is already active, so a link to a different rig is
    // closed here; the same rig keeps its link.
    if (m_active == &m_hamlib && m_hamlib.rig() != rig && m_hamlib.isOpen())
        m_hamlib.close();
    m_hamlib.setRig(rig);
    choose(m_hamlib);
}

} // namespace ombrel
