// Mark Event in the main window: the button and Ctrl+M open the note box
// during a capture, the mark's row reaches the events file beside the
// capture, and the live graph draws it at its time and lists it for screen
// readers; without a capture there is nothing to mark.

#include "CaptureTestSupport.h"

#include "GraphColors.h"
#include "GraphDraw.h"
#include "TGraphBox.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <cmath>

using namespace apptest;
using ombrel::BoxKind;

namespace {

const QByteArray EVENTS_FILE_START = QByteArrayLiteral("\xEF\xBB\xBF"
                                                       "Date (UTC),Time (UTC),Note\r\n");

class MarkEventTest : public CaptureFixture
{
protected:
    QString eventsPath() const
    {
        QString name = w->lFileName->text();
        name.chop(4); // ".csv"
        return captureDir.filePath(name + QStringLiteral(".events.csv"));
    }
};

} // namespace

TEST_F(MarkEventTest, TheButtonAndCtrlMWriteMarksDuringACapture)
{
    EXPECT_FALSE(w->MarkEvent_btn->isEnabled());
    EXPECT_FALSE(w->MenuEditMarkEvent->isEnabled());
    EXPECT_EQ(w->Graph_pbx->accessibleName(), QStringLiteral("Graph"));
    EXPECT_EQ(w->Graph_pbx->accessibleDescription(), QStringLiteral("No event marks."));
    EXPECT_EQ(w->MenuEditMarkEvent->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    pollRadio();
    sim->setSilent(true);
    EXPECT_FALSE(w->MarkEvent_btn->isEnabled()) << "polling alone has nothing to mark";
    begin();
    EXPECT_TRUE(w->MarkEvent_btn->isEnabled());
    EXPECT_TRUE(w->MenuEditMarkEvent->isEnabled());

    clock.advanceMs(4000); // 12:35:00
    dialogs.expectInput(QStringLiteral("inverter off"));
    w->MarkEvent_btn->click();
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Input);
    EXPECT_EQ(dialogs.boxes()[0].text,
              QStringLiteral("Note for 12:35:00 UTC (what was switched on or off):"));

    // The keys, as the user presses them in the active window.
    w->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == w.get(); }));
    clock.advanceMs(60000); // 12:36:00
    dialogs.expectInput(QStringLiteral("fan, on"));
    QTest::keyClick(w.get(), Qt::Key_M, Qt::ControlModifier);
    ASSERT_EQ(dialogs.boxes().size(), 2u);

    EXPECT_EQ(FileBytes(eventsPath()), EVENTS_FILE_START + "2025-01-31,12:35:00,inverter off\r\n"
                                                           "2025-01-31,12:36:00,\"fan, on\"\r\n");
    EXPECT_EQ(w->Graph_pbx->accessibleDescription(),
              QStringLiteral("Event marks: 12:35:00 UTC inverter off; 12:36:00 UTC fan, on."));

    // End Capture: nothing more to mark, the marks stay on the graph.
    w->bEndCapture->click();
    EXPECT_FALSE(w->MarkEvent_btn->isEnabled());
    QTest::keyClick(w.get(), Qt::Key_M, Qt::ControlModifier); // no box: none expected
    EXPECT_EQ(dialogs.boxes().size(), 2u);
}

TEST_F(MarkEventTest, TheLiveGraphDrawsTheMarkAtItsTime)
{
    pollRadio();
    sim->setSilent(true);
    begin();
    reading("-100");
    clock.advanceMs(60000);
    closePeriod(); // 12:35:56
    clock.advanceMs(300000);
    dialogs.expectInput(QStringLiteral("lamp on"));
    w->MarkEvent_btn->click(); // 12:40:56
    reading("-90");
    clock.advanceMs(300000);
    closePeriod(); // 12:45:56

    QImage image(QSize(1000, 400), QImage::Format_ARGB32);
    ombrel::TGraphFrame frame;
    {
        QPainter painter(&image);
        w->DrawGraph(painter, QRectF(0, 0, 1000, 400), 1.0f, QStringLiteral("t"), 13, QString(),
                     false, &frame);
    }
    ASSERT_TRUE(frame.Valid);
    const ombrel::Timestamp mark = ombrel::EncodeDateTime(2025, 1, 31, 12, 40, 56);
    const int x = static_cast<int>(std::nearbyint(frame.XOf(mark)));
    int rows = 0, markRows = 0;
    for (int y = static_cast<int>(frame.Plot.center().y()); y < frame.Plot.bottom() - 1; ++y) {
        ++rows;
        markRows += image.pixel(x, y) == ombrel::GRAPH_LIGHT.Mark ? 1 : 0;
        EXPECT_NE(image.pixel(x + 40, y), ombrel::GRAPH_LIGHT.Mark);
    }
    EXPECT_GT(rows, 50);
    EXPECT_EQ(markRows, rows);

    // Clear after the capture takes the marks with the points.
    w->bEndCapture->click();
    dialogs.expectConfirm(true);
    w->Clear_btn->click();
    EXPECT_TRUE(w->station().marks().empty());
    EXPECT_EQ(w->Graph_pbx->accessibleDescription(), QStringLiteral("No event marks."));
}
