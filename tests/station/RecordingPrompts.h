#pragma once
// StationPrompts for tests: records every prompt (its kind and exact text)
// and answers from a script, in order. A prompt the script did not expect
// fails the running test, so no message can slip by unasserted.

#include "StationPrompts.h"

#include <QString>
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

namespace stationtest {

enum class PromptKind
{
    Plain,
    Warning,
    Information,
    BadHost,
    Confirm,
    Input,
};

struct Prompt
{
    PromptKind kind;
    QString text;  // the message, or the input box's prompt
    QString value; // input box: the text it offered
    friend bool operator==(const Prompt&, const Prompt&) = default;
};

inline void PrintTo(const Prompt& p, std::ostream* os)
{
    *os << "prompt " << static_cast<int>(p.kind) << " \"" << p.text.toStdString() << "\"";
}

class RecordingPrompts final : public ombrel::StationPrompts
{
public:
    struct Answer
    {
        PromptKind kind;
        bool yes = true;
        std::optional<QString> text; // input: the text given, or cancel
    };

    ~RecordingPrompts() override { EXPECT_TRUE(m_script.empty()) << "prompts expected, none came"; }

    void expect(PromptKind kind, bool yes = true, std::optional<QString> text = std::nullopt)
    {
        m_script.push_back(Answer{kind, yes, std::move(text)});
    }

    const std::vector<Prompt>& prompts() const { return m_prompts; }
    void clear() { m_prompts.clear(); }

    void plain(const QString& text) override { take(PromptKind::Plain, text); }
    void warning(const QString& text) override { take(PromptKind::Warning, text); }
    void information(const QString& text) override { take(PromptKind::Information, text); }
    void badHost(const QString& text) override { take(PromptKind::BadHost, text); }
    bool confirm(const QString& text) override { return take(PromptKind::Confirm, text).yes; }
    std::optional<QString> inputQuery(const QString&, const QString& prompt,
                                      const QString& value) override
    {
        const Answer answer = take(PromptKind::Input, prompt, value);
        if (!answer.yes)
            return std::nullopt;
        return answer.text ? answer.text : std::optional<QString>(value);
    }

private:
    Answer take(PromptKind kind, const QString& text, const QString& value = {})
    {
        m_prompts.push_back(Prompt{kind, text, value});
        if (m_script.empty() || m_script.front().kind != kind) {
            ADD_FAILURE() << "unexpected prompt: " << text.toStdString();
            return Answer{kind, false, std::nullopt};
        }
        const Answer answer = m_script.front();
        m_script.pop_front();
        return answer;
    }

    std::deque<Answer> m_script;
    std::vector<Prompt> m_prompts;
};

} // namespace stationtest
