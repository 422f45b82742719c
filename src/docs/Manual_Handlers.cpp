// Tfrm_Manual's handlers: the mouse in the text (hover, the click-versus-
// drag rule), link clicks, printing and closing; and the text view that
// feeds them.

#include "Manual_U.h"

#include "Clock.h"
#include "Dialogs.h"
#include "ManualPrint.h"
#include "Shell.h"
#include "Text.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>

#include <cstdlib>
#include <vector>

using ombrel::TrimSpaces;

namespace {

// How far apart press and release may be, in each direction, for a click.
constexpr int CLICK_SLOP_PX = 4;
// A release this soon after a link jumped belongs to that link click.
constexpr std::uint64_t LINK_JUMP_GRACE_MS = 500;

bool StartsWith(const QString& text, QLatin1String prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

TManualView::TManualView(Tfrm_Manual& form, QWidget* parent) : QTextEdit(parent), m_form(form)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                            Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Without tracking, move events come only while a button is held, and the hand cursor over an
    // entry or link would not follow a plain hover.
    viewport()->setMouseTracking(true);
}

void TManualView::mousePressEvent(QMouseEvent* event)
{
    QTextEdit::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    m_form.Manual_redMouseDown(event->button(), at.x(), at.y());
}

void TManualView::mouseMoveEvent(QMouseEvent* event)
{
    QTextEdit::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    m_form.Manual_redMouseMove(at.x(), at.y());
}

void TManualView::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    // A link reports its click first, so that the release rule knows of it.
    const QString link = anchorAt(at);
    if (!link.isEmpty())
        m_form.Manual_redLinkClick(link.left(MAX_LINK_TEXT), event->button());
    m_form.Manual_redMouseUp(event->button(), at.x(), at.y());
}

void TManualView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The keyboard's way to follow a link (reached with Tab) or an entry
        // of the table of contents (the caret on its line).
        const QTextCursor caret = textCursor();
        QTextCursor probe(document());
        // A cursor's charFormat describes the character before it, so the probe steps one past the
        // selection's start: for a link selected from 10 to 15 it stands at 11 and reads character
        // 10.
        probe.setPosition(caret.hasSelection() ? caret.selectionStart() + 1 : caret.position());
        const QTextCharFormat format = probe.charFormat();
        if (caret.hasSelection() && format.isAnchor()) {
            m_form.Manual_redLinkClick(format.anchorHref().left(MAX_LINK_TEXT), Qt::LeftButton);
            return;
        }
        const QString entry = m_form.TocEntryAtCaret();
        if (!entry.isEmpty()) {
            m_form.JumpToEntry(entry);
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

QString Tfrm_Manual::TocEntryAtCaret()
{
    FindContents();
    if (FTocFirst < 0)
        return {};
    const QTextCursor caret = Manual_red->textCursor();
    // cursorRect is in viewport pixels, the same coordinates TocEntryAt takes from the mouse, and
    // the row's middle keeps the point clear of the neighbouring lines.
    const QRect row = Manual_red->cursorRect(caret);
    return TocEntryAt(row.left(), row.center().y());
}

void Tfrm_Manual::Manual_redMouseDown(Qt::MouseButton Button, std::int32_t X, std::int32_t Y)
{
    if (Button == Qt::LeftButton)
        FDownPt = QPoint(X, Y);
}

void Tfrm_Manual::Manual_redMouseMove(std::int32_t X, std::int32_t Y)
{
    if (!TocEntryAt(X, Y).isEmpty())
        Manual_red->viewport()->setCursor(Qt::PointingHandCursor);
    else if (!Manual_red->anchorAt(QPoint(X, Y)).isEmpty())
        Manual_red->viewport()->setCursor(Qt::PointingHandCursor);
    else
        Manual_red->viewport()->setCursor(Qt::IBeamCursor);
}

void Tfrm_Manual::Manual_redMouseUp(Qt::MouseButton Button, std::int32_t X, std::int32_t Y)
{
    if (Button != Qt::LeftButton)
        return;
    // Up to and including 4 pixels each way is a click: pressed at (100, 50), a release at (104,
    // 46) counts, one at (105, 50) does not.
    if (std::abs(X - FDownPt.x()) > CLICK_SLOP_PX || std::abs(Y - FDownPt.y()) > CLICK_SLOP_PX)
        return; // a drag, such as a selection
    // mouseReleaseEvent has already reported the link by now. If that click jumped, the text has
    // scrolled under the pointer, and the same point could hit a different entry and jump a second
    // time.
    if (ombrel::TickCount() < FLinkJumpAt + LINK_JUMP_GRACE_MS)
        return;
    JumpToEntry(TocEntryAt(X, Y));
}

void Tfrm_Manual::Manual_redLinkClick(const QString& LinkText, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton)
        return;
    QString raw;
    raw.reserve(LinkText.size());
    // Control characters and code units from 0xFFF0 up, such as the object replacement character,
    // are dropped so that they reach neither the shell nor the heading search.
    for (const QChar c : LinkText)
        if (c.unicode() >= 32 && c.unicode() < 0xFFF0)
            raw += c;
    QString target;
    QString shown = TrimSpaces(raw);
    // From "abc" 3. Setup comes the target abc and the shown text 3. Setup; with no closing quote
    // the target stays empty and the shown text is what follows the opening one.
    const qsizetype open = raw.indexOf(u'"');
    if (open >= 0) {
        const qsizetype close = raw.indexOf(u'"', open + 1);
        if (close >= 0) {
            target = raw.mid(open + 1, close - open - 1);
            shown = TrimSpaces(QStringView(raw).sliced(close + 1));
        } else {
            shown = TrimSpaces(QStringView(raw).sliced(open + 1));
        }
    }
    if (target.isEmpty())
        target = shown;
    const bool www = StartsWith(target, QLatin1String("www."));
    if (StartsWith(target, QLatin1String("http")) || www ||
        StartsWith(target, QLatin1String("mailto:"))) {
        if (www)
            target.prepend(QStringLiteral("https://"));
        ombrel::CurrentShell().open(target);
        return;
    }
    // Whatever is not a web or mail link is tried as a heading. EntryFromText returns nothing
    // unless the text begins with a digit, JumpToEntry refuses an empty entry, and the time is
    // noted only after a real jump, so a dead link does not hold back the release that follows.
    if (JumpToEntry(EntryFromText(shown)))
        FLinkJumpAt = ombrel::TickCount();
}

void Tfrm_Manual::Print_btnClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    if (!ombrel::CurrentDialogs().printSetup(this, printer))
        return;
    printer.setDocName(windowTitle());
    ombrel::PrintDocument(*Manual_red->document(), printer);
}

void Tfrm_Manual::Close_btnClick()
{
    close();
}

void Tfrm_Manual::closeEvent(QCloseEvent* event)
{
    // Every way of closing destroys the window (WA_DeleteOnClose), so the
    // next request for the document opens a fresh one.
    event->accept();
}

bool TManualView::focusNextPrevChild(bool next)
{
    // True keeps the focus in the text; once no link is left in that direction, the base class
    // moves it on.
    return selectNextLink(next) || QTextEdit::focusNextPrevChild(next);
}

bool TManualView::selectNextLink(bool next)
{
    // The links in document order; neighbouring fragments of one link merge.
    std::vector<std::pair<int, int>> links;
    QString lastHref;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const int start = fragment.position();
            const int end = start + fragment.length();
            // A link whose format changes midway comes as fragments such as 10 to 14 and 14 to 20
            // with one href and becomes the single entry 10 to 20. Paragraph ends leave a gap, so
            // a link running over one stays two entries.
            if (!format.isAnchor()) {
                lastHref.clear();
            } else if (!links.empty() && links.back().second == start &&
                       format.anchorHref() == lastHref) {
                links.back().second = end;
            } else {
                links.emplace_back(start, end);
                lastHref = format.anchorHref();
            }
        }
    }
    const QTextCursor caret = textCursor();
    const int from = caret.hasSelection() ? caret.selectionStart() : caret.position();
    const std::pair<int, int>* chosen = nullptr;
    // Forward stops at the first link starting after the caret; backward runs on and keeps the
    // last one starting before it. With links at 10, 40 and 70 and the one at 40 selected, Tab
    // picks 70 and Shift+Tab 10.
    for (const auto& link : links) {
        if (next && link.first > from) {
            chosen = &link;
            break;
        }
        if (!next && link.first < from)
            chosen = &link;
    }
    if (!chosen)
        return false;
    QTextCursor selection(document());
    // Anchor at the link's start, caret at its end: selectionStart then names this link for the
    // next Tab, and keyPressEvent can find its address.
    selection.setPosition(chosen->first);
    selection.setPosition(chosen->second, QTextCursor::KeepAnchor);
    setTextCursor(selection);
    ensureCursorVisible();
    return true;
}
