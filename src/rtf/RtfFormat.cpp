#include "RtfFormat.h"

#include "RtfCodePages.h"

#include <algorithm>

namespace ombrel::rtf {

namespace {

// Twips to the layout's pixels at 96 per inch: 1440 twips make an inch.
qreal Pixels(int twips)
{
    return twips / 15.0;
}

const QColor* TableColor(const DocumentTables& tables, int index)
{
    if (index <= 0 || index >= static_cast<int>(tables.colors.size()))
        return nullptr;
    const QColor& color = tables.colors[static_cast<size_t>(index)];
    return color.isValid() ? &color : nullptr;
}

} // namespace

int ClampHalfPoints(int value)
{
    return std::clamp(value, 2, MAX_HALF_POINTS);
}

int ClampTwips(int value, int low)
{
    return std::clamp(value, low, MAX_INDENT_TWIPS);
}

QTextCharFormat ToCharFormat(const CharProps& props, const DocumentTables& tables)
{
    QTextCharFormat format;
    const int fontIndex = props.font >= 0 ? props.font : tables.defaultFont;
    if (const auto found = tables.fonts.find(fontIndex); found != tables.fonts.end()) {
        const FontEntry& font = found->second;
        // The Symbol font's glyphs are read as Unicode characters, which the
        // view's own font shows better than a font named Symbol.
        if (!font.name.isEmpty() && font.codePage != CP_SYMBOL) {
            format.setFontFamilies(QStringList{font.name});
            format.setFontStyleHint(font.hint);
        }
    }
    if (props.halfPoints > 0)
        format.setFontPointSize(props.halfPoints / 2.0);
    if (props.bold)
        format.setFontWeight(QFont::Bold);
    if (props.italic)
        format.setFontItalic(true);
    if (props.underline)
        format.setFontUnderline(true);
    if (props.strike)
        format.setFontStrikeOut(true);
    if (const QColor* color = TableColor(tables, props.foreground))
        format.setForeground(*color);
    if (const QColor* color = TableColor(tables, props.background))
        format.setBackground(*color);
    if (props.vertical > 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (props.vertical < 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return format;
}

QTextBlockFormat ToBlockFormat(const ParaProps& props)
{
    QTextBlockFormat format;
    format.setAlignment(props.alignment);
    format.setLeftMargin(Pixels(props.leftTwips));
    format.setRightMargin(Pixels(props.rightTwips));
    // A hanging indent never reaches left of the page.
    const int firstLineTwips = props.leftTwips + std::max(props.firstTwips, -props.leftTwips);
    format.setTextIndent(Pixels(firstLineTwips - props.leftTwips));
    format.setTopMargin(Pixels(props.beforeTwips));
    format.setBottomMargin(Pixels(props.afterTwips));
    if (!props.tabTwips.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        // RTF measures tab stops from the page margin, Qt from where the line
        // starts; tab stops matter on first lines (a list's bullet and its text).
        for (const int twips : props.tabTwips)
            if (twips > firstLineTwips)
                tabs.append(QTextOption::Tab(Pixels(twips - firstLineTwips), QTextOption::LeftTab));
        format.setTabPositions(tabs);
    }
    return format;
}

} // namespace ombrel::rtf
