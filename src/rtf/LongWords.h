#pragma once
// LongWordBreaker: gives a word longer than a line can ever be an invisible
// place to break (a zero-width space) every LONG_WORD characters. Qt's line
// breaker looks for a word's end before it breaks a word that does not fit,
// once for every line it lays out, so a word of n letters costs it n * n /
// line length; with a break opportunity every LONG_WORD letters the cost
// follows the word's length. Words of ordinary text never reach the bound
// and stay as written.

#include <QString>
#include <QStringView>

namespace ombrel {

// Longer than any word of a real text, short enough to keep the layout cheap.
inline constexpr int LONG_WORD = 200;
// What is put into a long word: a zero-width space.
inline constexpr QChar LONG_WORD_BREAK = QChar(0x200B);

class LongWordBreaker
{
public:
    // text, with a zero-width space where a word has run LONG_WORD
    // characters without a break; the count carries over from one call to
    // the next, as a word may come in pieces.
    QString feed(QStringView text);
    // A break that is not in the text (a paragraph end) ends the word.
    void reset() { m_word = 0; }

private:
    int m_word = 0;
};

} // namespace ombrel
