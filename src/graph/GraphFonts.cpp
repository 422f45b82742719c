#include "GraphFonts.h"

#include <QPaintDevice>
#include <cmath>

namespace ombrel {

namespace {

QFont MakeFont(bool bold, double pixels, double dpi)
{
    QFont font(QStringLiteral("Verdana"));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStretch(QFont::Unstretched);
    font.setItalic(false);
    // QFont takes whole pixel sizes only; a point size converted with the
    // device's resolution gives fractional pixel sizes such as 27.5.
    font.setPointSizeF(pixels * 72.0 / dpi);
    return font;
}

double DpiOf(const QPaintDevice* device)
{
    const int dpi = device ? device->logicalDpiY() : 0;
    return dpi > 0 ? dpi : 96.0;
}

} // namespace

TGraphFonts MakeGraphFonts(float scale, float titleSize, const QPaintDevice* device)
{
    const double dpi = DpiOf(device);
    // A scale that measures nothing draws no text (the layout is blank), but
    // Qt would still be asked for a font of no size, or of a NaN size.
    const double s = scale > 0 && std::isfinite(scale) ? scale : 1.0;
    return {MakeFont(false, 11 * s, dpi), MakeFont(true, 11 * s, dpi),
            MakeFont(true, static_cast<double>(titleSize) * s, dpi)};
}

TQtGraphMetrics::TQtGraphMetrics(const TGraphFonts& fonts, const QPaintDevice* device)
    : m_fonts(fonts), m_label(fonts.Label, device), m_bold(fonts.Bold, device),
      m_title(fonts.Title, device)
{}

double TQtGraphMetrics::Width(const QString& text, TGraphFont font) const
{
    return Metrics(font).horizontalAdvance(text);
}

double TQtGraphMetrics::LineHeight(TGraphFont font) const
{
    const QFontMetricsF& m = Metrics(font);
    return m.ascent() + m.descent();
}

double TQtGraphMetrics::Ascent(TGraphFont font) const
{
    return Metrics(font).ascent();
}

const QFont& TQtGraphMetrics::Font(TGraphFont font) const
{
    switch (font) {
    case TGraphFont::Bold:
        return m_fonts.Bold;
    case TGraphFont::Title:
        return m_fonts.Title;
    case TGraphFont::Label:
        break;
    }
    return m_fonts.Label;
}

const QFontMetricsF& TQtGraphMetrics::Metrics(TGraphFont font) const
{
    switch (font) {
    case TGraphFont::Bold:
        return m_bold;
    case TGraphFont::Title:
        return m_title;
    case TGraphFont::Label:
        break;
    }
    return m_label;
}

} // namespace ombrel
