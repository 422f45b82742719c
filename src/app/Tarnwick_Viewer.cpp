// File > Open Capture: a saved capture file in a viewer window of its own.

#include "Tarnwick_U.h"

#include "Dialogs.h"
#include "GraphView_U.h"
#include "LaunchLog.h"

#include <QFile>

void Tfrm_framework::MenuFileOpenClick()
{
    ombrel::OpenFileRequest request;
    request.title = QStringLiteral("Open Capture");
    request.filter = QStringLiteral("Capture files (*.csv)|*.csv|All files (*.*)|*.*");
    request.defaultSuffix = QStringLiteral("csv");
    // Captures are looked for where they are written.
    request.initialFolder = QFile::decodeName(m_station->CaptureFolder());
    const std::optional<QString> chosen = ombrel::CurrentDialogs().openFile(this, request);
    if (!chosen)
        return;
    Tfrm_GraphView::OpenFile(*chosen, GraphSpanMinutes());
}

void Tfrm_framework::OpenCaptureFiles(const QList<QByteArray>& ANativeNames)
{
    for (const QByteArray& name : ANativeNames) {
        const Tfrm_GraphView* viewer = Tfrm_GraphView::OpenNativeFile(name, GraphSpanMinutes());
        // The name's bytes as they are, whatever they are.
        qCInfo(ombrel::lcLaunch).noquote()
            << (viewer ? "opened in a viewer:" : "not opened:") << name.toPercentEncoding("/");
    }
}
