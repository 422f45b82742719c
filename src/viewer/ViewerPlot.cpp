/*
 * Keeps a graph as an image and paints it with the marks on top, while an event filter on the box
 * turns mouse, wheel and keys into calls on the view. Paint hands m_frame to DrawPicture and sets
 * m_ratio. Mouse and wheel positions arrive in logical pixels, go through ToDevice with that ratio
 * and then through the frame to become times or values, so they mean nothing until a paint has
 * left a valid frame. Pointer and drag state live here, and DrawMarks reads them at the next
 * paint.
 */
#include "ViewerPlot.h"

#include "GraphView_U.h"
#include "GraphZoom.h"
#include "Numbers.h"
#include "RadioProtocol.h"
#include "TGraphBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

// A drag shorter than this (logical pixels) is a click, not a zoom.
constexpr double MIN_DRAG = 4;
// How near the level line (logical pixels) a press grabs it.
constexpr double LEVEL_GRAB = 4;
// One notch of the wheel shows this share of the range (or its inverse).
constexpr double WHEEL_FACTOR = 0.8;
const QColor HAIRLINE(0xFF, 0x40, 0x40, 0xE0);
const QColor LEVEL_LINE(0xE0, 0x80, 0x00);
// Alpha 0x40 is 64 of 255, about a quarter, so the graph stays readable under the band.
const QColor DRAG_BAND(0x30, 0x70, 0xFF, 0x40);

} // namespace

// The box is the parent of both this object and the label, so Qt deletes them with it. Without
// mouse tracking, moves would arrive only while a button is down. The focus policy lets a click or
// Tab bring the key presses here.
ViewerPlot::ViewerPlot(Tfrm_GraphView& view, TGraphBox& box)
    : QObject(&box), m_view(view), m_box(box)
{
    Reading_lbl = new QLabel(&box);
    Reading_lbl->setAccessibleName(QStringLiteral("Pointer reading"));
    Reading_lbl->setAutoFillBackground(true);
    Reading_lbl->setMargin(2);
    Reading_lbl->hide();
    box.setMouseTracking(true);
    box.setFocusPolicy(Qt::StrongFocus);
    box.installEventFilter(this);
}

// For changes that PictureKey does not cover. It only schedules a paint, so several calls before
// the next one cost a single redraw.
void ViewerPlot::Invalidate()
{
    m_stale = true;
    m_box.update();
}

// Anything that alters what DrawPicture draws must either be part of this key or be followed by
// Invalidate, or the old picture stays on screen.
ViewerPlot::TPictureKey ViewerPlot::PictureKey() const
{
    int first = 0, last = -1;
    m_view.VisibleWindow(first, last);
    return {first,
            last,
            Tfrm_GraphView::Dark(),
            Tfrm_GraphView::AverageLine(),
            m_view.PictureOptionsGeneration(),
            m_view.ProfileShown(),
            m_view.OverlayGeneration()};
}

void ViewerPlot::Paint(QPainter& canvas, const QRectF& dest, float scale)
{
    const QSize size(static_cast<int>(std::lround(dest.width())),
                     static_cast<int>(std::lround(dest.height())));
    const TPictureKey key = PictureKey();
    if (m_stale || m_picture.size() != size || m_scale != scale || key != m_key) {
        m_key = key;
        // The image is reused while its size holds and is not cleared here, so DrawPicture has to
        // cover the whole rectangle.
        if (m_picture.size() != size)
            m_picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        QPainter picture(&m_picture);
        m_view.DrawPicture(picture, QRectF(QPointF(0, 0), dest.size()), scale, &m_frame);
        m_stale = false;
        m_scale = scale;
        // Device pixels per logical pixel: a dest 1200 wide for a box 800 wide gives 1.5. A box
        // without width falls back to 1, which avoids dividing by zero.
        m_ratio = m_box.width() > 0 ? dest.width() / m_box.width() : 1.0;
        ++m_pictureDraws;
    }
    canvas.drawImage(dest.topLeft(), m_picture);
    DrawMarks(canvas);
}

void ViewerPlot::DrawMarks(QPainter& canvas) const
{
    if (!m_frame.Valid)
        return;
    canvas.save();
    canvas.setClipRect(m_frame.Plot);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // The pen has a whole number of pixels and at least one: a scale of 1.25 gives 1, and 1.5
    // gives 2.
    const double width = std::max(1.0, std::round(static_cast<double>(m_scale)));
    DrawLevel(canvas, m_frame, m_view.Level(), m_scale);
    // The series may have become shorter since the index was set, so it is checked again before it
    // is used to read the arrays.
    if (m_pointer >= 0 && m_pointer < m_view.Count()) {
        canvas.setPen(QPen(HAIRLINE, width));
        // Half a pixel past the floor is the middle of a pixel column, which keeps the line sharp:
        // 103.7 becomes 103.5.
        const double x = std::floor(m_frame.XOf(m_view.Times()[m_pointer])) + 0.5;
        canvas.drawLine(QPointF(x, m_frame.Plot.top()), QPointF(x, m_frame.Plot.bottom()));
        const double y = m_frame.YOf(m_view.Values()[m_pointer]);
        canvas.setRenderHint(QPainter::Antialiasing, true);
        canvas.drawEllipse(QPointF(x, y), 3 * width, 3 * width);
    }
    if (m_dragFrom && !m_draggingLevel) {
        // A drag to the left gives a negative width, for instance from 300 to 120; normalized
        // swaps the sides so that the band runs from 120 to 300.
        canvas.fillRect(QRectF(QPointF(m_dragFrom->x(), m_frame.Plot.top()),
                               QPointF(m_dragTo.x(), m_frame.Plot.bottom()))
                            .normalized(),
                        DRAG_BAND);
    }
    canvas.restore();
}

// Static and fed by its arguments alone, so it can draw on any canvas that has a frame. It saves
// and restores the painter itself, leaving the caller's clip and pen as they were.
void ViewerPlot::DrawLevel(QPainter& canvas, const ombrel::TGraphFrame& frame,
                           std::optional<double> level, float scale)
{
    if (!level || !frame.Valid)
        return;
    canvas.save();
    canvas.setClipRect(frame.Plot);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const double width = std::max(1.0, std::round(static_cast<double>(scale)));
    canvas.setPen(QPen(LEVEL_LINE, width, Qt::DashLine));
    const double y = std::floor(frame.YOf(*level)) + 0.5;
    canvas.drawLine(QPointF(frame.Plot.left(), y), QPointF(frame.Plot.right(), y));
    canvas.restore();
}

QString ViewerPlot::ReadingText(int index) const
{
    const ombrel::Timestamp t = m_view.Times()[index];
    const double v = m_view.Values()[index];
    const QString date = ombrel::FormatDateTime(u"yyyy\"-\"mm\"-\"dd", t);
    const QString time = ombrel::FormatDateTime(ombrel::PATTERN_CLOCK, t);
    // Converting a double that does not fit a qint32 is undefined, so the value is first held
    // within plus or minus 1e9, which does fit.
    const auto dbm = static_cast<qint32>(std::clamp<double>(ombrel::RoundHalfEven(v), -1e9, 1e9));
    return date + QStringLiteral(" ") + time + QStringLiteral(" UTC  ") +
           ombrel::FormatOneDecimal(v) + QStringLiteral(" dBm  ") + ombrel::SUnitText(dbm);
}

// A move that stays on the same point returns early and costs no repaint. A negative index hides
// the readout; any other must be a valid index, because ReadingText does not check it.
void ViewerPlot::SetPointerIndex(int index)
{
    if (index == m_pointer)
        return;
    m_pointer = index;
    if (index < 0) {
        Reading_lbl->hide();
    } else {
        Reading_lbl->setText(ReadingText(index));
        PlaceReading();
        Reading_lbl->show();
    }
    m_box.update();
}

// The frame is in device pixels but a widget moves in logical ones, hence the division. With a
// right edge of 1180, a ratio of 1.5 and a label 200 wide, x is 786 - 200 - 2 = 584. The label
// must have its text first, since its width decides where it starts.
void ViewerPlot::PlaceReading()
{
    Reading_lbl->adjustSize();
    const double plotRight = m_frame.Valid ? m_frame.Plot.right() / m_ratio : m_box.width();
    const double plotTop = m_frame.Valid ? m_frame.Plot.top() / m_ratio : 0;
    Reading_lbl->move(static_cast<int>(plotRight) - Reading_lbl->width() - 2,
                      static_cast<int>(plotTop) + 2);
}

void ViewerPlot::PointAt(double x)
{
    int first = 0, last = -1;
    m_view.VisibleWindow(first, last);
    // The profile's axis is a time of day, not the series' times.
    if (!m_frame.Valid || m_view.ProfileShown()) {
        SetPointerIndex(-1);
        return;
    }
    SetPointerIndex(ombrel::NearestPoint(m_view.Times(), first, last, m_frame.TimeAt(ToDevice(x))));
}

// Both sides of the comparison are in device pixels: at a ratio of 1.5 the line can be grabbed
// from 6 of them away.
bool ViewerPlot::NearLevel(double y) const
{
    const std::optional<double> level = m_view.Level();
    return level && m_frame.Valid &&
           std::abs(ToDevice(y) - m_frame.YOf(*level)) <= ToDevice(LEVEL_GRAB);
}

// Returning true consumes the event; false lets the box handle it as well.
bool ViewerPlot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_box)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPointF at = static_cast<QMouseEvent*>(event)->position();
        if (m_dragFrom) {
            if (m_draggingLevel) {
                m_view.SetLevel(m_frame.ValueAt(ToDevice(at.y())));
            } else {
                m_dragTo = QPointF(ToDevice(at.x()), ToDevice(at.y()));
                m_box.update();
            }
        }
        PointAt(at.x());
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_frame.Valid || m_view.ProfileShown())
            return false;
        const QPointF at = mouse->position();
        // Decided once at the press, so a drag keeps its kind even when the pointer later leaves
        // or crosses the level line.
        m_draggingLevel = NearLevel(at.y());
        m_dragFrom = m_dragTo = QPointF(ToDevice(at.x()), ToDevice(at.y()));
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_dragFrom)
            return false;
        const QPointF from = *m_dragFrom;
        const QPointF to(ToDevice(mouse->position().x()), ToDevice(mouse->position().y()));
        const bool level = m_draggingLevel;
        // The drag is cleared before ZoomTo, so whatever that call sets off finds no drag in
        // progress.
        m_dragFrom.reset();
        m_draggingLevel = false;
        // Only the horizontal distance counts: at a ratio of 1.5, 5 logical pixels are 7.5 against
        // a limit of 6 and zoom. The two times go in drag order, not sorted.
        if (!level && std::abs(to.x() - from.x()) >= ToDevice(MIN_DRAG))
            m_view.ZoomTo(m_frame.TimeAt(from.x()), m_frame.TimeAt(to.x()));
        m_box.update();
        return false;
    }
    case QEvent::MouseButtonDblClick:
        m_view.ZoomOut_btnClick();
        return true;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Qt reports 120 for one notch of an ordinary wheel. The division drops fractions, so a
        // delta of 60 is 0 notches and is passed on, while -240 gives -2.
        const int notches = wheel->angleDelta().y() / 120;
        if (notches == 0 || !m_frame.Valid || m_view.ProfileShown())
            return false;
        // Two notches forward give 0.8 * 0.8 = 0.64 of the range, one notch back 1 / 0.8 = 1.25.
        // The time under the pointer is handed over as the point to zoom about.
        m_view.ZoomAbout(m_frame.TimeAt(ToDevice(wheel->position().x())),
                         std::pow(WHEEL_FACTOR, notches));
        return true;
    }
    case QEvent::Leave:
        if (!m_dragFrom)
            SetPointerIndex(-1);
        return false;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys on the keypad carry KeypadModifier, so that one is let through; other
        // combinations are left to the box.
        if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
            return false;
        // Escape is consumed only while zoomed; otherwise it stays available to other handlers.
        if (key->key() == Qt::Key_Escape && m_view.Zoom().Active()) {
            m_view.ZoomOut_btnClick();
            return true;
        }
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && !m_view.ProfileShown()) {
            int first = 0, last = -1;
            m_view.VisibleWindow(first, last);
            // std::clamp needs its low bound not above its high one, so an empty window must leave
            // here.
            if (last < first)
                return true;
            const int step = key->key() == Qt::Key_Left ? -1 : 1;
            // A pointer outside the window enters at the edge the key moves away from. With a
            // window of 10 to 20, Left from -1 gives 20, and Right from 20 gives 21, which the
            // clamp returns to 20.
            const int from = m_pointer >= first && m_pointer <= last ? m_pointer + step
                                                                     : (step < 0 ? last : first);
            SetPointerIndex(std::clamp(from, first, last));
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
