#pragma once
// What the Hamlib worker hands to the thread that owns the link: readings,
// status texts and the loss of the link, in the order they happened, each
// marked with the link generation it belongs to. The worker posts under a
// short lock and learns whether the mailbox was empty (then, and only then,
// it wakes the owner); the owner takes everything in one go. The mailbox
// is bounded: a newer reading replaces one still waiting, and past
// MAILBOX_LIMIT the oldest readings and texts go (a loss is never dropped),
// so an owner that is slow to take costs neither memory nor order.

#include "HamlibReading.h"

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <vector>

namespace ombrel {

class HamlibMailbox
{
public:
    static constexpr std::size_t MAILBOX_LIMIT = 64;

    enum class Kind
    {
        Reading,
        Status,
        Lost,
    };
    struct Entry
    {
        Kind kind = Kind::Reading;
        qint32 generation = 0;
        HamlibReading reading; // Reading
        QString status;        // Status
    };

    // Each returns true when the mailbox was empty before the post.
    bool postReading(qint32 generation, const HamlibReading& reading);
    bool postStatus(qint32 generation, const QString& text);
    bool postLost(qint32 generation);

    // Everything posted so far, oldest first; the mailbox is empty after.
    std::vector<Entry> takeAll();

private:
    bool post(Entry entry);
    // With the lock held.
    bool pushBounded(Entry entry);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace ombrel
