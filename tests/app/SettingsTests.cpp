// The main window's settings store through the real window over a real
// store file: what a start restores, what a save writes, where a restored
// window goes, and the period field's range rule.

#include "AppTestSupport.h"
#include "Registry.h"
#include "RegistryTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace apptest;
using namespace ombrel::test;
using ombrel::BoxKind;
using ombrel::TRegistry;

namespace {

// A main window made after the store was written, as at a start.
class SettingsStoreTest : public ::testing::Test
{
protected:
    // Writes the store first and builds the window second, because the tests look at what a window
    // picks up from a store that already exists. The lines are raw registry text, one value each.
    // With show set to false the window is built but left hidden.
    void start(const QByteArray& valueLines, bool show = true)
    {
        ASSERT_TRUE(WriteStore(StoreText(valueLines)));
        // On a second call the new window is built before the assignment destroys the old one, so
        // for a moment both exist.
        w = std::make_unique<Tfrm_framework>();
        if (show) {
            w->show();
            // Lets the events queued by show() run, so that geometry read afterwards is that of a
            // shown window.
            QCoreApplication::processEvents();
        }
    }
    // The screen without panels and task bars, in desktop coordinates. Its top-left corner need
    // not be 0,0.
    QRect workArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Declared before the window and so destroyed after it: a box raised while the window is being
    // torn down still meets the script.
    ScriptedDialogs dialogs;
    std::unique_ptr<Tfrm_framework> w;
};

struct LoadCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    const char* lines;
    const char* host;
    const char* port;
    // The period after range correction, not the number as stored.
    int period;
    bool averageLine;
    bool dark;
    // Minutes shown by the live graph; 0 stands for the whole capture and goes with SpanAll_btn.
    int spanMin;
    // A pointer to member, because the table is built before there is a window. The test applies
    // it to the window it has made.
    QPushButton* Tfrm_framework::*spanButton;
};

// GoogleTest finds this through the argument's namespace and prints the case by name; otherwise it
// would dump the bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsLoadTest : public SettingsStoreTest, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(SettingsLoadTest, StartRestoresTheStoredValues)
{
    const LoadCase& c = GetParam();
    start(c.lines);
    // Converted to std::string so that the comparison with the char pointer is by content.
    EXPECT_EQ(w->HostAddress->text().toStdString(), c.host);
    EXPECT_EQ(w->PortAddress->text().toStdString(), c.port);
    EXPECT_EQ(w->seHowLong->value(), c.period);
    EXPECT_EQ(w->MenuViewAverageLine->isChecked(), c.averageLine);
    EXPECT_EQ(w->MenuViewDarkGraph->isChecked(), c.dark);
    EXPECT_EQ(w->GraphSpanMinutes(), c.spanMin);
    // The get() is needed because unique_ptr has no ->* operator.
    EXPECT_TRUE((w.get()->*c.spanButton)->isChecked());
    EXPECT_EQ(w->SpanGroup->checkedButton(), w.get()->*c.spanButton);
    // A value out of range or an unknown span is put right silently; no case in the table may
    // raise a box.
    EXPECT_TRUE(dialogs.boxes().empty());
}

// The dwords are hexadecimal: 1e is 30, 3c is 60, 1388 is 5000 and 270f is 9999. The last two
// exceed the upper limit and come back as 3600. ffffffff reads as -1 and so ends at the lower
// limit, 2. A GraphDark of 2 counts as true, like any value but 0. Span 2d is 45 minutes, for
// which the case expects the whole span. Blanks around a host name survive, and a text such as abc
// is taken as a port unchanged.
INSTANTIATE_TEST_SUITE_P(
    Stored, SettingsLoadTest,
    ::testing::Values(
        // A first run finds only the agreement in the key.
        LoadCase{"FirstRun", "\"EulaAccepted\"=dword:00000001\n", "192.168.1.76", "9200", 15, true,
                 false, 0, &Tfrm_framework::SpanAll_btn},
        LoadCase{"DefaultsWin",
                 "\"HostAddress\"=\"10.0.0.5\"\n\"SampleInterval\"=dword:0000001e\n"
                 "\"DefaultHostAddress\"=\"192.168.1.20\"\n"
                 "\"DefaultSampleInterval\"=dword:0000003c\n",
                 "192.168.1.20", "9200", 60, true, false, 0, &Tfrm_framework::SpanAll_btn},
        LoadCase{"LastUsedWithoutDefaults",
                 "\"HostAddress\"=\" 10.0.0.5 \"\n\"SampleInterval\"=dword:0000001e\n"
                 "\"GraphAverageLine\"=dword:00000000\n\"GraphDark\"=dword:00000002\n"
                 "\"GraphSpanMinutes\"=dword:0000003c\n",
                 " 10.0.0.5 ", "9200", 30, false, true, 60, &Tfrm_framework::Span60_btn},
        LoadCase{"PeriodBelowRange", "\"SampleInterval\"=dword:00000001\n", "192.168.1.76", "9200",
                 2, true, false, 0, &Tfrm_framework::SpanAll_btn},
        LoadCase{"PeriodAboveRange", "\"SampleInterval\"=dword:00001388\n", "192.168.1.76", "9200",
                 3600, true, false, 0, &Tfrm_framework::SpanAll_btn},
        LoadCase{"DefaultPeriodAboveRange",
                 "\"SampleInterval\"=dword:0000001e\n\"DefaultSampleInterval\"=dword:0000270f\n",
                 "192.168.1.76", "9200", 3600, true, false, 0, &Tfrm_framework::SpanAll_btn},
        LoadCase{"NegativePeriod", "\"SampleInterval\"=dword:ffffffff\n", "192.168.1.76", "9200", 2,
                 true, false, 0, &Tfrm_framework::SpanAll_btn},
        LoadCase{"UnknownSpan", "\"GraphSpanMinutes\"=dword:0000002d\n", "192.168.1.76", "9200", 15,
                 true, false, 0, &Tfrm_framework::SpanAll_btn},
        LoadCase{"FourHours", "\"GraphSpanMinutes\"=dword:000000f0\n", "192.168.1.76", "9200", 15,
                 true, false, 240, &Tfrm_framework::Span240_btn},
        LoadCase{"PortText", "\"PortAddress\"=\"abc\"\n\"GraphSpanMinutes\"=dword:0000000a\n",
                 "192.168.1.76", "abc", 15, true, false, 10, &Tfrm_framework::Span10_btn}),
    [](const auto& info) { return std::string(info.param.name); });

// SampleInterval is stored as a string where a dword is due. Host and port are read before it and
// stay; width, dark graph and span are valid in the store but come after it, so they keep their
// defaults. The order that counts is that in which the window reads.
TEST_F(SettingsStoreTest, AWrongTypeShowsTheErrorAndKeepsWhatWasReadBeforeIt)
{
    // Announced before start(), since the box comes up while start() is still running.
    dialogs.expect(BoxKind::Plain);
    start("\"HostAddress\"=\"10.0.0.5\"\n\"PortAddress\"=\"9300\"\n"
          "\"SampleInterval\"=\"60\"\n\"FormWidth\"=dword:00000578\n"
          "\"GraphDark\"=dword:00000001\n\"GraphSpanMinutes\"=dword:0000000a\n");
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("Invalid data type for 'SampleInterval'"));
    EXPECT_EQ(w->HostAddress->text(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(w->PortAddress->text(), QStringLiteral("9300"));
    // The string "60" is not converted to a number; the default of 15 stands.
    EXPECT_EQ(w->seHowLong->value(), 15);
    EXPECT_EQ(w->width(), w->minimumWidth()); // the designed size
    EXPECT_FALSE(w->MenuViewDarkGraph->isChecked());
    EXPECT_TRUE(w->SpanAll_btn->isChecked());
    EXPECT_EQ(w->GraphSpanMinutes(), 0);
    EXPECT_TRUE(w->isVisible()); // the program runs on
}

// The text is written as it is, without StoreText(), so that the store has no valid form at all.
// No box is announced, and the defaults must appear as if nothing had been stored.
TEST_F(SettingsStoreTest, AnUnreadableStoreIsAFirstRunWithoutAMessage)
{
    ASSERT_TRUE(WriteStore("not a registry file\n"));
    w = std::make_unique<Tfrm_framework>();
    EXPECT_EQ(w->HostAddress->text(), QStringLiteral("192.168.1.76"));
    EXPECT_TRUE(dialogs.boxes().empty());
}

// FormTop without FormLeft is no position, so the top of 5 is ignored and the window is centred.
// The width does not depend on a partner: 578 hexadecimal gives 1400.
TEST_F(SettingsStoreTest, ALoneCornerLeavesTheWindowCentredButTheSizeApplies)
{
    start("\"FormTop\"=dword:00000005\n\"FormWidth\"=dword:00000578\n");
    EXPECT_EQ(w->width(), 1400);
    const QRect frame = w->frameGeometry();
    EXPECT_NEAR(frame.center().x(), workArea().center().x(), 2); // rounding of odd sizes
    EXPECT_NEAR(frame.center().y(), workArea().center().y(), 2);
}

// A position may come from a screen that is no longer there. The first part stores fffff448 for
// both coordinates, which is -3000 as a signed number; the second stores a corner just inside the
// opposite edges.
TEST_F(SettingsStoreTest, ARestoredPlaceIsMovedIntoTheNearestWorkArea)
{
    // Far off to the top-left: the top-left corner of the work area.
    start("\"FormTop\"=dword:fffff448\n\"FormLeft\"=dword:fffff448\n");
    EXPECT_EQ(w->frameGeometry().topLeft(), workArea().topLeft());

    // Past the right and bottom edges: the window is pulled back in.
    const QRect area = workArea();
    // The stored size must be one the window can take. Half the work area may be less than the
    // minimum size, and then the window would grow and the comparison with the stored size would
    // fail.
    const int width = w->minimumWidth();
    const int height = w->minimumHeight();
    const QSize big(std::max(width, area.width() / 2), std::max(height, area.height() / 2));
    // Each number is written as eight hexadecimal digits padded with zeros, the form of a dword in
    // the store. On a work area of 1920 by 1080 at 0,0, right() is 1919, so the left edge is
    // stored as 1909, or 00000775, and nearly the whole window would lie outside.
    const QByteArray lines =
        QStringLiteral("\"FormTop\"=dword:%1\n\"FormLeft\"=dword:%2\n\"FormWidth\"=dword:%3\n"
                       "\"FormHeight\"=dword:%4\n")
            .arg(area.bottom() - 10, 8, 16, QLatin1Char('0'))
            .arg(area.right() - 10, 8, 16, QLatin1Char('0'))
            .arg(big.width(), 8, 16, QLatin1Char('0'))
            .arg(big.height(), 8, 16, QLatin1Char('0'))
            .toUtf8();
    start(lines);
    const QRect frame = w->frameGeometry();
    EXPECT_EQ(w->size(), big); // moved, not resized
    // Uses left() + width(), because QRect::right() is one pixel less. With an area 1920 wide and
    // a frame of 970 the left edge must be 950. If the frame is wider than the area, the max keeps
    // its left edge at that of the area.
    EXPECT_EQ(frame.left(), std::max(area.left(), area.left() + area.width() - frame.width()));
    EXPECT_EQ(frame.top(), std::max(area.top(), area.top() + area.height() - frame.height()));
}

TEST_F(SettingsStoreTest, MaximizedOpensMaximizedWithTheStoredNormalBounds)
{
    // 500 and 320 hexadecimal are 1280 and 800, the normal size checked below.
    start("\"FormTop\"=dword:00000000\n\"FormLeft\"=dword:00000000\n"
          "\"FormWidth\"=dword:00000500\n\"FormHeight\"=dword:00000320\n"
          "\"FormMaximized\"=dword:00000001\n");
    // The window system may maximize the window some time after show() returns, hence the wait.
    ASSERT_TRUE(WaitUntil([&] { return w->isMaximized(); }));
    EXPECT_EQ(w->normalGeometry().size(), QSize(1280, 800));

    // A save while maximized leaves the normal bounds as stored, not the
    // maximized ones.
    ASSERT_NE(w->size(), QSize(1280, 800));
    // Size and maximized state are both in play here: a save that took width() and height() would
    // store the size of the maximized window and lose the 1280 by 800 to return to.
    w->SaveSettingsToRegistry();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("FormMaximized")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormWidth")), 1280);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormHeight")), 800);
}

TEST_F(SettingsStoreTest, MinimizedSavesNotMaximizedAndNoBounds)
{
    // No bounds are in the store at the start, so any found after the save must have been written
    // by it.
    start("\"FormMaximized\"=dword:00000001\n");
    // Both flags are set, as for a window minimized from its maximized state. isMaximized() is
    // true here as well, so the save has to let the minimized state decide.
    w->setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
    w->SaveSettingsToRegistry();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    // The store held 1 before, so a false here shows that the save rewrote the value.
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("FormMaximized")));
    for (const char* bound : {"FormTop", "FormLeft", "FormWidth", "FormHeight"})
        EXPECT_FALSE(reg.ValueExists(QString::fromUtf8(bound))) << bound;
}

// Takes the values through a full round: controls to store, then store to a second window. Each
// control is first moved off its default, so that a value left out of the save would show.
TEST_F(SettingsStoreTest, SaveWritesEveryControlAndTheNextStartRestoresIt)
{
    start("\"EulaAccepted\"=dword:00000001\n\"DefaultHostAddress\"=\"10.1.1.1\"\n");
    w->HostAddress->setText(QStringLiteral(" 10.0.0.7 "));
    w->PortAddress->setText(QStringLiteral("abc"));
    w->seHowLong->setValue(120);
    w->Span30_btn->click();
    // trigger() flips the option: the average line goes from on to off, and the dark graph below
    // from off to on.
    w->MenuViewAverageLine->trigger();
    w->MenuViewDarkGraph->trigger();
    w->move(12, 34);
    w->resize(w->minimumWidth() + 20, w->minimumHeight() + 10);
    // geometry() leaves out the window frame while pos() includes it. Width and height are
    // therefore compared with the first, left and top with the second.
    const QRect bounds = w->geometry();
    const QPoint corner = w->pos();
    w->SaveSettingsToRegistry();

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_EQ(reg.ReadString(QStringLiteral("HostAddress")), QStringLiteral(" 10.0.0.7 "));
    EXPECT_EQ(reg.ReadString(QStringLiteral("PortAddress")), QStringLiteral("abc"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("SampleInterval")), 120);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormLeft")), corner.x());
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormTop")), corner.y());
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormWidth")), bounds.width());
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormHeight")), bounds.height());
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("FormMaximized")));
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("GraphAverageLine")));
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("GraphDark")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("GraphSpanMinutes")), 30);
    // Values the save does not own are kept.
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("EulaAccepted")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("DefaultHostAddress")), QStringLiteral("10.1.1.1"));
    reg.CloseKey();

    // Built directly, because start() would write a new store over the one just saved.
    w = std::make_unique<Tfrm_framework>();
    w->show();
    EXPECT_EQ(w->HostAddress->text(), QStringLiteral("10.1.1.1")); // the default wins
    EXPECT_EQ(w->PortAddress->text(), QStringLiteral("abc"));
    EXPECT_EQ(w->seHowLong->value(), 120);
    EXPECT_EQ(w->size(), bounds.size());
    EXPECT_TRUE(w->Span30_btn->isChecked());
    EXPECT_EQ(w->GraphSpanMinutes(), 30);
    EXPECT_FALSE(w->MenuViewAverageLine->isChecked());
    EXPECT_TRUE(w->MenuViewDarkGraph->isChecked());
}

// 2d hexadecimal is 45 minutes, which loads as the whole span. The save writes what the window
// shows, 0, so the unknown number does not survive.
TEST_F(SettingsStoreTest, UnknownSpanIsWrittenBackAsWhole)
{
    start("\"GraphSpanMinutes\"=dword:0000002d\n");
    w->SaveSettingsToRegistry();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("GraphSpanMinutes")), 0);
}

// The period field of the real window: what the user types, and what stands
// once the focus leaves the field or Enter confirms it.
struct TypedPeriod
{
    const char* typed;
    // True confirms with Enter and the focus stays; false moves the focus to another control.
    bool enter;
    // What the field must hold afterwards, both as a number and as text.
    int value;
};

// Prints a case as the typed text in quotes and the way it was confirmed, such as "5000" + Enter.
void PrintTo(const TypedPeriod& c, std::ostream* os)
{
    *os << '"' << c.typed << (c.enter ? "\" + Enter" : "\" + focus out");
}

class PeriodFieldTest : public WindowFixture, public ::testing::WithParamInterface<TypedPeriod>
{
};

TEST_P(PeriodFieldTest, ANumberOutsideTheRangeGoesToTheNearerLimit)
{
    const TypedPeriod& c = GetParam();
    w->activateWindow();
    // Activation may come late, and the field has keyboard focus only in the active window.
    // Without the wait there might be no focus to lose.
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == w.get(); }));
    w->seHowLong->setFocus();
    w->seHowLong->selectAll();
    // Clears the old number, so that the typed digits stand alone.
    QTest::keyClick(w->seHowLong, Qt::Key_Delete);
    QTest::keyClicks(w->seHowLong, QString::fromUtf8(c.typed));
    // Nothing is cut while typing.
    EXPECT_EQ(w->seHowLong->text(), QString::fromUtf8(c.typed));
    if (c.enter) {
        QTest::keyClick(w->seHowLong, Qt::Key_Return);
        // confirmedValue() keeps the number as typed, before the limits apply: 5000 with Enter
        // gives 5000 here and 3600 from value(). toInt() yields 0 for a number too large for an
        // int, so the 14-digit case is run with focus out only.
        EXPECT_EQ(w->seHowLong->confirmedValue(), QString::fromUtf8(c.typed).toInt());
    } else {
        w->Additionaldata->setFocus();
        ASSERT_FALSE(w->seHowLong->hasFocus());
    }
    EXPECT_EQ(w->seHowLong->value(), c.value);
    EXPECT_EQ(w->seHowLong->text(), QString::number(c.value));
}

// The limits are 2 and 3600. 3601 lies one past the upper one and 3600 exactly on it;
// 99999999999999 does not fit an int and must still end at the upper limit, not at the lower.
INSTANTIATE_TEST_SUITE_P(
    Typed, PeriodFieldTest,
    ::testing::Values(TypedPeriod{"5000", false, 3600}, TypedPeriod{"9999", false, 3600},
                      TypedPeriod{"3601", false, 3600}, TypedPeriod{"1", false, 2},
                      TypedPeriod{"0", false, 2}, TypedPeriod{"99999999999999", false, 3600},
                      TypedPeriod{"3600", false, 3600}, TypedPeriod{"45", false, 45},
                      TypedPeriod{"5000", true, 3600}, TypedPeriod{"1", true, 2},
                      TypedPeriod{"60", true, 60}));

// Keys are refused one by one: of "4x-5 " the 4 and the 5 get through and make 45.
TEST_F(WindowFixture, PeriodFieldRefusesWhatIsNoDigitAndReadsAnEmptyFieldAsTwo)
{
    w->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == w.get(); }));
    w->seHowLong->setFocus();
    w->seHowLong->selectAll();
    QTest::keyClick(w->seHowLong, Qt::Key_Delete);
    QTest::keyClicks(w->seHowLong, QStringLiteral("4x-5 "));
    EXPECT_EQ(w->seHowLong->text(), QStringLiteral("45"));
    w->seHowLong->selectAll();
    QTest::keyClick(w->seHowLong, Qt::Key_Delete);
    // Read while the field is still empty and focused; leaving the field then gives the same 2.
    EXPECT_EQ(w->seHowLong->typedValue(), 2);
    w->Additionaldata->setFocus();
    EXPECT_EQ(w->seHowLong->value(), 2);
}

} // namespace
