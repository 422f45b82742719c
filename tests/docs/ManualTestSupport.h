#pragma once
// Shared pieces of the document viewer's tests: documents written into a
// temporary folder, a shell that records what it is asked to open, a
// Dialogs stand-in whose print dialog prints to a PDF file or is cancelled,
// and the geometry of a line of text in the viewer.

#include "Dialogs.h"
#include "Manual_U.h"
#include "Shell.h"

#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace manualtest {

class RecordingShell final : public ombrel::Shell
{
public:
    RecordingShell() : m_scope(*this) {}
    void open(const QString& target) override { opened << target; }
    QStringList opened;

private:
    ombrel::ScopedShell m_scope;
};

// Answers the print dialog; a confirmed dialog sends the job to pdfPath.
class PrintDialogs final : public ombrel::Dialogs
{
public:
    explicit PrintDialogs(bool confirm, QString pdfPath)
        : m_confirm(confirm), m_pdfPath(std::move(pdfPath)), m_scope(*this)
    {}
    void plain(const QString& text) override { unexpected(text); }
    void warning(const QString& text) override { unexpected(text); }
    void information(const QString& text) override { unexpected(text); }
    bool confirm(const QString& text) override { return unexpected(text), false; }
    std::optional<QString> inputQuery(const QString&, const QString& prompt,
                                      const QString&) override
    {
        unexpected(prompt);
        return std::nullopt;
    }
    std::optional<QString> openFile(QWidget*, const ombrel::OpenFileRequest& request) override
    {
        unexpected(request.title);
        return std::nullopt;
    }
    bool printSetup(QWidget*, QPrinter& printer) override;

    int dialogsShown = 0;
    QString jobTitle;

private:
    static void unexpected(const QString& text)
    {
        ADD_FAILURE() << "unexpected box: " << text.toStdString();
    }
    bool m_confirm;
    QString m_pdfPath;
    ombrel::ScopedDialogs m_scope;
};

// Owns every viewer window a test opens and closes them all at its end.
class ViewerFixture : public ::testing::Test
{
protected:
    ~ViewerFixture() override;

    // Writes bytes into the test's folder; returns the full path.
    QString write(const QString& name, const QByteArray& bytes);
    // The viewer windows now open.
    static QList<Tfrm_Manual*> viewers();
    // Opens path as ATitle and returns its viewer, shown and laid out.
    Tfrm_Manual* open(const QString& path, const QString& title = QStringLiteral("Manual"));
    // The viewport point in the middle height of a line, x pixels in.
    static QPoint pointOnLine(Tfrm_Manual& viewer, int line, int x = 20);
    // The index of the first line whose text contains needle (-1 if none).
    static int lineContaining(Tfrm_Manual& viewer, const QString& needle, int from = 0);
    static void deletePending();

    QTemporaryDir folder;
};

// A document with a table of contents: entries 1. and 2., a line that is no
// entry, enough text between the sections to scroll, and links.
QByteArray ContentsDocument();

} // namespace manualtest
