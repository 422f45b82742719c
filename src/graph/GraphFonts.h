#pragma once
// The three fonts of a graph picture and their measurements on a given paint
// device. Sizes are in device pixels (11 x scale for labels), whatever the
// device's resolution, so that a picture scales only through its size factor.

#include "GraphLayout.h"

#include <QFont>
#include <QFontMetricsF>

class QPaintDevice;

namespace ombrel {

struct TGraphFonts
{
    QFont Label;
    QFont Bold;
    QFont Title;
};

// "Verdana" (or what font matching puts in its place) at 11 x scale pixels,
// regular and bold, and bold at titleSize x scale pixels for the title.
TGraphFonts MakeGraphFonts(float scale, float titleSize, const QPaintDevice* device);

// Text measurement from the real fonts on one paint device, as the layout
// asks for it; it also hands the fonts and ascents to the painting.
class TQtGraphMetrics final : public TGraphTextMetrics
{
public:
    TQtGraphMetrics(const TGraphFonts& fonts, const QPaintDevice* device);

    double Width(const QString& text, TGraphFont font) const override;
    double LineHeight(TGraphFont font) const override;
    double Ascent(TGraphFont font) const;
    const QFont& Font(TGraphFont font) const;

private:
    const QFontMetricsF& Metrics(TGraphFont font) const;

    TGraphFonts m_fonts;
    QFontMetricsF m_label;
    QFontMetricsF m_bold;
    QFontMetricsF m_title;
};

} // namespace ombrel
