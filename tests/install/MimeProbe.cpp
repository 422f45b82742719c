// Helps the file type test:
//   mime_probe write-capture PATH   writes a capture as a running capture
//                                   does: the writer's header and two rows
//   mime_probe type PATH            prints the file type Qt's MIME database
//                                   (the one a Qt or KDE desktop asks) gives
//                                   the file, by its name and its content

#include "CaptureFileWriter.h"
#include "CaptureRow.h"
#include "Timestamp.h"

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QString>

#include <cstdio>
#include <optional>

namespace {

int writeCapture(const QString& path)
{
    QString error;
    auto writer = ombrel::CaptureFileWriter::create(path, error);
    if (!writer) {
        std::fprintf(stderr, "mime_probe: %s\n", qPrintable(error));
        return 1;
    }
    const ombrel::Timestamp start = ombrel::EncodeDateTime(2025, 1, 31, 12, 34, 56);
    const ombrel::Timestamp next = ombrel::EncodeDateTime(2025, 1, 31, 12, 35, 11);
    if (!writer->writeLine(ombrel::CaptureRowText(start, u"-95", -95.25), error) ||
        !writer->writeLine(ombrel::CaptureRowText(next, u"", std::nullopt), error)) {
        std::fprintf(stderr, "mime_probe: %s\n", qPrintable(error));
        return 1;
    }
    writer->close();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"write-capture")
        return writeCapture(args[2]);
    if (args.size() == 3 && args[1] == u"type") {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(args[2]);
        std::printf("%s\n", qPrintable(type.name()));
        return 0;
    }
    std::fprintf(stderr, "usage: mime_probe write-capture PATH | type PATH\n");
    return 2;
}
