#pragma once
// The viewers' value scale and fill: automatic (fitted to the range shown)
// or fixed limits in whole dBm, so that two nights compare at a glance, and
// the area under the line filled or not. Shared by every viewer and kept in
// the per-user settings key as "ViewerScaleFixed", "ViewerScaleLow",
// "ViewerScaleHigh" (integers, dBm) and "ViewerFill"; written as soon as
// the user changes them, read when the first viewer needs them.

#include <QWidget>

#include <functional>

class QCheckBox;
class QSpinBox;

struct TViewerScale
{
    bool Fixed = false;
    int Low = -130;
    int High = -50;
    bool Fill = true;
    friend bool operator==(const TViewerScale&, const TViewerScale&) = default;
};

// The stored options; a value missing or of the wrong type keeps its
// default (a viewer must open whatever the store holds).
TViewerScale LoadViewerScale();
// Stores them; a store that cannot be written keeps them for this run only.
void SaveViewerScale(const TViewerScale& scale);

// The controls of the options, for the viewer's side panel.
class ViewerScaleControls : public QWidget
{
public:
    explicit ViewerScaleControls(QWidget* parent);
    void Show(const TViewerScale& scale);
    TViewerScale Value() const;
    // Called when the user changes any of them.
    std::function<void(const TViewerScale&)> onChanged;

    QCheckBox* Fixed_chk = nullptr;
    QSpinBox* Low_edt = nullptr;
    QSpinBox* High_edt = nullptr;
    QCheckBox* Fill_chk = nullptr;

private:
    void Changed();
    bool m_showing = false;
};
