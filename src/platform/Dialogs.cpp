/*
 * Shows the program's boxes with Qt widgets and works out the title they carry from the running
 * executable. Callers get them through CurrentDialogs, which returns the on-screen object unless a
 * ScopedDialogs has put another in g_override. Message boxes share runBox, the open and save
 * dialogs share qtFilter, and a cancelled input, file or folder dialog comes back as an empty
 * optional. The title and the executable's folder both start from ExecutablePathName and fall back
 * to Qt's own path when that yields nothing.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>

#include <climits>
#include <cstddef>
#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace ombrel {

namespace {

// Null selects the on-screen dialogs. The object is not owned, so it must outlive the
// ScopedDialogs that set it.
Dialogs* g_override = nullptr;

// Message texts break lines with single carriage returns; Qt's boxes want
// line feeds.
QString forDisplay(const QString& text)
{
    QString shown = text;
    // Pairs go first: replacing the lone returns before them would turn one "\r\n" into two line
    // feeds.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

void centreOnScreen(QWidget& box)
{
    // The box has not been shown yet, so it needs its final size before its centre can be used.
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // With a 1920x1040 area at 0,0 and a 400x200 box this is (959,519) - (199,99), a top left
        // corner of (760,420).
        box.move(area.center() - box.rect().center());
    }
}

int runBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, ApplicationTitle(), forDisplay(text), buttons);
    centreOnScreen(box);
    return box.exec();
}

// "Name (*.ext)|*.ext|All files (*.*)|*.*" -> Qt's ";;"-separated filters.
QString qtFilter(const QString& pipeFilter)
{
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    // Takes name and pattern in pairs; a last name without a pattern is dropped. "Captures
    // (*.cap;*.pcap)|*.cap;*.pcap" becomes "Captures (*.cap *.pcap)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        QString name = parts[i];
        const qsizetype paren = name.indexOf(u'(');
        if (paren >= 0)
            name = name.left(paren).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

void QtDialogs::plain(const QString& text)
{
    runBox(QMessageBox::NoIcon, text, QMessageBox::Ok);
}

void QtDialogs::warning(const QString& text)
{
    runBox(QMessageBox::Warning, text, QMessageBox::Ok);
}

void QtDialogs::information(const QString& text)
{
    runBox(QMessageBox::Information, text, QMessageBox::Ok);
}

bool QtDialogs::confirm(const QString& text)
{
    // Anything but Yes, including closing the box, counts as No.
    return runBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

std::optional<QString> QtDialogs::inputQuery(const QString& title, const QString& prompt,
                                             const QString& text)
{
    QInputDialog dialog;
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(text);
    // Wide enough to show a whole proposed capture file name. The dialog's
    // layout fixes its own size from its children, so the width goes on the
    // text box, not on the dialog.
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        const int textWidth = edit->fontMetrics().horizontalAdvance(text);
        // A text 100 pixels wide gets the minimum of 300, one of 500 gets 524, and one of 1000
        // stops at 860.
        edit->setMinimumWidth(qBound(300, textWidth + 24, 860));
    }
    centreOnScreen(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> QtDialogs::openFile(QWidget* parent, const OpenFileRequest& request)
{
    QFileDialog dialog(parent, request.title, request.initialFolder, qtFilter(request.filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setSizeGripEnabled(true);
    // The first filter is the one chosen when the dialog opens.
    const QStringList filters = dialog.nameFilters();
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.constFirst());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::saveFile(QWidget* parent, const SaveFileRequest& request)
{
    QString start = request.initialFolder;
    // A start path that ends in a file name makes the dialog open in its folder with that name
    // filled in.
    if (!request.suggestedName.isEmpty())
        start = QDir(request.initialFolder).filePath(request.suggestedName);
    QFileDialog dialog(parent, request.title, start, qtFilter(request.filter));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setSizeGripEnabled(true);
    const QStringList filters = dialog.nameFilters();
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.constFirst());
    // A name typed without a suffix takes the chosen filter's.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        // "Captures (*.cap *.pcap)" gives "cap": the text after the first "*." up to a space,
        // semicolon or bracket.
        const qsizetype star = f.indexOf(QStringLiteral("*."));
        if (star >= 0)
            dialog.setDefaultSuffix(
                f.mid(star + 2).section(QRegularExpression(QStringLiteral("[ ;)]")), 0, 0));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::chooseFolder(QWidget* parent, const QString& caption,
                                               const QString& start)
{
    const QString chosen =
        QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(chosen);
}

bool QtDialogs::printSetup(QWidget* parent, QPrinter& printer)
{
    // The dialog works on the caller's printer directly, so the settings the user confirms are
    // found there afterwards.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

Dialogs& CurrentDialogs()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static QtDialogs onScreen;
    return g_override ? *g_override : onScreen;
}

// Keeping the previous pointer lets scopes nest, provided that they end in the reverse order of
// their start.
ScopedDialogs::ScopedDialogs(Dialogs& dialogs) : m_previous(g_override)
{
    g_override = &dialogs;
}

ScopedDialogs::~ScopedDialogs()
{
    g_override = m_previous;
}

QString ApplicationTitle(const QString& executableFileName)
{
    QString name = QFileInfo(executableFileName).fileName();
    // Cuts at the first dot, not the last: "OMBREL.bin.1" becomes "Ombrel". A name that begins
    // with a dot yields an empty title.
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

namespace {

// The running executable's path as the system's own bytes, empty where the
// system does not tell. Qt decodes the path as UTF-8: in a folder whose
// name is not (a Latin-1 "caf\xE9") its path comes back empty, and files
// meant for the folder went to "/".
QByteArray ExecutablePathName()
{
#ifdef Q_OS_LINUX
    char link[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", link, sizeof link);
    // readlink adds no terminating NUL, hence the explicit length. A result that fills the buffer
    // may have been cut short, so it counts as unknown.
    if (n > 0 && static_cast<std::size_t>(n) < sizeof link)
        return QByteArray(link, static_cast<qsizetype>(n));
#endif
    return QByteArray();
}

} // namespace

QString ApplicationTitle()
{
    const QByteArray path = ExecutablePathName();
    return ApplicationTitle(path.isEmpty() ? QCoreApplication::applicationFilePath()
                                           : QFile::decodeName(path));
}

QByteArray ExecutableFolderName()
{
    const QByteArray path = ExecutablePathName();
    // "/opt/ombrel/ombrel" has its last slash at 11 and gives "/opt/ombrel". A slash at 0 means
    // the root folder, where cutting before it would leave nothing. An empty path gives -1 and
    // goes on to Qt's folder.
    const qsizetype slash = path.lastIndexOf('/');
    if (slash == 0)
        return QByteArrayLiteral("/");
    if (slash > 0)
        return path.left(slash);
    return QFile::encodeName(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

QString ExecutableFolder()
{
    return QDir::toNativeSeparators(QFile::decodeName(ExecutableFolderName()));
}

} // namespace ombrel
