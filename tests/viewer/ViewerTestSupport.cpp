/*
 * Writes capture files with computed readings, measures printed PDF pages and clears viewers away
 * between tests. WriteCapture and AppendRows share one row builder, so rows added later have the
 * same form as the first ones. RenderPdfPage yields the 32-bit image that InkBounds needs. The
 * fixture closes the open viewers, runs their deferred deletes and only then counts survivors;
 * counting earlier would report windows that are merely waiting to be deleted.
 */
#include "ViewerTestSupport.h"

#include "Numbers.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace viewertest {

namespace {

// Timestamps count in days, so row 480 at 15 s lies 7200 * SECOND, or two hours, after start.
// Readings are rounded to one decimal, which matters to tests that compare them exactly.
QByteArray Rows(ombrel::Timestamp start, int count, int stepSec,
                const std::function<double(int)>& value)
{
    QByteArray rows;
    for (int i = 0; i < count; ++i) {
        const ombrel::Timestamp t = start + i * stepSec * SECOND;
        rows += (ombrel::FormatDateTime(ombrel::PATTERN_CSV_DATE_TIME, t) + QStringLiteral("-90,") +
                 ombrel::FormatOneDecimal(value(i)) + QStringLiteral("\r\n"))
                    .toUtf8();
    }
    return rows;
}

} // namespace

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void WriteCapture(const QString& path, ombrel::Timestamp start, int count, int stepSec,
                  const std::function<double(int)>& value)
{
    // The literal is split after the byte-order mark because the D and a of "Date" are hex digits
    // and would otherwise be taken into the last escape.
    WriteBytes(path, QByteArrayLiteral("\xEF\xBB\xBF"
                                       "Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)\r\n") +
                         Rows(start, count, stepSec, value));
}

void AppendRows(const QString& path, ombrel::Timestamp start, int count)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(Rows(start, count, 15, [](int) { return -80.0; }));
}

int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(file.readAll());
    // The lookahead keeps /Type /Pages, the nodes of the page tree, out of the count.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
    return static_cast<int>(text.count(page));
}

QImage RenderPdfPage(const QString& path, int dpi)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty()) {
        ADD_FAILURE() << "pdftoppm is missing (scripts/install-deps installs poppler-utils)";
        return {};
    }
    QTemporaryDir out;
    const QString prefix = out.filePath(QStringLiteral("page"));
    QProcess run;
    // With -singlefile the tool adds no page number, so the result is exactly prefix.png, the name
    // loaded below.
    run.start(tool, {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                     QStringLiteral("1"), QStringLiteral("-singlefile"), path, prefix});
    if (!run.waitForFinished(30000) || run.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm failed: " << run.readAllStandardError().toStdString();
        return {};
    }
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

QRect InkBounds(const QImage& image)
{
    // The bounds start inside out; right stays at -1 when no ink is found, and the result is then
    // a null rectangle.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

double MeanGrey(const QImage& image, const QRect& area)
{
    double sum = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            sum += qGray(image.pixel(x, y));
            ++n;
        }
    }
    // An area without pixels gives 0, the same value as solid black.
    return n ? sum / n : 0;
}

ViewerFixture::ViewerFixture()
{
    Tfrm_GraphView::SetViewOptions(false, false);
}

ViewerFixture::~ViewerFixture()
{
    for (Tfrm_GraphView* viewer : Tfrm_GraphView::OpenViewers())
        viewer->close();
    settle();
    EXPECT_EQ(LiveViewerObjects(), 0) << "a closed viewer was not destroyed";
    Tfrm_GraphView::SetViewOptions(false, false);
}

QString ViewerFixture::twoHours(const QString& name, double level)
{
    const QString file = path(name);
    // 481 rows make 480 steps of 15 s, exactly two hours. The readings climb from level to level +
    // 8 and start over every nine rows.
    WriteCapture(file, START, 481, 15, [level](int i) { return level + i % 9; });
    return file;
}

int LiveViewerObjects()
{
    int n = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        n += qobject_cast<Tfrm_GraphView*>(window) != nullptr;
    return n;
}

void Settle()
{
    // processEvents() does not carry out these deletes when called outside an event loop, so they
    // are sent by name, and once more for objects released while the other events ran.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace viewertest
