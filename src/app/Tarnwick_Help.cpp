// The main window's Help items that open the help documents in the
// document viewer. The documents lie beside the executable.

#include "Tarnwick_U.h"

#include "Dialogs.h"
#include "Manual_U.h"

#include <QDir>

void Tfrm_framework::MenuHelpDocsClick()
{
    ShowRtfDocument(QStringLiteral("S-Meter Help.rtf"), QStringLiteral("Manual"));
}

void Tfrm_framework::MenuHelpQuickstartClick()
{
    ShowRtfDocument(QStringLiteral("Tarnwick_Quickstart.rtf"), QStringLiteral("Quickstart"));
}

void Tfrm_framework::ShowRtfDocument(const QString& AFileName, const QString& ACaption)
{
    const QString folder = ombrel::ExecutableFolder() + QDir::separator();
    Tfrm_Manual::ShowDocument(folder + AFileName, ACaption);
}
