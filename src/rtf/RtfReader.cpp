/*
 * Runs the pass over the tokens and builds the document. Text goes through two buffers: raw bytes
 * wait in m_bytes for their code page, and decoded text waits in m_run until the format changes.
 * Each must be emptied before its meaning can change: the bytes before a word or brace, the run
 * before a paragraph end or before a cursor position is taken. Open groups form a stack of copied
 * state, so closing one brings back what was in force outside it. Passing a limit sets m_done,
 * which ends the loop.
 */
#include "RtfReader.h"

#include "RtfParser.h"

#include <algorithm>
#include <utility>

namespace ombrel {

namespace rtf {

void Parser::run(QByteArrayView data)
{
    // One edit for the whole document: a cursor outside an edit block lays
    // out the paragraph it inserts into after every run, which costs the
    // square of a paragraph's runs.
    m_cursor.beginEditBlock();
    Tokenizer tokens(data);
    while (!m_done) {
        Token token = tokens.next();
        if (token.kind == Token::Kind::End)
            break;
        // Inside a group that was too deep only braces are counted. The refused group starts the
        // count at 1, a group within it makes 2, and reading resumes when both have closed.
        if (m_overflowDepth > 0) {
            if (token.kind == Token::Kind::GroupStart)
                ++m_overflowDepth;
            else if (token.kind == Token::Kind::GroupEnd)
                --m_overflowDepth;
            continue;
        }
        if (m_skip > 0) {
            // The characters after \u that stand in for it: a brace ends them.
            if (token.kind == Token::Kind::Text) {
                const qsizetype n = std::min<qsizetype>(m_skip, token.text.size());
                m_skip -= static_cast<int>(n);
                token.text = token.text.sliced(n);
                if (token.text.isEmpty())
                    continue;
            } else if (token.kind == Token::Kind::GroupStart ||
                       token.kind == Token::Kind::GroupEnd) {
                m_skip = 0;
            } else {
                --m_skip;
                continue;
            }
        }
        // A multi-byte character can be spread over tokens, as \'82\'a0 is in Shift-JIS, so bytes
        // are gathered before decoding. Any other token may change the font, so they are decoded
        // while the old code page still holds.
        if (token.kind != Token::Kind::Text && token.kind != Token::Kind::HexByte)
            flushBytes();
        switch (token.kind) {
        case Token::Kind::GroupStart:
            groupStart();
            break;
        case Token::Kind::GroupEnd:
            groupEnd();
            break;
        case Token::Kind::Word:
            word(token);
            break;
        case Token::Kind::Symbol:
            symbol(token.symbol);
            break;
        case Token::Kind::HexByte: {
            const char byte = static_cast<char>(token.byte);
            textBytes(QByteArrayView(&byte, 1));
            break;
        }
        case Token::Kind::Text:
            textBytes(token.text);
            break;
        case Token::Kind::Binary:
        case Token::Kind::End:
            break;
        }
        if (token.kind != Token::Kind::Symbol || token.symbol != '*')
            m_starred = false;
    }
    flushBytes();
    // Input can end with groups still open; their fields are finished here as if the braces had
    // come.
    while (!m_fields.empty())
        finishField();
    flushRun();
    // The last paragraph, with no \par after it, keeps what was in force at
    // the end.
    m_cursor.setBlockFormat(ToBlockFormat(m_stack.empty() ? m_finalPara : top().para));
    m_cursor.endEditBlock();
}

int Parser::codePage() const
{
    // Bytes are held only while a group is open, so the stack is not empty here.
    const CharProps& chr = m_stack.back().chr;
    // A negative font number means the group has chosen none. A font whose code page is 0 falls
    // through to the document's code page.
    const int index = chr.font >= 0 ? chr.font : m_tables.defaultFont;
    if (const auto found = m_tables.fonts.find(index); found != m_tables.fonts.end())
        if (found->second.codePage != 0)
            return found->second.codePage;
    return m_docCodePage;
}

void Parser::groupStart()
{
    if (static_cast<int>(m_stack.size()) >= m_limits.maxDepth) {
        m_overflowDepth = 1;
        return;
    }
    m_stack.push_back(m_stack.empty() ? Group{} : top());
    m_starred = false;
}

void Parser::groupEnd()
{
    if (m_stack.empty())
        return;
    if (m_stack.size() == 1)
        m_finalPara = top().para;
    if (top().dest == Dest::FontTable && !m_fontName.trimmed().isEmpty())
        tableText(";"); // a last entry without its semicolon
    m_stack.pop_back();
    // A loop, because one group can hold several \field words.
    while (!m_fields.empty() && m_fields.back().depth > m_stack.size())
        finishField();
    // The document ends with its outermost group; what follows is not read.
    if (m_stack.empty())
        m_done = true;
}

void Parser::word(const Token& token)
{
    if (m_stack.empty())
        return;
    // An instruction normally arrives as \*\fldinst, so that word alone passes the mark. Other
    // starred words drop their group, even when LookUpWord has a value for them.
    const Word id = LookUpWord(token.word);
    if (m_starred && id != Word::FieldInst) {
        // An optional destination this reader does not know: skipped whole.
        top().dest = Dest::Skip;
        return;
    }
    if (top().dest == Dest::Skip)
        return;
    documentWord(id, token);
}

void Parser::textBytes(QByteArrayView bytes)
{
    if (m_stack.empty())
        return;
    switch (top().dest) {
    case Dest::Text:
    case Dest::FieldInst:
        m_bytes.append(bytes);
        return;
    case Dest::FontTable:
    case Dest::ColorTable:
    case Dest::StyleSheet:
        tableText(bytes);
        return;
    case Dest::Skip:
        return;
    }
}

void Parser::tableText(QByteArrayView bytes)
{
    // An entry's text can arrive in several calls, so its state is kept in members until the
    // semicolon. Text in colour tables and style names is ignored.
    for (const char c : bytes) {
        if (c != ';') {
            if (top().dest == Dest::FontTable && m_fontName.size() < MAX_NAME)
                m_fontName.append(c);
            continue;
        }
        if (top().dest == Dest::FontTable) {
            if (m_tables.fonts.size() < MAX_TABLE_ENTRIES) {
                m_font.name = DecodeWindows1252(m_fontName).trimmed();
                m_tables.fonts[m_entryIndex] = m_font;
            }
            // Cleared even when the table is full and the entry was dropped, so the next entry
            // does not inherit its code page or hint.
            m_font = {};
            m_fontName.clear();
        } else if (top().dest == Dest::ColorTable) {
            if (m_tables.colors.size() < MAX_TABLE_ENTRIES) {
                // An entry with no components is the automatic colour. It is stored as an invalid
                // QColor to keep the numbering: in "\colortbl;\red255;" index 0 is automatic and
                // index 1 is red, its missing components counting as 0.
                const bool automatic = m_red < 0 && m_green < 0 && m_blue < 0;
                m_tables.colors.push_back(
                    automatic
                        ? QColor()
                        : QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
            }
            m_red = m_green = m_blue = -1;
        } else if (m_styles.size() < MAX_TABLE_ENTRIES) {
            m_styles[m_styleIndex] = Style{top().chr, top().para};
            // A style without \s is number 0, so the index must not carry over from the entry
            // before.
            m_styleIndex = 0;
        }
    }
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QByteArray bytes = std::exchange(m_bytes, {});
    append(m_decoder.decode(codePage(), bytes));
}

void Parser::append(const QString& text)
{
    if (m_stack.empty())
        return;
    Group& group = top();
    if (group.dest == Dest::FieldInst) {
        // Each piece is cut as well as the total tested, so an instruction cannot grow past 2047 +
        // 2048 = 4095 characters.
        if (!m_fields.empty() && m_fields.back().instruction.size() < MAX_INSTRUCTION)
            m_fields.back().instruction += text.left(MAX_INSTRUCTION);
        return;
    }
    // Hidden text is dropped before it is counted, so it uses up none of the limit.
    if (group.dest != Dest::Text || group.chr.hidden)
        return;
    const QString breakable = m_words.feed(text);
    // m_characters covers inserted text only, so the waiting run is added. Reaching the limit
    // exactly is allowed.
    if (m_characters + m_run.size() + breakable.size() > m_limits.maxCharacters) {
        refuseTooLong();
        return;
    }
    // Equal properties continue the run even across groups: {\b a}{\b b} becomes one insertion and
    // counts once towards maxRuns.
    if (!m_runValid || !(group.chr == m_runProps)) {
        flushRun();
        m_runValid = true;
        m_runProps = group.chr;
        m_runFormat = ToCharFormat(group.chr, m_tables);
    }
    m_run += breakable;
}

void Parser::flushRun()
{
    if (m_run.isEmpty())
        return;
    if (++m_runs > m_limits.maxRuns) {
        m_run.clear();
        refuseTooLong();
        return;
    }
    m_cursor.insertText(m_run, m_runFormat);
    m_characters += m_run.size();
    m_run.clear();
}

void Parser::endParagraph()
{
    // The paragraph end is itself a character and opens another paragraph, hence >= here where
    // append uses >. As m_paragraphs starts at 1, a limit of 100,000 allows 99,999 ends.
    if (m_characters + m_run.size() >= m_limits.maxCharacters ||
        m_paragraphs >= m_limits.maxParagraphs) {
        refuseTooLong();
        return;
    }
    // The run goes in first so that it lands in the paragraph being closed. The format is set at
    // the end because RTF applies the properties in force at \par to the whole paragraph.
    flushRun();
    m_words.reset();
    m_cursor.setBlockFormat(ToBlockFormat(top().para));
    m_cursor.insertBlock();
    ++m_characters;
    ++m_paragraphs;
}

void Parser::refuseTooLong()
{
    // Nothing after the bound is read; the caller learns the document was
    // too long and does not show it as if it were whole.
    m_tooLong = true;
    m_done = true;
}

// Closes the innermost field; callers make sure there is one. A field with no result, an empty
// result or another instruction leaves its text without a link.
void Parser::finishField()
{
    const Field field = m_fields.back();
    m_fields.pop_back();
    // Without this the waiting end of the shown text would lie outside the link.
    flushRun();
    const QString instruction = field.instruction.trimmed();
    if (field.resultStart < 0 || m_cursor.position() <= field.resultStart ||
        !instruction.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return;
    QTextCursor range(&m_document);
    range.setPosition(field.resultStart);
    range.setPosition(m_cursor.position(), QTextCursor::KeepAnchor);
    QString shown = range.selectedText();
    shown.replace(QChar::ParagraphSeparator, u' ');
    shown.remove(LONG_WORD_BREAK); // a link's words as written
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(instruction + u' ' + shown.trimmed());
    // Merging adds the anchor and leaves the bold, colour and size of the text as they were.
    range.mergeCharFormat(link);
}

} // namespace rtf

namespace {

// Editors that save RTF as UTF-8 text may put a byte-order mark first.
QByteArrayView WithoutByteOrderMark(const QByteArray& data)
{
    QByteArrayView view(data);
    return view.startsWith("\xEF\xBB\xBF") ? view.sliced(3) : view;
}

} // namespace

bool LooksLikeRtf(const QByteArray& data)
{
    return WithoutByteOrderMark(data).startsWith("{\\rtf");
}

RtfResult ReadRtfDocument(const QByteArray& data, QTextDocument& document, const RtfLimits& limits)
{
    if (!LooksLikeRtf(data))
        return RtfResult::NotRtf;
    // A read-only document has no use for undo, and every insertion would
    // keep an undo record.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    rtf::Parser parser(document, limits);
    parser.run(WithoutByteOrderMark(data));
    // Restored after a refusal too, since run returns normally in that case.
    document.setUndoRedoEnabled(undo);
    return parser.tooLong() ? RtfResult::TooLong : RtfResult::Read;
}

bool ReadRtf(const QByteArray& data, QTextDocument& document, const RtfLimits& limits)
{
    return ReadRtfDocument(data, document, limits) != RtfResult::NotRtf;
}

} // namespace ombrel
