/*
 * Writes test documents into a temporary folder, opens them in real viewer windows and measures
 * where a line of text lies in the viewport. No list of opened windows is kept: a viewer is found
 * by searching the application's top-level widgets, and the fixture's destructor deletes whatever
 * that search still finds. A window whose deletion Qt has deferred stays in that search until
 * deletePending has run.
 */
#include "ManualTestSupport.h"

#include "ManualLines.h"

#include <QCoreApplication>
#include <QFile>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace manualtest {

bool PrintDialogs::printSetup(QWidget*, QPrinter& printer)
{
    // Counted before the answer is chosen, so a cancelled dialog counts too.
    ++dialogsShown;
    jobTitle = printer.docName();
    if (m_confirm) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdfPath);
    }
    return m_confirm;
}

ViewerFixture::~ViewerFixture()
{
    // The loop runs over a list of its own, so deleting a window does not disturb it.
    for (Tfrm_Manual* viewer : viewers())
        delete viewer;
    deletePending();
}

QString ViewerFixture::write(const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    // ASSERT_TRUE cannot be used in a function that returns a value.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

QList<Tfrm_Manual*> ViewerFixture::viewers()
{
    QList<Tfrm_Manual*> found;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* viewer = dynamic_cast<Tfrm_Manual*>(window))
            found << viewer;
    return found;
}

Tfrm_Manual* ViewerFixture::open(const QString& path, const QString& title)
{
    Tfrm_Manual::ShowDocument(path, title);
    // The lookup compares whole strings, so path must be spelled just as the viewer keeps it.
    for (Tfrm_Manual* viewer : viewers()) {
        if (viewer->FileName() == path) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer));
            return viewer;
        }
    }
    ADD_FAILURE() << "no viewer for " << path.toStdString();
    return nullptr;
}

QPoint ViewerFixture::pointOnLine(Tfrm_Manual& viewer, int line, int x)
{
    const ombrel::ManualLines lines(*viewer.Manual_red->document());
    const QTextBlock block = viewer.Manual_red->document()->findBlock(lines.lineStart(line));
    // The layout counts from the start of its block: position 120 in a block that starts at 100 is
    // asked for as 20.
    const QTextLine row =
        block.layout()->lineForTextPosition(lines.lineStart(line) - block.position());
    const qreal y = lines.lineTop(line) + row.height() / 2;
    // From document to viewport: a line top of 500, a row 16 high and a scroll value of 400 give y
    // = 108. A line scrolled out of view gives a point outside the viewport.
    return QPoint(x, qRound(y) - viewer.Manual_red->verticalScrollBar()->value());
}

int ViewerFixture::lineContaining(Tfrm_Manual& viewer, const QString& needle, int from)
{
    for (int line = from; line < viewer.LineCount(); ++line)
        if (viewer.LineText(line).contains(needle))
            return line;
    return -1;
}

void ViewerFixture::deletePending()
{
    // A null receiver means every object. Deferred deletions otherwise wait for an event loop,
    // which a test body does not return to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QByteArray ContentsDocument()
{
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
                     "Ombrel test document\\par "
                     "TABLE OF CONTENTS\\par "
                     "1. Introduction\\par "
                     "2. Settings\\par "
                     "Appendix\\par "
                     "\\par "
                     "1. INTRODUCTION\\par ";
    for (int i = 0; i < 60; ++i)
        rtf += "Filler line " + QByteArray::number(i) + " of the introduction.\\par ";
    // Four backslashes here are two in the RTF, which is one escaped backslash in the link's
    // instruction.
    rtf += "2. SETTINGS\\par "
           "Where settings live. Back to "
           "{\\field{\\*\\fldinst HYPERLINK \\\\l \"1. Introduction\"}{\\fldrslt 1. Introduction}}"
           " or on to "
           "{\\field{\\*\\fldinst HYPERLINK \\\\l \"2. Settings\"}{\\fldrslt 2. Settings}}"
           ".\\par "
           "Web: {\\field{\\*\\fldinst HYPERLINK \"www.example.org\"}{\\fldrslt the site}}\\par ";
    for (int i = 0; i < 60; ++i)
        rtf += "Filler line " + QByteArray::number(i) + " of the settings.\\par ";
    rtf += "}";
    return rtf;
}

} // namespace manualtest
