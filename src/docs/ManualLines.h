#pragma once
// ManualLines: the laid-out lines of a document as the document viewer
// counts them: every line after word wrapping, numbered from 0 over the
// whole document, a line's text without its line-break character, and no
// last line when it is empty. It reads the document's current layout and
// keeps nothing, so its answers always follow the view's width.

#include <QString>
#include <QTextBlock>

class QTextDocument;

namespace ombrel {

class ManualLines
{
public:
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

private:
    struct Where
    {
        QTextBlock block;
        int lineInBlock = -1;
    };
    Where find(int line) const;
    const QTextDocument& m_document;
};

} // namespace ombrel
