#pragma once
// ViewerStatisticsPanel: the "Statistics" panel beside a viewer's graph. It
// shows the figures of the range shown and holds the level the user typed
// or dragged, with the time spent above it; it computes nothing itself and
// knows no series: the viewer hands it TRangeStatistics.

#include "GraphStatistics.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;

class ViewerStatisticsPanel : public QFrame
{
public:
    explicit ViewerStatisticsPanel(QWidget* parent);

    void ShowStatistics(const ombrel::TRangeStatistics& s);
    // A second column for an overlay's figures, headed by its name; null
    // clears it.
    void ShowOverlayStatistics(const ombrel::TRangeStatistics* s, const QString& name);
    QString OverlayFigure(const QString& caption) const;
    // The level, when its check box is ticked.
    std::optional<double> Level() const;
    // Ticks the level and sets it (a drag of the level line).
    void SetLevel(double dbm);
    // The text shown for a figure, by its caption ("Median", "Time above", ...).
    QString Figure(const QString& caption) const;

    // Called when the user changes the level or ticks it on or off.
    std::function<void()> onLevelChanged;

    QCheckBox* Level_chk = nullptr;
    QDoubleSpinBox* Level_edt = nullptr;
    QGridLayout* Grid = nullptr;

    // h:mm:ss of a time in days, rounded to the nearest second.
    static QString Duration(double days);

private:
    QLabel* AddFigure(const QString& caption);
    std::vector<std::pair<QString, QLabel*>> m_figures;
    // The overlay's column, in the order of m_figures.
    std::vector<QLabel*> m_overlayFigures;
    QLabel* m_overlayName = nullptr;
    QLabel* m_above = nullptr;
    QLabel* m_percent = nullptr;
    QLabel* m_crossings = nullptr;
};
