#pragma once
// Tfrm_Manual: the document viewer, one modeless window per help document.
// It shows an RTF or plain-text file, turns the document's table of
// contents into entries that scroll to their headings, hands web and mail
// links to the desktop shell, and prints the document. The table of
// contents is worked out from an index of the current line layout, made
// again whenever the layout changes, so it follows the window's width while
// a hover costs a lookup, not a walk over the document.

#include <QPoint>
#include <QString>
#include <QTextEdit>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <stdexcept>

class QFrame;
class QPushButton;
class Tfrm_Manual;

namespace ombrel {
class ManualLines;
}

// A document that cannot be read; the message is the one the user sees.
class DocumentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The rich-text view: a read-only QTextEdit that passes its mouse and link
// events on to the viewer's handlers after its own handling.
class TManualView final : public QTextEdit
{
public:
    TManualView(Tfrm_Manual& form, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab walk the document's links first, then leave the view.
    bool focusNextPrevChild(bool next) override;

private:
    bool selectNextLink(bool next);
    Tfrm_Manual& m_form;
};

class Tfrm_Manual : public QWidget
{
public:
    explicit Tfrm_Manual(QWidget* parent = nullptr);
    ~Tfrm_Manual() override;

    // Shows the document in its own window: the window already showing it
    // comes forward, otherwise a new one opens. A missing file gets the
    // warning box; a file that cannot be read throws DocumentError.
    static void ShowDocument(const QString& FileName, const QString& ATitle);

    void LoadDocument(const QString& FileName);
    void FindContents();
    std::int32_t LineAt(std::int32_t X, std::int32_t Y) const;
    static QString EntryFromText(const QString& S);
    QString TocEntryAt(std::int32_t X, std::int32_t Y);
    bool JumpToEntry(const QString& Entry);

    // Handlers; X and Y are the text view's client (viewport) pixels.
    void Manual_redMouseDown(Qt::MouseButton Button, std::int32_t X, std::int32_t Y);
    void Manual_redMouseMove(std::int32_t X, std::int32_t Y);
    void Manual_redMouseUp(Qt::MouseButton Button, std::int32_t X, std::int32_t Y);
    void Manual_redLinkClick(const QString& LinkText, Qt::MouseButton Button);
    void Print_btnClick();
    void Close_btnClick();

    // The text view's line services.
    std::int32_t LineCount() const;
    QString LineText(std::int32_t Line) const;
    std::int32_t FirstVisibleLine() const;
    // The index of the view's current layout.
    const ombrel::ManualLines& Lines() const;

    const QString& FileName() const { return FFileName; }
    std::int32_t TocFirst() const { return FTocFirst; }
    std::int32_t TocLast() const { return FTocLast; }
    bool IsPlainTextMode() const { return m_plainText; }

    TManualView* Manual_red = nullptr;
    QFrame* Buttons_pnl = nullptr;
    QPushButton* Print_btn = nullptr;
    QPushButton* Close_btn = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class TManualView;
    // The entry on the caret's line, for the keyboard's Enter.
    QString TocEntryAtCaret();

    QString FFileName;
    std::int32_t FTocFirst = -1;
    std::int32_t FTocLast = -1;
    QPoint FDownPt;
    std::uint64_t FLinkJumpAt = 0;
    bool m_plainText = false;

    // Made again on the first question after a load or a change of layout.
    mutable std::unique_ptr<ombrel::ManualLines> m_lines;
    mutable bool m_linesStale = true;
    mutable std::uint64_t m_linesMade = 0;
    // The index FTocFirst and FTocLast were found in (m_linesMade's count).
    std::uint64_t m_tocFoundIn = 0;
    // The contents heading's position, searched once per load: -2 not yet
    // searched, -1 none.
    int m_headingAt = -2;
};

// The longest link text a click reports.
inline constexpr int MAX_LINK_TEXT = 2048;
// A document file larger than this is not loaded.
inline constexpr qint64 MAX_DOCUMENT_BYTES = 16 * 1024 * 1024;
