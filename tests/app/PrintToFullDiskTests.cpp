// Printing to a PDF file that the disk cannot hold, from Print Chart and
// from a viewer's Print...: the print library itself reports success
// whatever its writes did, so the command must see the failure, raise "The
// printer could not finish the document." with the system's reason, and
// leave no broken file behind (a file that had the name keeps it). The disk
// is full either by a file-size limit, which needs nothing of the machine,
// or by a 64 KiB file system of the test's own where one can be mounted.

#include "CaptureTestSupport.h"
#include "SmallFileSystem.h"
#include "ViewerTestSupport.h"

#include "GraphView_U.h"

#include <QDir>
#include <QFile>
#include <QPrinter>

#include <cerrno>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

using namespace apptest;

namespace {

enum class Full
{
    FileSizeLimit, // writes past 64 KiB refused: "File too large"
    SmallDisk,     // a 64 KiB file system: "No space left on device"
};
enum class Window
{
    Live,   // Print Chart
    Viewer, // a viewer's Print...
};

struct FullDiskCase
{
    const char* name;
    Full full;
    Window window;
};

class PrintToFullDiskTest : public CaptureFixture,
                            public ::testing::WithParamInterface<FullDiskCase>
{
protected:
    ~PrintToFullDiskTest() override
    {
        for (Tfrm_GraphView* viewer : Tfrm_GraphView::OpenViewers())
            viewer->close();
        viewertest::Settle();
    }

    // The folder the PDF goes to, full in the case's way from here on
    // (until the test ends); the reason the system gives. Nothing when this
    // machine cannot be made to fill up that way.
    std::optional<int> makeFull(const QString& folder)
    {
        if (GetParam().full == Full::FileSizeLimit) {
            QDir().mkpath(folder);
            limit = std::make_unique<ombrel::test::FileSizeLimit>(64 * 1024);
            return limit->ok() ? std::optional<int>(EFBIG) : std::nullopt;
        }
        disk = std::make_unique<ombrel::test::SmallFileSystem>(folder, "size=64k");
        return disk->mounted() ? std::optional<int>(ENOSPC) : std::nullopt;
    }

    // Prints the case's window to pdf; the error it raised, empty if none.
    std::string printTo(const QString& pdf)
    {
        dialogs.expectPrint([pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        });
        try {
            if (GetParam().window == Window::Live)
                w->Print_ButtonClick();
            else
                viewer->Print_btnClick();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return {};
    }

    void SetUp() override
    {
        // A graph whose page is well over 64 KiB in a PDF.
        for (int i = 0; i <= 480; ++i)
            w->station().AddGraphPoint(viewertest::START + i * 15 * viewertest::SECOND,
                                       -110.0 + (i * 7919) % 23);
        if (GetParam().window == Window::Viewer) {
            const QString file = captureDir.filePath(QStringLiteral("night.csv"));
            viewertest::WriteCapture(file, viewertest::START, 481, 15,
                                     [](int i) { return -110.0 + (i * 7919) % 23; });
            viewer = Tfrm_GraphView::OpenFile(file, 0);
            ASSERT_NE(viewer, nullptr);
        }
    }

    Tfrm_GraphView* viewer = nullptr;
    std::unique_ptr<ombrel::test::FileSizeLimit> limit;
    std::unique_ptr<ombrel::test::SmallFileSystem> disk;
};

TEST_P(PrintToFullDiskTest, SaysSoAndLeavesNoBrokenFile)
{
    const QString folder = captureDir.filePath(QStringLiteral("out"));
    const QString kept = QDir(folder).filePath(QStringLiteral("kept.pdf"));
    const QString fresh = QDir(folder).filePath(QStringLiteral("fresh.pdf"));
    const std::optional<int> reason = makeFull(folder);
    if (!reason)
        GTEST_SKIP() << "this machine cannot be filled up this way";
    // A small file that had the name before.
    const QByteArray before = QByteArrayLiteral("%PDF-1.4 an older document\n%%EOF\n");
    viewertest::WriteBytes(kept, before);

    const std::string expected =
        "The printer could not finish the document.\r" + std::system_category().message(*reason);
    EXPECT_EQ(printTo(fresh), expected);
    EXPECT_FALSE(QFile::exists(fresh)) << "no broken document under the name";
    EXPECT_EQ(printTo(kept), expected);
    EXPECT_EQ(FileBytes(kept), before) << "the older document is left as it was";
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("kept.pdf")})
        << "nothing else left behind";
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(dialogs.boxes().size(), 2u) << "the two print dialogs, no box of the program's own";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PrintToFullDiskTest,
    ::testing::Values(FullDiskCase{"PrintChartPastAFileSizeLimit", Full::FileSizeLimit,
                                   Window::Live},
                      FullDiskCase{"ViewerPastAFileSizeLimit", Full::FileSizeLimit, Window::Viewer},
                      FullDiskCase{"PrintChartOnASmallDisk", Full::SmallDisk, Window::Live},
                      FullDiskCase{"ViewerOnASmallDisk", Full::SmallDisk, Window::Viewer}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
