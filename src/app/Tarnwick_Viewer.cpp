// File > Open Capture: a saved capture file in a viewer window of its own.

#include "Tarnwick_U.h"

#include "Dialogs.h"
#include "GraphView_U.h"

void Tfrm_framework::MenuFileOpenClick()
{
    ombrel::OpenFileRequest request;
    request.title = QStringLiteral("Open Capture");
    request.filter = QStringLiteral("Capture files (*.csv)|*.csv|All files (*.*)|*.*");
    request.defaultSuffix = QStringLiteral("csv");
    request.initialFolder = ombrel::ExecutableFolder();
    const std::optional<QString> chosen = ombrel::CurrentDialogs().openFile(this, request);
    if (!chosen)
        return;
    Tfrm_GraphView::OpenFile(*chosen, GraphSpanMinutes());
}
