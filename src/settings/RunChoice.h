#pragma once
// How the logger runs on its own: whether it polls and captures as soon as
// it starts, whether a capture moves to a new file at each UTC midnight, and
// the folder captures go to. A plain value, with its load and save; the
// store's errors reach the caller.

#include <QString>

#include <optional>

namespace ombrel {

class TRegistry;

struct RunChoice
{
    bool pollAtLaunch = false;
    bool captureAtLaunch = false;
    // Not stored: a capture started at launch gets a file a day, any other
    // capture keeps one file.
    std::optional<bool> dailyFiles;
    // As the user typed it, environment references not yet expanded; empty
    // keeps the designed folder.
    QString captureFolder;

    bool operator==(const RunChoice&) const = default;
};

// Whether a capture moves to a new file at midnight UTC.
bool DailyFilesFor(const RunChoice& choice, bool startedAtLaunch);

// The values present in an open key replace those of choice.
void ReadRunChoice(const TRegistry& reg, RunChoice& choice);
// Into a key opened for writing; an unset dailyFiles is left unstored.
void WriteRunChoice(TRegistry& reg, const RunChoice& choice);
// The choice as stored, or the designed one where nothing is stored.
RunChoice LoadRunChoice();

} // namespace ombrel
