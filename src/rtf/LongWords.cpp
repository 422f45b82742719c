#include "LongWords.h"

namespace ombrel {

namespace {

bool BreaksAWord(QChar c)
{
    return c.isSpace() || c == LONG_WORD_BREAK || c == u'-' || c == QChar::SoftHyphen;
}

} // namespace

QString LongWordBreaker::feed(QStringView text)
{
    QString out;
    bool broken = false;
    qsizetype copied = 0; // text before this is in out
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (BreaksAWord(c)) {
            m_word = 0;
            continue;
        }
        // A surrogate pair is one character, never split.
        if (c.isLowSurrogate() || ++m_word <= LONG_WORD)
            continue;
        out += text.sliced(copied, i - copied);
        out += LONG_WORD_BREAK;
        broken = true;
        copied = i;
        m_word = 1;
    }
    if (!broken)
        return text.toString();
    out += text.sliced(copied);
    return out;
}

} // namespace ombrel
