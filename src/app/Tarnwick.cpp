// The process entry: the command line, the application object (which shows
// the errors no handler caught), the agreement gate, the hand-over to a
// copy already running, the main window and the message loop.

#include "AppVersion.h"
#include "CommandLine.h"
#include "Dialogs.h"
#include "ErrorBoxApplication.h"
#include "EulaForm.h"
#include "InstanceChannel.h"
#include "LaunchLog.h"
#include "Registry.h"
#include "RunChoice.h"
#include "Tarnwick_U.h"

#include <QTimer>

#include <cstdio>

#include <unistd.h>

namespace {

using ombrel::LaunchOptions;

// How long a second start waits for the running copy to take its files.
constexpr int HAND_OVER_MS = 2000;

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The running copy has another working folder: a relative name is made
// whole here, by its bytes.
QList<QByteArray> WholeNames(const QList<QByteArray>& names)
{
    QByteArray folder;
    if (char* cwd = ::getcwd(nullptr, 0)) {
        folder = cwd;
        std::free(cwd);
    }
    QList<QByteArray> whole;
    for (const QByteArray& name : names)
        whole.append(name.startsWith('/') || folder.isEmpty() ? name : folder + '/' + name);
    return whole;
}

ombrel::RunChoice StoredRunChoice()
{
    try {
        return ombrel::LoadRunChoice();
    } catch (const ombrel::ERegistryException&) {
        // A value of the wrong type counts as not set.
        return {};
    }
}

} // namespace

int main(int argc, char** argv)
{
    const QString program = ombrel::ProgramName(argc > 0 ? argv[0] : nullptr);
    // --help and --version answer before any display is opened, so that
    // they work where there is none; Qt's own options are still in argv
    // here, and only these two are looked at.
    const LaunchOptions early = ombrel::ParseCommandLine(ombrel::ArgumentBytes(argc, argv));
    if (early.action == LaunchOptions::Action::Help) {
        Print(stdout, ombrel::UsageText(program));
        return 0;
    }
    if (early.action == LaunchOptions::Action::Version) {
        Print(stdout, ombrel::VersionText(ombrel::FileVersion()));
        return 0;
    }

    ombrel::ErrorBoxApplication app(argc, argv);
    QCoreApplication::setApplicationName(ombrel::ApplicationTitle());
    // Lets the desktop match the window with its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velmor.ombrel"));

    // Qt has taken its options out of argv now. File names stay the
    // system's bytes, not as arguments() decodes them: a name that is not
    // valid UTF-8 would not survive the round trip.
    const LaunchOptions options = ombrel::ParseCommandLine(ombrel::ArgumentBytes(argc, argv));
    if (options.action == LaunchOptions::Action::Error) {
        Print(stderr, ombrel::ErrorText(program, options.error));
        return 2;
    }

    // Until the user has agreed, no other window is made and no setting is
    // read or written; declining is an orderly end.
    if (!PassAgreementGate())
        return 0;

    const QString socket = ombrel::InstanceSocketName();
    if (!options.newInstance &&
        ombrel::HandToRunningCopy(socket, WholeNames(options.files), HAND_OVER_MS)) {
        qCInfo(ombrel::lcLaunch) << "handed over to the running copy at" << socket;
        return 0;
    }
    ombrel::InstanceServer instance;
    const ombrel::InstanceServer::Listening listening = instance.listen(socket);
    qCInfo(ombrel::lcLaunch) << (listening == ombrel::InstanceServer::Listening::Yes
                                     ? "listening at"
                                     : "another copy listens, or none can, at")
                             << socket;

    const ombrel::RunChoice run = StoredRunChoice();
    const bool capture = options.capture || run.captureAtLaunch;
    const bool poll = capture || options.poll || run.pollAtLaunch;

    Tfrm_framework mainWindow;
    QObject::connect(&instance, &ombrel::InstanceServer::namesReceived, &mainWindow,
                     &Tfrm_framework::OpenFromAnotherStart);
    if (options.minimized)
        mainWindow.showMinimized();
    else
        mainWindow.show();
    // Once the main window is up: the files named, then polling and the
    // capture that were asked for.
    QTimer::singleShot(0, &mainWindow, [&mainWindow, files = options.files, poll, capture] {
        if (!files.isEmpty())
            mainWindow.OpenCaptureFiles(files);
        mainWindow.StartAtLaunch(poll, capture);
    });
    app.exec();
    return 0;
}
