// The live graph on the main window: the visible window over the station's
// series of period averages (chosen with the span and step buttons), its
// drawing into the graph box, the View options and Print Chart.

#include "Tarnwick_U.h"

#include "Clock.h"
#include "EventGraphMarks.h"
#include "GraphDraw.h"
#include "GraphPrint.h"
#include "GraphView_U.h"
#include "PrintGraphCommand.h"
#include "TGraphBox.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QRectF>

namespace {
constexpr float GRAPH_TITLE_SIZE = 13.0f;
} // namespace

std::int32_t Tfrm_framework::GraphSpanMinutes() const
{
    return m_spanButtons->span().SpanMin;
}

void Tfrm_framework::DrawGraph(QPainter& ACanvas, const QRectF& ADest, float AScale,
                               const QString& ATitle, float ATitleSize, const QString& AFoot,
                               bool ADark, ombrel::TGraphFrame* AFrame)
{
    const ombrel::TGraphSeries& series = m_station->series();
    int first = 0;
    int last = -1;
    m_spanButtons->span().Window(series.Times(), series.Count(), first, last);
    ombrel::TGraphInput in;
    in.Summary = &series.Summary();
    in.Dest = ADest;
    in.Scale = AScale;
    in.Title = ATitle;
    in.TitleSize = ATitleSize;
    in.Foot = AFoot;
    in.AverageLine = MenuViewAverageLine->isChecked();
    in.Times = series.Times();
    in.Values = series.Values();
    in.First = first;
    in.Last = last;
    in.EmptyText = QStringLiteral("No data yet: press Begin Capture");
    const ombrel::TGraphMarks marks = ombrel::GraphMarksOf(m_station->marks());
    in.Marks = &marks;
    ombrel::DrawRfiGraph(ACanvas, in, ADark, AFrame);
}

void Tfrm_framework::MarksChanged()
{
    Graph_pbx->setAccessibleDescription(ombrel::EventMarksDescription(m_station->marks(), false));
    Graph_pbx->update();
}

void Tfrm_framework::Graph_pbxDraw(QPainter& ACanvas, const QRectF& ADest, float AScale)
{
    DrawGraph(ACanvas, ADest, AScale, QStringLiteral("RFI level in dBm"), GRAPH_TITLE_SIZE,
              QString(), MenuViewDarkGraph->isChecked());
}

void Tfrm_framework::MenuViewOptionClick()
{
    Tfrm_GraphView::SetViewOptions(MenuViewDarkGraph->isChecked(),
                                   MenuViewAverageLine->isChecked());
    Graph_pbx->update();
}

void Tfrm_framework::Print_ButtonClick()
{
    // A printer of its own for each click: the live graph keeps no print
    // settings between prints.
    QPrinter printer(QPrinter::HighResolution);
    ombrel::PrintGraph(this, printer, [this] {
        const QString title = ombrel::LivePrintTitle(Additionaldata->text());
        const QString foot = ombrel::LivePrintFooter(ombrel::NowUTC());
        return [this, title, foot](QPainter& canvas, const QRectF& dest, float scale) {
            DrawGraph(canvas, dest, scale, title, ombrel::PRINT_TITLE_SIZE, foot, false);
        };
    });
}
