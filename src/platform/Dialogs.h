#pragma once
// Every message box, confirmation, input box, file-open, folder and print
// dialog of
// the program goes through this one interface, so that tests can record each
// box by kind and exact text and answer it from a script. Message texts use
// single carriage returns as line breaks; the on-screen implementation turns
// them into line breaks for display.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;
class QWidget;

namespace ombrel {

enum class BoxKind
{
    Plain,        // application title as caption, OK
    Warning,      // OK
    Information,  // OK
    Confirmation, // Yes / No
    Input,        // text input box, OK / Cancel
    OpenFile,     // file-open dialog
    Print,        // print setup dialog
    SaveFile,     // file-save dialog
    ChooseFolder, // folder picker
};

struct OpenFileRequest
{
    QString title;
    QString filter; // "Name (*.ext)|*.ext|All files (*.*)|*.*"
    QString defaultSuffix;
    QString initialFolder;
};

struct SaveFileRequest
{
    QString title;
    QString filter; // as OpenFileRequest's; each choice's first pattern gives its suffix
    QString defaultSuffix;
    QString initialFolder;
    QString suggestedName; // the file name the dialog proposes
};

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual void plain(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    virtual void information(const QString& text) = 0;
    // True for Yes.
    virtual bool confirm(const QString& text) = 0;
    // The edited text on OK, nothing on Cancel.
    virtual std::optional<QString> inputQuery(const QString& title, const QString& prompt,
                                              const QString& text) = 0;
    // The chosen existing file, nothing on Cancel.
    virtual std::optional<QString> openFile(QWidget* parent, const OpenFileRequest& request) = 0;
    // Shows the print dialog for printer; true when the user confirmed.
    virtual bool printSetup(QWidget* parent, QPrinter& printer) = 0;
    // The path to write to (an existing file only after the user agreed to
    // replace it), nothing on Cancel. Dialogs that never save answer Cancel.
    virtual std::optional<QString> saveFile(QWidget* parent, const SaveFileRequest& request)
    {
        (void)parent;
        (void)request;
        return std::nullopt;
    }
    // The chosen folder (it exists), nothing on Cancel; the picker starts
    // in start, or where the platform likes when that is empty or missing.
    // Dialogs that never pick answer Cancel.
    virtual std::optional<QString> chooseFolder(QWidget* parent, const QString& caption,
                                                const QString& start)
    {
        (void)parent;
        (void)caption;
        (void)start;
        return std::nullopt;
    }
};

// The boxes the user sees: modal, centred on the screen.
class QtDialogs final : public Dialogs
{
public:
    void plain(const QString& text) override;
    void warning(const QString& text) override;
    void information(const QString& text) override;
    bool confirm(const QString& text) override;
    std::optional<QString> inputQuery(const QString& title, const QString& prompt,
                                      const QString& text) override;
    std::optional<QString> openFile(QWidget* parent, const OpenFileRequest& request) override;
    bool printSetup(QWidget* parent, QPrinter& printer) override;
    std::optional<QString> saveFile(QWidget* parent, const SaveFileRequest& request) override;
    std::optional<QString> chooseFolder(QWidget* parent, const QString& caption,
                                        const QString& start) override;
};

// The dialogs in use: the on-screen ones unless a ScopedDialogs is alive.
Dialogs& CurrentDialogs();

class ScopedDialogs
{
public:
    explicit ScopedDialogs(Dialogs& dialogs);
    ~ScopedDialogs();
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

private:
    Dialogs* m_previous;
};

// The application title that plain boxes carry: the executable's file name
// up to its first ".", every letter after the first in lower case.
QString ApplicationTitle(const QString& executableFileName);
QString ApplicationTitle();

// The folder of the running executable, without a trailing separator.
QString ExecutableFolder();
// The same folder as the system's own bytes (QFile::encodeName's form): the
// one to open files by, as a name that is no valid text survives only here.
QByteArray ExecutableFolderName();

} // namespace ombrel
