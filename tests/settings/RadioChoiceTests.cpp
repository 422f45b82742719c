// Choosing the radio in the settings dialog: the K4 or a rig through
// Hamlib, the searchable model list, what Save refuses, and the choice as
// the settings key keeps it.

#include "HamlibRigPicker.h"
#include "RadioChoice.h"
#include "SettingsDialogDriver.h"
#include "SettingsForm.h"
#include "SettingsKey.h"

#include "Registry.h"
#include "ScriptedDialogs.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace ombrel;
using namespace ombrel::test;

namespace {

// The path the program itself uses, so LoadRadioChoice() and the tests' own TRegistry objects meet
// at the same stored values.
QString Key()
{
    return QString::fromUtf16(REG_KEY_PATH);
}

// The entry is found by its text, so its position doesn't matter here. If the wording changed,
// findText() would give -1 and the box would be left with no choice.
void ChooseHamlib(TfrmSettings& dialog)
{
    dialog.Radio_cmb->setCurrentIndex(
        dialog.Radio_cmb->findText(QStringLiteral("A rig through Hamlib")));
}

TEST(RadioChoice, TheK4IsChosenUntilAHamlibRigIsAndTheDialogGrowsForIt)
{
    TfrmSettings dialog(nullptr);
    const QSize k4Size = dialog.size();
    ASSERT_EQ(dialog.Radio_cmb->count(), 2);
    EXPECT_EQ(dialog.Radio_cmb->itemText(0), QStringLiteral("K4 over the network"));
    EXPECT_EQ(dialog.Radio_cmb->itemText(1), QStringLiteral("A rig through Hamlib"));
    EXPECT_EQ(dialog.radioChoice().kind, RadioKind::K4);
    // The dialog is never shown in this test, so isVisible() would be false for every child.
    // isHidden() tells whether the panel itself was hidden.
    EXPECT_TRUE(dialog.Rig_pnl->isHidden());

    ChooseHamlib(dialog);
    EXPECT_EQ(dialog.radioChoice().kind, RadioKind::Hamlib);
    EXPECT_FALSE(dialog.Rig_pnl->isHidden());
    EXPECT_GT(dialog.height(), k4Size.height());
    EXPECT_FALSE(dialog.Host_edt->isEnabled());
    // The buttons stay below everything else.
    EXPECT_GE(dialog.Buttons_pnl->y(), dialog.Rig_pnl->geometry().bottom());

    dialog.Radio_cmb->setCurrentIndex(0);
    // Going back must undo the growth exactly, or the dialog would get taller with each change of
    // radio.
    EXPECT_EQ(dialog.size(), k4Size);
    EXPECT_TRUE(dialog.Rig_pnl->isHidden());
    EXPECT_TRUE(dialog.Host_edt->isEnabled());
}

TEST(RadioChoice, TypedWordsNarrowTheModelListAndChooseWhatIsLeft)
{
    TfrmSettings dialog(nullptr);
    ChooseHamlib(dialog);
    HamlibRigPicker& picker = *dialog.Rig_pnl;
    const int all = picker.Model_lst->model()->rowCount();
    // Shows that Hamlib's real list was loaded; with only a few models, narrowing it to one would
    // prove little.
    ASSERT_GT(all, 200);

    struct Case
    {
        const char* typed;
        qint32 chosen; // the only model left
    } const cases[] = {
        {"icom 7300", 3073},
        {"IC-7300", 3073},
        {"rigctl net", HAMLIB_MODEL_NET_RIGCTL},
        {"(1020)", 1020},
    };
    // The first two entries reach 3073 by different words, "rigctl net" shows that the order of
    // the words is free, and the last finds a model by its number in brackets. Each text replaces
    // the one before, so no filter carries over.
    for (const Case& c : cases) {
        picker.Search_edt->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(picker.Model_lst->model()->rowCount(), 1) << c.typed;
        EXPECT_EQ(picker.chosenModel(), c.chosen) << c.typed;
    }
    picker.Search_edt->setText(QStringLiteral("no such rig anywhere"));
    EXPECT_EQ(picker.Model_lst->model()->rowCount(), 0);
    // The last search had chosen 1020, and that choice must not linger once its model is filtered
    // out.
    EXPECT_FALSE(picker.chosenModel());
    picker.Search_edt->clear();
    EXPECT_EQ(picker.Model_lst->model()->rowCount(), all);
}

TEST(RadioChoice, ExecuteGivesBackTheChosenRig)
{
    // Execute() does not return until the dialog ends, so the driver is set up first and works the
    // controls from inside.
    SettingsDialogDriver driver([&](TfrmSettings& dialog) {
        EXPECT_EQ(dialog.radioChoice().kind, RadioKind::K4);
        // The rigctld model is already chosen while the K4 is selected, so switching to Hamlib
        // starts from a usable model.
        EXPECT_EQ(dialog.Rig_pnl->chosenModel(), HAMLIB_MODEL_NET_RIGCTL);
        ChooseHamlib(dialog);
        dialog.Rig_pnl->Search_edt->setText(QStringLiteral("ic-7300"));
        // The blanks on both sides must be gone from the result: the rig compared below has plain
        // "/dev/ttyUSB0".
        dialog.Rig_pnl->Port_edt->setText(QStringLiteral(" /dev/ttyUSB0 "));
        EXPECT_TRUE(dialog.Rig_pnl->Baud_cmb->isEnabled());
        dialog.Rig_pnl->Baud_cmb->setCurrentIndex(
            dialog.Rig_pnl->Baud_cmb->findText(QStringLiteral("19200")));
        dialog.Save_btn->click();
    });
    QString host = QStringLiteral("192.168.1.76");
    qint32 interval = 15;
    RadioChoice radio;
    // The last three arguments carry the starting values in and the saved ones out. The values are
    // checked only after a save, hence the assertion.
    ASSERT_TRUE(TfrmSettings::Execute(nullptr, host, interval, radio));
    EXPECT_EQ(radio.kind, RadioKind::Hamlib);
    EXPECT_EQ(radio.rig, (HamlibRig{3073, QStringLiteral("/dev/ttyUSB0"), 19200}));
    // The K4's address comes back as it went in, although its field was out of use when Save was
    // pressed.
    EXPECT_EQ(host, QStringLiteral("192.168.1.76"));
}

TEST(RadioChoice, SaveWantsAModelAndItsPortButNoAddressOfTheK4)
{
    struct Case
    {
        const char* search;
        const char* port;
        const char* warning; // nothing: saved
    } const cases[] = {
        {"no such rig anywhere", "/dev/ttyUSB0",
         "Please choose the rig's model from Hamlib's list."},
        {"ic-7300", "", "Please enter the serial port the rig is on, e.g. /dev/ttyUSB0."},
        {"net rigctl", " ",
         "Please enter the rig's network address as host:port, e.g. 127.0.0.1:4532 for a "
         "rigctld on this computer."},
        {"net rigctl", "127.0.0.1:4532", nullptr},
    };
    // The first three rows are refused and the last is saved. The wording for a missing port
    // depends on the model, a serial port for one and host:port for the other, and the single
    // blank in the third row counts as empty.
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        if (c.warning)
            dialogs.expect(BoxKind::Warning);
        SettingsDialogDriver driver([&](TfrmSettings& dialog) {
            ChooseHamlib(dialog);
            dialog.Rig_pnl->Search_edt->setText(QString::fromLatin1(c.search));
            dialog.Rig_pnl->Port_edt->setText(QString::fromLatin1(c.port));
            dialog.Save_btn->click();
            // A refused Save keeps the dialog open. Cancel then ends it, or Execute() would never
            // return; after a successful Save there is nothing left to close.
            if (dialog.isVisible())
                dialog.Cancel_btn->click();
        });
        // Not a usable address on purpose: the last row must still save, because the K4's address
        // does not matter once a Hamlib rig is chosen.
        QString host = QStringLiteral("not an address");
        qint32 interval = 15;
        RadioChoice radio;
        EXPECT_EQ(TfrmSettings::Execute(nullptr, host, interval, radio), c.warning == nullptr)
            << c.search;
        if (c.warning) {
            ASSERT_EQ(dialogs.boxes().size(), 1u) << c.search;
            EXPECT_EQ(dialogs.boxes()[0].text, QString::fromLatin1(c.warning));
        } else {
            EXPECT_TRUE(dialogs.boxes().empty());
        }
    }
}

// The tests here share one key file, so it is removed both before and after each of them: no test
// sees values left by another, and none stay behind for later suites.
class RadioChoiceStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    // The key's file goes: the test's config folder is its own.
    static void Clear() { QFile::remove(TRegistry::KeyFilePath(Key())); }
};

TEST_F(RadioChoiceStoreTest, NothingStoredIsTheK4AndARigctldOnThisComputer)
{
    const RadioChoice choice = LoadRadioChoice();
    EXPECT_EQ(choice.kind, RadioKind::K4);
    // The baud rate is 0 here, as the default rig is reached over the network and not through a
    // serial port.
    EXPECT_EQ(choice.rig,
              (HamlibRig{HAMLIB_MODEL_NET_RIGCTL, QStringLiteral("127.0.0.1:4532"), 0}));
}

TEST_F(RadioChoiceStoreTest, TheChoiceIsKeptUnderItsFourNames)
{
    {
        // The writer has its own scope, so it is closed and gone before the reader opens the key;
        // the checks then see what was really stored.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key(), true));
        // WriteRadioChoice() works on a key the caller has already opened, and the caller closes
        // it again.
        WriteRadioChoice(reg, RadioChoice{RadioKind::Hamlib,
                                          HamlibRig{1020, QStringLiteral("/dev/ttyUSB1"), 9600}});
        reg.CloseKey();
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(Key()));
    // Read by plain name and number, not through LoadRadioChoice(): if a name or the meaning of 1
    // changed on both the writing and the reading side, a round trip alone would still pass, yet
    // choices stored earlier would be lost.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("RadioKind")), 1);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("HamlibModel")), 1020);
    EXPECT_EQ(reg.ReadString(QStringLiteral("HamlibPort")), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("HamlibBaud")), 9600);
    reg.CloseKey();
    EXPECT_EQ(
        LoadRadioChoice(),
        (RadioChoice{RadioKind::Hamlib, HamlibRig{1020, QStringLiteral("/dev/ttyUSB1"), 9600}}));
}

TEST_F(RadioChoiceStoreTest, AKindThatIsNeitherRadioIsTheK4)
{
    // 2 and -1 lie on either side of the valid kinds 0 and 1 and must fall back to the K4, while 0
    // is the K4 itself. Each round overwrites the value of the one before.
    for (const qint32 kind : {2, -1, 0}) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key(), true));
        reg.WriteInteger(QStringLiteral("RadioKind"), kind);
        reg.CloseKey();
        EXPECT_EQ(LoadRadioChoice().kind, RadioKind::K4) << kind;
    }
}

} // namespace
