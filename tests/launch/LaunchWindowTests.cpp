// The main window started on its own: polling and a capture at launch
// against the simulator, and files another start hands over.

#include "AppTestSupport.h"
#include "GraphView_U.h"
#include "Registry.h"
#include "RunChoice.h"
#include "SettingsKey.h"
#include "ViewerTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using apptest::WaitUntil;
using ombrel::BoxKind;

struct LaunchCase
{
    const char* name;
    bool poll;
    bool capture;
    const char* host; // null: the simulator's address
    bool polls;
    bool captures;
    // The one box shown, if any.
    const char* box;
};

class LaunchTest : public apptest::WindowFixture, public ::testing::WithParamInterface<LaunchCase>
{
};

TEST_P(LaunchTest, StartsWhatWasAskedFor)
{
    const LaunchCase& c = GetParam();
    if (c.host)
        w->HostAddress->setText(QString::fromUtf8(c.host));
    // Naming data left in the box is not asked about and not used.
    w->Additionaldata->setText(QStringLiteral("dipole"));
    if (c.box)
        dialogs.expect(BoxKind::Plain);

    w->StartAtLaunch(c.poll, c.capture);
    EXPECT_EQ(w->station().state().polling, c.polls);
    if (c.captures) {
        ASSERT_TRUE(WaitUntil([&] { return w->station().state().capturing; }));
        const QString file = w->station().state().fileName;
        // The date and band, nothing typed: "20250131-123456Z-14Mhz.csv".
        EXPECT_TRUE(file.endsWith(QStringLiteral("Z-14Mhz.csv"))) << file.toStdString();
        EXPECT_TRUE(QFile::exists(QDir(captureDir.path()).filePath(file)));
        w->bEndCaptureClick();
    } else {
        // What a capture at launch waits for has come, and still none began.
        ASSERT_TRUE(waitForCommands(c.polls ? 2 : 0));
        WaitUntil([&] { return w->station().state().frequencyHz > 0; },
                  std::chrono::milliseconds(c.polls ? 5000 : 0));
        QCoreApplication::processEvents();
        EXPECT_FALSE(w->station().state().capturing);
    }
    if (c.box) {
        ASSERT_EQ(dialogs.boxes().size(), 1u);
        EXPECT_EQ(dialogs.boxes()[0].text, QString::fromUtf8(c.box));
    } else {
        EXPECT_TRUE(dialogs.boxes().empty()) << dialogs.boxes()[0].text.toStdString();
    }
}

const LaunchCase CASES[] = {
    {"Nothing", false, false, nullptr, false, false, nullptr},
    {"PollOnly", true, false, nullptr, true, false, nullptr},
    {"PollAndCapture", true, true, nullptr, true, true, nullptr},
    {"CaptureAlonePollsToo", false, true, nullptr, true, true, nullptr},
    {"NoAddress", true, true, "not an address", false, false,
     "You must enter a valid IP address in the host window."},
};

INSTANTIATE_TEST_SUITE_P(Cases, LaunchTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Stopping the poller before the radio told its frequency leaves no
// capture to begin later.
TEST_F(LaunchTest, ACaptureAtLaunchIsForgottenWhenPollingIsStoppedFirst)
{
    sim->setSilent(true);
    w->StartAtLaunch(true, true);
    ASSERT_TRUE(w->station().state().polling);
    w->bStopPollerClick();
    ASSERT_FALSE(w->station().state().polling);
    // The user starts polling again by hand: that is no launch.
    sim->setSilent(false);
    w->bStartPollerClick();
    ASSERT_TRUE(WaitUntil([&] { return w->station().state().frequencyHz > 0; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->station().state().capturing);
    EXPECT_TRUE(dialogs.boxes().empty()) << dialogs.boxes()[0].text.toStdString();
}

// A capture started at launch runs unattended: it moves to a new file at
// each UTC midnight unless the user chose one file.
struct LaunchDailyCase
{
    const char* name;
    std::optional<bool> stored;
    bool daily;
};

class LaunchDailyTest : public apptest::WindowFixture,
                        public ::testing::WithParamInterface<LaunchDailyCase>
{
};

TEST_P(LaunchDailyTest, ACaptureAtLaunchTakesAFileADayUnlessChosenOtherwise)
{
    ombrel::RunChoice choice;
    choice.dailyFiles = GetParam().stored;
    {
        ombrel::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QString::fromUtf16(ombrel::REG_KEY_PATH), true));
        ombrel::WriteRunChoice(reg, choice);
        reg.CloseKey();
    }
    w->StartAtLaunch(true, true);
    ASSERT_TRUE(WaitUntil([&] { return w->station().state().capturing; }));
    EXPECT_EQ(w->station().dailyFiles(), GetParam().daily);
    w->bEndCaptureClick();
    // The same choice for a capture begun by the button keeps one file
    // unless a file a day was chosen.
    w->bBeginCaptureClick();
    ASSERT_TRUE(w->station().state().capturing);
    EXPECT_EQ(w->station().dailyFiles(), GetParam().stored.value_or(false));
    w->bEndCaptureClick();
}

INSTANTIATE_TEST_SUITE_P(Stored, LaunchDailyTest,
                         ::testing::Values(LaunchDailyCase{"Unset", std::nullopt, true},
                                           LaunchDailyCase{"Off", false, false},
                                           LaunchDailyCase{"On", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class HandedOverTest : public apptest::WindowFixture
{
protected:
    ~HandedOverTest() override
    {
        for (Tfrm_GraphView* viewer : Tfrm_GraphView::OpenViewers())
            viewer->close();
        viewertest::Settle();
    }
};

TEST_F(HandedOverTest, TheWindowComesForwardAndOpensTheFiles)
{
    const QByteArray folder = QFile::encodeName(captureDir.path());
    const QByteArray badName = folder + QByteArrayLiteral("/bad\xff\xfename.csv");
    const QString written = captureDir.filePath(QStringLiteral("written.csv"));
    viewertest::WriteCapture(written, ombrel::Timestamp(45688.5), 40, 15,
                             [](int i) { return -90.0 + i % 5; });
    ASSERT_EQ(::rename(QFile::encodeName(written).constData(), badName.constData()), 0);

    w->showMinimized();
    ASSERT_TRUE(w->isMinimized());
    w->OpenFromAnotherStart({badName});
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.boxes().empty()) << dialogs.boxes()[0].text.toStdString();
    const auto viewers = Tfrm_GraphView::OpenViewers();
    ASSERT_EQ(viewers.size(), 1u);
    EXPECT_EQ(viewers[0]->Count(), 40);

    // A start without files only brings the window forward.
    w->showMinimized();
    w->OpenFromAnotherStart({});
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(Tfrm_GraphView::OpenViewers().size(), 1u);
}

} // namespace
