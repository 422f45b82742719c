#pragma once
// The rows of a capture file, parsed from text bytes in which every ASCII
// character stands for itself and every other character is made of bytes of
// 0x80 and above (UTF-8, Windows-1252, or UTF-16 narrowed that way). Lines
// end at CR LF, a lone CR or a lone LF; a row that is not a reading is
// skipped.
// Rows as the writer writes them are read on a fast path; every other line
// by the lenient rules, and a row reads the same either way.

#include "CaptureFileReader.h"

#include <cstdint>
#include <string_view>

namespace ombrel {

class CaptureLineParser
{
public:
    explicit CaptureLineParser(CapturePoints& out,
                               CaptureRowPath path = CaptureRowPath::WriterRowsFirst)
        : m_out(out), m_fast(path == CaptureRowPath::WriterRowsFirst)
    {}

    // Parses whole lines of text to its end, the last line without an
    // ending included. Fed piece by piece, so a file never has to be in
    // memory whole.
    void parseAll(std::string_view text);

private:
    // The lenient rules over [p, end), split at every CR, LF and CR LF.
    void parseLenient(const char* p, const char* end);
    // The row at begin, if it is one exactly as the writer writes it: added,
    // and the start of the next line returned. Null for anything else,
    // which the lenient rules are to read.
    const char* parseWriterRow(const char* begin, const char* end);
    void parseLine(const char* begin, const char* end);
    std::int64_t daysOf(int year, int month, int day);

    CapturePoints& m_out;
    bool m_fast;
    // The previous row's date and its day number: rows mostly share it.
    int m_year = 0, m_month = 0, m_day = 0;
    std::int64_t m_days = 0;
    // The date text of the last row read on the fast path, its day number,
    // and whether the text holds a date yet.
    char m_dateText[10] = {};
    std::int64_t m_dateDays = 0;
    bool m_dateValid = false;
};

} // namespace ombrel
