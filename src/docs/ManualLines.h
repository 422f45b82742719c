#pragma once
// ManualLines: the laid-out lines of a document as the document viewer
// counts them: every line after word wrapping, numbered from 0 over the
// whole document, a line's text without its line-break character, and no
// last line when it is empty. It is an index of the layout it was made
// from, built in one walk over the blocks: every question after that costs
// a binary search, whatever the document's size. A layout that changes
// (another width, another document) needs a new index; the viewer keeps
// one per layout.

#include <QString>

#include <cstdint>
#include <vector>

class QTextBlock;
class QTextDocument;

namespace ombrel {

class ManualLines
{
public:
    // Finishes the document's layout, then indexes it.
    explicit ManualLines(const QTextDocument& document);

    int count() const;
    // Empty for a line that does not exist.
    QString text(int line) const;
    // The line holding the character at position (the last line past the end).
    int lineOfPosition(int position) const;
    // The position of the line's first character; -1 for no such line.
    int lineStart(int line) const;
    // The line whose row holds document y (the first above the text, the
    // last below it).
    int lineAtY(qreal y) const;
    // The document y of the line's top; 0 for no such line.
    qreal lineTop(int line) const;

    // How many blocks of the document every index has stepped over or
    // looked up since the program started: the cost the tests and the
    // benchmarks watch.
    static std::uint64_t BlocksVisited();

private:
    // One per block that has lines, in document order.
    struct Row
    {
        int blockNumber;
        int firstLine;
        qreal top;
    };
    // The row holding a line, or nullptr.
    const Row* rowOfLine(int line) const;
    QTextBlock blockOf(const Row& row) const;

    const QTextDocument& m_document;
    std::vector<Row> m_rows;
    int m_lines = 0; // every laid-out line
    int m_count = 0; // without a last empty line
};

} // namespace ombrel
