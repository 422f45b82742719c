#pragma once
// A Dialogs implementation for tests: records every box (kind and exact
// text) and answers from a script. A box that the script does not expect
// fails the running test, so no message can slip by unasserted.

#include "Dialogs.h"

#include <QPrinter>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ombrel::test {

struct RecordedBox
{
    BoxKind kind;
    QString text;  // message text, or the prompt/title for input and file boxes
    QString title; // input box title
};

class ScriptedDialogs final : public Dialogs
{
public:
    // Answers, consumed in order by the boxes that need one.
    struct Answer
    {
        BoxKind kind;
        bool yes = true;             // confirmation: Yes; input/open/print: OK
        std::optional<QString> text; // input box text, or chosen file
        // Print dialog: the choices the user makes on the printer (output
        // format, file, orientation) before OK.
        std::function<void(QPrinter&)> setupPrinter;
    };

    ScriptedDialogs() : m_scope(*this) {}
    ~ScriptedDialogs() override;

    // A box of this kind may be shown (plain, warning, information need no
    // answer but must be expected).
    void expect(BoxKind kind, bool yes = true, std::optional<QString> text = std::nullopt);
    void expectConfirm(bool yes) { expect(BoxKind::Confirmation, yes); }
    void expectInput(std::optional<QString> textOrCancel)
    {
        expectTextOrCancel(BoxKind::Input, std::move(textOrCancel));
    }
    // A file-open dialog answered with path, or cancelled without one.
    void expectOpenFile(std::optional<QString> pathOrCancel)
    {
        expectTextOrCancel(BoxKind::OpenFile, std::move(pathOrCancel));
    }
    // A print dialog confirmed after setupPrinter has made its choices.
    void expectPrint(std::function<void(QPrinter&)> setupPrinter);

    // A file-save dialog answered with path, or cancelled without one.
    void expectSaveFile(std::optional<QString> pathOrCancel)
    {
        expectTextOrCancel(BoxKind::SaveFile, std::move(pathOrCancel));
    }
    const std::vector<SaveFileRequest>& saveFileRequests() const { return m_saveRequests; }

    // A folder picker answered with folder, or cancelled without one.
    void expectChooseFolder(std::optional<QString> folderOrCancel)
    {
        expectTextOrCancel(BoxKind::ChooseFolder, std::move(folderOrCancel));
    }
    // The folder each picker started in, in order.
    const std::vector<QString>& chooseFolderStarts() const { return m_folderStarts; }

    // Every file-open dialog asked for, in order.
    const std::vector<OpenFileRequest>& openFileRequests() const { return m_openRequests; }

    const std::vector<RecordedBox>& boxes() const { return m_boxes; }
    void clear() { m_boxes.clear(); }
    bool allAnswered() const { return m_script.empty(); }

    void plain(const QString& text) override { record(BoxKind::Plain, text); }
    void warning(const QString& text) override { record(BoxKind::Warning, text); }
    void information(const QString& text) override { record(BoxKind::Information, text); }
    bool confirm(const QString& text) override { return record(BoxKind::Confirmation, text).yes; }
    std::optional<QString> inputQuery(const QString& title, const QString& prompt,
                                      const QString& text) override;
    std::optional<QString> openFile(QWidget* parent, const OpenFileRequest& request) override;
    bool printSetup(QWidget* parent, QPrinter& printer) override;
    std::optional<QString> saveFile(QWidget* parent, const SaveFileRequest& request) override;
    std::optional<QString> chooseFolder(QWidget* parent, const QString& caption,
                                        const QString& start) override;

private:
    Answer record(BoxKind kind, const QString& text, const QString& title = {});
    // An answer with a text when there is one (OK), else a cancel.
    void expectTextOrCancel(BoxKind kind, std::optional<QString> textOrCancel);
    // The text of the answer to a box of this kind, none when cancelled.
    std::optional<QString> chosenText(BoxKind kind, const QString& text);

    ScopedDialogs m_scope;
    std::deque<Answer> m_script;
    std::vector<RecordedBox> m_boxes;
    std::vector<OpenFileRequest> m_openRequests;
    std::vector<SaveFileRequest> m_saveRequests;
    std::vector<QString> m_folderStarts;
};

} // namespace ombrel::test
