#include "ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace ombrel {

namespace {

// The room for the client area inside `area` once the frame is around it;
// never below one pixel, so that a tiny screen still gives a window.
std::int64_t Room(std::int64_t areaLength, std::int64_t margins)
{
    return std::max<std::int64_t>(1, areaLength - margins);
}

std::int64_t Fit(std::int64_t asked, std::int64_t minimum, std::int64_t room)
{
    const std::int64_t lowest = std::clamp<std::int64_t>(minimum, 1, room);
    return std::clamp(asked, lowest, room);
}

std::int64_t IntoArea(std::int64_t start, std::int64_t length, std::int64_t areaStart,
                      std::int64_t areaLength)
{
    std::int64_t placed = start;
    if (placed + length > areaStart + areaLength)
        placed = areaStart + areaLength - length;
    if (placed < areaStart)
        placed = areaStart;
    return placed;
}

// How far apart two ranges are (0 when they touch or overlap), and how much
// they overlap.
std::int64_t Gap(std::int64_t a, std::int64_t aLength, std::int64_t b, std::int64_t bLength)
{
    return std::max<std::int64_t>({0, b - (a + aLength), a - (b + bLength)});
}

std::int64_t Overlap(std::int64_t a, std::int64_t aLength, std::int64_t b, std::int64_t bLength)
{
    return std::max<std::int64_t>(0, std::min(a + aLength, b + bLength) - std::max(a, b));
}

QSize WithFrame(QSize client, const QMargins& frame)
{
    return QSize(client.width() + frame.left() + frame.right(),
                 client.height() + frame.top() + frame.bottom());
}

} // namespace

QSize FitClientSize(std::int64_t width, std::int64_t height, QSize minimum, const QRect& area,
                    const QMargins& frame)
{
    const std::int64_t roomW = Room(area.width(), std::int64_t(frame.left()) + frame.right());
    const std::int64_t roomH = Room(area.height(), std::int64_t(frame.top()) + frame.bottom());
    // Both results lie within the area's size, so they fit an int.
    return QSize(static_cast<int>(Fit(width, minimum.width(), roomW)),
                 static_cast<int>(Fit(height, minimum.height(), roomH)));
}

QPoint FrameIntoArea(std::int64_t left, std::int64_t top, QSize frameSize, const QRect& area)
{
    return QPoint(static_cast<int>(IntoArea(left, frameSize.width(), area.left(), area.width())),
                  static_cast<int>(IntoArea(top, frameSize.height(), area.top(), area.height())));
}

Placement PlaceInArea(const RequestedBounds& bounds, QSize minimum, const QRect& area,
                      const QMargins& frame)
{
    const QSize client = FitClientSize(bounds.width, bounds.height, minimum, area, frame);
    return Placement{FrameIntoArea(bounds.left, bounds.top, WithFrame(client, frame), area),
                     client};
}

int NearestScreenIndex(const QList<QRect>& screens, const RequestedBounds& bounds)
{
    // A window of no size still has a place; count it as one pixel.
    const std::int64_t width = std::max<std::int64_t>(1, bounds.width);
    const std::int64_t height = std::max<std::int64_t>(1, bounds.height);
    int best = -1;
    std::int64_t bestOverlap = 0;
    // Distances are squared in a double: the gaps of 64-bit sums overflow a
    // 64-bit square.
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < screens.size(); ++i) {
        const QRect& s = screens[i];
        const std::int64_t overlap = Overlap(bounds.left, width, s.left(), s.width()) *
                                     Overlap(bounds.top, height, s.top(), s.height());
        const double dx = double(Gap(bounds.left, width, s.left(), s.width()));
        const double dy = double(Gap(bounds.top, height, s.top(), s.height()));
        const double distance = dx * dx + dy * dy;
        if (overlap > bestOverlap ||
            (bestOverlap == 0 && overlap == 0 && distance < bestDistance)) {
            best = i;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    return best;
}

QSize MinimumThatFits(QSize layoutMinimum, const QRect& area, const QMargins& frame)
{
    return FitClientSize(layoutMinimum.width(), layoutMinimum.height(), layoutMinimum, area, frame)
        .boundedTo(layoutMinimum.expandedTo(QSize(1, 1)));
}

QMargins AssumedFrameMargins()
{
    // Larger than the frames of the common window managers (a title bar of
    // about 20 to 38 pixels, borders of up to 5), so that a guess errs on the
    // side of a window a little smaller than it could be.
    return QMargins(8, 40, 8, 8);
}

QMargins FrameMarginsOf(const QWidget* window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return QMargins();
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (window->isVisible() && frame != client)
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    return AssumedFrameMargins();
}

QRect WorkAreaOf(const QWidget* window)
{
    const QScreen* screen = window->isVisible() ? window->screen() : nullptr;
    if (!screen && window->parentWidget())
        screen = window->parentWidget()->window()->screen();
    if (!screen)
        screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

void FitAndCentre(QWidget* window)
{
    const QRect area = WorkAreaOf(window);
    const QMargins frame = FrameMarginsOf(window);
    const QSize client =
        FitClientSize(window->width(), window->height(), window->minimumSize(), area, frame);
    window->setMinimumSize(window->minimumSize().boundedTo(client));
    window->resize(client);
    QRect placed(QPoint(0, 0), WithFrame(client, frame));
    placed.moveCenter(area.center());
    window->move(placed.topLeft());
}

bool FitFixedWindow(QWidget* window)
{
    const QSize designed = window->size();
    const QSize fitted = FitClientSize(designed.width(), designed.height(), designed,
                                       WorkAreaOf(window), FrameMarginsOf(window));
    if (fitted == designed)
        return false;
    auto* content = new QWidget;
    content->setFixedSize(designed);
    const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        if (control->isWindow())
            continue;
        // A new parent hides a control; only those not hidden on purpose
        // come back.
        const bool shown = !control->isHidden();
        const QRect place = control->geometry();
        control->setParent(content);
        control->setGeometry(place);
        control->setVisible(shown);
    }
    auto* scroll = new QScrollArea(window);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    window->setMinimumSize(fitted);
    window->setMaximumSize(fitted);
    window->resize(fitted);
    scroll->setGeometry(QRect(QPoint(0, 0), fitted));
    return true;
}

WindowPlacer::WindowPlacer(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

void WindowPlacer::setLayoutMinimum(QSize minimum)
{
    m_layoutMinimum = minimum;
    m_window->setMinimumSize(
        MinimumThatFits(minimum, WorkAreaOf(m_window), FrameMarginsOf(m_window)));
    if (m_onPlaced)
        m_onPlaced();
}

bool WindowPlacer::layoutFits() const
{
    return m_window->minimumSize() == m_layoutMinimum;
}

void WindowPlacer::askBounds(const RequestedBounds& bounds)
{
    m_bounds = bounds;
}

void WindowPlacer::place()
{
    if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QMargins frame = FrameMarginsOf(m_window);
    QRect area;
    if (m_bounds) {
        QList<QRect> screens;
        const QList<QScreen*> all = QGuiApplication::screens();
        for (const QScreen* screen : all)
            screens.append(screen->geometry());
        const int nearest = NearestScreenIndex(screens, *m_bounds);
        area = nearest >= 0 ? all[nearest]->availableGeometry() : WorkAreaOf(m_window);
    } else {
        area = WorkAreaOf(m_window);
    }
    const QSize minimum = MinimumThatFits(m_layoutMinimum, area, frame);
    m_window->setMinimumSize(minimum);

    if (m_bounds) {
        const Placement placed = PlaceInArea(*m_bounds, minimum, area, frame);
        m_window->resize(placed.clientSize);
        m_window->move(placed.frameTopLeft);
        if (m_onPlaced)
            m_onPlaced();
        return;
    }
    // Centred: at the size the window had when first placed, so that a
    // guess at the frame that made it smaller is undone once it is known.
    if (!m_centredSize)
        m_centredSize = m_window->size();
    const QSize client =
        FitClientSize(m_centredSize->width(), m_centredSize->height(), minimum, area, frame);
    m_window->resize(client);
    QRect placed(QPoint(0, 0), WithFrame(client, frame));
    placed.moveCenter(area.center());
    m_window->move(placed.topLeft());
    if (m_onPlaced)
        m_onPlaced();
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event)
{
    // On another monitor the window may keep as much of its layout's
    // minimum as that monitor has room for.
    if (watched == m_window && event->type() == QEvent::ScreenChangeInternal &&
        m_layoutMinimum.isValid())
        setLayoutMinimum(m_layoutMinimum);
    if (watched == m_window && !m_framed && m_window->isVisible()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
        case QEvent::Show:
            if (m_window->frameGeometry() != m_window->geometry()) {
                m_framed = true;
                place();
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void BringForward(QWidget* window)
{
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace ombrel
