#pragma once
// DesignedPlaces: makes a window's controls at places designed in pixels at
// 96 dpi, scaled with the screen, inside one client widget, and keeps the
// anchored ones on the client's edges as the client changes size. It owns no
// control: each belongs to the parent it is made in, the client or a panel
// on it.

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ombrel {

class DesignedPlaces : public QObject
{
public:
    enum class Anchor
    {
        Right,       // moves with the right edge
        Stretch,     // grows with both
        BottomLeft,  // moves with the bottom edge
        BottomRight, // moves with both
    };

    // designedClient is in designed pixels; the client is not resized here.
    DesignedPlaces(QWidget* client, double scale, QSize designedClient);

    int length(int designed) const;
    QRect rect(int left, int top, int width, int height) const;
    // The client's designed size, scaled.
    QSize client() const { return m_client; }

    QFrame* panel(int left, int top, int width, int height);
    // A label sized to its text, or to the given width for texts the
    // program writes later.
    QLabel* label(QWidget* parent, int left, int top, const QString& text, int width = 0);
    QPushButton* button(QWidget* parent, int left, int top, int width, int height,
                        const QString& text);
    QLineEdit* edit(QWidget* parent, int left, int top, int width, int height, const QString& text);
    // Any other control, at its designed place.
    template <typename Control>
    Control* place(Control* control, int left, int top, int width, int height)
    {
        control->setGeometry(rect(left, top, width, height));
        return control;
    }

    // From now on the control keeps its present place relative to the
    // edges the anchor names.
    void anchor(QWidget* control, Anchor anchor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Anchored
    {
        QWidget* control;
        QRect designed;
        Anchor anchor;
    };

    void apply();

    QWidget* m_parent;
    double m_scale;
    QSize m_client;
    std::vector<Anchored> m_anchored;
};

} // namespace ombrel
