#pragma once
// A generated RTF document with a long table of contents: the shape that
// made the document viewer walk its whole text on every hover. The viewer's
// tests and its benchmarks open the same one.

#include <QByteArray>

namespace ombrel::test {

// A table of entries, then a heading and a line of text per entry.
inline QByteArray ContentsDocument(int entries)
{
    QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 TABLE OF CONTENTS\\par\n";
    for (int i = 1; i <= entries; ++i)
        rtf += QByteArray::number(i) + ". Section " + QByteArray::number(i) + "\\par\n";
    rtf += "\\par\n";
    for (int i = 1; i <= entries; ++i)
        rtf += QByteArray::number(i) + ". SECTION " + QByteArray::number(i) +
               "\\par\nText of the section.\\par\n";
    return rtf + "}";
}

} // namespace ombrel::test
