/*
 * Lays out captions and figures in a grid, fills them from statistics handed in, and reports
 * changes of the level through onLevelChanged. The figures are addressed by position: the
 * constructor's AddFigure calls fix the order in m_figures, and both Show methods rely on it, as
 * does the overlay column, which is built in the same order on first use. Level and SetLevel work
 * directly on the check box and spin box, so the level has no second copy here.
 */
#include "ViewerStatistics.h"

#include "Numbers.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <cmath>

namespace {

QString Dbm(double v)
{
    return ombrel::FormatOneDecimal(v) + QStringLiteral(" dBm");
}

} // namespace

ViewerStatisticsPanel::ViewerStatisticsPanel(QWidget* parent) : QFrame(parent)
{
    setAccessibleName(QStringLiteral("Statistics"));
    setFrameShape(QFrame::StyledPanel);
    Grid = new QGridLayout(this);
    Grid->setContentsMargins(6, 6, 6, 6);
    // The head of an overlay's column, hidden until there is one.
    m_overlayName = new QLabel(this);
    m_overlayName->hide();
    // The head takes row 0, so the first AddFigure starts at row 1.
    Grid->addWidget(m_overlayName, 0, 2, Qt::AlignRight);
    // These become figures 0 to 6. Adding or moving a caption means changing the indexes in
    // ShowStatistics and ShowOverlayStatistics too.
    for (const char16_t* caption :
         {u"Points", u"Minimum", u"10 %", u"Median", u"Mean", u"90 %", u"Maximum"})
        AddFigure(QString::fromUtf16(caption));

    Level_chk = new QCheckBox(QStringLiteral("Level"), this);
    Level_chk->setToolTip(QStringLiteral("Shows a level line and the time above it."));
    Level_edt = new QDoubleSpinBox(this);
    Level_edt->setAccessibleName(QStringLiteral("Level"));
    Level_edt->setRange(-200, 50);
    Level_edt->setDecimals(1);
    Level_edt->setSingleStep(1);
    Level_edt->setSuffix(QStringLiteral(" dBm"));
    // Set before the signals are connected, so the starting value is not reported as a change.
    Level_edt->setValue(-100);
    Level_edt->setEnabled(false);
    // The seven figures fill rows 1 to 7, so the level controls land in row 8 and the three
    // figures after them in rows 9 to 11.
    const int row = Grid->rowCount();
    Grid->addWidget(Level_chk, row, 0);
    Grid->addWidget(Level_edt, row, 1);
    m_above = AddFigure(QStringLiteral("Time above"));
    m_percent = AddFigure(QStringLiteral("Share above"));
    m_crossings = AddFigure(QStringLiteral("Crossings"));

    connect(Level_chk, &QCheckBox::toggled, this, [this](bool on) {
        Level_edt->setEnabled(on);
        if (onLevelChanged)
            onLevelChanged();
    });
    // A value changed while the box is unticked is not reported, because Level returns nothing
    // then.
    connect(Level_edt, &QDoubleSpinBox::valueChanged, this, [this] {
        if (Level_chk->isChecked() && onLevelChanged)
            onLevelChanged();
    });
}

// The caption doubles as the key for Figure and OverlayFigure, which stop at the first match, so
// captions must be unique.
QLabel* ViewerStatisticsPanel::AddFigure(const QString& caption)
{
    const int row = Grid->rowCount();
    auto* value = new QLabel(this);
    value->setAccessibleName(caption);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Grid->addWidget(new QLabel(caption, this), row, 0);
    Grid->addWidget(value, row, 1, Qt::AlignRight);
    m_figures.emplace_back(caption, value);
    return value;
}

// An unknown caption and a figure that is blank at the moment both give an empty string.
QString ViewerStatisticsPanel::Figure(const QString& caption) const
{
    for (const auto& [name, label] : m_figures)
        if (name == caption)
            return label->text();
    return QString();
}

// Rounding to whole seconds comes before the split, so 59.6 seconds become 0:01:00 and not
// 0:00:60. Hours do not wrap into days: 1.5 days are 129600 seconds and read 36:00:00.
QString ViewerStatisticsPanel::Duration(double days)
{
    const auto seconds = static_cast<long long>(std::llround(days * 86400.0));
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void ViewerStatisticsPanel::ShowStatistics(const ombrel::TRangeStatistics& s)
{
    const bool any = s.Points > 0;
    // In the order of the captions from Minimum to Maximum; values[i] goes to figure i + 1, since
    // figure 0 is the count. Without points the count reads 0 and these stay blank.
    const double values[] = {s.Min, s.P10, s.Median, s.Mean, s.P90, s.Max};
    m_figures[0].second->setText(QString::number(s.Points));
    for (int i = 0; i < 6; ++i)
        m_figures[static_cast<std::size_t>(i + 1)].second->setText(any ? Dbm(values[i])
                                                                       : QString());
    m_above->setText(s.HasLevel ? Duration(s.TimeAbove) : QString());
    m_percent->setText(s.HasLevel ? ombrel::FormatOneDecimal(s.PercentAbove) + QStringLiteral(" %")
                                  : QString());
    m_crossings->setText(s.HasLevel ? QString::number(s.Crossings) : QString());
}

void ViewerStatisticsPanel::ShowOverlayStatistics(const ombrel::TRangeStatistics* s,
                                                  const QString& name)
{
    // The column is built when the first overlay arrives and then kept; a later null only blanks
    // it. A null before that has nothing to clear.
    if (m_overlayFigures.empty()) {
        if (!s)
            return;
        for (const auto& [caption, label] : m_figures) {
            auto* value = new QLabel(this);
            value->setAccessibleName(caption + QStringLiteral(" (overlay)"));
            int row = 0, column = 0, rows = 0, columns = 0;
            // The row is looked up because it does not follow from the index: figure 7 sits in row
            // 9, below the level controls.
            Grid->getItemPosition(Grid->indexOf(label), &row, &column, &rows, &columns);
            Grid->addWidget(value, row, 2, Qt::AlignRight);
            m_overlayFigures.push_back(value);
        }
    }
    m_overlayName->setText(s ? name : QString());
    m_overlayName->setVisible(s != nullptr);
    const ombrel::TRangeStatistics none;
    const ombrel::TRangeStatistics& shown = s ? *s : none;
    const double values[] = {shown.Min, shown.P10, shown.Median, shown.Mean, shown.P90, shown.Max};
    const bool any = s && shown.Points > 0;
    const bool level = s && shown.HasLevel;
    m_overlayFigures[0]->setText(s ? QString::number(shown.Points) : QString());
    for (std::size_t i = 0; i < 6; ++i)
        m_overlayFigures[i + 1]->setText(any ? Dbm(values[i]) : QString());
    // Figures 7 to 9 are the ones the constructor adds after the level controls, and they depend
    // on HasLevel rather than on the number of points.
    m_overlayFigures[7]->setText(level ? Duration(shown.TimeAbove) : QString());
    m_overlayFigures[8]->setText(
        level ? ombrel::FormatOneDecimal(shown.PercentAbove) + QStringLiteral(" %") : QString());
    m_overlayFigures[9]->setText(level ? QString::number(shown.Crossings) : QString());
}

QString ViewerStatisticsPanel::OverlayFigure(const QString& caption) const
{
    // Before the first overlay the second list is empty, so its size is checked too and the result
    // is an empty string.
    for (std::size_t i = 0; i < m_figures.size() && i < m_overlayFigures.size(); ++i)
        if (m_figures[i].first == caption)
            return m_overlayFigures[i]->text();
    return QString();
}

std::optional<double> ViewerStatisticsPanel::Level() const
{
    if (!Level_chk->isChecked())
        return std::nullopt;
    return Level_edt->value();
}

// Both controls are silenced so that one call gives one report instead of one per control. That
// also silences the toggled handler, which is why the spin box is enabled by hand. The box rounds
// to one decimal and clamps to its range, so -97.34 is kept as -97.3.
void ViewerStatisticsPanel::SetLevel(double dbm)
{
    {
        const QSignalBlocker blockBox(Level_chk);
        const QSignalBlocker blockEdit(Level_edt);
        Level_chk->setChecked(true);
        Level_edt->setEnabled(true);
        Level_edt->setValue(dbm);
    }
    // Called after the blockers are gone, so the listener finds the new level in place and the
    // signals working again.
    if (onLevelChanged)
        onLevelChanged();
}
