/*
 * Builds the viewer window, loads one file into it and answers where its contents table and
 * headings lie. ShowDocument reuses a window with the same file name or fills a new one through
 * LoadDocument, which swaps the document in and marks the line index stale. Lines rebuilds that
 * index on demand, FindContents turns it into the table's line range, and TocEntryAt and
 * JumpToEntry work from that range. Both therefore call FindContents first, since a changed layout
 * renumbers the lines while character positions stay put.
 */
#include "Manual_U.h"
#include "AccessibleRole.h"
#include "ScreenFit.h"

#include "Dialogs.h"
#include "LongWords.h"
#include "ManualLines.h"
#include "RtfCodePages.h"
#include "RtfReader.h"
#include "Text.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using ombrel::TrimSpaces;

namespace {

const QString CONTENTS_HEADING = QStringLiteral("TABLE OF CONTENTS");

QFont ViewFont()
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

// Consolas where the font database has it as a fixed-pitch face, the
// desktop's own fixed-pitch face elsewhere. The database is asked, not the
// font matched for a name: a substitute for a missing family may be any
// face at all.
QFont PlainTextFont()
{
    const QString consolas = QStringLiteral("Consolas");
    QFont font =
        QFontDatabase::families().contains(consolas) && QFontDatabase::isFixedPitch(consolas)
            ? QFont(consolas)
            : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    return font;
}

void DeleteViewersAtQuit()
{
    // ShowDocument calls this for each window it opens; the flag keeps it to one connection.
    static bool connected = false;
    if (connected || !qApp)
        return;
    connected = true;
    // The viewers belong to the application rather than to any window; they
    // go when it quits.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (dynamic_cast<Tfrm_Manual*>(window))
                delete window;
    });
}

} // namespace

Tfrm_Manual::Tfrm_Manual(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    ombrel::SetAccessibleRole(this, QAccessible::Window);
    setWindowTitle(QStringLiteral("Ombrel - Manual"));
    setFont(ViewFont());
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Base));
    setPalette(windowPalette);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* textArea = new QVBoxLayout;
    textArea->setContentsMargins(12, 8, 4, 3);
    Manual_red = new TManualView(*this, this);
    Manual_red->setObjectName(QStringLiteral("Manual_red"));
    Manual_red->setAccessibleName(QStringLiteral("Document"));
    textArea->addWidget(Manual_red);
    column->addLayout(textArea, 1);

    Buttons_pnl = new QFrame(this);
    Buttons_pnl->setFixedHeight(44);
    Buttons_pnl->setFrameShape(QFrame::NoFrame);
    Buttons_pnl->setAutoFillBackground(true);
    QPalette panelPalette = Buttons_pnl->palette();
    panelPalette.setColor(QPalette::Window, panelPalette.color(QPalette::Button));
    Buttons_pnl->setPalette(panelPalette);
    auto* buttons = new QHBoxLayout(Buttons_pnl);
    buttons->setContentsMargins(12, 8, 12, 8);
    Print_btn = new QPushButton(QStringLiteral("&Print..."), Buttons_pnl);
    Close_btn = new QPushButton(QStringLiteral("Close"), Buttons_pnl);
    for (QPushButton* button : {Print_btn, Close_btn}) {
        button->setFixedSize(90, 28);
        button->setAutoDefault(false);
    }
    buttons->addWidget(Print_btn);
    buttons->addStretch(1);
    buttons->addWidget(Close_btn);
    column->addWidget(Buttons_pnl);

    setTabOrder(Manual_red, Print_btn);
    setTabOrder(Print_btn, Close_btn);
    connect(Print_btn, &QPushButton::clicked, this, &Tfrm_Manual::Print_btnClick);
    connect(Close_btn, &QPushButton::clicked, this, &Tfrm_Manual::Close_btnClick);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, Close_btn, &QPushButton::click);

    resize(884, 721);
    // The text view takes its width now, so that a document loaded before the
    // first show is laid out as it will be seen.
    column->activate();
    Manual_red->setFocus();
}

// Defined here, where ManualLines is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
Tfrm_Manual::~Tfrm_Manual() = default;

const ombrel::ManualLines& Tfrm_Manual::Lines() const
{
    // Callers get a reference into m_lines, which lasts only until the next rebuild, so ask again
    // after anything that may change the layout. The count in m_linesMade tells FindContents when
    // its range belongs to an older index.
    if (m_linesStale || !m_lines) {
        m_lines = std::make_unique<ombrel::ManualLines>(*Manual_red->document());
        // Finishing the layout for the index may itself have reported it.
        m_linesStale = false;
        ++m_linesMade;
    }
    return *m_lines;
}

void Tfrm_Manual::ShowDocument(const QString& FileName, const QString& ATitle)
{
    if (!QFileInfo::exists(FileName)) {
        ombrel::CurrentDialogs().warning(QStringLiteral("The ") + ATitle +
                                         QStringLiteral(" was not found:\r\n") + FileName);
        return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* viewer = dynamic_cast<Tfrm_Manual*>(window);
        if (!viewer || viewer->FFileName.compare(FileName, Qt::CaseInsensitive) != 0)
            continue;
        // show alone would leave a minimized window minimized.
        if (viewer->isMinimized())
            viewer->showNormal();
        viewer->show();
        viewer->raise();
        viewer->activateWindow();
        return;
    }
    auto viewer = std::make_unique<Tfrm_Manual>();
    viewer->setWindowTitle(QStringLiteral("Ombrel - ") + ATitle);
    viewer->LoadDocument(FileName); // a failure drops the new window
    // Centred, and no larger than the screen's work area.
    auto* placer = new ombrel::WindowPlacer(viewer.get());
    placer->setLayoutMinimum(viewer->minimumSizeHint());
    placer->place();
    DeleteViewersAtQuit();
    // Ownership passes from the unique_ptr to the window itself: closing deletes it, and quitting
    // deletes those still open.
    viewer.release()->show();
}

void Tfrm_Manual::LoadDocument(const QString& FileName)
{
    FFileName = FileName;
    // Only a txt suffix selects plain-text mode. Another file without RTF content is also shown as
    // text, but in the view font and with the search for a contents table left on.
    m_plainText =
        QFileInfo(FileName).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentError(QStringLiteral("Cannot open file \"%1\". %2")
                                .arg(FileName, file.errorString())
                                .toStdString());
    // Asking for one byte over the limit tells a file of exactly 16777216 bytes, which passes,
    // from a longer one, without reading the rest of it.
    const QByteArray data = file.read(MAX_DOCUMENT_BYTES + 1);
    if (data.size() > MAX_DOCUMENT_BYTES)
        throw DocumentError("Failed to Load Stream");

    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(m_plainText ? PlainTextFont() : ViewFont());
    const ombrel::RtfResult rtf =
        m_plainText ? ombrel::RtfResult::NotRtf : ombrel::ReadRtfDocument(data, *document);
    // A document is shown whole or not at all.
    if (rtf == ombrel::RtfResult::TooLong)
        throw DocumentError("Failed to Load Stream");
    if (rtf == ombrel::RtfResult::NotRtf) {
        QString text;
        if (!ombrel::rtf::DecodePlainText(data, text))
            throw DocumentError("Failed to Load Stream");
        text = ombrel::LongWordBreaker().feed(text);
        const ombrel::RtfLimits limits;
        // Checked after the breaker, so the limits hold for the text as it will be set. Line feeds
        // are one fewer than paragraphs: with a limit of 100, 99 pass and 100 are refused.
        if (text.size() > limits.maxCharacters || text.count(u'\n') >= limits.maxParagraphs)
            throw DocumentError("Failed to Load Stream");
        document->setPlainText(text);
    }
    // The view deletes a document it owns itself when it is replaced.
    const QPointer<QTextDocument> previous = Manual_red->document();
    Manual_red->setAcceptRichText(!m_plainText);
    Manual_red->setFont(document->defaultFont());
    document->setParent(Manual_red);
    // The index holds a reference to the old document and must go before that is replaced and
    // deleted.
    m_lines.reset();
    m_linesStale = true;
    m_headingAt = -2;
    Manual_red->setDocument(document.release());
    // The QPointer is null if setDocument already deleted the old document. One from an earlier
    // load is a child of the view and is deleted here, or it would stay until the view goes.
    if (previous && previous->parent() == Manual_red)
        delete previous;
    // Any new layout (another width, a font) makes the line index stale;
    // the index is made again when it is next asked.
    connect(Manual_red->document()->documentLayout(), &QAbstractTextDocumentLayout::update, this,
            [this] { m_linesStale = true; });

    QTextCursor start(Manual_red->document());
    start.movePosition(QTextCursor::Start);
    Manual_red->setTextCursor(start);
    Manual_red->verticalScrollBar()->setValue(0);
    FindContents();
}

void Tfrm_Manual::FindContents()
{
    // Asked first because it may rebuild the index and raise m_linesMade. That count is at least 1
    // afterwards, so the first call does not match the initial 0 of m_tocFoundIn.
    const ombrel::ManualLines& lines = Lines();
    // The table's lines change only with the layout.
    if (m_tocFoundIn == m_linesMade)
        return;
    m_tocFoundIn = m_linesMade;
    FTocFirst = -1;
    FTocLast = -1;
    if (m_plainText)
        return;
    // A new width moves lines but not characters, so the position found once serves until the next
    // load.
    if (m_headingAt == -2) {
        const QTextCursor found =
            Manual_red->document()->find(CONTENTS_HEADING, 0, QTextDocument::FindCaseSensitively);
        m_headingAt = found.isNull() ? -1 : found.selectionStart();
    }
    if (m_headingAt < 0)
        return;
    FTocFirst = lines.lineOfPosition(m_headingAt) + 1;
    std::int32_t line = FTocFirst;
    const std::int32_t count = lines.count();
    while (line < count && !TrimSpaces(lines.text(line)).isEmpty())
        ++line;
    FTocLast = line - 1;
}

std::int32_t Tfrm_Manual::LineAt(std::int32_t X, std::int32_t Y) const
{
    (void)X; // the whole width of a line's row belongs to that line
    // The scroll bar counts pixels: a point at 40 in a view scrolled by 300 is at 340 in the
    // document.
    const qreal documentY = Y + Manual_red->verticalScrollBar()->value();
    return Lines().lineAtY(documentY);
}

QString Tfrm_Manual::EntryFromText(const QString& S)
{
    QString text = TrimSpaces(S);
    // Whatever stands before the last quote, such as a quoted link target, is cut off: "abc" 3.
    // Setup gives 3. Setup, while Setup alone gives nothing for want of a leading digit.
    const qsizetype quote = text.lastIndexOf(u'"');
    if (quote >= 0)
        text = TrimSpaces(QStringView(text).sliced(quote + 1));
    if (text.isEmpty() || text.front() < u'0' || text.front() > u'9')
        return {};
    return text;
}

QString Tfrm_Manual::TocEntryAt(std::int32_t X, std::int32_t Y)
{
    FindContents();
    if (FTocFirst < 0)
        return {};
    const std::int32_t line = LineAt(X, Y);
    if (line < FTocFirst || line > FTocLast)
        return {};
    return EntryFromText(LineText(line));
}

bool Tfrm_Manual::JumpToEntry(const QString& Entry)
{
    if (Entry.isEmpty())
        return false;
    FindContents();
    if (FTocFirst < 0)
        return false;
    const ombrel::ManualLines& lines = Lines();
    // A table that runs to the last line leaves nothing below it to find.
    const int start = lines.lineStart(FTocLast + 1);
    if (start < 0)
        return false;
    // Starting below the table keeps the search from finding the entry's own line in it. Case is
    // ignored.
    const QTextCursor found = Manual_red->document()->find(Entry, start);
    if (found.isNull())
        return false;
    QTextCursor caret(Manual_red->document());
    caret.setPosition(found.selectionStart());
    Manual_red->setTextCursor(caret);
    const int target = lines.lineOfPosition(found.selectionStart());
    // Rounded up so that no sliver of the line above stays in view: a top of 120.4 scrolls to 121.
    // The scroll bar caps the value, so a heading near the end may stay below the top edge.
    Manual_red->verticalScrollBar()->setValue(static_cast<int>(std::ceil(lines.lineTop(target))));
    return true;
}

std::int32_t Tfrm_Manual::LineCount() const
{
    return Lines().count();
}

QString Tfrm_Manual::LineText(std::int32_t Line) const
{
    return Lines().text(Line);
}

std::int32_t Tfrm_Manual::FirstVisibleLine() const
{
    return LineAt(0, 0);
}
