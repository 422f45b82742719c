// What a screen reader learns from the windows, asked through Qt's own
// accessibility interfaces (no screen reader needed): names for the fields,
// the bar and the step buttons, the lamps' states in words that follow what
// they show, and the viewer and document windows announced as windows.

#include "AppTestSupport.h"

#include "GraphView_U.h"
#include "Manual_U.h"
#include "ViewerTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace apptest;
using ombrel::test::ScriptedDialogs;

namespace {

// ASSERT_NE needs a void function, so a null interface is recorded here as a plain failure and
// still handed back. A caller that must stop on null asserts again. Qt keeps ownership of the
// interface, so nothing here deletes it.
QAccessibleInterface* Accessible(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    EXPECT_NE(face, nullptr);
    return face;
}

struct NamedControl
{
    QWidget* control;
    const char* name;
    QAccessible::Role role;
};

TEST(AccessibilityTest, MainWindowFieldsBarAndStepButtonsHaveNames)
{
    // Declared before the window, so the scripted boxes outlive it: locals are destroyed in
    // reverse order.
    ScriptedDialogs dialogs;
    Tfrm_framework w;
    // The rows hold pointers into w, so the table can only be built once the window exists.
    const NamedControl controls[] = {
        {w.HostAddress, "Host", QAccessible::EditableText},
        {w.PortAddress, "Port", QAccessible::EditableText},
        {w.lReturnedData, "Raw data from radio", QAccessible::EditableText},
        {w.seHowLong, "Integration period (seconds)", QAccessible::SpinBox},
        {w.SMeterBar, "S-Meter", QAccessible::ProgressBar},
        // The same words as the viewer's buttons of the same use.
        {w.Back_btn, "Step back", QAccessible::Button},
        {w.Fwd_btn, "Step forward", QAccessible::Button},
        {w.Newest_btn, "Newest", QAccessible::Button},
    };
    // A control without an interface ends the test, while a wrong name or role is only noted, so
    // one run reports all the mismatches up to that point.
    for (const NamedControl& c : controls) {
        QAccessibleInterface* face = Accessible(c.control);
        ASSERT_NE(face, nullptr) << c.name;
        EXPECT_EQ(face->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(face->role(), c.role) << c.name;
    }
    // The port field of a new window is disabled, and that must reach a screen reader as well as
    // the eye.
    EXPECT_TRUE(Accessible(w.PortAddress)->state().disabled);
}

struct LampCase
{
    // A pointer to member, because the rows are made without a window. Each test applies it to the
    // window it builds.
    ombrel::StationLamp* Tfrm_framework::*lamp;
    const char* name;
    QColor color;
    const char* words;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LampCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const LampCase& c, std::ostream* os)
{
    *os << c.name << " " << c.words;
}

class LampWordsTest : public ::testing::TestWithParam<LampCase>
{
protected:
    ScriptedDialogs dialogs;
};

TEST_P(LampWordsTest, EachLampSaysItsStateInWords)
{
    const LampCase& c = GetParam();
    Tfrm_framework w;
    // For a row with &Tfrm_framework::DataLED this yields w.DataLED, seen through TLed.
    TLed* lamp = w.*c.lamp;
    QAccessibleInterface* face = Accessible(lamp);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name).toStdString(), c.name);
    EXPECT_EQ(face->role(), QAccessible::Indicator);

    // The interface was fetched before the colour changes, so its description has to follow the
    // lamp and not keep the words it had when queried.
    lamp->setColor(c.color);
    EXPECT_EQ(face->text(QAccessible::Description).toStdString(), c.words);
    EXPECT_EQ(lamp->toolTip().toStdString(), c.words);
    // A flash that ends shows the state it ends in.
    lamp->setColor(LAMP_RED);
    // The lamp was put back to red first, so in a lime row "Connected" can't be left over from the
    // direct setColor above; the end of the flash must bring it.
    lamp->flash(LAMP_BLUE, c.color, 1);
    ASSERT_TRUE(WaitUntil([&] { return !lamp->flashing(); }));
    EXPECT_EQ(face->text(QAccessible::Description).toStdString(), c.words);
}

// The words depend on lamp and colour together: blue reads "Polling, asking the radio" on
// PollerLED but "Receiving data" on DataLED.
INSTANTIATE_TEST_SUITE_P(
    Lamps, LampWordsTest,
    ::testing::Values(
        LampCase{&Tfrm_framework::OnLineLED, "Network status", LAMP_RED, "Not connected"},
        LampCase{&Tfrm_framework::OnLineLED, "Network status", LAMP_LIME, "Connected"},
        LampCase{&Tfrm_framework::PollerLED, "Poller activity", LAMP_RED, "Not polling"},
        LampCase{&Tfrm_framework::PollerLED, "Poller activity", LAMP_LIME, "Polling"},
        LampCase{&Tfrm_framework::PollerLED, "Poller activity", LAMP_BLUE,
                 "Polling, asking the radio"},
        LampCase{&Tfrm_framework::DataLED, "Data", LAMP_RED, "No data"},
        LampCase{&Tfrm_framework::DataLED, "Data", LAMP_LIME, "Data received"},
        LampCase{&Tfrm_framework::DataLED, "Data", LAMP_BLUE, "Receiving data"}));

// No colour is set here, so the words must already be in place when the window's constructor
// returns.
TEST(AccessibilityTest, TheLampsStartRedAndSaySo)
{
    ScriptedDialogs dialogs;
    Tfrm_framework w;
    EXPECT_EQ(Accessible(w.OnLineLED)->text(QAccessible::Description),
              QStringLiteral("Not connected"));
    EXPECT_EQ(Accessible(w.PollerLED)->text(QAccessible::Description),
              QStringLiteral("Not polling"));
    EXPECT_EQ(Accessible(w.DataLED)->text(QAccessible::Description), QStringLiteral("No data"));
}

TEST(AccessibilityTest, ViewerAndDocumentWindowsAreAnnouncedAsWindows)
{
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString capture = dir.filePath(QStringLiteral("20250131-120000Z-14Mhz.csv"));
    viewertest::WriteCapture(capture, ombrel::EncodeDateTime(2025, 1, 31, 12, 0, 0, 0), 20, 2,
                             [](int) { return -100.0; });
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(capture, 0);
    ASSERT_NE(viewer, nullptr);
    QAccessibleInterface* face = Accessible(viewer);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Window);
    EXPECT_EQ(face->text(QAccessible::Name), viewer->windowTitle());
    // Guards the comparison above, which two empty strings would also pass.
    EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
    EXPECT_GT(face->childCount(), 0); // its controls are still reached through it
    viewer->close();

    Tfrm_Manual* manual = ShowSmallHelpDocument(dir);
    ASSERT_NE(manual, nullptr);
    face = Accessible(manual);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Window);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Ombrel - Manual"));
    // Removed so that a later search of the top-level windows, such as the one in
    // ShowSmallHelpDocument, can't find this one.
    delete manual;
}

} // namespace
