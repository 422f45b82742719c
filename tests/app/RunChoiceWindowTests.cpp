// The stored choices of how the logger runs, on the real window: the
// capture folder (expanded) given to the station when the window is made
// and after Edit > Settings is saved, and a file a day for a capture begun
// with the button only when the user chose it.

#include "CaptureTestSupport.h"
#include "Registry.h"
#include "RunChoice.h"
#include "SettingsDialogDriver.h"
#include "RunChoicePanel.h"
#include "SettingsForm.h"
#include "SettingsKey.h"

#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <ostream>

using namespace apptest;
using ombrel::test::SettingsDialogDriver;

namespace {

void Store(const ombrel::RunChoice& choice)
{
    ombrel::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QString::fromUtf16(ombrel::REG_KEY_PATH), true));
    ombrel::WriteRunChoice(reg, choice);
    reg.CloseKey();
}

ombrel::RunChoice WithFolder(const QString& folder)
{
    ombrel::RunChoice choice;
    choice.captureFolder = folder;
    return choice;
}

class RunChoiceWindowTest : public CaptureFixture
{
protected:
    // Edit > Settings: the folder typed into the dialog's box, then Save
    // or Cancel.
    void editSettings(const ombrel::RunChoice& typed, bool save)
    {
        SettingsDialogDriver driver([&](TfrmSettings& dialog) {
            dialog.Run_pnl->Folder_edt->setText(typed.captureFolder);
            (save ? dialog.Save_btn : dialog.Cancel_btn)->click();
        });
        w->MenuEditSettings->trigger();
        ASSERT_TRUE(driver.ran());
    }
    // A new window that keeps the folder the settings give it.
    void remakeWindow()
    {
        peer.reset();
        w = std::make_unique<Tfrm_framework>();
        peer = std::make_unique<FrameworkTestPeer>(*w);
    }
};

TEST_F(RunChoiceWindowTest, TheStoredFolderIsExpandedAtTheStartAndAfterSettingsAreSaved)
{
    const QString a = captureDir.filePath(QStringLiteral("a/40m"));
    const QString b = captureDir.filePath(QStringLiteral("b"));
    // A window made with nothing stored has the designed folder.
    remakeWindow();
    const QByteArray designed = w->station().CaptureFolder();
    ASSERT_NE(designed, QFile::encodeName(a));

    qputenv("OMBREL_TEST_NOISE", QFile::encodeName(captureDir.path()));
    Store(WithFolder(QStringLiteral("${OMBREL_TEST_NOISE}/a/40m")));
    remakeWindow();
    EXPECT_EQ(w->station().CaptureFolder(), QFile::encodeName(a));

    // Cancelled: the folder stays, whatever the store holds.
    ASSERT_NO_FATAL_FAILURE(editSettings(WithFolder(b), false));
    EXPECT_EQ(w->station().CaptureFolder(), QFile::encodeName(a));
    ASSERT_NO_FATAL_FAILURE(editSettings(WithFolder(QStringLiteral("$OMBREL_TEST_NOISE/b")), true));
    EXPECT_EQ(w->station().CaptureFolder(), QFile::encodeName(b));
    // Emptied: the designed folder again.
    ASSERT_NO_FATAL_FAILURE(editSettings(WithFolder(QString()), true));
    EXPECT_EQ(w->station().CaptureFolder(), designed);
    qunsetenv("OMBREL_TEST_NOISE");

    // A capture begun now goes to the folder saved last.
    ASSERT_NO_FATAL_FAILURE(editSettings(WithFolder(b), true));
    w->HostAddress->setText(QStringLiteral("127.0.0.1"));
    w->PortAddress->setText(QString::number(sim->port()));
    pollRadio();
    begin();
    EXPECT_TRUE(QFile::exists(b + QStringLiteral("/20250131-123456Z-14Mhz.csv")));
    w->bEndCaptureClick();
}

struct DailyChoiceCase
{
    const char* name;
    std::optional<bool> stored;
    const char* fileAfterMidnight;
};

void PrintTo(const DailyChoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

class BeginCaptureDailyTest : public RunChoiceWindowTest,
                              public ::testing::WithParamInterface<DailyChoiceCase>
{
};

TEST_P(BeginCaptureDailyTest, TheButtonTakesTheStoredChoice)
{
    ombrel::RunChoice choice;
    choice.dailyFiles = GetParam().stored;
    Store(choice);
    pollRadio();
    clock.setUtc(ombrel::EncodeDateTime(2025, 1, 31, 23, 59, 58));
    begin();
    clock.setUtc(ombrel::EncodeDateTime(2025, 2, 1, 0, 0, 0));
    reading("-95");
    closePeriod();
    EXPECT_EQ(w->lFileName->text(), QString::fromLatin1(GetParam().fileAfterMidnight));
    EXPECT_TRUE(QFile::exists(capturePath()));
    w->bEndCaptureClick();
}

INSTANTIATE_TEST_SUITE_P(
    Stored, BeginCaptureDailyTest,
    ::testing::Values(DailyChoiceCase{"Unset", std::nullopt, "20250131-235958Z-14Mhz.csv"},
                      DailyChoiceCase{"Off", false, "20250131-235958Z-14Mhz.csv"},
                      DailyChoiceCase{"On", true, "20250201-000000Z-14Mhz.csv"}),
    [](const ::testing::TestParamInfo<DailyChoiceCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
