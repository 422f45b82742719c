// The main window's Help menu: the help documents beside the executable, the
// acknowledgements, and the agreement again: declining it ends the program
// through the orderly shutdown, so a capture is closed whole.

#include "Tarnwick_U.h"

#include "Ack_U.h"
#include "EulaForm.h"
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

void Tfrm_framework::MenuHelpAckClick()
{
    Tfrm_Ack::ShowAck(this);
}

void Tfrm_framework::MenuHelpEulaClick()
{
    if (TfrmEula::Accepted())
        return;
    SaveEulaAccepted(false);
    ComsClose();
}
