/*
 * Builds made-up series, wraps them in a graph input and turns that input into a picture or a
 * layout. A test makes a TSeries with one of the builders and passes it to InputFor. The result
 * goes to Render for pixels, to RealLayout for positions under real fonts, or to
 * ComputeGraphLayout with TFixedMetrics for positions that depend on no font.
 */
#include "GraphTestSupport.h"

#include "GraphFonts.h"

#include <QPainter>
#include <random>

namespace ombrel::graphtest {

double TFixedMetrics::Width(const QString& text, TGraphFont font) const
{
    // A width set for this exact text wins whatever the font; otherwise "00:00:00" as a plain
    // label is 8 * 6 = 48 wide.
    if (const auto it = Widths.constFind(text); it != Widths.constEnd()) {
        return *it;
    }
    const double perChar = font == TGraphFont::Bold    ? BoldCharW
                           : font == TGraphFont::Title ? TitleCharW
                                                       : CharW;
    return perChar * text.size();
}

double TFixedMetrics::LineHeight(TGraphFont font) const
{
    return font == TGraphFont::Title ? TitleH : LineH;
}

TSeries EvenSeries(Timestamp start, double stepSec, const std::vector<double>& values)
{
    TSeries series;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Reckoned from the index rather than added up, so rounding does not build up along a long
        // series.
        series.Times.push_back(start + static_cast<double>(i) * stepSec / SECS_PER_DAY);
        series.Values.push_back(values[i]);
    }
    return series;
}

TSeries SeriesAtSeconds(Timestamp start, const std::vector<double>& offsets, double value)
{
    TSeries series;
    for (double offset : offsets) {
        series.Times.push_back(start + offset / SECS_PER_DAY);
        series.Values.push_back(value);
    }
    return series;
}

TSeries NoisySeries(int count, double stepSec, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 1.5);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    TSeries series;
    series.Times.reserve(count);
    series.Values.reserve(count);
    int burstLeft = 0;
    double burstLevel = 0;
    for (int i = 0; i < count; ++i) {
        // The chance is drawn only between bursts, so changing this condition shifts every later
        // random value of the same seed.
        if (burstLeft == 0 && chance(random) < 0.002) {
            // 5 to 204 points long, raised by 6 to 20 dB; a draw of 0.5 gives 105 points.
            burstLeft = 5 + static_cast<int>(chance(random) * 200);
            burstLevel = 6 + chance(random) * 14;
        }
        const double burst = burstLeft > 0 ? burstLevel : 0;
        burstLeft = std::max(0, burstLeft - 1);
        series.Times.push_back(NOON + static_cast<double>(i) * stepSec / SECS_PER_DAY);
        series.Values.push_back(-110 + noise(random) + burst);
    }
    return series;
}

TGraphInput InputFor(const TSeries& series, QSizeF size, float scale)
{
    TGraphInput in;
    in.Dest = QRectF(QPointF(0, 0), size);
    in.Scale = scale;
    in.Title = QStringLiteral("RFI level in dBm");
    in.TitleSize = 13;
    in.AverageLine = true;
    // Borrowed pointers: the series must outlive the input and not grow meanwhile.
    in.Times = series.Times.data();
    in.Values = series.Values.data();
    in.First = 0;
    // -1 for an empty series, which makes an empty window.
    in.Last = series.Count() - 1;
    in.EmptyText = QStringLiteral("No data yet: press Begin Capture");
    in.Now = NOON;
    return in;
}

QImage Render(QSize size, const TGraphInput& in, bool dark, TDataPainter dataPainter)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    RenderGraph(painter, in, dark, dataPainter);
    painter.end();
    return image;
}

TGraphLayout RealLayout(const QImage& image, const TGraphInput& in)
{
    const TGraphFonts fonts = MakeGraphFonts(in.Scale, in.TitleSize, &image);
    return ComputeGraphLayout(in, TQtGraphMetrics(fonts, &image));
}

} // namespace ombrel::graphtest
