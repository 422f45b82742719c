// Stands in for the program in the install test: copied into the installed
// program folder and started through a launcher link, it prints the folder
// the program finds itself in and the folder its captures would go to.

#include "CaptureFolder.h"
#include "Dialogs.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = ombrel::ExecutableFolder();
    const QString captures = ombrel::ChooseCaptureFolder(ombrel::CapturePlacesFor(folder));
    std::printf("ExecutableFolder=%s\nCaptureFolder=%s\n", folder.toLocal8Bit().constData(),
                captures.toLocal8Bit().constData());
    return 0;
}
