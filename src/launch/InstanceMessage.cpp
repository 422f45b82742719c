/*
 * Builds the bytes a second start sends and takes them apart again on the receiving side. Encoding
 * measures the whole body before it writes; reading gathers pieces in a buffer until the header's
 * length says the frame is whole, then walks the names once. Both directions share the same bounds
 * and the same name test. A reader serves one message: once its status has left NeedMore it does
 * not return to it.
 */
#include "InstanceMessage.h"

#include <QtEndian>

namespace ombrel {

namespace {

constexpr QByteArrayView MAGIC("OMBR");
constexpr qsizetype HEADER = 8;

void AppendU32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

quint32 U32At(const QByteArray& bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

bool Acceptable(const QByteArray& name)
{
    return !name.isEmpty() && !name.contains('\0');
}

} // namespace

std::optional<QByteArray> EncodeInstanceMessage(const QList<QByteArray>& names)
{
    if (names.size() > INSTANCE_NAMES_MAX)
        return std::nullopt;
    // Starts at 4 for the name count. The names "a" and "bcd" give 4 + (4 + 1) + (4 + 3) = 16, a
    // frame of 24 bytes.
    qsizetype body = 4;
    for (const QByteArray& name : names) {
        if (!Acceptable(name))
            return std::nullopt;
        body += 4 + name.size();
        if (body > INSTANCE_BODY_MAX)
            return std::nullopt;
    }
    QByteArray out;
    out.reserve(HEADER + body);
    out.append(MAGIC.data(), MAGIC.size());
    AppendU32(out, static_cast<quint32>(body));
    AppendU32(out, static_cast<quint32>(names.size()));
    for (const QByteArray& name : names) {
        AppendU32(out, static_cast<quint32>(name.size()));
        out.append(name);
    }
    return out;
}

InstanceMessageReader::Status InstanceMessageReader::feed(QByteArrayView bytes)
{
    if (m_status != Status::NeedMore) {
        // Nothing may follow a whole message.
        if (!bytes.isEmpty())
            m_status = Status::Bad;
        return m_status;
    }
    const qsizetype room = HEADER + INSTANCE_BODY_MAX - m_buffer.size();
    if (bytes.size() > room) {
        m_status = Status::Bad;
        return m_status;
    }
    m_buffer.append(bytes.data(), bytes.size());

    // Compares only the bytes that are there, so "OM" waits for more while "OX" is Bad at once.
    const qsizetype magic = std::min(m_buffer.size(), MAGIC.size());
    if (QByteArrayView(m_buffer).first(magic) != MAGIC.first(magic)) {
        m_status = Status::Bad;
        return m_status;
    }
    if (m_buffer.size() < HEADER)
        return m_status;
    const quint32 body = U32At(m_buffer, 4);
    // The lower bound guarantees the name count, which finish() reads without a length check of
    // its own.
    if (body < 4 || body > static_cast<quint32>(INSTANCE_BODY_MAX)) {
        m_status = Status::Bad;
        return m_status;
    }
    const qsizetype whole = HEADER + static_cast<qsizetype>(body);
    if (m_buffer.size() < whole)
        return m_status;
    if (m_buffer.size() > whole) {
        m_status = Status::Bad;
        return m_status;
    }
    m_status = finish();
    m_buffer.clear();
    return m_status;
}

InstanceMessageReader::Status InstanceMessageReader::finish()
{
    const qsizetype end = m_buffer.size();
    qsizetype at = HEADER;
    const quint32 count = U32At(m_buffer, at);
    at += 4;
    if (count > static_cast<quint32>(INSTANCE_NAMES_MAX))
        return Status::Bad;
    QList<QByteArray> names;
    names.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        if (end - at < 4)
            return Status::Bad;
        const quint32 length = U32At(m_buffer, at);
        at += 4;
        // Compares with the bytes left instead of adding length to at, so a huge length cannot
        // carry the position past the end.
        if (length > static_cast<quint64>(end - at))
            return Status::Bad;
        QByteArray name = m_buffer.mid(at, length);
        at += length;
        if (!Acceptable(name))
            return Status::Bad;
        names.append(std::move(name));
    }
    if (at != end)
        return Status::Bad;
    // Set only after the whole body added up; a Bad message leaves no partial list.
    m_names = std::move(names);
    return Status::Complete;
}

} // namespace ombrel
