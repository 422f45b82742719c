/*
 * Splits the bytes into tokens with one position that only moves forward. next drops line ends,
 * takes a brace by itself, hands a backslash to readControl and otherwise takes text up to the
 * next special byte. Tokens are views into the input, so the data must outlive them. At the end a
 * token keeps its default kind, End.
 */
#include "RtfTokenizer.h"

#include <limits>

namespace ombrel::rtf {

namespace {

// ASCII only, whatever the locale: a byte above 127 after a backslash makes a symbol, not a word.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

Token Tokenizer::next()
{
    Token token;
    // Line ends between tokens carry no meaning in RTF.
    while (m_pos < m_data.size() && (m_data[m_pos] == '\r' || m_data[m_pos] == '\n'))
        ++m_pos;
    if (m_pos >= m_data.size())
        return token;
    const char c = m_data[m_pos];
    if (c == '{') {
        ++m_pos;
        token.kind = Token::Kind::GroupStart;
        return token;
    }
    if (c == '}') {
        ++m_pos;
        token.kind = Token::Kind::GroupEnd;
        return token;
    }
    if (c == '\\')
        return readControl();
    const qsizetype start = m_pos;
    while (m_pos < m_data.size()) {
        const char d = m_data[m_pos];
        // A line end also closes the text, so "ab", CR LF, "cd" gives two tokens with no space
        // between them.
        if (d == '{' || d == '}' || d == '\\' || d == '\r' || d == '\n')
            break;
        ++m_pos;
    }
    token.kind = Token::Kind::Text;
    token.text = m_data.sliced(start, m_pos - start);
    return token;
}

Token Tokenizer::readControl()
{
    Token token;
    ++m_pos; // the backslash
    if (m_pos >= m_data.size())
        return token; // a lone backslash at the end: nothing more to read
    const char c = m_data[m_pos];
    if (!isLetter(c)) {
        ++m_pos;
        if (c == '\'') {
            int value = 0;
            int digits = 0;
            while (digits < 2 && m_pos < m_data.size() && hexValue(m_data[m_pos]) >= 0) {
                // \'e9 gives 14 * 16 + 9 = 233. A single digit is accepted when no second one
                // follows.
                value = value * 16 + hexValue(m_data[m_pos]);
                ++m_pos;
                ++digits;
            }
            if (digits == 0) {
                token.kind = Token::Kind::Symbol;
                token.symbol = '\'';
                return token;
            }
            token.kind = Token::Kind::HexByte;
            token.byte = static_cast<unsigned char>(value);
            return token;
        }
        token.kind = Token::Kind::Symbol;
        token.symbol = c;
        return token;
    }
    const qsizetype start = m_pos;
    while (m_pos < m_data.size() && isLetter(m_data[m_pos]))
        ++m_pos;
    token.kind = Token::Kind::Word;
    // A longer name is consumed but left empty, so its letters do not show up as text.
    if (m_pos - start <= MAX_WORD_LENGTH)
        token.word = m_data.sliced(start, m_pos - start);
    bool negative = false;
    // The minus is taken only before a digit; in \b-x it stays as text.
    if (m_pos + 1 < m_data.size() && m_data[m_pos] == '-' && isDigit(m_data[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    if (m_pos < m_data.size() && isDigit(m_data[m_pos])) {
        token.hasParameter = true;
        constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
        std::int64_t value = 0;
        // Every digit is consumed, but the value stops growing at the limit.
        while (m_pos < m_data.size() && isDigit(m_data[m_pos])) {
            // The last step can reach about 21 billion, which 64 bits hold, before the value is
            // cut to the limit.
            if (value <= limit)
                value = value * 10 + (m_data[m_pos] - '0');
            ++m_pos;
        }
        if (value > limit)
            value = limit;
        token.parameter = static_cast<std::int32_t>(negative ? -value : value);
    }
    if (m_pos < m_data.size() && m_data[m_pos] == ' ')
        ++m_pos; // the delimiting space belongs to the word
    if (token.word == "bin") {
        const qsizetype count = token.hasParameter && token.parameter > 0 ? token.parameter : 0;
        // Counted from after the delimiting space, and cut to what is left of the data. A missing
        // or negative count skips nothing.
        m_pos += qMin(count, m_data.size() - m_pos);
        token.kind = Token::Kind::Binary;
    }
    return token;
}

} // namespace ombrel::rtf
