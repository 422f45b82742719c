// The settings dialog on its own: what it shows, the address it accepts,
// the warning it gives, and what Execute hands back.

#include "SettingsDialogDriver.h"
#include "SettingsForm.h"

#include "ScriptedDialogs.h"
#include "WholeNumberSpinBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace ombrel;
using namespace ombrel::test;

namespace {

// Runs the settings dialog in two ways: built directly with its widgets read in place, or modally
// through TfrmSettings::Execute. Execute does not return until the dialog closes, so a
// SettingsDialogDriver must be constructed before the call; its timer then runs the test's lambda
// inside the dialog's event loop. The lambda acts on the widgets, notes what it saw in locals
// captured by reference, and closes the dialog, after which the test checks the result, the host
// and the interval. Where a warning is due, ScriptedDialogs has to be told before the dialog
// opens.
const QString kWarning =
    QStringLiteral("Please enter a valid IP address for the K4, e.g. 192.168.1.76.\r"
                   "Tap MENU on the K4 and scroll to \"IP Address\" to find it.");

// Replaces the field's content with real key events instead of a setter, so the field's own
// keyboard handling takes part. The explicit Delete matters for empty text: keyClicks sends
// nothing for "", and without the Delete the old value would stay.
void TypeInto(QWidget* field, const QString& text)
{
    field->setFocus();
    if (auto* edit = dynamic_cast<QLineEdit*>(field))
        edit->selectAll();
    // A spin box is not a QLineEdit, so the cast above yields null for it and the selection goes
    // through QAbstractSpinBox instead.
    if (auto* spin = dynamic_cast<QAbstractSpinBox*>(field))
        spin->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

TEST(SettingsForm, WindowHasItsCaptionControlsAndOrder)
{
    TfrmSettings dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ombrel - Settings"));
    // Widths are given for 96 dpi and scaled to the screen: at 144 dpi the scale is 1.5 and the
    // expected width 570.
    const double scale = dialog.logicalDpiX() / 96.0;
    EXPECT_EQ(dialog.width(), qRound(380 * scale));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()); // fixed border
    // The designed controls on the first of three pages, the buttons below
    // every page.
    ASSERT_EQ(dialog.Pages_tab->count(), 3);
    EXPECT_EQ(dialog.Pages_tab->tabText(0), QStringLiteral("&Radio"));
    EXPECT_EQ(dialog.Pages_tab->tabText(1), QStringLiteral("R&unning"));
    EXPECT_EQ(dialog.Pages_tab->tabText(2), QStringLiteral("Web pa&ge"));
    EXPECT_EQ(dialog.Pages_tab->currentWidget(), dialog.RadioPage_scr);
    EXPECT_TRUE(dialog.RadioPage_scr->widget()->isAncestorOf(dialog.Host_edt));
    EXPECT_FALSE(dialog.Pages_tab->isAncestorOf(dialog.Save_btn));
    // QRect::bottom() is the last row inside the rectangle, so a panel starting directly below the
    // tabs passes.
    EXPECT_GE(dialog.Buttons_pnl->y(), dialog.Pages_tab->geometry().bottom());

    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dialog.Host_lbl->text(), QStringLiteral("K4 IP address"));
    EXPECT_EQ(dialog.Host_lbl->buddy(), dialog.Host_edt);
    EXPECT_EQ(dialog.Interval_lbl->text(), QStringLiteral("Default integration time (seconds)"));
    EXPECT_EQ(dialog.Interval_lbl->buddy(), dialog.Interval_sed);
    EXPECT_EQ(dialog.Interval_sed->minimum(), 2);
    EXPECT_EQ(dialog.Interval_sed->maximum(), 3600);
    EXPECT_EQ(dialog.Interval_sed->value(), 15);
    EXPECT_EQ(dialog.Cancel_btn->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(dialog.Save_btn->text(), QStringLiteral("&Save Settings"));
    EXPECT_TRUE(dialog.Save_btn->isDefault());
    EXPECT_FALSE(dialog.Host_edt->toolTip().isEmpty());
    EXPECT_FALSE(dialog.Interval_sed->toolTip().isEmpty());

    // The address field comes first in the tab order, the period second.
    dialog.show();
    dialog.activateWindow();
    // Qt gives keyboard focus only within the active window, so the focus checks below mean
    // nothing until this succeeds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(dialog.Host_edt->hasFocus());
    QTest::keyClick(dialog.Host_edt, Qt::Key_Tab);
    EXPECT_TRUE(dialog.Interval_sed->hasFocus());

    // Each page shows whole, without scrolling, on a screen as large as
    // the test's.
    for (QScrollArea* page : {dialog.RunPage_scr, dialog.WebPage_scr, dialog.RadioPage_scr}) {
        // A page gets its final size only once it is current and the pending layout events have
        // run, so both steps come before the measuring.
        dialog.Pages_tab->setCurrentWidget(page);
        QCoreApplication::processEvents();
        EXPECT_GE(page->viewport()->height(), page->widget()->height());
        EXPECT_GE(page->viewport()->width(), page->widget()->width());
    }
}

struct AddressCase
{
    const char* typed;
    bool accepted;
};

// GoogleTest finds this overload through the type's namespace and prints the typed text in place
// of the struct's raw bytes.
void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << '"' << c.typed << '"';
}

class SettingsAddressTest : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(SettingsAddressTest, SaveClosesOnlyForADottedQuadElseWarnsAndKeepsTheText)
{
    const AddressCase& c = GetParam();
    const QString typed = QString::fromUtf8(c.typed);
    ScriptedDialogs dialogs;
    // Scripted only for refused addresses; an accepted one must end with no box recorded at all.
    if (!c.accepted)
        dialogs.expect(BoxKind::Warning);
    bool stayedOpen = false;
    bool focusBack = false;
    SettingsDialogDriver driver([&](TfrmSettings& dialog) {
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog)); // the dialog must close anyway
        dialog.Host_edt->setText(typed);
        // Focus is moved off the address first. The click() below does not move it, so finding it
        // on the address afterwards shows that the refusal put it there.
        dialog.Interval_sed->setFocus();
        dialog.Save_btn->click();
        stayedOpen = dialog.isVisible();
        focusBack = dialog.Host_edt->hasFocus();
        // After a refusal the dialog is still open, and Execute would never return unless it is
        // closed here.
        if (stayedOpen) {
            EXPECT_EQ(dialog.Host_edt->text(), typed);
            dialog.Cancel_btn->click();
        }
    });
    QString host = QStringLiteral("192.168.1.76");
    qint32 interval = 15;
    const bool saved = TfrmSettings::Execute(nullptr, host, interval);
    ASSERT_TRUE(driver.ran());
    EXPECT_EQ(saved, c.accepted);
    EXPECT_EQ(stayedOpen, !c.accepted);
    if (c.accepted) {
        EXPECT_EQ(host, typed.trimmed());
        EXPECT_TRUE(dialogs.boxes().empty());
    } else {
        EXPECT_EQ(host, QStringLiteral("192.168.1.76"));
        ASSERT_EQ(dialogs.boxes().size(), 1u);
        EXPECT_EQ(dialogs.boxes()[0].text, kWarning);
        EXPECT_TRUE(focusBack);
    }
}

// The instances are named by index because the typed texts hold dots and blanks, which GoogleTest
// does not allow in names. Inserting a case in the middle therefore renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SettingsAddressTest,
    ::testing::Values(AddressCase{"192.168.1.256", false}, AddressCase{"192.168.1", false},
                      AddressCase{"192.168.1.1.1", false}, AddressCase{"a.b.c.d", false},
                      AddressCase{"", false}, AddressCase{"192.168.001.076", true},
                      AddressCase{"  192.168.1.50", true}, AddressCase{"10.0.0.9\t ", true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct PeriodCase
{
    const char* typed;
    bool enter; // Enter confirms, else the Save button is clicked
    qint32 returned;
};

void PrintTo(const PeriodCase& c, std::ostream* os)
{
    *os << '"' << c.typed << (c.enter ? "\" + Enter" : "\" + Save");
}

class SettingsPeriodTest : public ::testing::TestWithParam<PeriodCase>
{
};

TEST_P(SettingsPeriodTest, ThePeriodComesBackAsConfirmed)
{
    const PeriodCase& c = GetParam();
    SettingsDialogDriver driver([&](TfrmSettings& dialog) {
        dialog.activateWindow();
        TypeInto(dialog.Interval_sed, QString::fromUtf8(c.typed));
        // Text outside 2 to 3600 stays as typed during editing; what becomes of it is decided by
        // how the dialog is confirmed.
        EXPECT_EQ(dialog.Interval_sed->text(), QString::fromUtf8(c.typed)); // never cut
        if (c.enter)
            QTest::keyClick(dialog.Interval_sed, Qt::Key_Return);
        else
            dialog.Save_btn->click();
    });
    // A valid address, so that the period alone decides the outcome and no warning has to be
    // scripted.
    QString host = QStringLiteral("10.0.0.1");
    qint32 interval = 15;
    ASSERT_TRUE(TfrmSettings::Execute(nullptr, host, interval));
    EXPECT_EQ(interval, c.returned);
}

// Enter returns the typed number even outside the range, so 5000 and 1 come back unchanged. A
// click on Save pulls it into 2 to 3600, giving 3600 and 2. Empty text ends as the minimum, 2,
// either way.
INSTANTIATE_TEST_SUITE_P(Periods, SettingsPeriodTest,
                         ::testing::Values(PeriodCase{"5000", true, 5000}, PeriodCase{"1", true, 1},
                                           PeriodCase{"60", true, 60},
                                           PeriodCase{"5000", false, 3600},
                                           PeriodCase{"1", false, 2}, PeriodCase{"", true, 2},
                                           PeriodCase{"", false, 2}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// An accepted Enter would return 5000 as typed. Here the bad address refuses it and the box falls
// back to 3600, so the later Save must return the 3600 the user sees and not the earlier 5000.
TEST(SettingsForm, AfterARefusedEnterThePeriodShownIsThePeriodSaved)
{
    ScriptedDialogs dialogs;
    dialogs.expect(BoxKind::Warning);
    SettingsDialogDriver driver([&](TfrmSettings& dialog) {
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.Host_edt->setText(QStringLiteral("192.168.1.256"));
        TypeInto(dialog.Interval_sed, QStringLiteral("5000"));
        QTest::keyClick(dialog.Interval_sed, Qt::Key_Return); // refused: the address
        EXPECT_EQ(dialog.Interval_sed->text(), QStringLiteral("3600"));
        EXPECT_TRUE(dialog.Host_edt->hasFocus());
        dialog.Host_edt->setText(QStringLiteral("192.168.1.25"));
        dialog.Save_btn->click();
    });
    QString host;
    qint32 interval = 15;
    ASSERT_TRUE(TfrmSettings::Execute(nullptr, host, interval));
    // The second Save, with a valid address, adds no further warning.
    EXPECT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(interval, 3600);
}

TEST(SettingsForm, CancelEscapeAndTheCloseBoxLeaveTheValues)
{
    const std::function<void(TfrmSettings&)> ways[] = {
        [](TfrmSettings& d) { d.Cancel_btn->click(); },
        [](TfrmSettings& d) { QTest::keyClick(d.Host_edt, Qt::Key_Escape); },
        [](TfrmSettings& d) { d.close(); },
    };
    for (const auto& way : ways) {
        // A driver acts once and then stops its timer, so each way of closing gets its own.
        SettingsDialogDriver driver([&](TfrmSettings& dialog) {
            // Both fields are changed first; otherwise unchanged values afterwards would not show
            // that the edits were dropped.
            dialog.Host_edt->setText(QStringLiteral("10.0.0.2"));
            dialog.Interval_sed->setValue(99);
            way(dialog);
        });
        // The blanks around the address would reveal a trimmed copy being written back on cancel.
        QString host = QStringLiteral(" 192.168.1.76 ");
        qint32 interval = 15;
        EXPECT_FALSE(TfrmSettings::Execute(nullptr, host, interval));
        ASSERT_TRUE(driver.ran());
        EXPECT_EQ(host, QStringLiteral(" 192.168.1.76 "));
        EXPECT_EQ(interval, 15);
    }
}

TEST(SettingsForm, ShowsTheGivenValuesWithThePeriodPulledIntoRange)
{
    // The first entry names std::pair to give the list its type; the bare braces after it convert
    // to the same pair.
    for (const auto& [given, shown] : {std::pair{5000, 3600}, {1, 2}, {60, 60}}) {
        QString seenHost;
        int seenPeriod = 0;
        SettingsDialogDriver driver([&](TfrmSettings& dialog) {
            seenHost = dialog.Host_edt->text();
            seenPeriod = dialog.Interval_sed->value();
            dialog.Cancel_btn->click();
        });
        QString host = QStringLiteral(" 10.0.0.9");
        qint32 interval = given;
        TfrmSettings::Execute(nullptr, host, interval);
        EXPECT_EQ(seenHost, QStringLiteral(" 10.0.0.9"));
        EXPECT_EQ(seenPeriod, shown);
    }
}

} // namespace
