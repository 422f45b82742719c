#pragma once
// TGraphBox: the box a graph picture is painted on. It owns no picture and
// no data: each paint opens a painter on the box and hands it, with the
// box's whole area, to the draw callback its window set. The callback must
// paint every pixel, so the box skips erasing its background.

#include <QWidget>

#include <functional>

class QPainter;
class QRectF;

class TGraphBox : public QWidget
{
public:
    using DrawCallback = std::function<void(QPainter& canvas, const QRectF& dest)>;

    explicit TGraphBox(QWidget* parent = nullptr);

    void setOnDraw(DrawCallback draw) { m_draw = std::move(draw); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DrawCallback m_draw;
};
