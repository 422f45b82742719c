// Choosing the radio on the real window: Edit > Settings stores a rig
// through Hamlib, the window shows it where the host and port were, Start
// Poller needs no IP address and polls a real rigctld, the choice is kept
// for the next start, and choosing the K4 again brings the host back.

#include "AppTestSupport.h"
#include "HamlibRigPicker.h"
#include "RadioProtocol.h"
#include "Registry.h"
#include "RigPeers.h"
#include "SettingsDialogDriver.h"
#include "SettingsForm.h"
#include "SettingsKey.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace apptest;
using ombrel::test::Rigctld;
using ombrel::test::SettingsDialogDriver;

namespace {

class RadioChoiceWindowTest : public WindowFixture
{
protected:
    // Edit > Settings, the radio chosen and saved.
    void choose(const char* radio, const char* search = nullptr, const QString& port = {})
    {
        SettingsDialogDriver driver([&](TfrmSettings& dialog) {
            dialog.Radio_cmb->setCurrentIndex(
                dialog.Radio_cmb->findText(QString::fromLatin1(radio)));
            if (search) {
                dialog.Rig_pnl->Search_edt->setText(QString::fromLatin1(search));
                dialog.Rig_pnl->Port_edt->setText(port);
            }
            dialog.Save_btn->click();
        });
        w->MenuEditSettings->trigger();
        ASSERT_TRUE(driver.ran());
    }
};

TEST_F(RadioChoiceWindowTest, AHamlibRigIsShownPolledWithoutAnAddressAndKept)
{
    Rigctld daemon({QStringLiteral("-C"), QStringLiteral("static_data=1")});
    ASSERT_NE(daemon.port(), 0);
    choose("A rig through Hamlib", "net rigctl", daemon.address());

    EXPECT_TRUE(w->HostAddress->isHidden());
    EXPECT_TRUE(w->PortAddress->isHidden());
    EXPECT_FALSE(w->RigName->isHidden());
    EXPECT_EQ(w->RigName->text(), QStringLiteral("Hamlib NET rigctl on ") + daemon.address());
    {
        ombrel::TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(QString::fromUtf16(ombrel::REG_KEY_PATH)));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("RadioKind")), 1);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("HamlibModel")), 2);
        EXPECT_EQ(reg.ReadString(QStringLiteral("HamlibPort")), daemon.address());
        reg.CloseKey();
    }

    // No valid IP address anywhere: Start Poller asks for none.
    w->HostAddress->setText(QStringLiteral("not an address"));
    w->bStartPollerClick();
    EXPECT_TRUE(w->station().Poller.isActive());
    EXPECT_EQ(w->LastNetRequestLabel->text(), QStringLiteral("Connected."));
    EXPECT_EQ(w->LastIP->text(), QStringLiteral("Hamlib NET rigctl"));
    EXPECT_EQ(w->LastPortlabel->text(), daemon.address());
    const quint64 flashes = w->station().state().dataFlashes;
    tick();
    ASSERT_TRUE(WaitUntil([&] { return w->station().state().dataFlashes > flashes; }));
    tick();
    EXPECT_EQ(w->lReturnedData->text(), QStringLiteral("STRENGTH -12 dB, 145.000000 MHz"));
    EXPECT_EQ(w->SMeterBarCount->text(), ombrel::SUnitText(-12 - 93));
    w->bStopPollerClick();

    // The next start shows the rig again.
    makeWindow();
    EXPECT_FALSE(w->RigName->isHidden());
    EXPECT_TRUE(w->HostAddress->isHidden());

    choose("K4 over the network");
    EXPECT_FALSE(w->HostAddress->isHidden());
    EXPECT_TRUE(w->RigName->isHidden());
    EXPECT_EQ(w->HostLabel->text(), QStringLiteral("Host:"));
}

} // namespace
