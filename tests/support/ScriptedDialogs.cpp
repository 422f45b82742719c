/*
 * Plays the user in tests: answers queued by the expect methods wait in one queue, and each box
 * the program shows is written to the list of boxes and then takes the answer at the front. The
 * kinds must match in order; a box that meets an empty queue or another kind fails the test and is
 * answered as a cancel, and the queue stays as it was. File and folder dialogs also keep what they
 * were asked with. The destructor fails the test for answers left over.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace ombrel::test {

namespace {
const char* kindName(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Plain:
        return "plain";
    case BoxKind::Warning:
        return "warning";
    case BoxKind::Information:
        return "information";
    case BoxKind::Confirmation:
        return "confirmation";
    case BoxKind::Input:
        return "input";
    case BoxKind::OpenFile:
        return "open file";
    case BoxKind::Print:
        return "print";
    case BoxKind::SaveFile:
        return "save file";
    case BoxKind::ChooseFolder:
        return "choose folder";
    }
    // Reached only by a value outside the cases; with no default label, the compiler can still
    // warn about an enumerator left out.
    return "?";
}
} // namespace

ScriptedDialogs::~ScriptedDialogs()
{
    // The streamed text is built only when the check fails, so front() is not reached on an empty
    // queue.
    EXPECT_TRUE(m_script.empty()) << m_script.size() << " expected box(es) never shown, first: "
                                  << kindName(m_script.front().kind);
}

void ScriptedDialogs::expect(BoxKind kind, bool yes, std::optional<QString> text)
{
    m_script.push_back(Answer{kind, yes, std::move(text)});
}

void ScriptedDialogs::expectTextOrCancel(BoxKind kind, std::optional<QString> textOrCancel)
{
    const bool ok = textOrCancel.has_value();
    m_script.push_back(Answer{kind, ok, std::move(textOrCancel)});
}

std::optional<QString> ScriptedDialogs::chosenText(BoxKind kind, const QString& text)
{
    Answer answer = record(kind, text);
    if (!answer.yes)
        return std::nullopt;
    // An OK queued without a text also comes back as none, which the caller sees as a cancel.
    return answer.text;
}

ScriptedDialogs::Answer ScriptedDialogs::record(BoxKind kind, const QString& text,
                                                const QString& title)
{
    m_boxes.push_back(RecordedBox{kind, text, title});
    if (m_script.empty() || m_script.front().kind != kind) {
        ADD_FAILURE() << "unexpected " << kindName(kind) << " box: " << text.toStdString();
        return Answer{kind, false, std::nullopt};
    }
    Answer answer = m_script.front();
    m_script.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::inputQuery(const QString& title, const QString& prompt,
                                                   const QString& text)
{
    m_boxes.push_back(RecordedBox{BoxKind::Input, prompt, title});
    if (m_script.empty() || m_script.front().kind != BoxKind::Input) {
        ADD_FAILURE() << "unexpected input box: " << title.toStdString() << " / "
                      << text.toStdString();
        return std::nullopt;
    }
    Answer answer = m_script.front();
    m_script.pop_front();
    if (!answer.yes)
        return std::nullopt;
    // An OK queued by expect() without a text keeps the text the box offered.
    return answer.text.value_or(text);
}

void ScriptedDialogs::expectPrint(std::function<void(QPrinter&)> setupPrinter)
{
    m_script.push_back(Answer{BoxKind::Print, true, std::nullopt, std::move(setupPrinter)});
}

std::optional<QString> ScriptedDialogs::openFile(QWidget*, const OpenFileRequest& request)
{
    m_openRequests.push_back(request);
    return chosenText(BoxKind::OpenFile, request.title);
}

std::optional<QString> ScriptedDialogs::saveFile(QWidget*, const SaveFileRequest& request)
{
    m_saveRequests.push_back(request);
    return chosenText(BoxKind::SaveFile, request.title);
}

std::optional<QString> ScriptedDialogs::chooseFolder(QWidget*, const QString& caption,
                                                     const QString& start)
{
    m_folderStarts.push_back(start);
    return chosenText(BoxKind::ChooseFolder, caption);
}

bool ScriptedDialogs::printSetup(QWidget*, QPrinter& printer)
{
    Answer answer = record(BoxKind::Print, QStringLiteral("print"));
    // A print answer queued by expect() has no setup function, and calling an empty std::function
    // would throw.
    if (answer.yes && answer.setupPrinter)
        answer.setupPrinter(printer);
    return answer.yes;
}

} // namespace ombrel::test
