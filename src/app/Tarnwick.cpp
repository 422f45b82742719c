// The process entry: the application object (which shows the errors no
// handler caught), the agreement gate, the main window and the message loop.

#include "Dialogs.h"
#include "ErrorBoxApplication.h"
#include "EulaForm.h"
#include "Tarnwick_U.h"

#include <QTimer>

int main(int argc, char** argv)
{
    ombrel::ErrorBoxApplication app(argc, argv);
    QCoreApplication::setApplicationName(ombrel::ApplicationTitle());
    // Lets the desktop match the window with its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velmor.ombrel"));

    // Until the user has agreed, no other window is made and no setting is
    // read or written; declining is an orderly end.
    if (!PassAgreementGate())
        return 0;

    Tfrm_framework mainWindow;
    mainWindow.show();
    // Files named on the command line open once the main window is up. The
    // names are taken as the system's bytes, not as arguments() decodes them:
    // a name that is not valid UTF-8 would not survive the round trip. Qt's
    // own options have already been taken out of argv.
    QList<QByteArray> files;
    for (int i = 1; i < argc; ++i)
        files.append(QByteArray(argv[i]));
    if (!files.isEmpty())
        QTimer::singleShot(0, &mainWindow,
                           [&mainWindow, files] { mainWindow.OpenCaptureFiles(files); });
    app.exec();
    return 0;
}
