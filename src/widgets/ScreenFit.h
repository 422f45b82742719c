#pragma once
// Keeping a window on its monitor: the arithmetic that brings any asked-for
// bounds (stored values of any size, a designed size larger than the
// screen) into a work area, frame included, and the small helpers that apply
// it to a real window. It decides places and sizes only; what a window does
// with less room than its layout wants (scrolling, shrinking a text area) is
// the window's own business.

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>

class QWidget;

namespace ombrel {

// Bounds as asked for: the frame's top-left corner and the client size, in
// device-independent pixels. 64-bit, so that sums of stored 32-bit values
// cannot overflow.
struct RequestedBounds
{
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

struct Placement
{
    QPoint frameTopLeft;
    QSize clientSize;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// The client size that fits `area` with the frame around it: the asked size
// limited to the room, and raised to `minimum` where the room allows.
QSize FitClientSize(std::int64_t width, std::int64_t height, QSize minimum, const QRect& area,
                    const QMargins& frame);

// The frame's top-left corner after moving a frame of `frameSize` that was
// asked at (left, top) into `area`: the far edge first, then the near edge,
// so that a frame larger than the area keeps its title bar and left edge on
// the monitor.
QPoint FrameIntoArea(std::int64_t left, std::int64_t top, QSize frameSize, const QRect& area);

// Both of the above: where a window asked for at `bounds` goes.
Placement PlaceInArea(const RequestedBounds& bounds, QSize minimum, const QRect& area,
                      const QMargins& frame);

// The screen that bounds belong to: the one they overlap most, else the
// nearest one; -1 for an empty list.
int NearestScreenIndex(const QList<QRect>& screens, const RequestedBounds& bounds);

// The minimum size a window can keep on `area`: its layout's minimum where
// that fits, else as much of it as fits.
QSize MinimumThatFits(QSize layoutMinimum, const QRect& area, const QMargins& frame);

// A frame the window manager has not drawn yet is assumed this large, so
// that a window placed before its frame is known stays on the monitor.
QMargins AssumedFrameMargins();

// The margins of the window's frame: the reported ones once the window
// manager has framed it, else AssumedFrameMargins() (none for a frameless
// window).
QMargins FrameMarginsOf(const QWidget* window);

// The work area of the screen a window is (or will be) shown on.
QRect WorkAreaOf(const QWidget* window);

// Sizes a top-level window to fit the work area of its screen (its current
// size where that fits) and centres its frame there.
void FitAndCentre(QWidget* window);

// For a window of fixed size with controls at fixed places: where that size
// does not fit the work area, the window takes the size that fits and its
// controls move into a scroll area of the designed size, so that each can
// still be reached. Returns whether it had to.
bool FitFixedWindow(QWidget* window);

// Shows a top-level window in front: un-minimized into the state it had
// (maximized stays maximized), raised and given the focus where the desktop
// allows.
void BringForward(QWidget* window);

} // namespace ombrel

#include <QObject>

#include <functional>
#include <optional>
#include <utility>

namespace ombrel {

// Places one top-level window on its monitor: when asked (at creation, from
// stored bounds), when shown, and once more when the window manager has
// framed it, since only then is the frame's size known. After that the
// window is the user's to move.
class WindowPlacer : public QObject
{
public:
    explicit WindowPlacer(QWidget* window);

    // The smallest size the window's layout wants; the window's minimum is
    // as much of it as fits the work area.
    void setLayoutMinimum(QSize minimum);
    // Stored bounds to restore; without them the window is centred at its
    // size.
    void askBounds(const RequestedBounds& bounds);
    bool hasBounds() const { return m_bounds.has_value(); }
    // Places the window now, with its frame as far as it is known.
    void place();
    // Whether the window's minimum is its layout's whole minimum, i.e. the
    // layout fits the work area as it was last placed.
    bool layoutFits() const;
    // Called after each placing, for a window that changes with its room.
    void setOnPlaced(std::function<void()> onPlaced) { m_onPlaced = std::move(onPlaced); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::optional<RequestedBounds> m_bounds;
    std::optional<QSize> m_centredSize;
    QSize m_layoutMinimum;
    bool m_framed = false;
    std::function<void()> m_onPlaced;
};

} // namespace ombrel
