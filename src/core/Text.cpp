/*
 * Trims text one UTF-16 unit at a time and checks dotted-quad addresses on the trimmed copy.
 */
#include "Text.h"

#include <QList>

namespace ombrel {

QString TrimSpaces(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && s[end - 1].unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin).toString();
}

bool IPTest(QStringView s)
{
    const QString trimmed = TrimSpaces(s);
    // The pieces are views into trimmed, so it must outlive the loop below.
    const QList<QStringView> pieces = QStringView(trimmed).split(u'.');
    if (pieces.size() != 4)
        return false;
    for (QStringView piece : pieces) {
        // At most three digits keeps value at 999 or less, so it cannot overflow; leading zeros
        // such as "001" pass.
        if (piece.isEmpty() || piece.size() > 3)
            return false;
        int value = 0;
        for (QChar c : piece) {
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value > 255)
            return false;
    }
    return true;
}

} // namespace ombrel
