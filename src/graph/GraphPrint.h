#pragma once
// The window-free half of printing a graph: where the picture goes on the
// page, how large its bitmap is, the titles and footers of a printed graph,
// and the bitmap itself, drawn by the one renderer. No printer, no dialog:
// the print command turns these into a page.

#include "Timestamp.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>

class QPainter;
class QRectF;

namespace ombrel {

// The bitmap is laid out as a 1000-unit-wide screen graph at 96 dpi would
// be, every length three times larger.
inline constexpr std::int32_t PRINT_BITMAP_WIDTH = 3000;
inline constexpr float PRINT_DRAW_SCALE = PRINT_BITMAP_WIDTH / 1000.0f;
inline constexpr float PRINT_TITLE_SIZE = 21.0f;
inline constexpr char16_t PRINT_DOCUMENT_TITLE[] = u"Ombrel graph";

// The band of the page the graph fills, in printer device pixels, and the
// size of the bitmap stretched onto it.
struct TPrintGeometry
{
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    std::int32_t BmpW = PRINT_BITMAP_WIDTH;
    std::int32_t BmpH = 1;
    float DrawScale = PRINT_DRAW_SCALE;

    QRect PageR() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    friend bool operator==(const TPrintGeometry&, const TPrintGeometry&) = default;
};

// From the printable page's width and height in device pixels: the middle
// 70 % of the width and the band from 38 % to 62 % of the height, all in
// truncating integer arithmetic, and a bitmap 3000 wide with PageR's aspect
// ratio (height rounded half to even, at least 1).
TPrintGeometry PrintGeometry(std::int32_t pageWidth, std::int32_t pageHeight);

// "*** " + label + " ***" for the live graph: the naming data without
// leading and trailing blanks or control characters, a-z upper-cased;
// "STANDARD TRACKING RUN" when nothing is left.
QString LivePrintTitle(const QString& namingData);
// "*** " + the file's name without folder and last extension, a-z
// upper-cased, + " ***".
QString ViewerPrintTitle(const QString& fileName);
QString LivePrintFooter(Timestamp printedAtUtc);
QString ViewerPrintFooter(const QString& fileName);

// Upper-cases the letters a-z only; every other character stays.
QString UpperCaseAsciiLetters(const QString& text);

// Draws one picture onto a canvas of the given rectangle at the given scale.
using TPrintDraw = std::function<void(QPainter& canvas, const QRectF& dest, float scale)>;

// The print bitmap: BmpW x BmpH at 32 bits with alpha, cleared to fully
// transparent, drawn by draw at DrawScale, then converted to 24-bit colour.
// Throws std::runtime_error when there is no memory for the bitmap.
QImage RenderPrintBitmap(const TPrintGeometry& geometry, const TPrintDraw& draw);

} // namespace ombrel
