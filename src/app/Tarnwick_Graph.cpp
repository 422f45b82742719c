// The live graph on the main window: the visible window over the station's
// series of period averages, chosen with the span and step buttons, and the
// drawing of that window into the graph box.

#include "Tarnwick_U.h"

#include "GraphDraw.h"
#include "GraphView_U.h"
#include "TGraphBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QPainter>
#include <QPushButton>
#include <QRectF>

namespace {
constexpr float GRAPH_TITLE_SIZE = 13.0f;
} // namespace

std::int32_t Tfrm_framework::GraphSpanMinutes() const
{
    return FSpan.SpanMin;
}

void Tfrm_framework::GraphChanged()
{
    UpdateSpanButtons();
    Graph_pbx->update();
}

void Tfrm_framework::UpdateSpanButtons()
{
    Back_btn->setEnabled(FSpan.CanBack(m_station->series().Times(), m_station->series().Count()));
    const bool forward = FSpan.CanForward();
    Fwd_btn->setEnabled(forward);
    Newest_btn->setEnabled(forward);
}

void Tfrm_framework::SpanBtnClick(QAbstractButton* Sender)
{
    FSpan.SetSpan(SpanGroup->id(Sender), m_station->series().Times(), m_station->series().Count());
    GraphChanged();
}

void Tfrm_framework::Back_btnClick()
{
    FSpan.StepBack(m_station->series().Times(), m_station->series().Count());
    GraphChanged();
}

void Tfrm_framework::Fwd_btnClick()
{
    FSpan.StepForward(m_station->series().Times(), m_station->series().Count());
    GraphChanged();
}

void Tfrm_framework::Newest_btnClick()
{
    FSpan.ToNewest();
    GraphChanged();
}

void Tfrm_framework::DrawGraph(QPainter& ACanvas, const QRectF& ADest, float AScale,
                               const QString& ATitle, float ATitleSize, const QString& AFoot,
                               bool ADark)
{
    int first = 0;
    int last = -1;
    FSpan.Window(m_station->series().Times(), m_station->series().Count(), first, last);
    ombrel::DrawRfiGraph(ACanvas, ADest, AScale, ATitle, ATitleSize, AFoot, ADark,
                         MenuViewAverageLine->isChecked(), m_station->series(), first, last,
                         QStringLiteral("No data yet: press Begin Capture"));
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
