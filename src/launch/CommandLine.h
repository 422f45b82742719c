#pragma once
// The program's command line: its own few options and the capture files to
// open. Arguments are the system's bytes, as the program received them: a
// file's name need not be valid text, and it is handed on unchanged.

#include <QByteArray>
#include <QList>
#include <QString>

namespace ombrel {

struct LaunchOptions
{
    enum class Action
    {
        Run,
        Help,
        Version,
        Error
    };
    Action action = Action::Run;
    bool poll = false;
    // A capture at launch needs polling, so it implies poll.
    bool capture = false;
    bool minimized = false;
    bool newInstance = false;
    QList<QByteArray> files;
    // For Error: what was wrong, in one line.
    QString error;
};

// args: the arguments after the program's name. --help and --version win
// over anything else before "--" (a mistyped option included), so that
// asking for help always gets it; otherwise the first unknown option is
// the error. "--" ends the options: every argument after it is a file.
LaunchOptions ParseCommandLine(const QList<QByteArray>& args);

// argv[1] .. argv[argc - 1] as bytes.
QList<QByteArray> ArgumentBytes(int argc, char** argv);
// The name the program was started by, without its folder: "tarnwick"
// through the installed link, "Tarnwick" in the build folder.
QString ProgramName(const char* argv0);

// The texts --help and --version print, each ending in a newline.
QString UsageText(const QString& programName);
QString VersionText(const QString& version);
// The lines an unknown option prints to standard error.
QString ErrorText(const QString& programName, const QString& error);

} // namespace ombrel
