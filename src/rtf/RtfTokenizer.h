#pragma once
// RtfTokenizer: cuts RTF bytes into groups, control words, control symbols,
// hex bytes and text runs. It knows nothing of what a word means except
// \bin, whose data it skips by its count so that binary bytes never read as
// braces. Every call consumes at least one byte, and parameters saturate, so
// any input ends in a bounded number of steps.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace ombrel::rtf {

struct Token
{
    enum class Kind
    {
        GroupStart,
        GroupEnd,
        Word,    // \name with an optional signed parameter
        Symbol,  // \ and one non-letter
        HexByte, // \'hh
        Text,    // a run of plain bytes (line ends dropped)
        Binary,  // \binN: its data already skipped
        End,
    };
    Kind kind = Kind::End;
    QByteArrayView word; // Word: the name, empty when longer than MAX_WORD_LENGTH
    bool hasParameter = false;
    std::int32_t parameter = 0; // saturated to the 32-bit range
    char symbol = 0;            // Symbol
    unsigned char byte = 0;     // HexByte
    QByteArrayView text;        // Text
};

inline constexpr int MAX_WORD_LENGTH = 32;

class Tokenizer
{
public:
    explicit Tokenizer(QByteArrayView data) : m_data(data) {}
    Token next();
    bool atEnd() const { return m_pos >= m_data.size(); }

private:
    Token readControl();
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

} // namespace ombrel::rtf
