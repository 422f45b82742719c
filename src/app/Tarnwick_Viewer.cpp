// File > Open Capture: a saved capture file in a viewer window of its own.

#include "Tarnwick_U.h"

#include "Dialogs.h"
#include "GraphView_U.h"

#include <QFile>

#include <filesystem>
#include <system_error>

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
    // Kept as bytes to the end: a name that is not valid text would come
    // back from a QString as some other name.
    for (const QByteArray& name : ANativeNames) {
        std::error_code error;
        std::filesystem::path path(name.toStdString());
        std::filesystem::path absolute = std::filesystem::absolute(path, error);
        if (!error)
            path = absolute.lexically_normal();
        Tfrm_GraphView::OpenNativeFile(QByteArray::fromStdString(path.native()),
                                       GraphSpanMinutes());
    }
}
