#pragma once
// Small helpers shared by the graph tests: text metrics with fixed widths,
// series builders and rendering into an image.

#include "GraphDraw.h"

#include <QImage>
#include <QMap>
#include <vector>

namespace ombrel::graphtest {

// Every character of a label is CharW wide (BoldCharW in bold, TitleCharW in
// the title) unless the text has a width of its own in Widths.
class TFixedMetrics final : public TGraphTextMetrics
{
public:
    double Width(const QString& text, TGraphFont font) const override;
    double LineHeight(TGraphFont font) const override;

    double CharW = 6, BoldCharW = 7, TitleCharW = 9;
    double LineH = 13, TitleH = 17;
    QMap<QString, double> Widths;
};

struct TSeries
{
    std::vector<Timestamp> Times;
    std::vector<double> Values;
    int Count() const { return static_cast<int>(Times.size()); }
};

// Points every stepSec seconds from start, one per value.
TSeries EvenSeries(Timestamp start, double stepSec, const std::vector<double>& values);
// Points at start + the given offsets in seconds, all at value.
TSeries SeriesAtSeconds(Timestamp start, const std::vector<double>& offsets, double value = -90);
// count points every stepSec seconds of noise around -110 dBm with bursts.
TSeries NoisySeries(int count, double stepSec, unsigned seed = 1);

// The whole series visible, as a graph window of the given size shows it.
TGraphInput InputFor(const TSeries& series, QSizeF size, float scale = 1.0f);

// Draws into a new light-grey image of the given size.
QImage Render(QSize size, const TGraphInput& in, bool dark = false,
              TDataPainter dataPainter = PaintData);
// The layout that Render uses for the same input.
TGraphLayout RealLayout(const QImage& image, const TGraphInput& in);

inline constexpr Timestamp NOON = 45658.5; // 2025-01-01 12:00:00 UTC

} // namespace ombrel::graphtest
