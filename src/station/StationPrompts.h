#pragma once
// StationPrompts: what the station needs the user for, as a view offers
// it. The main window shows the program's message boxes; a test records
// each one and answers from a script. Every call waits for the user's
// answer; the station's published state is up to date before each one.

#include <QString>

#include <optional>

namespace ombrel {

class StationPrompts
{
public:
    virtual ~StationPrompts() = default;

    // A message with an OK button, in the box kind each one names.
    virtual void plain(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    virtual void information(const QString& text) = 0;
    // The radio's address the user gave is no address: the message, and
    // the place to type it again.
    virtual void badHost(const QString& text) = 0;
    // Yes or No.
    virtual bool confirm(const QString& text) = 0;
    // A text the user may change; nothing when cancelled.
    virtual std::optional<QString> inputQuery(const QString& title, const QString& prompt,
                                              const QString& value) = 0;
};

} // namespace ombrel
