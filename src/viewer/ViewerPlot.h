#pragma once
// ViewerPlot: the viewer's graph box as a tool the user reads with. It keeps
// the drawn picture and draws it again only when the window, the options or
// the box's size changed, so that the marks over it (the pointer's hairline,
// the level line, the band of a drag) cost only themselves. It turns the
// mouse and keys on the box into the viewer's pointer, zoom and level
// changes; what they mean for the data is the viewer's business.

#include "GraphDraw.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>

#include <optional>
#include <tuple>

class QLabel;
class QPainter;
class QRectF;
class TGraphBox;
class Tfrm_GraphView;

class ViewerPlot : public QObject
{
public:
    ViewerPlot(Tfrm_GraphView& view, TGraphBox& box);

    // The box's draw callback.
    void Paint(QPainter& canvas, const QRectF& dest, float scale);
    // The picture must be drawn again at the next paint.
    void Invalidate();
    // How often the picture itself was drawn (not the marks over it).
    int PictureDraws() const { return m_pictureDraws; }
    const ombrel::TGraphFrame& Frame() const { return m_frame; }
    // The width of the kept picture, in device pixels.
    double PictureWidth() const { return m_picture.width(); }

    // The point the readout shows: an index into the viewer's series, or -1.
    int PointerIndex() const { return m_pointer; }
    void SetPointerIndex(int index);
    // Moves the readout to the point nearest the box's x (logical pixels).
    void PointAt(double x);
    // The readout's text for point index: the date, time and value as the
    // capture file writes them, and the S-units.
    QString ReadingText(int index) const;

    // The level's dashed line across the plot of frame, at a size factor.
    static void DrawLevel(QPainter& canvas, const ombrel::TGraphFrame& frame,
                          std::optional<double> level, float scale);

    // "Pointer reading": the readout over the top right of the plot.
    QLabel* Reading_lbl = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Box logical pixels to the picture's device pixels and back.
    double ToDevice(double logical) const { return logical * m_ratio; }
    void DrawMarks(QPainter& canvas) const;
    bool NearLevel(double y) const;
    void PlaceReading();

    Tfrm_GraphView& m_view;
    TGraphBox& m_box;
    QImage m_picture;
    bool m_stale = true;
    // What the kept picture shows: the points, the colours, the average
    // line and the viewer's picture options.
    using TPictureKey = std::tuple<int, int, bool, bool, int, bool, int>;
    TPictureKey PictureKey() const;
    TPictureKey m_key{};
    float m_scale = 0;
    double m_ratio = 1;
    ombrel::TGraphFrame m_frame;
    int m_pictureDraws = 0;
    int m_pointer = -1;
    // A drag across the plot, in device pixels, from its start to now.
    std::optional<QPointF> m_dragFrom;
    QPointF m_dragTo;
    bool m_draggingLevel = false;
};
