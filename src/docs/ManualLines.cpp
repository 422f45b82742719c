#include "ManualLines.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace ombrel {

namespace {

std::uint64_t g_blocksVisited = 0;

int LinesOf(const QTextBlock& block)
{
    const QTextLayout* layout = block.layout();
    return layout ? layout->lineCount() : 0;
}

QString LineText(const QTextBlock& block, int lineInBlock)
{
    const QTextLine line = block.layout()->lineAt(lineInBlock);
    QString text = block.text().mid(line.textStart(), line.textLength());
    while (!text.isEmpty() && (text.back() == QChar::LineSeparator || text.back() == u'\n'))
        text.chop(1);
    return text;
}

// The first line of a block whose row reaches below y; the block's last
// line when none does. Lines lie top to bottom, so a binary search finds it.
int LineInBlockAtY(const QTextLayout& layout, qreal y)
{
    int low = 0;
    int high = layout.lineCount() - 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const QTextLine row = layout.lineAt(middle);
        if (y < row.y() + row.height())
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// The line of a block that holds a position inside it; the last line for a
// position past its text.
int LineInBlockOfPosition(const QTextLayout& layout, int inBlock)
{
    int low = 0;
    int high = layout.lineCount() - 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const QTextLine row = layout.lineAt(middle);
        if (inBlock < row.textStart() + row.textLength())
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

} // namespace

ManualLines::ManualLines(const QTextDocument& document) : m_document(document)
{
    // The layout may still be catching up with the last change of width.
    if (QAbstractTextDocumentLayout* layout = document.documentLayout())
        layout->documentSize();
    m_rows.reserve(static_cast<size_t>(document.blockCount()));
    QTextBlock last;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        ++g_blocksVisited;
        const int lines = LinesOf(block);
        if (lines == 0)
            continue;
        // Blocks of the root frame are placed in document coordinates.
        m_rows.push_back(Row{block.blockNumber(), m_lines, block.layout()->position().y()});
        m_lines += lines;
        last = block;
    }
    m_count = m_lines;
    if (m_lines > 0 && LineText(last, LinesOf(last) - 1).isEmpty())
        --m_count;
}

std::uint64_t ManualLines::BlocksVisited()
{
    return g_blocksVisited;
}

const ManualLines::Row* ManualLines::rowOfLine(int line) const
{
    if (line < 0 || line >= m_count)
        return nullptr;
    const auto after = std::upper_bound(m_rows.begin(), m_rows.end(), line,
                                        [](int l, const Row& row) { return l < row.firstLine; });
    return &*std::prev(after);
}

QTextBlock ManualLines::blockOf(const Row& row) const
{
    ++g_blocksVisited;
    return m_document.findBlockByNumber(row.blockNumber);
}

int ManualLines::count() const
{
    return m_count;
}

QString ManualLines::text(int line) const
{
    const Row* row = rowOfLine(line);
    return row ? LineText(blockOf(*row), line - row->firstLine) : QString();
}

int ManualLines::lineOfPosition(int position) const
{
    if (m_rows.empty())
        return 0;
    const QTextBlock block = m_document.findBlock(position);
    ++g_blocksVisited;
    // A position past the end belongs to the last block.
    const int number = block.isValid() ? block.blockNumber() : m_rows.back().blockNumber;
    auto after = std::upper_bound(m_rows.begin(), m_rows.end(), number,
                                  [](int n, const Row& row) { return n < row.blockNumber; });
    if (after == m_rows.begin())
        return 0;
    const Row& row = *std::prev(after);
    const QTextBlock rowBlock = row.blockNumber == number ? block : blockOf(row);
    if (row.blockNumber != number) // a block without lines: the line before it
        return row.firstLine + LinesOf(rowBlock) - 1;
    return row.firstLine +
           LineInBlockOfPosition(*rowBlock.layout(), position - rowBlock.position());
}

int ManualLines::lineStart(int line) const
{
    const Row* row = rowOfLine(line);
    if (!row)
        return -1;
    const QTextBlock block = blockOf(*row);
    return block.position() + block.layout()->lineAt(line - row->firstLine).textStart();
}

int ManualLines::lineAtY(qreal y) const
{
    if (m_rows.empty())
        return 0;
    // The last block that starts at or above y holds the line, unless y lies
    // in the space below that block's last line: then it is the next line.
    auto after = std::upper_bound(m_rows.begin(), m_rows.end(), y,
                                  [](qreal at, const Row& row) { return at < row.top; });
    if (after == m_rows.begin())
        return 0;
    const Row& row = *std::prev(after);
    const QTextBlock block = blockOf(row);
    const QTextLayout& layout = *block.layout();
    const int inBlock = LineInBlockAtY(layout, y - row.top);
    const QTextLine line = layout.lineAt(inBlock);
    if (y >= row.top + line.y() + line.height())
        return std::min(row.firstLine + inBlock + 1, m_lines - 1);
    return row.firstLine + inBlock;
}

qreal ManualLines::lineTop(int line) const
{
    const Row* row = rowOfLine(line);
    if (!row)
        return 0;
    return row->top + blockOf(*row).layout()->lineAt(line - row->firstLine).y();
}

} // namespace ombrel
