// The tray's look for each station state: its status, its words, and icons
// that stay apart without their colours.

#include "TrayLook.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <array>

using ombrel::StationState;
using ombrel::TrayStatus;

namespace {

TEST(TrayLook, StatusFollowsTheStation)
{
    const struct
    {
        bool polling;
        bool reconnecting;
        bool capturing;
        TrayStatus status;
    } cases[] = {
        {false, false, false, TrayStatus::Idle},
        {true, false, false, TrayStatus::Polling},
        {true, false, true, TrayStatus::Capturing},
        // The reconnect cycle, with or without a capture.
        {false, true, false, TrayStatus::LinkLost},
        {false, true, true, TrayStatus::LinkLost},
        // A capture whose poller stopped has lost its link.
        {false, false, true, TrayStatus::LinkLost},
    };
    for (const auto& c : cases) {
        StationState state;
        state.polling = c.polling;
        state.reconnecting = c.reconnecting;
        state.capturing = c.capturing;
        EXPECT_EQ(ombrel::TrayStatusFor(state), c.status)
            << c.polling << c.reconnecting << c.capturing;
    }
}

TEST(TrayLook, TooltipSaysTheStatusAndTheCaptureInWords)
{
    StationState state;
    state.fileName = QStringLiteral("20250131-123456Z-14Mhz.csv");
    EXPECT_EQ(ombrel::TrayToolTip(TrayStatus::Idle, state), QStringLiteral("Ombrel: not polling"));
    EXPECT_EQ(ombrel::TrayToolTip(TrayStatus::Polling, state),
              QStringLiteral("Ombrel: polling the radio"));
    EXPECT_EQ(ombrel::TrayToolTip(TrayStatus::Capturing, state),
              QStringLiteral("Ombrel: capturing to 20250131-123456Z-14Mhz.csv"));
    EXPECT_EQ(ombrel::TrayToolTip(TrayStatus::LinkLost, state),
              QStringLiteral("Ombrel: radio link lost, reconnecting"));
    state.capturing = true;
    EXPECT_EQ(
        ombrel::TrayToolTip(TrayStatus::LinkLost, state),
        QStringLiteral(
            "Ombrel: radio link lost, reconnecting; capturing to 20250131-123456Z-14Mhz.csv"));
}

// Grey levels, as a user who cannot tell the colours apart sees the icon.
QImage Grey(TrayStatus status, int size)
{
    return ombrel::TrayIconImage(status, size).convertToFormat(QImage::Format_Grayscale8);
}

int PixelsApart(const QImage& a, const QImage& b)
{
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 60)
                ++apart;
    return apart;
}

TEST(TrayLook, EveryStatusHasAnIconOfItsOwnEvenInGrey)
{
    constexpr std::array statuses{TrayStatus::Idle, TrayStatus::Polling, TrayStatus::Capturing,
                                  TrayStatus::LinkLost};
    for (int size : {22, 64}) {
        for (std::size_t i = 0; i < statuses.size(); ++i) {
            const QImage one = Grey(statuses[i], size);
            ASSERT_EQ(one.size(), QSize(size, size));
            // The program's face is drawn under the mark: the icon's top left
            // quarter is not empty.
            EXPECT_GT(qAlpha(ombrel::TrayIconImage(statuses[i], size).pixel(size / 4, size / 4)),
                      200);
            for (std::size_t j = i + 1; j < statuses.size(); ++j)
                EXPECT_GE(PixelsApart(one, Grey(statuses[j], size)), size * size / 100)
                    << "size " << size << ": " << i << " and " << j;
        }
    }
}

} // namespace
