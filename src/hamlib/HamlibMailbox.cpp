/*
 * Queues entries in a vector under one mutex. A post either overwrites a waiting reading or ends
 * in pushBounded, which takes no lock itself because one thread must not lock a std::mutex twice.
 */
#include "HamlibMailbox.h"

#include <algorithm>

namespace ombrel {

bool HamlibMailbox::postReading(qint32 generation, const HamlibReading& reading)
{
    std::lock_guard lock(m_mutex);
    // The owner uses only the newest reading; one still waiting right
    // before this one is replaced, so that the order stays as it was.
    if (!m_entries.empty()) {
        // Only the last entry is compared: with a status text between two readings, both stay.
        Entry& last = m_entries.back();
        if (last.kind == Kind::Reading && last.generation == generation) {
            last.reading = reading;
            return false;
        }
    }
    return pushBounded(Entry{Kind::Reading, generation, reading, {}});
}

bool HamlibMailbox::postStatus(qint32 generation, const QString& text)
{
    return post(Entry{Kind::Status, generation, {}, text});
}

bool HamlibMailbox::postLost(qint32 generation)
{
    return post(Entry{Kind::Lost, generation, {}, {}});
}

bool HamlibMailbox::post(Entry entry)
{
    std::lock_guard lock(m_mutex);
    return pushBounded(std::move(entry));
}

bool HamlibMailbox::pushBounded(Entry entry)
{
    const bool wasEmpty = m_entries.empty();
    if (m_entries.size() >= MAILBOX_LIMIT) {
        // When all 64 waiting entries are losses, none is erased and the list grows past the
        // limit.
        const auto oldest = std::find_if(m_entries.begin(), m_entries.end(),
                                         [](const Entry& e) { return e.kind != Kind::Lost; });
        if (oldest != m_entries.end())
            m_entries.erase(oldest);
    }
    m_entries.push_back(std::move(entry));
    return wasEmpty;
}

std::vector<HamlibMailbox::Entry> HamlibMailbox::takeAll()
{
    std::vector<Entry> taken;
    std::lock_guard lock(m_mutex);
    // Swapping with an empty vector keeps the lock short and makes the next post return true.
    taken.swap(m_entries);
    return taken;
}

} // namespace ombrel
