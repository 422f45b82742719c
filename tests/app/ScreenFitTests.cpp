// Every window on screens of several sizes and scales: each fits the work
// area, frame included, and every control of the main window can still be
// reached (inside the window, or inside the scrolled area). The scaled runs
// are child processes of this test program, on a 1920 x 1080 offscreen
// screen at QT_SCALE_FACTOR 1, 1.5 and 2, so that Qt does the scaling as on
// a desktop; stored window bounds of any value go through the real restore
// path.

#include "AppTestSupport.h"
#include "RegistryTestSupport.h"

#include "Ack_U.h"
#include "EulaForm.h"
#include "GraphView_U.h"
#include "Manual_U.h"
#include "SettingsForm.h"
#include "TGraphBox.h"
#include "ViewerTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <climits>

using namespace apptest;
using namespace ombrel::test;

namespace {

QRect WorkArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The whole window, frame included, lies on the work area.
void ExpectOnWorkArea(const QWidget& window, const char* what)
{
    EXPECT_TRUE(WorkArea().contains(window.frameGeometry()))
        << what << ": frame " << window.frameGeometry().x() << "," << window.frameGeometry().y()
        << " " << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " on "
        << WorkArea().width() << "x" << WorkArea().height();
    EXPECT_LE(window.minimumWidth(), WorkArea().width()) << what;
    EXPECT_LE(window.minimumHeight(), WorkArea().height()) << what;
}

// Every control of the main window lies inside its client area, and that
// area is either shown whole or scrolls far enough to show all of it.
void ExpectEveryControlReachable(Tfrm_framework& w)
{
    auto* scroll = qobject_cast<QScrollArea*>(w.centralWidget());
    ASSERT_NE(scroll, nullptr) << "the client area cannot scroll";
    QWidget* content = scroll->widget();
    ASSERT_EQ(w.Graph_pbx->parentWidget(), content);
    const QRect viewport(scroll->viewport()->mapTo(&w, QPoint(0, 0)), scroll->viewport()->size());
    EXPECT_TRUE(w.rect().contains(viewport));

    int checked = 0;
    for (QWidget* control : content->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&w) || control->size().isEmpty())
            continue;
        const QRect inContent(control->mapTo(content, QPoint(0, 0)), control->size());
        EXPECT_TRUE(content->rect().contains(inContent))
            << control->metaObject()->className() << " " << control->accessibleName().toStdString()
            << " at " << inContent.x() << "," << inContent.y();
        ++checked;
    }
    EXPECT_GT(checked, 60); // the main window's controls and their parts

    // What the viewport does not show, the scroll bars reach.
    const QSize hidden = content->size() - scroll->viewport()->size();
    if (hidden.width() > 0) {
        EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), hidden.width());
    }
    if (hidden.height() > 0) {
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), hidden.height());
    }
}

// --- Run in a child process on the scaled screen (see ScaledScreenTest). ---

class DISABLED_OnScaledScreen : public ::testing::Test
{
protected:
    ScriptedDialogs dialogs;
};

TEST_F(DISABLED_OnScaledScreen, MainWindowFitsAndEveryControlCanBeReached)
{
    auto w = std::make_unique<Tfrm_framework>();
    w->show();
    ASSERT_TRUE(WaitUntil([&] { return w->isVisible(); }));
    QCoreApplication::processEvents();
    ExpectOnWorkArea(*w, "main window");
    ExpectEveryControlReachable(*w);

    // The window cannot be made larger than the work area's room either.
    w->resize(1, 1);
    QCoreApplication::processEvents();
    ExpectEveryControlReachable(*w);
}

TEST_F(DISABLED_OnScaledScreen, RestoredBoundsOfAnyValueStayOnTheScreen)
{
    ASSERT_TRUE(WriteStore(StoreText("\"FormTop\"=dword:7fffffff\n\"FormLeft\"=dword:7fffffff\n"
                                     "\"FormWidth\"=dword:7fffffff\n"
                                     "\"FormHeight\"=dword:7fffffff\n")));
    auto w = std::make_unique<Tfrm_framework>();
    w->show();
    QCoreApplication::processEvents();
    ExpectOnWorkArea(*w, "main window");
    ExpectEveryControlReachable(*w);
}

TEST_F(DISABLED_OnScaledScreen, EveryOtherWindowFits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString capture = dir.filePath(QStringLiteral("capture.csv"));
    viewertest::WriteCapture(capture, ombrel::EncodeDateTime(2025, 1, 31, 12, 0, 0, 0), 100, 2,
                             [](int i) { return -100.0 - i % 7; });
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(capture, 0);
    ASSERT_NE(viewer, nullptr);
    QCoreApplication::processEvents();
    ExpectOnWorkArea(*viewer, "viewer");
    viewer->close();

    Tfrm_Manual* manual = ShowSmallHelpDocument(dir);
    ASSERT_NE(manual, nullptr);
    QCoreApplication::processEvents();
    ExpectOnWorkArea(*manual, "document window");
    manual->close();

    // The dialogs are shown without their modal loop.
    auto main = std::make_unique<Tfrm_framework>();
    main->show();
    TfrmEula eula;
    TfrmSettings settings(main.get());
    Tfrm_Ack ack(main.get());
    for (QDialog* dialog : std::initializer_list<QDialog*>{&eula, &settings, &ack}) {
        dialog->show();
        QCoreApplication::processEvents();
        ExpectOnWorkArea(*dialog, dialog->objectName().toUtf8().constData());
        // A button outside the window could never be pressed, unless it
        // lies in a scroll area that brings it into view.
        const auto* scroll = dialog->findChild<QScrollArea*>();
        for (QPushButton* control : dialog->findChildren<QPushButton*>()) {
            if (scroll && scroll->widget()->isAncestorOf(control)) {
                const QRect place(control->mapTo(scroll->widget(), QPoint(0, 0)), control->size());
                EXPECT_TRUE(scroll->widget()->rect().contains(place));
            } else {
                const QRect place(control->mapTo(dialog, QPoint(0, 0)), control->size());
                EXPECT_TRUE(dialog->rect().contains(place))
                    << dialog->objectName().toStdString() << " " << control->text().toStdString();
            }
        }
        dialog->hide();
    }
}

// --- Run in a child process on a screen too small for the settings dialog. ---

TEST(DISABLED_OnSmallScreen, SettingsPagesScrollUpAndDownWithTheButtonsInSight)
{
    TfrmSettings dialog(nullptr);
    dialog.Radio_cmb->setCurrentIndex(1); // the rig's part makes the tallest page
    dialog.show();
    QCoreApplication::processEvents();
    ExpectOnWorkArea(dialog, "settings");
    for (QScrollArea* page : {dialog.RadioPage_scr, dialog.RunPage_scr, dialog.WebPage_scr}) {
        dialog.Pages_tab->setCurrentWidget(page);
        QCoreApplication::processEvents();
        EXPECT_TRUE(page->verticalScrollBar()->isVisible());
        EXPECT_FALSE(page->horizontalScrollBar()->isVisible());
    }
    for (const QPushButton* button : {dialog.Cancel_btn, dialog.Save_btn}) {
        const QRect place(button->mapTo(&dialog, QPoint(0, 0)), button->size());
        EXPECT_TRUE(dialog.rect().contains(place)) << button->text().toStdString();
    }
}

TEST(SettingsOnSmallScreen, PagesScrollUpAndDownWithTheButtonsInSight)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    env.insert(QStringLiteral("OMBREL_TEST_SCREEN"), QStringLiteral("1366x768"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DISABLED_OnSmallScreen.*"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// --- The parent side: one child per scale. ---

class ScaledScreenTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ScaledScreenTest, EveryWindowFitsAndEveryControlCanBeReached)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(GetParam()));
    env.insert(QStringLiteral("OMBREL_TEST_SCREEN"), QStringLiteral("1920x1080"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DISABLED_OnScaledScreen.*"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 3 tests")) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledScreenTest, ::testing::Values("1", "1.5", "2"),
                         [](const auto& info) {
                             return std::string("Scale") + (std::string(info.param) == "1.5" ? "150"
                                                            : std::string(info.param) == "2"
                                                                ? "200"
                                                                : "100");
                         });

// --- Stored bounds of any value, through the real restore path. ---

struct StoredBoundsCase
{
    const char* name;
    const char* lines;
    // Where the frame's top-left corner must go, as far as the case says.
    enum Corner
    {
        Anywhere,
        WorkAreaTopLeft,
        AtTheTop
    } corner;
};

void PrintTo(const StoredBoundsCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoredBoundsTest : public ::testing::TestWithParam<StoredBoundsCase>
{
protected:
    ScriptedDialogs dialogs;
};

TEST_P(StoredBoundsTest, TheWholeFrameStaysOnTheWorkArea)
{
    const StoredBoundsCase& c = GetParam();
    ASSERT_TRUE(WriteStore(StoreText(c.lines)));
    auto w = std::make_unique<Tfrm_framework>();
    // Before the show the window already holds no more than the screen.
    EXPECT_LE(w->width(), WorkArea().width());
    EXPECT_LE(w->height(), WorkArea().height());
    w->show();
    QCoreApplication::processEvents();
    ExpectOnWorkArea(*w, c.name);
    if (c.corner == StoredBoundsCase::WorkAreaTopLeft) {
        EXPECT_EQ(w->frameGeometry().topLeft(), WorkArea().topLeft());
    } else if (c.corner == StoredBoundsCase::AtTheTop) {
        EXPECT_EQ(w->frameGeometry().top(), WorkArea().top());
    }
    EXPECT_TRUE(dialogs.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, StoredBoundsTest,
    ::testing::Values(
        StoredBoundsCase{"LargestEverything",
                         "\"FormTop\"=dword:7fffffff\n\"FormLeft\"=dword:7fffffff\n"
                         "\"FormWidth\"=dword:7fffffff\n\"FormHeight\"=dword:7fffffff\n",
                         StoredBoundsCase::WorkAreaTopLeft},
        StoredBoundsCase{"LargestCorner",
                         "\"FormTop\"=dword:7fffffff\n\"FormLeft\"=dword:7fffffff\n",
                         StoredBoundsCase::Anywhere},
        StoredBoundsCase{"LargestSizeOnly",
                         "\"FormWidth\"=dword:7fffffff\n\"FormHeight\"=dword:7fffffff\n",
                         StoredBoundsCase::WorkAreaTopLeft},
        StoredBoundsCase{"SmallestEverything",
                         "\"FormTop\"=dword:80000000\n\"FormLeft\"=dword:80000000\n"
                         "\"FormWidth\"=dword:80000000\n\"FormHeight\"=dword:80000000\n",
                         StoredBoundsCase::WorkAreaTopLeft},
        StoredBoundsCase{"NoSize",
                         "\"FormTop\"=dword:00000064\n\"FormLeft\"=dword:00000064\n"
                         "\"FormWidth\"=dword:00000000\n\"FormHeight\"=dword:00000000\n",
                         StoredBoundsCase::Anywhere},
        StoredBoundsCase{"TitleAboveTheScreen",
                         "\"FormTop\"=dword:ffffffec\n\"FormLeft\"=dword:00000064\n",
                         StoredBoundsCase::AtTheTop},
        StoredBoundsCase{"TallerThanTheScreenAtTheBottom",
                         "\"FormTop\"=dword:00000300\n\"FormLeft\"=dword:00000064\n"
                         "\"FormHeight\"=dword:00000500\n",
                         StoredBoundsCase::AtTheTop}),
    [](const auto& info) { return std::string(info.param.name); });

// --- At 100 % on this program's own screen. ---

TEST(DesignedScreenTest, OnALargeScreenTheMainWindowHasItsDesignedSizeAndNeverScrolls)
{
    ScriptedDialogs dialogs;
    auto w = std::make_unique<Tfrm_framework>();
    w->show();
    QCoreApplication::processEvents();
    const double scale = w->logicalDpiX() / 96.0;
    auto* scroll = qobject_cast<QScrollArea*>(w->centralWidget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->viewport()->size(),
              QSize(std::lround(1113 * scale), std::lround(662 * scale)));
    EXPECT_EQ(scroll->widget()->size(), scroll->viewport()->size());
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    ExpectEveryControlReachable(*w);
}

} // namespace
