// The agreement dialog on its own and the gate before the main window: what
// the dialog shows and how each way of answering it ends, the flag in a real
// settings file, and the store's failures the gate must ride out.

#include "EulaDialogDriver.h"
#include "EulaForm.h"

#include "RegistryTestSupport.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

// Qt's resource registration functions live at global scope.
static void UnregisterAgreementResource()
{
    // From here on QFile can't find the agreement text, and a dialog built now has nothing to show
    // until RegisterAgreementResource() runs.
    Q_CLEANUP_RESOURCE(ombrel_eula_resource);
}

static void RegisterAgreementResource()
{
    Q_INIT_RESOURCE(ombrel_eula_resource);
}

using namespace ombrel;
using namespace ombrel::test;

namespace {

// FirstStartDeclinedWritesNothing deletes this folder with all it holds, so these tests must run
// with a config location of their own and never a user's real one.
QString ConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

TEST(EulaForm, WindowHasItsCaptionControlsAndHints)
{
    TfrmEula dialog;
    // The expected lengths are given for 96 dpi and each is scaled and rounded on its own: at 120
    // dpi the scale is 1.25, so 760 becomes 950 and 45 becomes 56 (from 56.25).
    const double scale = dialog.logicalDpiX() / 96.0;
    auto px = [scale](int length) { return qRound(length * scale); };
    EXPECT_EQ(dialog.objectName(), QStringLiteral("frmEula"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ombrel - End User License Agreement"));
    EXPECT_EQ(dialog.size(), QSize(px(760), px(560)));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()); // fixed border
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    EXPECT_EQ(dialog.font().pixelSize(), px(12));

    EXPECT_EQ(dialog.Title_lbl->text(), QStringLiteral("END USER LICENSE AGREEMENT"));
    EXPECT_TRUE(dialog.Title_lbl->font().bold());
    EXPECT_EQ(dialog.Title_lbl->font().pixelSize(), px(19));
    EXPECT_EQ(dialog.Title_lbl->alignment(), Qt::AlignCenter);
    EXPECT_EQ(dialog.Title_lbl->geometry(), QRect(px(12), px(12), px(736), px(25)));

    // The text fills the space between the title and the button panel.
    EXPECT_EQ(dialog.Eula_red->geometry(), QRect(px(12), px(45), px(736), px(468)));
    EXPECT_TRUE(dialog.Eula_red->isReadOnly());
    EXPECT_EQ(dialog.Eula_red->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(dialog.Eula_red->accessibleName().isEmpty());
    // The panel sits flush with the bottom edge, 516 + 44 = 560, and the text above it ends at 45
    // + 468 = 513, which leaves a gap of 3.
    EXPECT_EQ(dialog.Buttons_pnl->geometry(), QRect(0, px(516), px(760), px(44)));

    // The places are relative to Buttons_pnl, not to the dialog. The right button ends at 658 + 90
    // = 748, which keeps the same margin of 12 from the edge as the title and the text.
    struct Button
    {
        QPushButton* button;
        QString caption;
        QString hint;
        QRect place;
    };
    for (const Button& b :
         {Button{dialog.Agree_btn, QStringLiteral("I &Agree"),
                 QStringLiteral("By pressing this button you agree to the legal agreement above."),
                 QRect(px(554), px(8), px(90), px(28))},
          Button{dialog.Disagree_btn, QStringLiteral("I &Disagree"),
                 QStringLiteral("I do not agree to the legal agreement: Ombrel closes."),
                 QRect(px(658), px(8), px(90), px(28))}}) {
        EXPECT_EQ(b.button->text(), b.caption);
        EXPECT_EQ(b.button->toolTip(), b.hint);
        EXPECT_EQ(b.button->parentWidget(), dialog.Buttons_pnl);
        EXPECT_EQ(b.button->geometry(), b.place);
    }
}

TEST(EulaForm, ShownItStartsInTheTextWithNoDefaultButtonAndTabsToBothButtons)
{
    TfrmEula dialog;
    dialog.show();
    dialog.activateWindow();
    // Focus belongs to the active window. Without it QApplication::focusWidget() can be null and
    // the key clicks below would have no target, hence an assertion that ends the test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    // Showing a dialog makes its first auto-default button the default one;
    // here neither may be.
    EXPECT_FALSE(dialog.Agree_btn->isDefault());
    EXPECT_FALSE(dialog.Disagree_btn->isDefault());

    EXPECT_TRUE(dialog.Eula_red->hasFocus());
    // Each Tab goes to whatever holds the focus at that moment, so the three of them walk the
    // whole ring: text, Agree, Disagree and back to the text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(dialog.Agree_btn->hasFocus());
    // An auto-default button turns into the default one as it takes the focus, so the check is
    // repeated now that the focus has arrived.
    EXPECT_FALSE(dialog.Agree_btn->isDefault());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(dialog.Disagree_btn->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(dialog.Eula_red->hasFocus());

    // Enter in the text agrees to nothing.
    QTest::keyClick(dialog.Eula_red, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    // Zero is the result of a dialog not yet finished and also the value of QDialog::Rejected, so
    // this line only rules out acceptance. The visibility check above shows that the dialog has
    // not ended.
    EXPECT_EQ(dialog.result(), 0);
}

TEST(EulaForm, ShowsTheAgreementFromItsResourceFromTheTop)
{
    QFile resource(QString::fromLatin1(TfrmEula::EULA_RESOURCE));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    // The resource is RTF source while the checks below read plain text, so they also cover the
    // conversion done on the way into the dialog.
    EXPECT_TRUE(resource.readAll().startsWith("{\\rtf1"));

    TfrmEula dialog;
    const QString text = dialog.Eula_red->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("OMBREL S-METER LOGGER")))
        << text.left(80).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DISCLAIMER OF WARRANTIES")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"AS IS\"")));
    // RTF control words are lower case, so any that leaked into the visible text would fail here
    // too.
    EXPECT_EQ(text, text.toUpper()); // written in capitals throughout
    EXPECT_TRUE(text.trimmed().endsWith(
        QStringLiteral("PRESS \"I DISAGREE\" AND THE PROGRAM WILL CLOSE.")));
    EXPECT_TRUE(text.contains(QStringLiteral("PRESS THE \"I AGREE\" BUTTON BELOW TO GO ON")));
    // Long enough to need the scroll bar; the caret and the view at the top.
    EXPECT_GT(text.size(), 5000);
    EXPECT_EQ(dialog.Eula_red->textCursor().position(), 0);
    dialog.show();
    // The scroll range follows from the text laid out at its shown size, so the bar is read only
    // once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_GT(dialog.Eula_red->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(dialog.Eula_red->verticalScrollBar()->value(), 0);
}

// One way of answering the dialog. EulaAnswerTest runs every entry, and
// FirstStartDeclinedWritesNothing runs those with agreed false against the gate, so a new entry is
// picked up by both.
struct AnswerCase
{
    // Becomes the last part of the test's name, so GoogleTest needs it unique and made of letters,
    // digits or underscores only.
    const char* name;
    // Runs inside the dialog's own event loop and has to end the dialog; otherwise the driver
    // records a failure and rejects it after 5000 ms.
    std::function<void(TfrmEula&)> answer;
    bool agreed;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside the struct;
// failing cases then print their name instead of raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

// An accelerator reaches the active window only.
void AltKey(TfrmEula& dialog, Qt::Key key)
{
    dialog.activateWindow();
    // A failed assertion leaves only this helper. The key is then not sent, the dialog stays open,
    // and the driver's time limit is what ends it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, key, Qt::AltModifier);
}

// QPushButton clicks itself on Return only if it is default or auto-default, and the focus test
// above rules out a default button. These cases check that Enter on the focused button answers all
// the same.
void EnterOn(QPushButton* button)
{
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
}

// Alt+A and Alt+D come from the ampersands in the captions. Escape is sent to the focused child
// rather than to the dialog, so it passes only if the key gets through from there. Escape and the
// close box both count as declining.
const AnswerCase kAnswers[] = {
    {"AgreeButton", [](TfrmEula& d) { d.Agree_btn->click(); }, true},
    {"AltA", [](TfrmEula& d) { AltKey(d, Qt::Key_A); }, true},
    {"EnterOnAgree", [](TfrmEula& d) { EnterOn(d.Agree_btn); }, true},
    {"DisagreeButton", [](TfrmEula& d) { d.Disagree_btn->click(); }, false},
    {"AltD", [](TfrmEula& d) { AltKey(d, Qt::Key_D); }, false},
    {"EnterOnDisagree", [](TfrmEula& d) { EnterOn(d.Disagree_btn); }, false},
    {"Escape", [](TfrmEula& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Escape); }, false},
    {"CloseBox", [](TfrmEula& d) { d.close(); }, false},
};

class EulaAnswerTest : public ::testing::TestWithParam<AnswerCase>
{
};

TEST_P(EulaAnswerTest, AcceptedSaysWhetherTheUserAgreed)
{
    ScriptedDialogs dialogs; // any message box fails the test
    // The driver must exist before Accepted() is called, since that call does not return until the
    // dialog ends. The driver's 1 ms timer fires in the dialog's event loop and gives the answer
    // from there.
    EulaDialogDriver driver(GetParam().answer);
    EXPECT_EQ(TfrmEula::Accepted(), GetParam().agreed);
    // Without this check the declining cases would pass even if no dialog had come up, because
    // false is their expected result anyway.
    EXPECT_TRUE(driver.ran());
    // The dialog lives for one call only.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, EulaAnswerTest, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
                             // Gives names ending in, say, AltA rather than in an index, so a
                             // single way of answering can be picked with a test filter.
                             return std::string(info.param.name);
                         });

TEST(EulaForm, AMissingResourceIsReportedAndBothButtonsStillWork)
{
    UnregisterAgreementResource();
    // The registration holds for the whole process and later tests need the text. A destructor
    // puts it back even when one of the assertions below leaves the test early.
    struct Restore
    {
        ~Restore() { RegisterAgreementResource(); }
    } restore;
    ASSERT_FALSE(QFile::exists(QString::fromLatin1(TfrmEula::EULA_RESOURCE)));

    for (const bool agree : {true, false}) {
        // Made anew in each round, so the count of one box below is for this round alone.
        ScriptedDialogs dialogs;
        dialogs.expect(BoxKind::Plain);
        // The driver looks for a TfrmEula as the active modal window, so it passes over a message
        // box and keeps ticking until the dialog itself is up.
        EulaDialogDriver driver([agree](TfrmEula& d) {
            EXPECT_TRUE(d.Eula_red->toPlainText().isEmpty());
            (agree ? d.Agree_btn : d.Disagree_btn)->click();
        });
        EXPECT_EQ(TfrmEula::Accepted(), agree);
        EXPECT_TRUE(driver.ran());
        ASSERT_EQ(dialogs.boxes().size(), 1u);
        EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Plain);
        EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("Resource EULARTF not found"));
    }
}

// --- The flag in the settings file. ---

struct StoredFlagCase
{
    const char* name;
    const char* lines; // nullptr: no settings file at all
    bool accepted;
};

void PrintTo(const StoredFlagCase& c, std::ostream* os)
{
    *os << c.name;
}

// The flag has to be tested as not zero, rather than as equal to 1 or above 0: 7 counts as agreed,
// and so does ffffffff, which is -1 as a signed 32-bit number. NoValue has a settings file that
// lacks only the flag.
const StoredFlagCase kStoredFlags[] = {
    {"NoFile", nullptr, false},
    {"NoValue", "\"HostAddress\"=\"10.0.0.5\"\n", false},
    {"Zero", "\"EulaAccepted\"=dword:00000000\n", false},
    {"One", "\"EulaAccepted\"=dword:00000001\n", true},
    {"Seven", "\"EulaAccepted\"=dword:00000007\n", true},
    {"Negative", "\"EulaAccepted\"=dword:ffffffff\n", true},
};

class StoredFlagTest : public ::testing::TestWithParam<StoredFlagCase>
{
};

TEST_P(StoredFlagTest, AnyNonZeroNumberCountsAsAgreed)
{
    // No box is expected, so a missing file or a missing value must read as not agreed without any
    // message.
    ScriptedDialogs dialogs;
    if (GetParam().lines) {
        ASSERT_TRUE(WriteStore(StoreText(GetParam().lines)));
    }
    // Taken before the flag is read, so the comparison at the end covers both the reading and the
    // gate: a stored 7 must not be rewritten as 1, and declining must not create a file.
    const QByteArray before = StoreBytes();
    EXPECT_EQ(IsEulaAccepted(), GetParam().accepted);

    // The gate asks exactly when the flag is not set; the user declines.
    EulaDialogDriver driver([](TfrmEula& d) { d.Disagree_btn->click(); });
    // One expected value serves two paths: a set flag lets the gate through unasked, and an unset
    // one brings up the dialog, which the driver declines.
    EXPECT_EQ(PassAgreementGate(), GetParam().accepted);
    EXPECT_EQ(driver.ran(), !GetParam().accepted);
    EXPECT_EQ(StoreBytes(), before);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredFlagTest, ::testing::ValuesIn(kStoredFlags),
                         [](const ::testing::TestParamInfo<StoredFlagCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(EulaGate, FirstStartAgreedStoresTheFlagAndAsksNoMore)
{
    ScriptedDialogs dialogs;
    ASSERT_FALSE(QFileInfo::exists(StorePath()));
    EulaDialogDriver driver([](TfrmEula& d) { d.Agree_btn->click(); });
    EXPECT_TRUE(PassAgreementGate());
    EXPECT_TRUE(driver.ran());
    // The gate comes before the main window, so the dialog must be the only window on screen.
    EXPECT_TRUE(driver.otherWindows().isEmpty()) << driver.otherWindows().join(u',').toStdString();
    EXPECT_TRUE(StoreBytes().contains("\"EulaAccepted\"=dword:00000001"))
        << StoreBytes().toStdString();

    // This driver would decline, so a dialog coming up again would turn the gate's result to false
    // as well as set ran(). The first driver stopped its timer after its one answer and can't
    // interfere.
    EulaDialogDriver again([](TfrmEula& d) { d.Disagree_btn->click(); });
    EXPECT_TRUE(PassAgreementGate());
    EXPECT_FALSE(again.ran());
}

TEST(EulaGate, FirstStartDeclinedWritesNothing)
{
    for (const AnswerCase& no : kAnswers) {
        if (no.agreed)
            continue;
        SCOPED_TRACE(no.name);
        ScriptedDialogs dialogs;
        // Each round starts as a first start with no config folder at all; otherwise the check at
        // the end could trip over something left by the round before.
        QDir(ConfigFolder()).removeRecursively();
        EulaDialogDriver driver(no.answer);
        EXPECT_FALSE(PassAgreementGate());
        EXPECT_TRUE(driver.ran());
        // Not the settings file, nor its folder, nor the config folder.
        EXPECT_FALSE(QFileInfo::exists(ConfigFolder()));
    }
}

TEST(EulaGate, AFlagOfTheWrongTypeIsReportedAskedAgainAndStoredProperly)
{
    // The flag is stored as a string where a dword belongs, next to a good value that the later
    // write must leave alone.
    ASSERT_TRUE(WriteStore(StoreText("\"HostAddress\"=\"10.0.0.5\"\n"
                                     "\"EulaAccepted\"=\"yes\"\n")));
    ScriptedDialogs dialogs;
    dialogs.expect(BoxKind::Plain);
    // The lambda reads dialogs by reference while the gate is still running, to prove the order of
    // box and dialog; counting afterwards could not show it.
    EulaDialogDriver driver([&](TfrmEula& d) {
        // The error came first, before the dialog.
        EXPECT_EQ(dialogs.boxes().size(), 1u);
        d.Agree_btn->click();
    });
    EXPECT_TRUE(PassAgreementGate());
    EXPECT_TRUE(driver.ran());
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("Invalid data type for 'EulaAccepted'"));

    const QByteArray stored = StoreBytes();
    EXPECT_TRUE(stored.contains("\"EulaAccepted\"=dword:00000001")) << stored.toStdString();
    // The number must replace the string under the same name, not stand beside it.
    EXPECT_FALSE(stored.contains("\"yes\""));
    EXPECT_TRUE(stored.contains("\"HostAddress\"=\"10.0.0.5\""));
    EXPECT_TRUE(IsEulaAccepted()); // and no second box
}

TEST(EulaGate, AFlagOfTheWrongTypeDeclinedStaysAsItWas)
{
    // The text "1" must not pass for the number 1: the type is wrong, so the box appears and the
    // user is asked.
    const QByteArray store = StoreText("\"EulaAccepted\"=\"1\"\n");
    ASSERT_TRUE(WriteStore(store));
    ScriptedDialogs dialogs;
    dialogs.expect(BoxKind::Plain);
    EulaDialogDriver driver([](TfrmEula& d) { d.Disagree_btn->click(); });
    EXPECT_FALSE(PassAgreementGate());
    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(StoreBytes(), store);
}

// A settings folder the program cannot write: agreeing lets this run go on
// without a word, and the next start asks again.
struct UnwritableCase
{
    const char* name;
    // Run by the test body before the gate, to make the settings folder unusable in its own way.
    std::function<void()> block;
};

void PrintTo(const UnwritableCase& c, std::ostream* os)
{
    *os << c.name;
}

const UnwritableCase kUnwritable[] = {
    {"FolderIsAFile",
     [] {
         const QString folder = QFileInfo(StorePath()).absolutePath();
         // Only the parent folder is made. An empty file then takes the settings folder's own
         // name, so that folder can't be created.
         QDir().mkpath(QFileInfo(folder).absolutePath());
         QFile blocker(folder);
         ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
     }},
    {"FolderIsReadOnly",
     [] {
         const QString folder = QFileInfo(StorePath()).absolutePath();
         ASSERT_TRUE(QDir().mkpath(folder));
         // Read and execute still let the folder be listed and entered, but no file can be made in
         // it. Root is not bound by these permissions, so the case needs an ordinary user.
         ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
     }},
};

class UnwritableStoreTest : public ::testing::TestWithParam<UnwritableCase>
{
protected:
    // Runs even when the test stopped at an assertion, so the folder can be written to and removed
    // again afterwards.
    void TearDown() override
    {
        const QString folder = QFileInfo(StorePath()).absolutePath();
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

TEST_P(UnwritableStoreTest, AgreeingGoesOnForThisRunOnly)
{
    // An assertion that fails inside block() returns only from block(). This wrapper stops the
    // test as well, rather than let it go on with a folder that is still writable.
    ASSERT_NO_FATAL_FAILURE(GetParam().block());
    ScriptedDialogs dialogs; // no message
    EulaDialogDriver driver([](TfrmEula& d) { d.Agree_btn->click(); });
    EXPECT_TRUE(PassAgreementGate());
    EXPECT_TRUE(driver.ran());
    EXPECT_FALSE(QFileInfo(StorePath()).isFile());
    // The agreement was not stored, so reading the flag again gives false, and still without a
    // message, as dialogs is in force to the end.
    EXPECT_FALSE(IsEulaAccepted());
}

INSTANTIATE_TEST_SUITE_P(Ways, UnwritableStoreTest, ::testing::ValuesIn(kUnwritable),
                         [](const ::testing::TestParamInfo<UnwritableCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
