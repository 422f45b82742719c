// The main window's side of the saved-capture viewers: File > Open Capture
// with its dialog, the live graph's span handed to a new viewer, a running
// capture that cannot be opened, and the View options that reach the live
// graph and every viewer at once.

#include "CaptureTestSupport.h"
#include "ViewerTestSupport.h"

#include "Dialogs.h"
#include "FifoWriter.h"
#include "GraphColors.h"
#include "GraphView_U.h"
#include "LockedFile.h"
#include "TGraphBox.h"

#include <QAction>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <cstdio>
#include <memory>
#include <string>

using namespace apptest;
using ombrel::BoxKind;

namespace {

// The list of open viewers and the view options belong to the viewer class, not to a window, so
// they outlast a test. The fixture sets the options before a test body and closes the viewers
// after it.
class MainViewerTest : public CaptureFixture
{
protected:
    // The first argument is the dark graph, the second the average line; both start off.
    MainViewerTest() { Tfrm_GraphView::SetViewOptions(false, false); }
    ~MainViewerTest() override
    {
        // A viewer left open would be counted by the next test in this process, and several tests
        // expect the list to be empty.
        for (Tfrm_GraphView* viewer : Tfrm_GraphView::OpenViewers())
            viewer->close();
        viewertest::Settle();
    }

    // A finished capture of two hours in the test's folder.
    QString savedCapture(const QString& name)
    {
        const QString file = captureDir.filePath(name);
        // 481 rows 15 s apart have 480 gaps, which makes 7200 s or two hours. The readings run
        // from -100 to -96 and start over every five rows.
        viewertest::WriteCapture(file, viewertest::START, 481, 15,
                                 [](int i) { return -100.0 + i % 5; });
        return file;
    }

    // Opens a file the way a user does and returns its viewer. The result is null unless exactly
    // one viewer was added, so a file that was already open and gets no second window also gives
    // null.
    Tfrm_GraphView* openThroughMenu(const QString& file)
    {
        // Queued before the trigger, because the dialog is asked for while trigger() runs.
        dialogs.expectOpenFile(file);
        const std::size_t before = Tfrm_GraphView::OpenViewers().size();
        w->MenuFileOpen->trigger();
        // EXPECT and not ASSERT: a fatal assertion returns without a value and cannot be used in a
        // function that has a result.
        EXPECT_TRUE(dialogs.allAnswered());
        const auto viewers = Tfrm_GraphView::OpenViewers();
        if (viewers.size() != before + 1)
            return nullptr;
        // Looks for the file by name, so the order of the list does not matter.
        for (Tfrm_GraphView* viewer : viewers) {
            if (viewer->FileName() == file)
                return viewer;
        }
        return nullptr;
    }

    // The pixel at 1,1 stands for the background, which the tests compare with the colours of the
    // light and dark graph. grab() renders the widget itself, so the picture does not depend on
    // what covers it on the screen.
    static QRgb Corner(TGraphBox* box) { return box->grab().toImage().pixel(1, 1); }
};

TEST_F(MainViewerTest, OpenCaptureAsksForACaptureFileBesideTheProgram)
{
    EXPECT_EQ(w->MenuFileOpen->text(), QStringLiteral("&Open Capture..."));
    EXPECT_EQ(w->MenuFileOpen->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(w->MenuFileOpen->statusTip(),
              QStringLiteral("Shows a saved capture file in its own window."));

    // An empty optional is the user cancelling the dialog. The request is still recorded and can
    // be looked at below.
    dialogs.expectOpenFile(std::nullopt);
    w->MenuFileOpen->trigger();
    ASSERT_EQ(dialogs.openFileRequests().size(), 1u);
    const ombrel::OpenFileRequest& asked = dialogs.openFileRequests()[0];
    EXPECT_EQ(asked.title, QStringLiteral("Open Capture"));
    EXPECT_EQ(asked.filter, QStringLiteral("Capture files (*.csv)|*.csv|All files (*.*)|*.*"));
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("csv"));
    EXPECT_EQ(asked.initialFolder, captureDir.path()) << "where captures are written";
    EXPECT_TRUE(Tfrm_GraphView::OpenViewers().empty()) << "cancelled";
}

TEST_F(MainViewerTest, ANewViewerStartsAtTheLiveGraphsSpan)
{
    // The span is chosen before the file is opened, as a new viewer takes it over at that moment.
    // The button ids are the spans in minutes, with 0 for the whole capture.
    w->Span30_btn->click();
    Tfrm_GraphView* thirty = openThroughMenu(savedCapture(QStringLiteral("a.csv")));
    ASSERT_NE(thirty, nullptr);
    EXPECT_EQ(thirty->SpanGroup->checkedId(), 30);
    EXPECT_EQ(thirty->Span().SpanMin, 30);

    w->SpanAll_btn->click();
    Tfrm_GraphView* whole = openThroughMenu(savedCapture(QStringLiteral("b.csv")));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->SpanGroup->checkedId(), 0);
    // Each viewer's window is its own.
    EXPECT_EQ(thirty->Span().SpanMin, 30);
}

// Tries the same file twice, first while the capture writes it and then after the capture has
// ended. Only the second try gives a viewer.
TEST_F(MainViewerTest, ARunningCaptureCannotBeOpenedAndGoesOn)
{
    pollRadio();
    begin();
    reading("-95");
    clock.advanceMs(15000);
    closePeriod();
    const QString running = capturePath();

    dialogs.expectOpenFile(running);
    dialogs.expect(BoxKind::Warning);
    w->MenuFileOpenClick();
    ASSERT_TRUE(dialogs.allAnswered());
    // The file dialog is counted with the boxes, so the warning is the second entry.
    ASSERT_EQ(dialogs.boxes().size(), 2u);
    EXPECT_EQ(dialogs.boxes()[1].text, QStringLiteral("The capture file could not be read:\r\n") +
                                           running + QStringLiteral("\r\n") +
                                           ombrel::FileInUseText());
    EXPECT_TRUE(Tfrm_GraphView::OpenViewers().empty());

    // The capture goes on writing its rows.
    ASSERT_TRUE(peer->captureOpen());
    // A second row after the refusal shows that the attempt to open the file did not disturb the
    // writer.
    reading("-93");
    clock.advanceMs(15000);
    const QString row = closePeriod();
    EXPECT_TRUE(FileBytes(running).endsWith((row + QStringLiteral("\r\n")).toUtf8()));

    w->bEndCaptureClick();
    Tfrm_GraphView* viewer = openThroughMenu(running);
    ASSERT_NE(viewer, nullptr);
    // Two periods were closed, with readings of -95 and -93, so the viewer has two points and
    // index 1 is the later one.
    EXPECT_EQ(viewer->Count(), 2);
    EXPECT_DOUBLE_EQ(viewer->Values()[1], -93.0);
}

TEST_F(MainViewerTest, CaptureFilesNamedAtStartOpenInViewersWithTheReadersMessages)
{
    const QString saved = savedCapture(QStringLiteral("night.csv"));
    const QString missing = captureDir.filePath(QStringLiteral("gone.csv"));
    // A file manager passes absolute paths; a shell may pass relative ones.
    const QString relative = QDir::current().relativeFilePath(saved);

    dialogs.expect(BoxKind::Warning);
    // Three names for two files: the saved one is given both relative and absolute, with the
    // missing one between them. The failure in the middle must not keep the rest from being
    // handled.
    w->OpenCaptureFiles(
        {QFile::encodeName(relative), QFile::encodeName(missing), QFile::encodeName(saved)});
    ASSERT_TRUE(dialogs.allAnswered());
    ASSERT_EQ(dialogs.boxes().size(), 1u) << "one message, for the missing file";
    // Only the start is compared; the reason that follows the file name is left open.
    EXPECT_TRUE(dialogs.boxes()[0].text.startsWith(
        QStringLiteral("The capture file could not be read:\r\n") + missing));

    const auto viewers = Tfrm_GraphView::OpenViewers();
    ASSERT_EQ(viewers.size(), 1u) << "the same file twice is one viewer";
    EXPECT_EQ(viewers[0]->windowTitle(), QStringLiteral("Ombrel - night.csv"));
    EXPECT_EQ(viewers[0]->Count(), 481);
}

// A shell passes the bytes of a name as they are, valid UTF-8 or not; the
// file opens under that name, whether it is given whole or relative.
TEST_F(MainViewerTest, ACaptureNamedAtStartOpensWhateverBytesItsNameHas)
{
    const QByteArray folder = QFile::encodeName(captureDir.path());
    // The bytes ff and fe occur in no valid UTF-8 text. The escape ends before the n, which is no
    // hexadecimal digit.
    const QByteArray badName = QByteArrayLiteral("bad\xff\xfename.csv");
    const QByteArray bad = folder + '/' + badName;
    // The extra /./ makes a different path text for the same file.
    const QByteArray badRelative = folder + "/./" + badName;
    // The capture is written under a plain name and renamed by the C function, which takes the
    // bytes as they are. A QString could not carry them there and back.
    ASSERT_EQ(::rename(QFile::encodeName(savedCapture(QStringLiteral("written.csv"))).constData(),
                       bad.constData()),
              0);

    w->OpenCaptureFiles({bad});
    // The message after << is built only when the check fails, which is when there is a first box
    // to read.
    EXPECT_TRUE(dialogs.boxes().empty()) << dialogs.boxes()[0].text.toStdString();
    auto viewers = Tfrm_GraphView::OpenViewers();
    ASSERT_EQ(viewers.size(), 1u);
    EXPECT_EQ(viewers[0]->Count(), 481);
    // Just the two ends of the title are checked, because the bad bytes have no text of their own
    // to show.
    EXPECT_TRUE(viewers[0]->windowTitle().startsWith(QStringLiteral("Ombrel - bad")));
    EXPECT_TRUE(viewers[0]->windowTitle().endsWith(QStringLiteral("name.csv")));

    // The same file by another path is the same viewer.
    w->OpenCaptureFiles({badRelative});
    EXPECT_TRUE(dialogs.boxes().empty());
    viewers = Tfrm_GraphView::OpenViewers();
    EXPECT_EQ(viewers.size(), 1u);
}

// Something that can be named like a capture but is no regular file, with the reason the user must
// be given.
struct NotAFileCase
{
    // Part of the test's name, so letters and digits only.
    const char* name;
    // The last line of the warning, compared word for word.
    const char* reason;
    // Makes it at path; what must live as long as the test goes to keep.
    bool (*make)(const QString& path, std::unique_ptr<ombrel::test::FifoWriter>& keep);
};

// A pipe with a capture waiting in it: a viewer that opened it would show
// a window, not hang, so the test shows the fault instead of waiting.
bool MakeFifo(const QString& path, std::unique_ptr<ombrel::test::FifoWriter>& keep)
{
    // The writer is handed to the caller, so that it lives on while the window tries the path.
    keep = std::make_unique<ombrel::test::FifoWriter>(
        path, QByteArrayLiteral("2025-01-31,12:34:56,-95,-95.3\r\n"));
    return keep->made();
}

// Nothing has to be kept alive for a link. The device behind it never reports an end, so reading
// it to the end would not finish. The expected reason names the target's kind, not the link.
bool LinkToDevZero(const QString& path, std::unique_ptr<ombrel::test::FifoWriter>&)
{
    return QFile::link(QStringLiteral("/dev/zero"), path);
}

class NotAFileTest : public MainViewerTest, public ::testing::WithParamInterface<NotAFileCase>
{
protected:
    // Checks the newest box, because the earlier ones stay in the list: the second call in a test
    // still finds those of the first.
    void expectRefused(const QString& file)
    {
        ASSERT_TRUE(dialogs.allAnswered());
        ASSERT_FALSE(dialogs.boxes().empty());
        EXPECT_EQ(dialogs.boxes().back().text,
                  QStringLiteral("The capture file could not be read:\r\n") + file +
                      QStringLiteral("\r\n") + QString::fromUtf8(GetParam().reason));
        EXPECT_TRUE(Tfrm_GraphView::OpenViewers().empty());
    }
};

TEST_P(NotAFileTest, IsRefusedAtOnceFromTheMenuAndFromTheCommandLine)
{
    // Each way in gets its own file, so the second try does not depend on what the first did to
    // the pipe.
    const QString menuFile = captureDir.filePath(QStringLiteral("menu.csv"));
    const QString startFile = captureDir.filePath(QStringLiteral("start.csv"));
    std::unique_ptr<ombrel::test::FifoWriter> keepMenu, keepStart;
    ASSERT_TRUE(GetParam().make(menuFile, keepMenu));
    ASSERT_TRUE(GetParam().make(startFile, keepStart));

    dialogs.expectOpenFile(menuFile);
    dialogs.expect(BoxKind::Warning);
    w->MenuFileOpen->trigger();
    expectRefused(menuFile);

    // No file dialog is announced here; names from the command line go straight to the reader.
    dialogs.expect(BoxKind::Warning);
    w->OpenCaptureFiles({QFile::encodeName(startFile)});
    expectRefused(startFile);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotAFileTest,
    ::testing::Values(NotAFileCase{"NamedPipe", "It is a named pipe, not a file", MakeFifo},
                      NotAFileCase{"LinkToDevZero", "It is a character device, not a file",
                                   LinkToDevZero}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainViewerTest, ViewOptionsRedrawTheLiveGraphAndEveryViewer)
{
    // Start-up hands the menu's options over: dark off, average line on.
    Tfrm_GraphView::SetViewOptions(true, false);
    // The options were just set to the reverse of what the menu holds, so the two checks below
    // pass only if making the window sets them.
    makeWindow();
    EXPECT_FALSE(Tfrm_GraphView::Dark());
    EXPECT_TRUE(Tfrm_GraphView::AverageLine());

    Tfrm_GraphView* a = openThroughMenu(savedCapture(QStringLiteral("a.csv")));
    Tfrm_GraphView* b = openThroughMenu(savedCapture(QStringLiteral("b.csv")));
    ASSERT_TRUE(a && b);
    // Attached once both viewers are open and before the option changes.
    viewertest::PaintCounter paintsA(a->Graph_pbx), paintsB(b->Graph_pbx), paintsLive(w->Graph_pbx);

    w->MenuViewDarkGraph->trigger();
    viewertest::Settle();
    EXPECT_TRUE(Tfrm_GraphView::Dark());
    // At least one paint, since the number of repaints for one change is not fixed.
    EXPECT_GE(paintsA.paints, 1);
    EXPECT_GE(paintsB.paints, 1);
    EXPECT_GE(paintsLive.paints, 1);
    EXPECT_EQ(Corner(a->Graph_pbx), ombrel::GRAPH_DARK.Bg);
    EXPECT_EQ(Corner(b->Graph_pbx), ombrel::GRAPH_DARK.Bg);
    EXPECT_EQ(Corner(w->Graph_pbx), ombrel::GRAPH_DARK.Bg);

    Tfrm_GraphView* later = openThroughMenu(savedCapture(QStringLiteral("c.csv")));
    ASSERT_NE(later, nullptr);
    // A viewer opened after the change starts out dark, without the option being triggered again.
    EXPECT_EQ(Corner(later->Graph_pbx), ombrel::GRAPH_DARK.Bg);

    // Each option is flipped alone: switching the average line off must leave the dark graph on.
    w->MenuViewAverageLine->trigger();
    EXPECT_FALSE(Tfrm_GraphView::AverageLine());
    EXPECT_TRUE(Tfrm_GraphView::Dark());
    w->MenuViewDarkGraph->trigger();
    EXPECT_FALSE(Tfrm_GraphView::Dark());
    // The viewer went dark earlier in this test, so the light background shows that the way back
    // reaches it too.
    EXPECT_EQ(Corner(a->Graph_pbx), ombrel::GRAPH_LIGHT.Bg);
}

} // namespace
