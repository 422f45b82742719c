/*
 * Turns a page size into the band and bitmap size for a printed graph, builds its title and footer
 * strings, and renders the bitmap through a callback. The geometry comes first, since its bitmap
 * size and scale drive the rendering. The text helpers stand apart from both and share one frame
 * and one footer lead. No state is kept between calls.
 */
#include "GraphPrint.h"

#include "Numbers.h"
#include "Text.h"

#include <QFileInfo>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <stdexcept>

namespace ombrel {

namespace {

QString Framed(const QString& label)
{
    return QStringLiteral("*** ") + label + QStringLiteral(" ***");
}

constexpr char16_t FOOTER_LEAD[] = u"Elecraft K4 RFI & Noise Analysis Trace Log  |  ";

} // namespace

// A page of 4960 x 7016 gives Left 744, Right 4216, Top 2666 and Bottom 4349; the bitmap height is
// 3000 * 1683 / 3472, about 1454.2, so 1454.
TPrintGeometry PrintGeometry(std::int32_t pageWidth, std::int32_t pageHeight)
{
    // 64-bit products: a page of more than 21 million device pixels across
    // would overflow W * 100 in 32 bits.
    const auto percent = [](std::int32_t length, std::int64_t pct) {
        return static_cast<std::int32_t>(static_cast<std::int64_t>(length) * pct / 100);
    };
    TPrintGeometry g;
    g.Left = percent(pageWidth, 15);
    g.Top = percent(pageHeight, 38);
    g.Right = percent(pageWidth, 85);
    g.Bottom = percent(pageHeight, 62);
    // A page 0 or 1 pixels wide puts Left and Right both at 0; the floor of 1 prevents a division
    // by zero.
    const std::int64_t d = std::max<std::int64_t>(std::int64_t{g.Right} - g.Left, 1);
    const double height = static_cast<double>(g.BmpW) *
                          static_cast<double>(std::int64_t{g.Bottom} - g.Top) /
                          static_cast<double>(d);
    // A band far taller than it is wide would ask for a bitmap no memory
    // holds; the cap keeps the cast defined, the allocation then fails.
    g.BmpH = static_cast<std::int32_t>(std::clamp<std::int64_t>(RoundHalfEven(height), 1, 1 << 30));
    return g;
}

QString UpperCaseAsciiLetters(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return upper;
}

QString LivePrintTitle(const QString& namingData)
{
    // Trimming comes before the empty test, so a name of blanks alone also gets the default title.
    const QString label = UpperCaseAsciiLetters(TrimSpaces(namingData));
    return Framed(label.isEmpty() ? QStringLiteral("STANDARD TRACKING RUN") : label);
}

QString ViewerPrintTitle(const QString& fileName)
{
    return Framed(UpperCaseAsciiLetters(QFileInfo(fileName).completeBaseName()));
}

QString LivePrintFooter(Timestamp printedAtUtc)
{
    return QString::fromUtf16(FOOTER_LEAD) + QStringLiteral("Captured: ") +
           FormatDateTime(PATTERN_PRINTED_AT, printedAtUtc) + QStringLiteral(" UTC");
}

QString ViewerPrintFooter(const QString& fileName)
{
    return QString::fromUtf16(FOOTER_LEAD) + QStringLiteral("File: ") +
           QFileInfo(fileName).fileName();
}

QImage RenderPrintBitmap(const TPrintGeometry& geometry, const TPrintDraw& draw)
{
    QImage bitmap(geometry.BmpW, geometry.BmpH, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        throw std::runtime_error("Not enough memory for the print bitmap.");
    // A new QImage holds uninitialised pixels, which would show wherever draw paints nothing.
    bitmap.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the bitmap is read for conversion.
        QPainter canvas(&bitmap);
        draw(canvas, QRectF(0, 0, geometry.BmpW, geometry.BmpH), geometry.DrawScale);
    }
    // The conversion allocates a second image while the first still exists, so it can fail on its
    // own.
    QImage printed = bitmap.convertToFormat(QImage::Format_RGB888);
    if (printed.isNull())
        throw std::runtime_error("Not enough memory for the print bitmap.");
    return printed;
}

} // namespace ombrel
