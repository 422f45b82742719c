#pragma once
// The RTF reader's one-pass parser, shared by its two source files: the
// token loop, groups, text and fields (RtfReader.cpp) and the control words
// (RtfParserWords.cpp). Internal to the reader.

#include "LongWords.h"
#include "RtfCodePages.h"
#include "RtfFormat.h"
#include "RtfReader.h"
#include "RtfTokenizer.h"
#include "RtfWords.h"

#include <QTextCursor>
#include <QTextDocument>

#include <map>
#include <vector>

namespace ombrel::rtf {

enum class Dest
{
    Text,
    Skip,
    FontTable,
    ColorTable,
    StyleSheet,
    FieldInst,
};

struct Group
{
    CharProps chr;
    ParaProps para;
    Dest dest = Dest::Text;
    int uc = 1;
};

struct Style
{
    CharProps chr;
    ParaProps para;
};

struct Field
{
    QString instruction;
    int resultStart = -1;
    size_t depth = 0; // the group depth that holds \field
};

constexpr int MAX_FIELD_NESTING = 32;
constexpr qsizetype MAX_INSTRUCTION = 2048;
constexpr qsizetype MAX_NAME = 256;

// One forward pass over the tokens; see ReadRtf.
class Parser
{
public:
    Parser(QTextDocument& document, const RtfLimits& limits)
        : m_document(document), m_cursor(&document), m_limits(limits)
    {}
    void run(QByteArrayView data);
    // True when the text went past the character bound.
    bool tooLong() const { return m_tooLong; }

private:
    Group& top() { return m_stack.back(); }
    bool inText() const { return !m_stack.empty() && m_stack.back().dest == Dest::Text; }
    int codePage() const;

    void groupStart();
    void groupEnd();
    void word(const Token& token);
    void documentWord(Word id, const Token& token);
    bool formatWord(Word id, const Token& token);
    void tableWord(Word id, const Token& token);
    void symbol(char c);
    void textBytes(QByteArrayView bytes);
    void tableText(QByteArrayView bytes);

    void flushBytes();
    void append(const QString& text);
    void flushRun();
    void endParagraph();
    void refuseTooLong();
    void finishField();

    QTextDocument& m_document;
    QTextCursor m_cursor;
    RtfLimits m_limits;
    std::vector<Group> m_stack;
    ParaProps m_finalPara;   // in force when the outermost group closed
    int m_overflowDepth = 0; // groups open beyond maxDepth
    bool m_starred = false;  // \* seen at the start of this group
    bool m_done = false;
    bool m_tooLong = false;
    int m_skip = 0; // characters still to skip after \u
    int m_docCodePage = CP_WINDOWS_1252;
    DocumentTables m_tables;
    std::map<int, Style> m_styles;
    std::vector<Field> m_fields;
    CodePageDecoder m_decoder;

    QByteArray m_bytes; // 8-bit text waiting for its code page
    QString m_run;      // decoded text waiting for insertion
    LongWordBreaker m_words;
    CharProps m_runProps;
    bool m_runValid = false;
    QTextCharFormat m_runFormat;
    qsizetype m_characters = 0;
    qsizetype m_paragraphs = 1;
    qsizetype m_runs = 0;

    // The table entry being read.
    int m_entryIndex = 0;
    FontEntry m_font;
    QByteArray m_fontName;
    int m_red = -1, m_green = -1, m_blue = -1;
    int m_styleIndex = 0;
};

} // namespace ombrel::rtf
