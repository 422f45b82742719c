// The graph box alone: what it hands its draw callback (the painter set to
// device pixels, the area in them and the size factor for them) on devices
// of several pixel ratios, and what it paints without a callback.

#include "TGraphBox.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr QRgb PICTURE = 0xFF204060;
constexpr QRgb LINE = 0xFFE0C000;

// What one call of the draw callback was given. It paints the whole area and
// one crisp vertical line through the centre of device column 10.
struct DrawCall
{
    int calls = 0;
    QRectF dest;
    float scale = 0;
    QTransform toDevice;

    TGraphBox::DrawCallback callback()
    {
        return [this](QPainter& canvas, const QRectF& d, float s) {
            ++calls;
            dest = d;
            scale = s;
            toDevice = canvas.deviceTransform();
            canvas.fillRect(d, QColor::fromRgba(PICTURE));
            canvas.setRenderHint(QPainter::Antialiasing, false);
            canvas.setPen(QPen(QColor::fromRgba(LINE), 1));
            canvas.drawLine(QPointF(10.5, 0.5), QPointF(10.5, d.height() - 0.5));
        };
    }
};

// The device columns in one row that hold the line.
std::vector<int> LineColumns(const QImage& image, int row)
{
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, row) == LINE) {
            columns.push_back(x);
        }
    }
    return columns;
}

QImage ImageAt(QSize logical, double ratio)
{
    QImage image((QSizeF(logical) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    return image;
}

} // namespace

TEST(GraphBoxTest, HandsTheCallbackDevicePixelsAndTheirSizeFactor)
{
    for (double ratio : {1.0, 1.25, 1.5, 2.0, 2.5}) {
        SCOPED_TRACE(ratio);
        TGraphBox box;
        box.resize(301, 103);
        DrawCall call;
        box.setOnDraw(call.callback());
        QImage image = ImageAt(box.size(), ratio);
        box.render(&image);

        ASSERT_EQ(call.calls, 1);
        EXPECT_EQ(call.dest, QRectF(0, 0, 301 * ratio, 103 * ratio));
        EXPECT_FLOAT_EQ(call.scale, static_cast<float>(box.logicalDpiX() / 96.0 * ratio));
        // One canvas unit is one device pixel.
        EXPECT_TRUE(call.toDevice.type() <= QTransform::TxTranslate);
        // The line is exactly one device column, and the area covers the
        // whole image.
        EXPECT_EQ(LineColumns(image, image.height() / 2), std::vector<int>{10});
        EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), PICTURE);
        EXPECT_EQ(image.pixel(0, 0), PICTURE);
    }
}

TEST(GraphBoxTest, BoxAtAFractionalDeviceOffsetStillDrawsOnWholePixels)
{
    // At 1.5 a box 3 logical pixels into its window starts 4.5 device pixels
    // in: the box pins its picture to whole device pixels.
    QWidget window;
    window.resize(320, 120);
    auto* box = new TGraphBox(&window);
    box->setGeometry(3, 5, 301, 103);
    DrawCall call;
    box->setOnDraw(call.callback());
    QImage image = ImageAt(window.size(), 1.5);
    window.render(&image);

    ASSERT_EQ(call.calls, 1);
    EXPECT_EQ(call.toDevice.dx(), std::round(call.toDevice.dx()));
    EXPECT_EQ(call.toDevice.dy(), std::round(call.toDevice.dy()));
    const std::vector<int> columns = LineColumns(image, image.height() / 2);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0], static_cast<int>(call.toDevice.dx()) + 10);
}

TEST(GraphBoxTest, WithoutACallbackTheBoxCoversWhatLayBeneath)
{
    TGraphBox box;
    box.resize(40, 30);
    QImage image = ImageAt(box.size(), 1.0);
    box.render(&image);
    EXPECT_EQ(image.pixel(20, 15), box.palette().window().color().rgba());
}
