#include "RadioProtocol.h"

#include "Numbers.h"
#include "Text.h"

namespace ombrel {

namespace {

// "FA" in any letter case. Compared by hand so that no Unicode case folding
// can turn some other character into a frequency reply.
bool startsWithFa(QStringView s)
{
    return s.size() >= 2 && (s[0] == u'F' || s[0] == u'f') && (s[1] == u'A' || s[1] == u'a');
}

void takeReply(QStringView piece, qint64& freqHz, QString& smhReply, QString& smReply)
{
    const QString trimmed = TrimSpaces(piece);
    if (startsWithFa(trimmed)) {
        if (const auto hz = ParseInt64(QStringView(trimmed).mid(2)))
            freqHz = *hz;
        return;
    }
    // The reply keeps its ";" and its surrounding blanks: the raw text is
    // what the user is shown. Its last mnemonic says what it is: replies
    // that came without their ";" run into the one that has it, and only
    // that one is answered by this piece.
    const qsizetype lastSm = piece.lastIndexOf(u"SM");
    if (lastSm < 0)
        return;
    if (piece.mid(lastSm).startsWith(u"SMH"))
        smhReply = piece.toString() + u';';
    else
        smReply = piece.toString() + u';';
}

} // namespace

void BoundReceiveBuffer(QString& buffer)
{
    if (buffer.size() > RECEIVE_BUFFER_LIMIT)
        buffer.remove(0, buffer.size() - RECEIVE_BUFFER_KEEP);
}

void ParseNetworkBuffer(QString& buffer, qint64& freqHz, QString& smhReply, QString& smReply)
{
    const qsizetype lastSeparator = buffer.lastIndexOf(u';');
    if (lastSeparator < 0) {
        BoundReceiveBuffer(buffer);
        return;
    }
    // Every piece before the last ";" is a complete reply; empty pieces
    // (";;") simply match nothing.
    const QStringView complete = QStringView(buffer).first(lastSeparator);
    qsizetype start = 0;
    while (start <= complete.size()) {
        qsizetype end = complete.indexOf(u';', start);
        if (end < 0)
            end = complete.size();
        takeReply(complete.mid(start, end - start), freqHz, smhReply, smReply);
        start = end + 1;
    }
    buffer.remove(0, lastSeparator + 1);
    BoundReceiveBuffer(buffer);
}

QString SUnitText(qint32 ADbm)
{
    // 64-bit so that the distance from S9 cannot overflow for any reading.
    const qint64 overS9 = static_cast<qint64>(ADbm) + 73;
    QString units;
    if (overS9 < 0) {
        qint64 s = RoundHalfEven(static_cast<double>(overS9) / 6.0 + 9.0);
        if (s < 0)
            s = 0;
        units = QStringLiteral("S") + QString::number(s);
    } else if (overS9 == 0) {
        units = QStringLiteral("S9");
    } else {
        units = QStringLiteral("S9+") + QString::number(overS9);
    }
    return units + QStringLiteral(" (") + QString::number(ADbm) + QStringLiteral(" dBm)");
}

QString WireBytesToText(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = b < 128 ? QChar(b) : QChar(QChar::ReplacementCharacter);
    }
    return text;
}

QByteArray WireTextToBytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 128) {
            bytes.append(static_cast<char>(c.unicode()));
            continue;
        }
        bytes.append('?');
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return bytes;
}

} // namespace ombrel
