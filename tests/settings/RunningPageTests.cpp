// The settings dialog's Running page: polling and capturing at launch, the
// file a day whose default depends on how the capture started, and the
// capture folder with its picker and what Save refuses.

#include "RunChoicePanel.h"
#include "SettingsDialogDriver.h"
#include "SettingsForm.h"

#include "ScriptedDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

using namespace ombrel;
using namespace ombrel::test;

namespace {

TEST(RunningPage, TheCaptureAtLaunchAnswersOnlyWhileThePollingAtLaunchIsOn)
{
    TfrmSettings dialog(nullptr);
    RunChoicePanel& page = *dialog.Run_pnl;
    EXPECT_EQ(page.runChoice(), RunChoice{});
    EXPECT_FALSE(page.Capture_chk->isEnabled());

    page.Poll_chk->click();
    ASSERT_TRUE(page.Capture_chk->isEnabled());
    page.Capture_chk->click();
    EXPECT_TRUE(page.runChoice().pollAtLaunch);
    EXPECT_TRUE(page.runChoice().captureAtLaunch);

    // Greyed, it keeps its mark for when polling comes back, but promises
    // nothing: the launch would otherwise poll although the box above says
    // not to.
    page.Poll_chk->click();
    EXPECT_FALSE(page.Capture_chk->isEnabled());
    EXPECT_TRUE(page.Capture_chk->isChecked());
    EXPECT_FALSE(page.runChoice().captureAtLaunch);
    page.Poll_chk->click();
    EXPECT_TRUE(page.runChoice().captureAtLaunch);
}

TEST(RunningPage, UntouchedTheFileADayShowsTheLaunchDefaultAndStaysUnchosen)
{
    TfrmSettings dialog(nullptr);
    RunChoicePanel& page = *dialog.Run_pnl;
    const QString unchosen = page.Daily_lbl->text();
    EXPECT_TRUE(unchosen.contains(QStringLiteral("Unless you change it")));
    EXPECT_FALSE(page.Daily_chk->isChecked());

    // The mark follows the capture at launch, the capture the default
    // splits by day; nothing is chosen by that.
    page.Poll_chk->click();
    page.Capture_chk->click();
    EXPECT_TRUE(page.Daily_chk->isChecked());
    EXPECT_EQ(page.runChoice().dailyFiles, std::nullopt);
    page.Poll_chk->click();
    EXPECT_FALSE(page.Daily_chk->isChecked());
    EXPECT_EQ(page.runChoice().dailyFiles, std::nullopt);
    EXPECT_EQ(page.Daily_lbl->text(), unchosen);

    // A click chooses for every capture, and the words say so.
    page.Daily_chk->click();
    EXPECT_EQ(page.runChoice().dailyFiles, std::optional<bool>(true));
    EXPECT_EQ(page.Daily_lbl->text(),
              QStringLiteral("Every capture moves to a new file at each midnight UTC."));
    page.Poll_chk->click(); // the capture at launch no longer moves the mark
    EXPECT_TRUE(page.Daily_chk->isChecked());
    page.Daily_chk->click();
    EXPECT_EQ(page.runChoice().dailyFiles, std::optional<bool>(false));
    EXPECT_EQ(page.Daily_lbl->text(),
              QStringLiteral("Every capture keeps one file, however long it runs."));
    EXPECT_EQ(page.Daily_chk->accessibleDescription(), page.Daily_lbl->text());

    // A stored choice is shown as stored, whatever the launch does.
    page.setRunChoice(RunChoice{true, true, false, QString()});
    EXPECT_FALSE(page.Daily_chk->isChecked());
    EXPECT_EQ(page.runChoice().dailyFiles, std::optional<bool>(false));
}

TEST(RunningPage, BrowseFillsTheFolderFromThePickerAndCancelKeepsIt)
{
    ScriptedDialogs dialogs;
    TfrmSettings dialog(nullptr);
    RunChoicePanel& page = *dialog.Run_pnl;
    // Empty, the folder shows where captures go without one.
    EXPECT_TRUE(page.Folder_edt->placeholderText().startsWith(QStringLiteral("Usual place: ")));
    const QString usual = page.Folder_edt->placeholderText().mid(13);
    EXPECT_FALSE(usual.isEmpty());

    dialogs.expectChooseFolder(QStringLiteral("/srv/noise"));
    page.Folder_btn->click();
    EXPECT_EQ(page.Folder_edt->text(), QStringLiteral("/srv/noise"));
    EXPECT_EQ(page.runChoice().captureFolder, QStringLiteral("/srv/noise"));

    dialogs.expectChooseFolder(std::nullopt);
    page.Folder_btn->click();
    EXPECT_EQ(page.Folder_edt->text(), QStringLiteral("/srv/noise"));

    // The picker starts where the folder typed is; a folder that could not
    // be kept starts it in the usual place.
    page.Folder_edt->setText(QStringLiteral("relative/one"));
    dialogs.expectChooseFolder(std::nullopt);
    page.Folder_btn->click();
    ASSERT_EQ(dialogs.chooseFolderStarts().size(), 3u);
    EXPECT_EQ(dialogs.chooseFolderStarts()[0], usual);
    EXPECT_EQ(dialogs.chooseFolderStarts()[1], QStringLiteral("/srv/noise"));
    EXPECT_EQ(dialogs.chooseFolderStarts()[2], usual);
    EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("Capture Folder"));
}

struct FolderCase
{
    const char* typed;
    const char* stored;  // "~" stands for the home folder; nullptr: refused
    const char* refusal; // the start of the warning
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << '"' << c.typed << '"';
}

class FolderTest : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(FolderTest, SaveKeepsAFullPathAndRefusesARelativeOneOrALineBreak)
{
    const FolderCase& c = GetParam();
    ScriptedDialogs dialogs;
    if (c.refusal)
        dialogs.expect(BoxKind::Warning);
    bool stayedOpen = false;
    bool onFolder = false;
    SettingsDialogDriver driver([&](TfrmSettings& dialog) {
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog)); // the dialog must close anyway
        dialog.Run_pnl->Folder_edt->setText(QString::fromUtf8(c.typed));
        dialog.Pages_tab->setCurrentIndex(0);
        dialog.Save_btn->click();
        stayedOpen = dialog.isVisible();
        onFolder = dialog.Pages_tab->currentWidget() == dialog.RunPage_scr &&
                   dialog.Run_pnl->Folder_edt->hasFocus();
        if (stayedOpen)
            dialog.Cancel_btn->click();
    });
    QString host = QStringLiteral("192.168.1.76");
    qint32 interval = 15;
    RadioChoice radio;
    RunChoice run;
    run.captureFolder = QStringLiteral("/before");
    WebPageChoice web;
    const bool saved = TfrmSettings::Execute(nullptr, host, interval, radio, run, web);
    ASSERT_TRUE(driver.ran());
    EXPECT_EQ(saved, c.refusal == nullptr);
    EXPECT_EQ(stayedOpen, !saved);
    if (saved) {
        QString stored = QString::fromUtf8(c.stored);
        if (stored.startsWith(u'~'))
            stored = QDir::homePath() + stored.mid(1);
        EXPECT_EQ(run.captureFolder, stored);
        EXPECT_TRUE(dialogs.boxes().empty());
        return;
    }
    EXPECT_EQ(run.captureFolder, QStringLiteral("/before"));
    EXPECT_TRUE(onFolder); // the page with the folder, the folder in focus
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_TRUE(dialogs.boxes()[0].text.startsWith(QString::fromUtf8(c.refusal)))
        << dialogs.boxes()[0].text.toStdString();
}

const char* const kRelative = "Please enter the capture folder as a full path starting with /";
const char* const kOneLine =
    "Please enter the capture folder on one line, without line breaks or tabs.";

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderTest,
    ::testing::Values(
        FolderCase{"", "", nullptr}, FolderCase{"  /srv/noise ", "/srv/noise", nullptr},
        // Made when a capture needs it.
        FolderCase{"/no/such/folder/yet", "/no/such/folder/yet", nullptr},
        FolderCase{"$HOME/Captures", "$HOME/Captures", nullptr},
        FolderCase{"~/Captures", "~/Captures", nullptr}, FolderCase{"~", "~", nullptr},
        FolderCase{"Captures", nullptr, kRelative}, FolderCase{"./Captures", nullptr, kRelative},
        FolderCase{"~other/Captures", nullptr, kRelative},
        FolderCase{"/srv/a\nb", nullptr, kOneLine}, FolderCase{"/srv/a\tb", nullptr, kOneLine}));

TEST(RunningPage, KeyboardReachesEveryControlInOrderAndEachIsNamed)
{
    TfrmSettings dialog(nullptr);
    RunChoicePanel& page = *dialog.Run_pnl;
    page.setRunChoice(RunChoice{true, false, std::nullopt, QString()});
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Ctrl+Tab turns to the next page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(dialog.Pages_tab->currentWidget(), dialog.RunPage_scr);
    page.Poll_chk->setFocus();
    const QWidget* expected[] = {page.Capture_chk, page.Daily_chk,    page.Folder_edt,
                                 page.Folder_btn,  dialog.Cancel_btn, dialog.Save_btn};
    for (const QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
    }
    EXPECT_EQ(page.Folder_lbl->buddy(), page.Folder_edt);
    EXPECT_FALSE(page.Folder_btn->accessibleName().isEmpty());
    for (const QCheckBox* box : {page.Poll_chk, page.Capture_chk, page.Daily_chk})
        EXPECT_FALSE(box->text().isEmpty());
    EXPECT_EQ(page.Poll_chk->text().remove(u'&'),
              QStringLiteral("Start polling when Ombrel starts"));
    EXPECT_EQ(page.Capture_chk->text().remove(u'&'),
              QStringLiteral("Start a capture when polling starts"));
    EXPECT_EQ(page.Daily_chk->text().remove(u'&'), QStringLiteral("New file at 00:00 UTC"));
}

} // namespace
