// The settings dialog's Web page: the mode and port, the address and QR
// code shown only where other devices are let in, the key made once and
// renewed only when the user confirms, and the values as the settings key
// keeps them after Edit > Settings.

#include "QrCode.h"
#include "QrCodeView.h"
#include "RunChoicePanel.h"
#include "SettingsDialogDriver.h"
#include "SettingsForm.h"
#include "SettingsKey.h"
#include "WebPageAddress.h"
#include "WebPagePanel.h"

#include "MainWindowSettings.h"
#include "Registry.h"
#include "RegistryTestSupport.h"
#include "ScriptedDialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <ostream>

#include <gtest/gtest.h>

using namespace ombrel;
using namespace ombrel::test;

namespace {

// Tests the Web page panel at two levels. The first tests build the dialog directly, set or click
// its controls, and read back the widgets and webPageChoice(). The later ones write text into the
// settings store, open the dialog through EditSettingsDefaults while a SettingsDialogDriver acts
// inside it, and then load the stored values again. In both, a ScopedNetworkAddress is set up
// before the dialog exists, so the addresses shown do not depend on the machine running the test.
const QByteArray kKeyA = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";

struct ModeCase
{
    WebPageMode mode;
    // Without a value the test runs as on a computer that has no network address.
    std::optional<const char*> networkAddress;
    // What the address box holds ("" hidden); %1 is the port, %2 the key.
    const char* address;
    // Whether the QR code shows. It is separate from newKey because network mode without an
    // address has no code yet still offers a new key.
    bool code;
    bool newKey;
};

void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << "mode " << static_cast<int>(c.mode) << (c.networkAddress ? " on a network" : " alone");
}

class WebPageModeTest : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(WebPageModeTest, TheAddressAndCodeAreShownWhereTheModeNeedsThem)
{
    const ModeCase& c = GetParam();
    // Declared before the dialog and so destroyed after it, which keeps the address fixed for the
    // dialog's whole life.
    const ScopedNetworkAddress network(
        c.networkAddress ? std::optional<QString>(QString::fromLatin1(*c.networkAddress))
                         : std::nullopt);
    TfrmSettings dialog(nullptr);
    WebPagePanel& page = *dialog.Web_pnl;
    // The key is handed over in every mode, including those that must not show it, so the check on
    // keyShown has something to find.
    page.setWebPageChoice(WebPageChoice{c.mode, 20417, kKeyA});
    const QString address = QString::fromLatin1(c.address)
                                .replace(QStringLiteral("%1"), QStringLiteral("20417"))
                                .replace(QStringLiteral("%2"), QLatin1String(kKeyA));

    // The dialog is never shown here, so isVisible() would be false for every widget. isHidden()
    // tells whether the widget itself was hidden.
    EXPECT_EQ(page.Address_txt->isHidden(), address.isEmpty());
    EXPECT_EQ(page.Address_lbl->isHidden(), address.isEmpty());
    if (!address.isEmpty()) {
        EXPECT_EQ(page.Address_txt->toPlainText(), address);
    }
    // The key appears nowhere but in the network mode's address.
    const bool keyShown = page.Address_txt->toPlainText().contains(QLatin1String(kKeyA));
    // The text is read even when the box is hidden, so a key left behind in a hidden box fails
    // too.
    EXPECT_EQ(keyShown, c.mode == WebPageMode::Network && c.networkAddress.has_value());
    EXPECT_EQ(page.Code_img->isHidden(), !c.code);
    if (c.code) {
        // Compared with an encoding of the whole address, so the code must carry the same port and
        // key as the text.
        EXPECT_EQ(page.Code_img->matrix(), EncodeQr(address.toUtf8()));
    }
    EXPECT_EQ(page.NewKey_btn->isHidden(), !c.newKey);
    EXPECT_EQ(page.Port_sed->isEnabled(), c.mode != WebPageMode::Off);
    EXPECT_FALSE(page.Note_lbl->text().isEmpty());
    // The port and key come back unchanged even in modes that do not use them. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(page.webPageChoice(), (WebPageChoice{c.mode, 20417, kKeyA}));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, WebPageModeTest,
    ::testing::Values(
        ModeCase{WebPageMode::Off, "192.0.2.7", "", false, false},
        ModeCase{WebPageMode::ThisComputer, "192.0.2.7", "http://127.0.0.1:%1/", false, false},
        ModeCase{WebPageMode::Network, "192.0.2.7", "http://192.0.2.7:%1/?key=%2", true, true},
        ModeCase{WebPageMode::Network, std::nullopt, "This computer has no network address in use.",
                 false, true}));

TEST(WebPage, ThePortIsAUsersPortAndTheAddressFollowsIt)
{
    const ScopedNetworkAddress network(QStringLiteral("198.51.100.20"));
    TfrmSettings dialog(nullptr);
    WebPagePanel& page = *dialog.Web_pnl;
    EXPECT_EQ(page.webPageChoice(), WebPageChoice{});
    EXPECT_EQ(page.Port_sed->value(), 8273);
    // Ports below 1024 are the privileged ones on Unix systems, and 65535 is the largest 16-bit
    // port.
    EXPECT_EQ(page.Port_sed->minimum(), 1024);
    EXPECT_EQ(page.Port_sed->maximum(), 65535);
    EXPECT_EQ(page.Port_lbl->buddy(), page.Port_sed);
    EXPECT_EQ(page.Address_lbl->buddy(), page.Address_txt);
    EXPECT_EQ(page.Mode_grp->title(), QStringLiteral("Live web page"));

    page.setWebPageChoice(WebPageChoice{WebPageMode::Network, 8273, kKeyA});
    page.Port_sed->setValue(30001);
    EXPECT_EQ(page.Address_txt->toPlainText(),
              QStringLiteral("http://198.51.100.20:30001/?key=") + QLatin1String(kKeyA));
    // Changing the port has to refresh the code along with the text, or a scanned code would lead
    // to the old port.
    EXPECT_EQ(page.Code_img->matrix(), EncodeQr(page.Address_txt->toPlainText().toUtf8()));
    EXPECT_EQ(page.webPageChoice().port, 30001);
}

TEST(WebPage, AKeyIsMadeOnceWhenOtherDevicesAreFirstChosen)
{
    const ScopedNetworkAddress network(QStringLiteral("192.0.2.7"));
    TfrmSettings dialog(nullptr);
    WebPagePanel& page = *dialog.Web_pnl;
    page.Local_rad->click();
    EXPECT_TRUE(page.webPageChoice().key.isEmpty()); // this computer needs none

    page.Network_rad->click();
    // Copied now, to compare with the panel's key after the mode has gone off and back.
    const QByteArray made = page.webPageChoice().key;
    EXPECT_EQ(made.size(), 43);
    EXPECT_TRUE(page.Address_txt->toPlainText().endsWith(QLatin1String(made)));
    page.Off_rad->click();
    EXPECT_EQ(page.webPageChoice().key, made); // kept while off
    // Choosing the network mode again must reuse the key already made; a fresh one would
    // invalidate addresses already handed out.
    page.Network_rad->click();
    EXPECT_EQ(page.webPageChoice().key, made);

    // A stored key is the one used.
    page.setWebPageChoice(WebPageChoice{WebPageMode::Network, 8273, kKeyA});
    EXPECT_EQ(page.webPageChoice().key, kKeyA);
}

TEST(WebPage, KeyboardReachesEveryControlInOrder)
{
    const ScopedNetworkAddress network(QStringLiteral("192.0.2.7"));
    TfrmSettings dialog(nullptr);
    WebPagePanel& page = *dialog.Web_pnl;
    page.setWebPageChoice(WebPageChoice{WebPageMode::Network, 8273, kKeyA});
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // A widget on a page that is not current cannot take focus, so the page is turned before
    // setFocus().
    dialog.Pages_tab->setCurrentWidget(dialog.WebPage_scr);
    page.Network_rad->setFocus();
    // The mode's buttons are one stop, moved between with the arrows.
    QTest::keyClick(page.Network_rad, Qt::Key_Up);
    EXPECT_TRUE(page.Local_rad->isChecked());
    EXPECT_TRUE(page.NewKey_btn->isHidden());
    // Back to the network mode, because the walk below expects the new key button, which the other
    // mode hides.
    QTest::keyClick(page.Local_rad, Qt::Key_Down);
    EXPECT_TRUE(page.Network_rad->isChecked());
    const QWidget* expected[] = {page.Port_sed, page.Address_txt, page.NewKey_btn,
                                 dialog.Cancel_btn, dialog.Save_btn};
    for (const QWidget* next : expected) {
        // Each Tab goes to whichever widget has the focus at that moment, so the loop follows the
        // real chain; the class name printed on failure shows which stop was missed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
    }
    // The address can be selected and copied from the keyboard.
    EXPECT_TRUE(page.Address_txt->isReadOnly());
    EXPECT_TRUE(page.Address_txt->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_EQ(page.Code_img->accessibleName(), QStringLiteral("QR code of the page's address"));
}

// Gives each test an empty store. The file is removed before as well as after, so one left by an
// aborted run cannot leak in.
class WebPageStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { QFile::remove(StorePath()); }
    void TearDown() override { QFile::remove(StorePath()); }

    // Edit > Settings with action run in the dialog, which must close it.
    std::optional<EditedDefaults> edit(std::function<void(TfrmSettings&)> action)
    {
        // Must exist before the call below, which blocks while the dialog is open; the driver's
        // timer is what gets the action run.
        SettingsDialogDriver driver(std::move(action));
        std::optional<EditedDefaults> edited =
            EditSettingsDefaults(nullptr, QStringLiteral("192.168.1.76"), 15);
        EXPECT_TRUE(driver.ran());
        return edited;
    }

    // Being a member, it is built before SetUp and outlives the test body, so each dialog a test
    // opens sees the same address.
    const ScopedNetworkAddress m_network{QStringLiteral("192.0.2.7")};
};

TEST_F(WebPageStoreTest, NewKeyChangesTheKeyOnlyWhenConfirmedAndStoresItOnlyOnSave)
{
    // With the network mode and a key already stored, the dialog opens on that key and has no
    // reason to make one itself.
    ASSERT_TRUE(WriteStore(StoreText("\"WebPageMode\"=dword:00000002\n"
                                     "\"WebPageKey\"=\"" +
                                     kKeyA + "\"\n")));
    ScriptedDialogs dialogs;
    const QString confirmation =
        QStringLiteral("Make a new access key?\rPages opened with the old address stop working "
                       "once the settings are saved; open the new address on each device.");
    // Refused, then agreed, then the dialog cancelled: the old key stays.
    dialogs.expectConfirm(false);
    // The answers are used in the order scripted: the first click on the button is refused, the
    // second agreed to.
    dialogs.expectConfirm(true);
    QByteArray shownAfterYes;
    // A cancelled dialog yields an empty optional, which reads as false here.
    EXPECT_FALSE(edit([&](TfrmSettings& dialog) {
        WebPagePanel& page = *dialog.Web_pnl;
        EXPECT_TRUE(page.Network_rad->isChecked());
        EXPECT_EQ(page.webPageChoice().key, kKeyA);
        page.NewKey_btn->click();
        EXPECT_EQ(page.webPageChoice().key, kKeyA);
        page.NewKey_btn->click();
        shownAfterYes = page.webPageChoice().key;
        EXPECT_TRUE(page.Address_txt->toPlainText().endsWith(QLatin1String(shownAfterYes)));
        dialog.Cancel_btn->click();
    }));
    EXPECT_NE(shownAfterYes, kKeyA);
    EXPECT_EQ(shownAfterYes.size(), 43);
    ASSERT_EQ(dialogs.boxes().size(), 2u);
    EXPECT_EQ(dialogs.boxes()[0].text, confirmation);
    // Agreeing to the new key changed only the open dialog; the cancel left the stored key alone.
    EXPECT_EQ(LoadWebPageChoice().key, kKeyA);

    // Agreed and saved: the new key is stored, and no other.
    dialogs.expectConfirm(true);
    QByteArray made;
    const std::optional<EditedDefaults> edited = edit([&](TfrmSettings& dialog) {
        dialog.Web_pnl->NewKey_btn->click();
        made = dialog.Web_pnl->webPageChoice().key;
        dialog.Save_btn->click();
    });
    ASSERT_TRUE(edited);
    EXPECT_NE(made, kKeyA);
    // The key reaches the caller through the returned value as well as the store, and the two must
    // agree.
    EXPECT_EQ(edited->web.key, made);
    // The store was given no port, so the default 8273 is what comes back.
    EXPECT_EQ(LoadWebPageChoice(), (WebPageChoice{WebPageMode::Network, 8273, made}));
}

// Each case: what is stored before, what the user does, what is stored
// after; and the dialog opened again shows what was stored.
struct RoundTripCase
{
    // Also the suffix of the test's name, so it may hold only letters and digits and must be
    // unique.
    const char* name;
    QByteArray before; // value lines of the store
    std::function<void(TfrmSettings&)> change;
    RunChoice run;
    WebPageMode mode;
    quint16 port;
    // The key stored after: kKeyA, or a new one made by the dialog.
    bool keptKey;
    // Looked at only when keptKey is false; with both false, no key may be stored.
    bool madeKey;
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

// WebPageStoreTest already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class SettingsRoundTripTest : public WebPageStoreTest,
                              public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(SettingsRoundTripTest, WhatTheUserSavesIsStoredAndShownNextTime)
{
    const RoundTripCase& c = GetParam();
    ASSERT_TRUE(WriteStore(StoreText(c.before)));
    ASSERT_TRUE(edit([&](TfrmSettings& dialog) {
        c.change(dialog);
        dialog.Save_btn->click();
    }));
    const RunChoice run = LoadRunChoice();
    EXPECT_EQ(run, c.run);
    const WebPageChoice web = LoadWebPageChoice();
    EXPECT_EQ(web.mode, c.mode);
    EXPECT_EQ(web.port, c.port);
    if (c.keptKey) {
        EXPECT_EQ(web.key, kKeyA);
    } else if (c.madeKey) {
        // A made key is not known in advance, so only its length is checked here; the reopened
        // dialog below has to show this very key.
        EXPECT_EQ(web.key.size(), 43);
    } else {
        EXPECT_TRUE(web.key.isEmpty());
    }
    {
        // The block ends the registry object's life before the dialog is opened again.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
        // Unchosen, the file a day is not stored, so its default holds.
        EXPECT_EQ(reg.ValueExists(QStringLiteral("DailyFiles")), c.run.dailyFiles.has_value());
    }
    // The folder is an expandable string, as "$HOME/..." needs.
    EXPECT_TRUE(StoreBytes().contains("\"CaptureFolder\"=hex(2):"));

    // Opened again, the dialog shows what was stored, and saving it as it
    // is changes nothing.
    const QByteArray stored = StoreBytes();
    ASSERT_TRUE(edit([&](TfrmSettings& dialog) {
        // Compared with the loaded values and not with the case, so a key made during the first
        // run is covered too.
        EXPECT_EQ(dialog.Run_pnl->runChoice(), run);
        EXPECT_EQ(dialog.Web_pnl->webPageChoice(), web);
        dialog.Save_btn->click();
    }));
    // Comparing the raw bytes also catches a default written out as if chosen, such as a
    // DailyFiles value appearing on the second save.
    EXPECT_EQ(StoreBytes(), stored);
}

// The folder is UTF-16, low byte first, with a closing zero: 2f,00,61,00,00,00 is "/a". The port
// is hexadecimal, 0x5000 or 20480. kKeyA is defined earlier in the same source, so it is already
// initialised when this is built.
const QByteArray kStoredAll = "\"PollAtLaunch\"=dword:00000001\n"
                              "\"CaptureAtLaunch\"=dword:00000001\n"
                              "\"DailyFiles\"=dword:00000000\n"
                              "\"CaptureFolder\"=hex(2):2f,00,61,00,00,00\n"
                              "\"WebPageMode\"=dword:00000002\n"
                              "\"WebPagePort\"=dword:00005000\n"
                              "\"WebPageKey\"=\"" +
                              kKeyA + "\"\n";

INSTANTIATE_TEST_SUITE_P(
    Values, SettingsRoundTripTest,
    ::testing::Values(RoundTripCase{"NothingChanged", "", [](TfrmSettings&) {}, RunChoice{},
                                    WebPageMode::Off, 8273, false, false},
                      RoundTripCase{"PollAndCaptureAtLaunch", "",
                                    [](TfrmSettings& d) {
                                        // Polling first: the capture box is disabled until polling
                                        // is on, and click() does nothing on a disabled box.
                                        d.Run_pnl->Poll_chk->click();
                                        d.Run_pnl->Capture_chk->click();
                                    },
                                    RunChoice{true, true, std::nullopt, QString()},
                                    WebPageMode::Off, 8273, false, false},
                      RoundTripCase{"FileADayChosenOn", "",
                                    [](TfrmSettings& d) { d.Run_pnl->Daily_chk->click(); },
                                    RunChoice{false, false, true, QString()}, WebPageMode::Off,
                                    8273, false, false},
                      RoundTripCase{
                          "FolderAndThisComputer", "",
                          [](TfrmSettings& d) {
                              d.Run_pnl->Folder_edt->setText(QStringLiteral("$HOME/Noise"));
                              // Choosing this computer makes no key, so the case expects none in
                              // the store.
                              d.Web_pnl->Local_rad->click();
                              d.Web_pnl->Port_sed->setValue(20417);
                          },
                          RunChoice{false, false, std::nullopt, QStringLiteral("$HOME/Noise")},
                          WebPageMode::ThisComputer, 20417, false, false},
                      RoundTripCase{"OtherDevicesMakeAKey", "",
                                    [](TfrmSettings& d) { d.Web_pnl->Network_rad->click(); },
                                    RunChoice{}, WebPageMode::Network, 8273, false, true},
                      RoundTripCase{"EverythingStoredIsKept", kStoredAll, [](TfrmSettings&) {},
                                    RunChoice{true, true, false, QStringLiteral("/a")},
                                    WebPageMode::Network, 0x5000, true, false},
                      RoundTripCase{"EverythingUndone", kStoredAll,
                                    [](TfrmSettings& d) {
                                        // This one click also ends the capture at launch: its box
                                        // keeps the mark but is greyed, and then counts as off.
                                        d.Run_pnl->Poll_chk->click();
                                        // The store holds an explicit 0, so the click turns the
                                        // choice to true; it does not return it to unchosen.
                                        d.Run_pnl->Daily_chk->click();
                                        // An emptied folder is still written, as an empty
                                        // expandable string, which the test's check for
                                        // "CaptureFolder" relies on.
                                        d.Run_pnl->Folder_edt->clear();
                                        d.Web_pnl->Off_rad->click();
                                    },
                                    // Off keeps the key for the day the page is served again.
                                    RunChoice{false, false, true, QString()}, WebPageMode::Off,
                                    0x5000, true, false}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

} // namespace
