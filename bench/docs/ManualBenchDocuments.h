#pragma once
// Generated RTF documents for the viewer's benchmarks, shaped like the
// documents that were tried on it from outside. The long table of contents
// is the tests' own: ContentsDocument.h.

#include <QByteArray>

namespace manualbench {

// {\b a}{\i b} repeated, all in one paragraph.
inline QByteArray RunPairs(int pairs)
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    rtf.reserve(rtf.size() + 12 * qsizetype(pairs) + 1);
    for (int i = 0; i < pairs; ++i)
        rtf += "{\\b a}{\\i b}";
    return rtf + "}";
}

// One paragraph of letters without a space.
inline QByteArray LongParagraph(int letters)
{
    return "{\\rtf1\\ansi " + QByteArray(letters, 'x') + "}";
}

inline QByteArray EmptyParagraphs(int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < paragraphs; ++i)
        rtf += "\\par\n";
    return rtf + "}";
}

// Paragraphs of ordinary words, about characters in all.
inline QByteArray Prose(int characters)
{
    const QByteArray sentence = "The meter reads the noise of the band as the hours go by. ";
    QByteArray rtf = "{\\rtf1\\ansi ";
    rtf.reserve(rtf.size() + characters + characters / 8);
    for (int written = 0; written < characters;) {
        for (int i = 0; i < 10; ++i, written += int(sentence.size()))
            rtf += sentence;
        rtf += "\\par\n";
    }
    return rtf + "}";
}

} // namespace manualbench
