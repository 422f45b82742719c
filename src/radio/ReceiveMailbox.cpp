#include "ReceiveMailbox.h"

#include "RadioProtocol.h"

namespace ombrel {

namespace {

// Applies the receive bound to bytes that have grown past it. The bytes kept
// start after the first ";" among them: the reply cut in half before it
// would otherwise be joined to the text already waiting for its ";".
void BoundPending(ReceiveMailbox::Entry& entry)
{
    if (entry.bytes.size() <= RECEIVE_BUFFER_LIMIT)
        return;
    entry.bytes.remove(0, entry.bytes.size() - RECEIVE_BUFFER_KEEP);
    const qsizetype separator = entry.bytes.indexOf(';');
    if (separator >= 0)
        entry.bytes.remove(0, separator + 1);
    entry.cut = true;
}

} // namespace

bool ReceiveMailbox::postData(qint32 generation, const QByteArray& bytes)
{
    std::lock_guard lock(m_mutex);
    const bool wasEmpty = m_entries.empty();
    if (!wasEmpty) {
        Entry& last = m_entries.back();
        if (last.kind == Kind::Data && last.generation == generation) {
            last.bytes += bytes;
            BoundPending(last);
            return false;
        }
    }
    Entry entry{Kind::Data, generation, bytes, {}, false};
    BoundPending(entry);
    m_entries.push_back(std::move(entry));
    return wasEmpty;
}

bool ReceiveMailbox::postStatus(qint32 generation, const QString& text)
{
    return post(Entry{Kind::Status, generation, {}, text, false});
}

bool ReceiveMailbox::postDisconnected(qint32 generation)
{
    return post(Entry{Kind::Disconnected, generation, {}, {}, false});
}

bool ReceiveMailbox::post(Entry entry)
{
    std::lock_guard lock(m_mutex);
    const bool wasEmpty = m_entries.empty();
    m_entries.push_back(std::move(entry));
    return wasEmpty;
}

std::vector<ReceiveMailbox::Entry> ReceiveMailbox::takeAll()
{
    std::vector<Entry> taken;
    std::lock_guard lock(m_mutex);
    taken.swap(m_entries);
    return taken;
}

bool ReceiveMailbox::empty() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.empty();
}

} // namespace ombrel
