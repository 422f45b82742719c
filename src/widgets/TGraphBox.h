#pragma once
// TGraphBox: the box a graph picture is painted on. It owns no picture and
// no data: each paint opens a painter on the box, sets it to draw in the
// device's own pixels and hands it, with the box's whole area in those
// pixels and the size factor for them, to the draw callback its window set.
// The callback must paint every pixel, so the box skips erasing its
// background.

#include <QWidget>

#include <functional>

class QPainter;
class QRectF;

class TGraphBox : public QWidget
{
public:
    // dest: the box's whole area in device pixels. scale: the size factor of
    // a picture drawn there, the window's real pixels per inch / 96.
    using DrawCallback = std::function<void(QPainter& canvas, const QRectF& dest, float scale)>;

    explicit TGraphBox(QWidget* parent = nullptr);

    void setOnDraw(DrawCallback draw) { m_draw = std::move(draw); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DrawCallback m_draw;
};
