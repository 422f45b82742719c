// The viewer's event marks: read from the events file beside the opened
// capture, drawn as a column of the mark colour at each mark's time on the
// window and on its print, listed for screen readers; and events files that
// are no such thing cost the marks, never the capture.

#include "ViewerTestSupport.h"

#include "EventsFile.h"
#include "FifoWriter.h"
#include "GraphColors.h"
#include "GraphDraw.h"
#include "TGraphBox.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPushButton>

#include <cmath>
#include <optional>

using namespace viewertest;

namespace {

// Marks at 12:30 and 13:15 of the two-hour capture from 12:00.
const QByteArray EVENTS = QByteArrayLiteral("\xEF\xBB\xBF"
                                            "Date (UTC),Time (UTC),Note\r\n"
                                            "2025-01-31,12:30:00,\"inverter off, then on\"\r\n"
                                            "2025-01-31,13:15:00,fan on\r\n");

// Pixel rows of column x inside the lower half of the frame's plot that
// have the colour.
int RowsOf(const QImage& image, int x, const ombrel::TGraphFrame& frame, QRgb colour)
{
    int rows = 0;
    for (int y = static_cast<int>(frame.Plot.center().y()); y < frame.Plot.bottom() - 1; ++y)
        rows += image.pixel(x, y) == colour ? 1 : 0;
    return rows;
}

int LowerHalfRows(const ombrel::TGraphFrame& frame)
{
    int rows = 0;
    for (int y = static_cast<int>(frame.Plot.center().y()); y < frame.Plot.bottom() - 1; ++y)
        ++rows;
    return rows;
}

QImage Picture(Tfrm_GraphView* viewer, ombrel::TGraphFrame& frame)
{
    QImage image(QSize(1000, 420), QImage::Format_ARGB32);
    QPainter painter(&image);
    viewer->DrawPicture(painter, QRectF(0, 0, 1000, 420), 1.0f, &frame);
    return image;
}

int Column(const ombrel::TGraphFrame& frame, ombrel::Timestamp t)
{
    return static_cast<int>(std::floor(std::nearbyint(frame.XOf(t)) + 0.5));
}

using ViewerMarksTest = ViewerFixture;

} // namespace

TEST_F(ViewerMarksTest, TheMarksBesideTheCaptureAreDrawnAtTheirTimesAndListed)
{
    // The start is made here, at run time, so that it is the date the
    // events file names.
    const ombrel::Timestamp start = ombrel::EncodeDateTime(2025, 1, 31, 12, 0, 0);
    const QString capture = path(QStringLiteral("20250131-120000Z-14Mhz.csv"));
    WriteCapture(capture, start, 481, 15, [](int i) { return -110 + i % 9; });
    WriteBytes(path(QStringLiteral("20250131-120000Z-14Mhz.events.csv")), EVENTS);
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(capture, 0);
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->Marks().size(), 2u);
    EXPECT_EQ(viewer->Marks()[0].note, QStringLiteral("inverter off, then on"));
    EXPECT_EQ(viewer->Graph_pbx->accessibleDescription(),
              QStringLiteral("Event marks: 2025-01-31 12:30:00 UTC inverter off, then on; "
                             "2025-01-31 13:15:00 UTC fan on."));

    const ombrel::Timestamp marks[] = {start + 1800 * SECOND, start + 4500 * SECOND};
    const ombrel::TGraphColors& colours = ombrel::GRAPH_LIGHT;
    ombrel::TGraphFrame frame;
    const QImage image = Picture(viewer, frame);
    ASSERT_TRUE(frame.Valid);
    for (const ombrel::Timestamp t : marks)
        EXPECT_EQ(RowsOf(image, Column(frame, t), frame, colours.Mark), LowerHalfRows(frame));
    // Halfway between them no mark.
    EXPECT_EQ(RowsOf(image, Column(frame, (marks[0] + marks[1]) / 2), frame, colours.Mark), 0);

    // Ten minutes at the end show neither mark.
    viewer->Span10_btn->click();
    const QImage tenMinutes = Picture(viewer, frame);
    for (int x = static_cast<int>(frame.Plot.left()) + 1; x < frame.Plot.right() - 1; ++x)
        ASSERT_EQ(RowsOf(tenMinutes, x, frame, colours.Mark), 0) << x;

    // The print draws what is shown: the whole capture again, its marks in
    // the light colours at the print's size.
    viewer->SpanAll_btn->click();
    const ombrel::TPrintGeometry g = ombrel::PrintGeometry(4800, 6600);
    const QImage printed = ombrel::RenderPrintBitmap(g, viewer->PreparePrint());
    // Two lines three pixels wide across a plot hundreds of pixels high.
    qsizetype markPixels = 0;
    for (int y = 0; y < printed.height(); ++y)
        for (int x = 0; x < printed.width(); ++x)
            markPixels += printed.pixel(x, y) == colours.Mark ? 1 : 0;
    EXPECT_GE(markPixels, 2 * 3 * 300);
    EXPECT_TRUE(dialogs.boxes().empty());
}

TEST_F(ViewerMarksTest, ACaptureWithoutAnEventsFileHasNoMarks)
{
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(twoHours(QStringLiteral("plain.csv")), 0);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->Marks().empty());
    EXPECT_EQ(viewer->Graph_pbx->accessibleDescription(), QStringLiteral("No event marks."));
}

namespace {

struct HostileCase
{
    const char* what;
    // Puts something at the events file's path.
    std::function<void(const QString& eventsPath)> make;
    std::size_t marks;
    bool unreadable; // the description says why there are none
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.what;
}

std::optional<ombrel::test::FifoWriter> fifo;

const HostileCase HOSTILE[] = {
    {"a named pipe", [](const QString& at) { fifo.emplace(at, EVENTS); }, 0, true},
    {"a folder", [](const QString& at) { QDir().mkpath(at); }, 0, true},
    {"a link to an endless device", [](const QString& at) { QFile::link("/dev/zero", at); }, 0,
     true},
    {"binary bytes",
     [](const QString& at) {
         QByteArray bytes(64 * 1024, '\0');
         for (int i = 0; i < bytes.size(); ++i)
             bytes[i] = static_cast<char>((i * 7919) % 251);
         WriteBytes(at, bytes);
     },
     0, false},
    {"far too big, one good line first",
     [](const QString& at) {
         QByteArray bytes = "2025-01-31,12:10:00,ok\n";
         bytes += QByteArray(static_cast<qsizetype>(ombrel::EVENTS_MAX_FILE_BYTES) * 3, 'z');
         WriteBytes(at, bytes);
     },
     1, false},
    {"bad lines among good ones",
     [](const QString& at) {
         WriteBytes(at, "2025-01-31,12:10:00,ok\r\n2025-13-31,12:10:00,bad\r\n"
                        "2025-01-31,12:10:00,\"open\r\n2025-01-31,13:00:00,\"ok too\"\r\n");
     },
     2, false},
};

class ViewerHostileEventsTest : public ViewerFixture,
                                public ::testing::WithParamInterface<HostileCase>
{
protected:
    ~ViewerHostileEventsTest() override { fifo.reset(); }
};

} // namespace

TEST_P(ViewerHostileEventsTest, CostsTheMarksNeverTheCapture)
{
    const HostileCase& c = GetParam();
    const QString capture = twoHours(QStringLiteral("X.csv"));
    c.make(path(QStringLiteral("X.events.csv")));
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(capture, 0);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Count(), 481);
    EXPECT_EQ(viewer->Marks().size(), c.marks);
    EXPECT_EQ(viewer->Graph_pbx->accessibleDescription().contains(
                  QStringLiteral("The event marks could not be read: ")),
              c.unreadable)
        << viewer->Graph_pbx->accessibleDescription().toStdString();
    EXPECT_TRUE(dialogs.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, ViewerHostileEventsTest, ::testing::ValuesIn(HOSTILE));
