/*
 * Keeps the run choice in an open settings key and decides whether a capture gets daily files.
 * Fields without a stored value keep what the caller passed in, which for dailyFiles can mean no
 * decision yet.
 */
#include "RunChoice.h"

#include "Registry.h"
#include "SettingsKey.h"
#include "StoredChoice.h"

namespace ombrel {

namespace {

QString Name(const char16_t* name)
{
    return QString::fromUtf16(name);
}

} // namespace

bool DailyFilesFor(const RunChoice& choice, bool startedAtLaunch)
{
    // An explicit choice wins: a stored false keeps one file even for a capture started at launch.
    // Only an unset one follows startedAtLaunch.
    return choice.dailyFiles.value_or(startedAtLaunch);
}

void ReadRunChoice(const TRegistry& reg, RunChoice& choice)
{
    // Dwords: anything but 0 is on, as the store reads a boolean.
    if (reg.ValueExists(Name(REG_POLL_AT_LAUNCH)))
        choice.pollAtLaunch = reg.ReadInteger(Name(REG_POLL_AT_LAUNCH)) != 0;
    if (reg.ValueExists(Name(REG_CAPTURE_AT_LAUNCH)))
        choice.captureAtLaunch = reg.ReadInteger(Name(REG_CAPTURE_AT_LAUNCH)) != 0;
    if (reg.ValueExists(Name(REG_DAILY_FILES)))
        choice.dailyFiles = reg.ReadInteger(Name(REG_DAILY_FILES)) != 0;
    if (reg.ValueExists(Name(REG_CAPTURE_FOLDER)))
        choice.captureFolder = reg.ReadString(Name(REG_CAPTURE_FOLDER));
}

void WriteRunChoice(TRegistry& reg, const RunChoice& choice)
{
    reg.WriteInteger(Name(REG_POLL_AT_LAUNCH), choice.pollAtLaunch ? 1 : 0);
    reg.WriteInteger(Name(REG_CAPTURE_AT_LAUNCH), choice.captureAtLaunch ? 1 : 0);
    // Writing 0 here would turn "not chosen" into a firm no at the next reading, and captures
    // started at launch would lose their daily files.
    if (choice.dailyFiles)
        reg.WriteInteger(Name(REG_DAILY_FILES), *choice.dailyFiles ? 1 : 0);
    reg.WriteExpandString(Name(REG_CAPTURE_FOLDER), choice.captureFolder);
}

RunChoice LoadRunChoice()
{
    return LoadStoredChoice(&ReadRunChoice);
}

} // namespace ombrel
