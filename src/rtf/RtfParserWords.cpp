/*
 * Applies control words and symbols to the parser's state. documentWord works in stages: words
 * about the document and its destinations first, then font and colour table words, then unknown
 * words inside a field instruction, then formatting, and last the words that stand for characters.
 * Formatting changes the group on top of the stack and nothing else, so the closing brace undoes
 * it. Characters go through append, which sends them to the text or to a field instruction.
 */
#include "RtfParser.h"

#include <algorithm>

namespace ombrel::rtf {

void Parser::documentWord(Word id, const Token& token)
{
    const int param = token.parameter;
    // A group must be open, since top reads the back of the stack; word checks this and drops
    // words in skipped groups before calling here.
    Group& group = top();
    switch (id) {
    case Word::Ansi:
        m_docCodePage = CP_WINDOWS_1252;
        return;
    case Word::Mac:
        m_docCodePage = 10000;
        return;
    case Word::Pc:
        m_docCodePage = 437;
        return;
    case Word::Pca:
        m_docCodePage = 850;
        return;
    case Word::AnsiCpg:
        m_docCodePage = token.hasParameter && param > 0 ? param : CP_WINDOWS_1252;
        return;
    case Word::Deff:
        m_tables.defaultFont = param;
        return;
    case Word::Uc:
        group.uc = std::clamp(param, 0, 16);
        return;
    case Word::U:
        if (token.hasParameter) {
            const int unit = param < 0 ? param + 65536 : param;
            if (inText() || group.dest == Dest::FieldInst)
                append(QString(
                    QChar(static_cast<char16_t>(unit >= 0 && unit <= 0xFFFF ? unit : 0xFFFD))));
            m_skip = group.uc;
        }
        return;
    case Word::FontTable:
        group.dest = Dest::FontTable;
        m_fontName.clear();
        m_font = {};
        return;
    case Word::ColorTable:
        group.dest = Dest::ColorTable;
        m_red = m_green = m_blue = -1;
        return;
    case Word::StyleSheet:
        group.dest = Dest::StyleSheet;
        return;
    case Word::SkipDestination:
        group.dest = Dest::Skip;
        return;
    case Word::Field:
        // The depth is that of the group holding \field: at a stack size of 2 the field stays open
        // until groupEnd brings the size down to 1.
        if (m_fields.size() < MAX_FIELD_NESTING)
            m_fields.push_back(Field{{}, -1, m_stack.size()});
        return;
    case Word::FieldInst:
        // Without an open field there is nowhere to keep an instruction, so its group is dropped
        // instead of being shown as text.
        group.dest = m_fields.empty() ? Dest::Skip : Dest::FieldInst;
        return;
    case Word::FieldResult:
        group.dest = Dest::Text;
        if (!m_fields.empty()) {
            // The cursor position counts inserted text only. Text still waiting in m_run has to go
            // in first, or it would fall inside the link.
            flushRun();
            m_fields.back().resultStart = m_cursor.position();
        }
        return;
    case Word::ListText:
        group.dest = Dest::Text;
        return;
    default:
        break;
    }
    // Table words stop here, so \f names the entry being read and does not change the group's
    // font. A style sheet is left out on purpose of this test: its formatting words must reach
    // formatWord, because a style is collected in the group's own properties.
    if (group.dest == Dest::FontTable || group.dest == Dest::ColorTable) {
        tableWord(id, token);
        return;
    }
    if (group.dest == Dest::FieldInst && id == Word::Unknown) {
        // Field switches such as \l stay in the instruction, as written.
        QString written = u'\\' + QString::fromLatin1(token.word);
        // The tokenizer has consumed the space that ended the word, so one is put back: \l3 is
        // kept as "\l3 ".
        if (token.hasParameter)
            written += QString::number(param);
        append(written + u' ');
        return;
    }
    if (formatWord(id, token))
        return;
    // What remains here is a style sheet, where a tab or a dash belongs to no text.
    if (group.dest != Dest::Text && group.dest != Dest::FieldInst)
        return;
    const bool inInstruction = group.dest == Dest::FieldInst;
    switch (id) {
    case Word::Par:
        // A paragraph end inside an instruction would split the visible paragraph around the
        // field, so it is ignored.
        if (!inInstruction)
            endParagraph();
        return;
    case Word::Line:
        // Breaks the line but stays in the same paragraph, so it does not count towards
        // maxParagraphs.
        append(QString(QChar::LineSeparator));
        return;
    case Word::Tab:
    case Word::Cell:
        append(QStringLiteral("\t"));
        return;
    case Word::EmDash:
        append(QString(QChar(0x2014)));
        return;
    case Word::EnDash:
        append(QString(QChar(0x2013)));
        return;
    case Word::EmSpace:
        append(QString(QChar(0x2003)));
        return;
    case Word::EnSpace:
        append(QString(QChar(0x2002)));
        return;
    case Word::Bullet:
        append(QString(QChar(0x2022)));
        return;
    case Word::LQuote:
        append(QString(QChar(0x2018)));
        return;
    case Word::RQuote:
        append(QString(QChar(0x2019)));
        return;
    case Word::LDblQuote:
        append(QString(QChar(0x201C)));
        return;
    case Word::RDblQuote:
        append(QString(QChar(0x201D)));
        return;
    default:
        return;
    }
}

// Character and paragraph words; true when the word was one of them.
bool Parser::formatWord(Word id, const Token& token)
{
    const int param = token.parameter;
    // A toggle without a number switches on: \b and \b1 give bold, \b0 ends it.
    const bool on = !token.hasParameter || param != 0;
    CharProps& chr = top().chr;
    ParaProps& para = top().para;
    switch (id) {
    case Word::Plain:
        chr = CharProps{};
        return true;
    case Word::Bold:
        chr.bold = on;
        return true;
    case Word::Italic:
        chr.italic = on;
        return true;
    case Word::Underline:
        chr.underline = on;
        return true;
    case Word::UnderlineNone:
        chr.underline = false;
        return true;
    case Word::Strike:
        chr.strike = on;
        return true;
    case Word::Hidden:
        chr.hidden = on;
        return true;
    case Word::FontSize:
        // Sizes are in half points, so the 24 used when the number is missing is 12 points.
        chr.halfPoints = token.hasParameter ? ClampHalfPoints(param) : 24;
        return true;
    case Word::Font:
        chr.font = param;
        return true;
    case Word::ColorFore:
        chr.foreground = param;
        return true;
    case Word::ColorBack:
    case Word::Highlight:
        chr.background = param;
        return true;
    case Word::Super:
        chr.vertical = 1;
        return true;
    case Word::Sub:
        chr.vertical = -1;
        return true;
    case Word::NoSuperSub:
        chr.vertical = 0;
        return true;
    case Word::Up:
        chr.vertical = on ? 1 : 0;
        return true;
    case Word::Down:
        chr.vertical = on ? -1 : 0;
        return true;
    case Word::Pard:
        para = ParaProps{};
        return true;
    case Word::AlignLeft:
        para.alignment = Qt::AlignLeft;
        return true;
    case Word::AlignRight:
        para.alignment = Qt::AlignRight;
        return true;
    case Word::AlignCenter:
        para.alignment = Qt::AlignHCenter;
        return true;
    case Word::AlignJustify:
        para.alignment = Qt::AlignJustify;
        return true;
    case Word::LeftIndent:
        para.leftTwips = ClampTwips(param, 0);
        return true;
    case Word::RightIndent:
        para.rightTwips = ClampTwips(param, 0);
        return true;
    case Word::FirstIndent:
        // A negative first line makes a hanging indent, so this one may go below zero while the
        // left and right indents may not.
        para.firstTwips = ClampTwips(param, -MAX_INDENT_TWIPS);
        return true;
    case Word::SpaceBefore:
        para.beforeTwips = ClampTwips(param, 0);
        return true;
    case Word::SpaceAfter:
        para.afterTwips = ClampTwips(param, 0);
        return true;
    case Word::TabStop:
        if (para.tabTwips.size() < MAX_TAB_STOPS)
            para.tabTwips.append(ClampTwips(param, 0));
        return true;
    case Word::Style:
        // In a style sheet the number is the key under which tableText stores the style at its
        // semicolon. Elsewhere the style replaces all character and paragraph properties, so
        // formatting before \s is lost and formatting after it is kept; an unknown number changes
        // nothing.
        if (top().dest == Dest::StyleSheet) {
            m_styleIndex = param;
        } else if (const auto found = m_styles.find(param); found != m_styles.end()) {
            chr = found->second.chr;
            para = found->second.para;
        }
        return true;
    default:
        return false;
    }
}

// Collects the parts of one font or colour entry in members; tableText stores the entry when its
// semicolon comes.
void Parser::tableWord(Word id, const Token& token)
{
    const int param = token.parameter;
    switch (id) {
    case Word::Font:
        m_entryIndex = param;
        return;
    case Word::FontCharset:
        // An explicit code page wins in either order: this test leaves one that came earlier, and
        // \cpg overwrites one derived from the charset.
        if (m_font.codePage == 0)
            m_font.codePage = CodePageOfCharset(param);
        return;
    case Word::FontCodePage:
        m_font.codePage = param > 0 ? param : m_font.codePage;
        return;
    case Word::FontRoman:
        m_font.hint = QFont::Serif;
        return;
    case Word::FontSwiss:
        m_font.hint = QFont::SansSerif;
        return;
    case Word::FontModern:
        m_font.hint = QFont::TypeWriter;
        return;
    case Word::FontScript:
        m_font.hint = QFont::Cursive;
        return;
    case Word::FontDecor:
        m_font.hint = QFont::Decorative;
        return;
    case Word::Red:
        // Values are cut to 0 to 255, so \red300 gives 255. Any value set here also marks the
        // colour as given, since -1 means absent.
        m_red = std::clamp(param, 0, 255);
        return;
    case Word::Green:
        m_green = std::clamp(param, 0, 255);
        return;
    case Word::Blue:
        m_blue = std::clamp(param, 0, 255);
        return;
    default:
        return;
    }
}

void Parser::symbol(char c)
{
    if (m_stack.empty())
        return;
    if (c == '*') {
        // The mark holds for the next token only; run clears it after any token other than \*.
        m_starred = true;
        return;
    }
    if (top().dest == Dest::Skip)
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}':
        // An escaped character takes the same path as plain bytes, so inside a font table it
        // becomes part of the name.
        textBytes(QByteArrayView(&c, 1));
        flushBytes();
        return;
    case '~':
        append(QString(QChar(0x00A0)));
        return;
    case '_':
        append(QString(QChar(0x2011)));
        return;
    case '\r':
    case '\n':
        // A backslash before a line end acts as \par. With CR LF the tokenizer takes the CR as the
        // symbol and drops the LF, so one paragraph ends, not two.
        if (inText())
            endParagraph();
        return;
    default:
        return; // \- (optional hyphen), \| and \: show nothing
    }
}

} // namespace ombrel::rtf
