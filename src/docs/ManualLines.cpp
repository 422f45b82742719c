#include "ManualLines.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextLayout>

namespace ombrel {

namespace {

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

} // namespace

ManualLines::ManualLines(const QTextDocument& document) : m_document(document)
{
    // The layout may still be catching up with the last change of width.
    if (QAbstractTextDocumentLayout* layout = document.documentLayout())
        layout->documentSize();
}

int ManualLines::count() const
{
    int total = 0;
    QTextBlock last;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        total += LinesOf(block);
        if (LinesOf(block) > 0)
            last = block;
    }
    if (total > 0 && LineText(last, LinesOf(last) - 1).isEmpty())
        --total;
    return total;
}

ManualLines::Where ManualLines::find(int line) const
{
    if (line < 0 || line >= count())
        return {};
    int first = 0;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        const int lines = LinesOf(block);
        if (line < first + lines)
            return {block, line - first};
        first += lines;
    }
    return {};
}

QString ManualLines::text(int line) const
{
    const Where where = find(line);
    return where.block.isValid() ? LineText(where.block, where.lineInBlock) : QString();
}

int ManualLines::lineOfPosition(int position) const
{
    int first = 0;
    QTextBlock block = m_document.begin();
    for (; block.isValid(); block = block.next()) {
        const int lines = LinesOf(block);
        if (position < block.position() + block.length() || !block.next().isValid()) {
            const int inBlock = position - block.position();
            for (int i = 0; i < lines; ++i) {
                const QTextLine row = block.layout()->lineAt(i);
                if (inBlock < row.textStart() + row.textLength())
                    return first + i;
            }
            return first + (lines > 0 ? lines - 1 : 0);
        }
        first += lines;
    }
    return first > 0 ? first - 1 : 0;
}

int ManualLines::lineStart(int line) const
{
    const Where where = find(line);
    if (!where.block.isValid())
        return -1;
    return where.block.position() + where.block.layout()->lineAt(where.lineInBlock).textStart();
}

int ManualLines::lineAtY(qreal y) const
{
    int first = 0;
    int lastLine = 0;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        const int lines = LinesOf(block);
        if (lines == 0)
            continue;
        // Lines sit at their layout's position; blocks of the root frame are
        // placed in document coordinates.
        const qreal top = block.layout()->position().y();
        for (int i = 0; i < lines; ++i) {
            const QTextLine row = block.layout()->lineAt(i);
            if (y < top + row.y() + row.height())
                return first + i;
        }
        first += lines;
        lastLine = first - 1;
    }
    return lastLine;
}

qreal ManualLines::lineTop(int line) const
{
    const Where where = find(line);
    if (!where.block.isValid())
        return 0;
    return where.block.layout()->position().y() +
           where.block.layout()->lineAt(where.lineInBlock).y();
}

} // namespace ombrel
