// QR codes from libqrencode: the matrix has the shape every reader looks for
// (a version's size, the three finder patterns, the timing lines), grows
// with the text as the standard's capacities say, and is painted module by
// module inside its quiet zone.

#include "QrCode.h"
#include "QrCodeView.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

using namespace ombrel;

namespace {

// The 7 x 7 finder pattern with its top-left module at (left, top): a dark
// ring, a light ring, a dark 3 x 3 centre; and the light separator around
// it where it lies inside the code.
void ExpectFinderAt(const QrMatrix& m, int left, int top, const char* corner)
{
    for (int dy = -1; dy <= 7; ++dy)
        for (int dx = -1; dx <= 7; ++dx) {
            const int x = left + dx;
            const int y = top + dy;
            if (x < 0 || y < 0 || x >= m.size || y >= m.size)
                continue;
            const int ring = std::max(std::abs(dx - 3), std::abs(dy - 3));
            // ring 3: outer dark, 2: light, 0..1: dark centre, 4: separator.
            const bool dark = ring == 3 || ring <= 1;
            EXPECT_EQ(m.dark(x, y), dark) << corner << " at " << x << "," << y;
        }
}

struct LengthCase
{
    int bytes;
    int size; // modules per side at error correction level M
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.bytes << " bytes";
}

class QrShapeTest : public ::testing::TestWithParam<LengthCase>
{
};

TEST_P(QrShapeTest, TheMatrixHasTheVersionsSizeFindersAndTimingLines)
{
    const LengthCase& c = GetParam();
    QByteArray text;
    for (int i = 0; i < c.bytes; ++i)
        text.append(static_cast<char>('a' + i % 26));
    const std::optional<QrMatrix> m = EncodeQr(text);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->size, c.size);
    ASSERT_EQ(m->modules.size(), static_cast<std::size_t>(m->size * m->size));
    // 21 modules for version 1, four more for each version up to 40.
    EXPECT_EQ((m->size - 21) % 4, 0);
    EXPECT_GE(m->size, 21);
    EXPECT_LE(m->size, 177);

    ExpectFinderAt(*m, 0, 0, "top left");
    ExpectFinderAt(*m, m->size - 7, 0, "top right");
    ExpectFinderAt(*m, 0, m->size - 7, "bottom left");
    // The timing lines between the finders alternate, dark on even places.
    for (int i = 8; i < m->size - 8; ++i) {
        EXPECT_EQ(m->dark(i, 6), i % 2 == 0) << "row 6 at " << i;
        EXPECT_EQ(m->dark(6, i), i % 2 == 0) << "column 6 at " << i;
    }
}

// Byte capacities at level M: version 1 holds 14 bytes, 4 holds 62; one
// more byte takes the next version. A web page's address with its key is
// about 75 bytes.
INSTANTIATE_TEST_SUITE_P(Lengths, QrShapeTest,
                         ::testing::Values(LengthCase{1, 21}, LengthCase{14, 21},
                                           LengthCase{15, 25}, LengthCase{62, 33},
                                           LengthCase{63, 37}, LengthCase{84, 37},
                                           LengthCase{85, 41}));

TEST(QrCode, DifferentTextsMakeDifferentCodesAndTheSameTextTheSame)
{
    const QByteArray a = "http://192.0.2.7:8273/?key=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    QByteArray b = a;
    b[b.size() - 1] = 'B';
    const std::optional<QrMatrix> first = EncodeQr(a);
    const std::optional<QrMatrix> second = EncodeQr(b);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size, second->size);
    EXPECT_NE(first->modules, second->modules);
    EXPECT_EQ(EncodeQr(a), first);
}

TEST(QrCode, NoCodeForAnEmptyTextOrOneNoVersionHolds)
{
    EXPECT_FALSE(EncodeQr(QByteArray()));
    // Version 40 at level M holds 2331 bytes.
    EXPECT_TRUE(EncodeQr(QByteArray(2331, 'x')));
    EXPECT_FALSE(EncodeQr(QByteArray(2332, 'x')));
}

TEST(QrCodeView, PaintsEachModuleInWholePixelsInsideAWhiteQuietZone)
{
    QrCodeView view;
    view.resize(200, 160);
    EXPECT_EQ(view.moduleSize(), 0); // nothing to show yet
    const QByteArray text = "http://192.0.2.7:8273/?key=abc";
    view.setText(text);
    ASSERT_TRUE(view.matrix());
    const QrMatrix& m = *view.matrix();
    EXPECT_EQ(view.matrix(), EncodeQr(text));
    const int modules = m.size + 2 * QrCodeView::QUIET_ZONE;
    const int module = view.moduleSize();
    ASSERT_EQ(module, 160 / modules);
    ASSERT_GE(module, 2);

    QImage image(view.size(), QImage::Format_RGB32);
    image.fill(Qt::red);
    view.render(&image);
    const int side = modules * module;
    const QPoint origin((200 - side) / 2, (160 - side) / 2);
    for (int y = -QrCodeView::QUIET_ZONE; y < m.size + QrCodeView::QUIET_ZONE; ++y)
        for (int x = -QrCodeView::QUIET_ZONE; x < m.size + QrCodeView::QUIET_ZONE; ++x) {
            const bool inside = x >= 0 && y >= 0 && x < m.size && y < m.size;
            const QRgb want = inside && m.dark(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            const int left = origin.x() + (x + QrCodeView::QUIET_ZONE) * module;
            const int top = origin.y() + (y + QrCodeView::QUIET_ZONE) * module;
            // Both corners of the module: no module bleeds into the next.
            ASSERT_EQ(image.pixel(left, top), want) << x << "," << y;
            ASSERT_EQ(image.pixel(left + module - 1, top + module - 1), want) << x << "," << y;
        }

    view.setText(QByteArray());
    EXPECT_FALSE(view.matrix());
    EXPECT_EQ(view.accessibleName(), QStringLiteral("QR code of the page's address"));
}

} // namespace
