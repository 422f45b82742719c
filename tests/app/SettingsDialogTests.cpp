// Edit > Settings on the real window and the save points: what the dialog
// is shown, what it stores, what it changes in the window and when the link
// moves to the new address; and which actions save the settings.

#include "CaptureTestSupport.h"
#include "Registry.h"
#include "RegistryTestSupport.h"
#include "RunChoicePanel.h"
#include "SettingsDialogDriver.h"
#include "SettingsForm.h"
#include "WebPageAddress.h"
#include "WebPagePanel.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using namespace apptest;
using namespace ombrel::test;
using ombrel::BoxKind;
using ombrel::TRegistry;

namespace {

// Runs the real menu action with the dialog answered by a scripted driver, then compares three
// places: what the dialog showed, what the store holds and what the window and its link do. Each
// test sets up the store or window first, since the dialog takes its values when it opens.
class EditSettingsTest : public CaptureFixture
{
protected:
    // Edit > Settings: the dialog's fields as shown, then the new values
    // typed and saved (or cancelled when host is empty).
    void editSettings(const QString& host, const QString& period, bool confirmWithEnter = false)
    {
        // The driver has to be in place before the menu action is triggered, because the dialog
        // holds up that call until it is closed. The shown values are read before anything is
        // typed over them.
        SettingsDialogDriver driver([&](TfrmSettings& dialog) {
            shownHost = dialog.Host_edt->text();
            shownPeriod = dialog.Interval_sed->value();
            // An empty host stands for Cancel, so this helper cannot be used to save an empty
            // address; the period is ignored in that case.
            if (host.isEmpty()) {
                dialog.Cancel_btn->click();
                return;
            }
            dialog.Host_edt->setText(host);
            dialog.activateWindow();
            dialog.Interval_sed->setFocus();
            // The old number is selected and deleted so that the typed digits replace it: with 60
            // shown, typing 90 must give 90 and not a mix of both. Keys are used instead of
            // setValue so that the box handles the text as it does for a user.
            dialog.Interval_sed->selectAll();
            QTest::keyClick(dialog.Interval_sed, Qt::Key_Delete);
            QTest::keyClicks(dialog.Interval_sed, period);
            // With Enter no button is clicked, so the key press in the period box must itself save
            // and close the dialog.
            if (confirmWithEnter)
                QTest::keyClick(dialog.Interval_sed, Qt::Key_Return);
            else
                dialog.Save_btn->click();
        });
        w->MenuEditSettings->trigger();
        // Fails when the dialog never opened, which would otherwise leave the shown values of an
        // earlier call to be compared. A failure here ends only this helper, not the calling test.
        ASSERT_TRUE(driver.ran());
    }

    // A key that cannot be opened gives a text no test stores, so it is told apart from an empty
    // address.
    QString storedDefaultHost()
    {
        TRegistry reg;
        return reg.OpenKeyReadOnly(kKey) ? reg.ReadString(QStringLiteral("DefaultHostAddress"))
                                         : QStringLiteral("<no key>");
    }
    qint32 storedDefaultPeriod()
    {
        TRegistry reg;
        return reg.OpenKeyReadOnly(kKey) ? reg.ReadInteger(QStringLiteral("DefaultSampleInterval"))
                                         : -1;
    }

    // Overwritten by each editSettings call that opens the dialog, so check them before the next
    // call.
    QString shownHost;
    int shownPeriod = 0;
};

TEST_F(EditSettingsTest, ShowsTheWindowsValuesWhenNoDefaultIsStoredAndCancelChangesNothing)
{
    // The blanks tell two things apart: the dialog shows the address trimmed, while the window's
    // own text must keep them after Cancel.
    w->HostAddress->setText(QStringLiteral(" 192.168.1.76 "));
    w->seHowLong->setValue(15);
    editSettings(QString(), QString());
    EXPECT_EQ(shownHost, QStringLiteral("192.168.1.76"));
    EXPECT_EQ(shownPeriod, 15);
    EXPECT_FALSE(QFile::exists(StorePath()));
    EXPECT_EQ(w->HostAddress->text(), QStringLiteral(" 192.168.1.76 "));
}

TEST_F(EditSettingsTest, ShowsTheStoredDefaultsAndStoresTheNewOnesTrimmed)
{
    // The dword is hexadecimal, so 3c is the 60 expected in the dialog below.
    ASSERT_TRUE(WriteStore(StoreText("\"DefaultHostAddress\"=\"10.0.0.9\"\n"
                                     "\"DefaultSampleInterval\"=dword:0000003c\n")));
    editSettings(QStringLiteral("  192.168.1.50"), QStringLiteral("90"));
    EXPECT_EQ(shownHost, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(shownPeriod, 60);
    EXPECT_EQ(storedDefaultHost(), QStringLiteral("192.168.1.50"));
    EXPECT_EQ(storedDefaultPeriod(), 90);
    EXPECT_EQ(w->HostAddress->text(), QStringLiteral("192.168.1.50"));
    EXPECT_EQ(w->seHowLong->value(), 90);
    EXPECT_FALSE(peer->connectionUp()); // the poller is off: nothing connects
}

TEST_F(EditSettingsTest, APeriodConfirmedWithEnterIsStoredAsTypedAndPulledInTheWindow)
{
    // 5000 is above the 3600 that the window's period box ends up with. The store keeps the typed
    // number, and only the window's value is pulled down.
    editSettings(QStringLiteral("10.0.0.9"), QStringLiteral("5000"), true);
    EXPECT_EQ(storedDefaultPeriod(), 5000);
    EXPECT_EQ(w->seHowLong->value(), 3600);
    // Opened again just to read the fields: the store still holds 5000, yet the box shows 3600.
    editSettings(QString(), QString());
    EXPECT_EQ(shownPeriod, 3600);
}

TEST_F(EditSettingsTest, AWrongTypedDefaultIsShownAndTheDialogDoesNotOpen)
{
    // The period is stored as a string instead of a dword, so reading it as an integer fails
    // before the dialog can be made.
    ASSERT_TRUE(WriteStore(StoreText("\"DefaultSampleInterval\"=\"60\"\n")));
    dialogs.expect(BoxKind::Plain);
    w->MenuEditSettings->trigger(); // a dialog would hang this test
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].text,
              QStringLiteral("Invalid data type for 'DefaultSampleInterval'"));
}

TEST_F(EditSettingsTest, SavingTheSameAddressWhilePollingDoesNotReconnect)
{
    startPolling();
    // Taken once polling runs, so a later change can only come from the save. The simulator's
    // connection count checks the same from the other end.
    const qint32 generation = peer->linkGeneration();
    editSettings(QStringLiteral("127.0.0.1"), QStringLiteral("30"));
    EXPECT_EQ(peer->linkGeneration(), generation);
    EXPECT_EQ(sim->observed().connections, 1);
    EXPECT_EQ(w->seHowLong->value(), 30);
}

TEST_F(EditSettingsTest, ANewAddressDuringACaptureSwitchesTheLinkAndKeepsThePeriod)
{
    // The second simulator can use the same port number because it listens on another loopback
    // address.
    k4sim::Options options = LoopbackSimulator();
    options.bindAddress = "127.0.0.2";
    options.port = sim->port(); // the port box stays as it is
    k4sim::Server second(options);
    second.start();
    w->seHowLong->setValue(20);
    pollRadio();
    begin();

    editSettings(QStringLiteral("127.0.0.2"), QStringLiteral("45"));

    EXPECT_EQ(w->HostAddress->text(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(peer->host(), QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(w->station().Poller.isActive());
    // Commands must arrive at the new address, which shows that polling goes on there and not
    // merely that a connection was made. The old link closes in its own time, so that is waited
    // for as well.
    EXPECT_TRUE(WaitUntil([&] { return second.observed().commands.size() >= 2; }));
    EXPECT_TRUE(WaitUntil([&] { return sim->observed().openConnections == 0; }));
    EXPECT_EQ(w->seHowLong->value(), 20); // the running capture keeps its period
    EXPECT_EQ(storedDefaultPeriod(), 45);
    EXPECT_TRUE(peer->captureOpen());
}

TEST_F(EditSettingsTest, AStoreThatCannotBeWrittenStillUpdatesTheWindowAndSaysSo)
{
    // Written before the limit is set, as the limit would stop this write too.
    ASSERT_TRUE(WriteStore(StoreText("\"HostAddress\"=\"10.0.0.1\"\n")));
    const FileSizeLimit full(20);
    ASSERT_TRUE(full.ok());
    dialogs.expect(BoxKind::Plain);
    editSettings(QStringLiteral("10.0.0.8"), QStringLiteral("33"));
    // Two defaults were to be saved but a single box appears, naming the first: the save stops at
    // the value that failed.
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].text,
              QStringLiteral("Failed to set data for 'DefaultHostAddress'"));
    EXPECT_EQ(w->HostAddress->text(), QStringLiteral("10.0.0.8"));
    EXPECT_EQ(w->seHowLong->value(), 33);
}

TEST_F(EditSettingsTest, TheRunningAndWebPageChoicesAreStoredOnSaveOnly)
{
    const ombrel::ScopedNetworkAddress network(QStringLiteral("192.0.2.7"));
    auto choose = [&](bool save) {
        SettingsDialogDriver driver([&](TfrmSettings& dialog) {
            EXPECT_EQ(dialog.parentWidget(), w.get());
            // These clicks toggle the boxes. Had the cancelled round been kept, the second round
            // would switch them off again and the comparison after saving would fail.
            dialog.Run_pnl->Poll_chk->click();
            dialog.Run_pnl->Capture_chk->click();
            dialog.Run_pnl->Folder_edt->setText(QStringLiteral("/srv/noise"));
            dialog.Web_pnl->Network_rad->click();
            dialog.Web_pnl->Port_sed->setValue(20417);
            (save ? dialog.Save_btn : dialog.Cancel_btn)->click();
        });
        w->MenuEditSettings->trigger();
        ASSERT_TRUE(driver.ran());
    };
    choose(false);
    EXPECT_FALSE(QFile::exists(StorePath()));
    EXPECT_EQ(ombrel::LoadRunChoice(), ombrel::RunChoice{});

    choose(true);
    // The daily files choice was not touched, so it must stay unset, which is not the same as off.
    EXPECT_EQ(ombrel::LoadRunChoice(),
              (ombrel::RunChoice{true, true, std::nullopt, QStringLiteral("/srv/noise")}));
    const ombrel::WebPageChoice web = ombrel::LoadWebPageChoice();
    EXPECT_EQ(web.mode, ombrel::WebPageMode::Network);
    EXPECT_EQ(web.port, 20417);
    // No key was typed in the dialog, so the save has to supply one.
    EXPECT_EQ(web.key.size(), 43);
    // Stored with the defaults, which the same save wrote.
    EXPECT_EQ(storedDefaultHost(), w->HostAddress->text());
}

// The save points: Start Poller and Begin Capture once they succeeded, and
// closing; a refused start saves nothing.
TEST_F(EditSettingsTest, StartPollerSavesOnlyWhenPollingStarted)
{
    // 256 is out of range for a part of an IPv4 address, so the start is refused.
    w->HostAddress->setText(QStringLiteral("192.168.1.256"));
    dialogs.expect(BoxKind::Plain);
    w->bStartPollerClick();
    EXPECT_FALSE(QFile::exists(StorePath()));

    w->HostAddress->setText(QStringLiteral("127.0.0.1"));
    w->seHowLong->setValue(77);
    startPolling();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    // The window's own values have names of their own, apart from the DefaultHostAddress and
    // DefaultSampleInterval that the dialog stores.
    EXPECT_EQ(reg.ReadString(QStringLiteral("HostAddress")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("SampleInterval")), 77);
}

TEST_F(EditSettingsTest, AFailedSaveAtStartPollerIsShownAndPollingGoesOn)
{
    ASSERT_TRUE(WriteStore(StoreText("\"HostAddress\"=\"10.0.0.1\"\n")));
    dialogs.expect(BoxKind::Plain);
    {
        // The limit is confined to this block, so it covers the save made while polling starts and
        // not the checks after it.
        const FileSizeLimit full(40);
        ASSERT_TRUE(full.ok());
        startPolling();
    }
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("Failed to set data for 'HostAddress'"));
    EXPECT_TRUE(peer->commanded());
}

TEST_F(EditSettingsTest, BeginCaptureSavesAsItsLastStep)
{
    pollRadio();
    // Starting the poller has already saved, so the file is removed to make sure that what is read
    // below was written by Begin Capture.
    QFile::remove(StorePath());
    w->Span60_btn->click();
    begin();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("GraphSpanMinutes")), 60);
}

TEST_F(EditSettingsTest, ClosingSavesOnYesOnly)
{
    w->MenuViewDarkGraph->trigger();
    // Answering No still leaves the window usable, so the same window can be closed a second time
    // below.
    dialogs.expectConfirm(false);
    w->close();
    EXPECT_FALSE(QFile::exists(StorePath()));

    dialogs.expectConfirm(true);
    w->close();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("GraphDark")));
}

TEST_F(EditSettingsTest, ASaveThatFailsOnClosingIsShownAndTheShutdownGoesOn)
{
    ASSERT_TRUE(WriteStore(StoreText("\"HostAddress\"=\"10.0.0.1\"\n")));
    // Kept to show at the end that a failed save leaves the earlier store whole, neither cut short
    // nor partly replaced.
    const QByteArray old = StoreBytes();
    dialogs.expectConfirm(true);
    dialogs.expect(BoxKind::Plain);
    dialogs.expect(BoxKind::Plain);
    {
        const FileSizeLimit full(40);
        ASSERT_TRUE(full.ok());
        w->close();
    }
    // The confirmation comes first, so the failed save is the second box, at index 1.
    ASSERT_EQ(dialogs.boxes().size(), 3u);
    EXPECT_EQ(dialogs.boxes()[1].text, QStringLiteral("Failed to set data for 'HostAddress'"));
    EXPECT_TRUE(peer->closeRequested());
    EXPECT_EQ(StoreBytes(), old);
}

} // namespace
