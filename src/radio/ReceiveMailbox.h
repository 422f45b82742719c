#pragma once
// What the Telnet client's reader hands to the user-interface thread: the
// received bytes and the link's notices, in the order they happened, each
// marked with the link generation it belongs to. The reader posts under a
// short lock and learns whether the mailbox was empty (then, and only then,
// it wakes the other thread); the other thread takes everything in one go.
// Received bytes are bounded like the receive buffer: past
// RECEIVE_BUFFER_LIMIT only the last RECEIVE_BUFFER_KEEP are kept, so a
// flood costs neither memory nor the taker's time. No Qt event, no socket.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <mutex>
#include <vector>

namespace ombrel {

class ReceiveMailbox
{
public:
    enum class Kind
    {
        Data,
        Status,
        Disconnected,
    };
    struct Entry
    {
        Kind kind = Kind::Data;
        qint32 generation = 0;
        QByteArray bytes; // Data
        QString status;   // Status
        // Data: earlier bytes were dropped by the bound, so these do not
        // continue what came before; they start after a ";" where they hold one.
        bool cut = false;
    };

    // Each returns true when the mailbox was empty before the post.
    bool postData(qint32 generation, const QByteArray& bytes);
    bool postStatus(qint32 generation, const QString& text);
    bool postDisconnected(qint32 generation);

    // Everything posted so far, oldest first; the mailbox is empty after.
    std::vector<Entry> takeAll();
    bool empty() const;

private:
    bool post(Entry entry);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace ombrel
