/*
 * Turns the program's arguments into a LaunchOptions value and composes the texts for help,
 * version and a bad option. ArgumentBytes makes the list that ParseCommandLine walks once,
 * gathering flags and files, and the action is settled only after the last argument. Nothing here
 * prints or exits; the caller acts on what it gets back.
 */
#include "CommandLine.h"

#include <QFile>

#include <cstring>

namespace ombrel {

namespace {

// An option's bytes shown in a message: as text where they are text, and
// never longer than a line.
QString Shown(const QByteArray& arg)
{
    // Counted in bytes before decoding: an option of 61 bytes shows its first 60 and then three
    // dots.
    constexpr qsizetype LONGEST = 60;
    QString text = QString::fromUtf8(arg.left(LONGEST));
    if (arg.size() > LONGEST)
        text += QStringLiteral("...");
    return text;
}

} // namespace

LaunchOptions ParseCommandLine(const QList<QByteArray>& args)
{
    LaunchOptions options;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    for (const QByteArray& arg : args) {
        if (optionsEnded) {
            options.files.append(arg);
            continue;
        }
        // A lone "-" names a file, as in most programs' usage; anything
        // else that starts with a dash is an option.
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg.size() < 2 || arg[0] != '-') {
            // Reached by "capture.csv", by "-" and by an empty argument; the size is tested first
            // so that arg[0] is never read from an empty array.
            options.files.append(arg);
        } else if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--poll") {
            options.poll = true;
        } else if (arg == "--capture") {
            options.capture = true;
            options.poll = true;
        } else if (arg == "--minimized") {
            options.minimized = true;
        } else if (arg == "--new-instance") {
            options.newInstance = true;
        } else if (options.error.isEmpty()) {
            // Only the first unknown option is kept, and the loop goes on, since a later --help
            // must still be seen.
            options.error = QStringLiteral("unknown option '%1'").arg(Shown(arg));
        }
    }
    // Order on the command line does not matter here: "--bogus --version --help" gives Help, with
    // error still filled in.
    if (help)
        options.action = LaunchOptions::Action::Help;
    else if (version)
        options.action = LaunchOptions::Action::Version;
    else if (!options.error.isEmpty())
        options.action = LaunchOptions::Action::Error;
    return options;
}

QList<QByteArray> ArgumentBytes(int argc, char** argv)
{
    QList<QByteArray> args;
    // Starts past the program's name, so an argc of 0 or 1 gives an empty list.
    for (int i = 1; i < argc; ++i)
        args.append(QByteArray(argv[i]));
    return args;
}

QString ProgramName(const char* argv0)
{
    if (!argv0 || !*argv0)
        return QStringLiteral("tarnwick");
    const char* slash = std::strrchr(argv0, '/');
    return QFile::decodeName(slash ? slash + 1 : argv0);
}

QString UsageText(const QString& programName)
{
    return QStringLiteral(
               "Usage: %1 [options] [capture.csv ...]\n"
               "Ombrel logs and charts the S-meter of an Elecraft K4 or of a rig through Hamlib.\n"
               "\n"
               "  --poll          start polling once the window is up\n"
               "  --capture       start polling, then a capture named from the date and band\n"
               "  --minimized     start with the main window minimized\n"
               "  --new-instance  start another copy even when one is running\n"
               "  --help          show this text and end\n"
               "  --version       show the version and end\n"
               "  --              every argument after it is a capture file\n"
               "\n"
               "Each capture file named opens in a viewer. When a copy of the program runs\n"
               "already for this user, that copy comes forward and opens the files instead.\n"
               "The options of the Qt toolkit (-platform NAME, -style NAME, ...) are Qt's.\n")
        .arg(programName);
}

QString VersionText(const QString& version)
{
    return QStringLiteral("Ombrel, version %1, by Velmor\n").arg(version);
}

QString ErrorText(const QString& programName, const QString& error)
{
    // Both values go in with one arg call, so a "%1" typed inside the unknown option is shown as
    // it stands and not replaced.
    return QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(programName, error);
}

} // namespace ombrel
