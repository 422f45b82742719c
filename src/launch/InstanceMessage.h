#pragma once
// The message a second start sends to the running copy: the capture files
// it was given, by their bytes. Framed, so that the reader knows when it
// has all of it, and bounded, so that a peer cannot make it hold much:
//
//   "OMBR" | body length (u32) | body
//   body:  name count (u32) | per name: length (u32) | its bytes
//
// Numbers are big-endian. A name is never empty and holds no NUL byte (no
// name on a command line can).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace ombrel {

inline constexpr qsizetype INSTANCE_BODY_MAX = 4 * 1024 * 1024;
inline constexpr qsizetype INSTANCE_NAMES_MAX = 4096;
inline constexpr char INSTANCE_ACCEPTED = 'A';

// Nothing when the names are more or longer than a message may carry, or
// one of them could not be read back.
std::optional<QByteArray> EncodeInstanceMessage(const QList<QByteArray>& names);

// Takes a message in pieces as they arrive. Bad as soon as the bytes so far
// can no longer be a message: another start's header, a body over the
// bound, bytes after the frame, a body that does not add up.
class InstanceMessageReader
{
public:
    enum class Status
    {
        NeedMore,
        Complete,
        Bad
    };

    Status feed(QByteArrayView bytes);
    Status status() const { return m_status; }
    // The names of a Complete message.
    const QList<QByteArray>& names() const { return m_names; }

private:
    Status finish();

    QByteArray m_buffer;
    QList<QByteArray> m_names;
    Status m_status = Status::NeedMore;
};

} // namespace ombrel
