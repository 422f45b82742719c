#pragma once
// Shared pieces of the viewer and print tests: capture files written the
// way the program writes them, a fixture that closes every viewer a test
// left open and resets the class-wide view options, and the PDF helpers
// that count a printed file's pages and render its page to an image.

#include "GraphView_U.h"
#include "PaintCounter.h"
#include "ScriptedDialogs.h"
#include "Timestamp.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

namespace viewertest {

inline constexpr double SECOND = 1.0 / 86400.0;

// A capture file of count rows, one every stepSec seconds from start, the
// average of row i being value(i); header and byte-order mark included.
void WriteCapture(const QString& path, ombrel::Timestamp start, int count, int stepSec,
                  const std::function<double(int)>& value);
// Appends rows with readings after the last one.
void AppendRows(const QString& path, ombrel::Timestamp start, int count);
// Any bytes.
void WriteBytes(const QString& path, const QByteArray& bytes);

// The number of pages of a PDF file (from its page objects).
int PdfPageCount(const QString& path);
// The first page rendered at dpi; a null image (and a test failure) when
// pdftoppm is missing or fails.
QImage RenderPdfPage(const QString& path, int dpi);
// The smallest rectangle holding every pixel that is not white.
QRect InkBounds(const QImage& image);
// Mean of the pixels' grey levels (0 black .. 255 white) inside area.
double MeanGrey(const QImage& image, const QRect& area);

// Runs posted events, deferred deletes included.
void Settle();
// Every viewer object that still exists, closed or not.
int LiveViewerObjects();

using ::PaintCounter;

class ViewerFixture : public ::testing::Test
{
protected:
    ViewerFixture();
    ~ViewerFixture() override;

    QString path(const QString& name) const { return dir.filePath(name); }
    // A two-hour capture (a point every 15 s) at path(name).
    QString twoHours(const QString& name, double level = -110);
    static void settle() { Settle(); }

    QTemporaryDir dir;
    ombrel::test::ScriptedDialogs dialogs;
};

inline const ombrel::Timestamp START = ombrel::EncodeDateTime(2025, 1, 31, 12, 0, 0);

} // namespace viewertest
