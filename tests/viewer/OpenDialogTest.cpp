// The on-screen file-open dialog that File > Open Capture shows: driven
// while it runs, so that its title, filters, folder and rules are the ones
// the request asks for.

#include "Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Runs the real file dialog and answers it from inside its own event loop. A zero-delay timer is
// queued first; openFile then blocks, and the timer fires while the dialog is up, compares it with
// the request, picks the file and accepts, which lets openFile return the path.
TEST(QtOpenFileDialog, ShowsTheRequestAndReturnsTheChosenFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("night.csv"));
    // The file must exist because the dialog runs in ExistingFile mode; the temporary QFile closes
    // it again when the statement ends.
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));

    ombrel::OpenFileRequest request;
    request.title = QStringLiteral("Open Capture");
    request.filter = QStringLiteral("Capture files (*.csv)|*.csv|All files (*.*)|*.*");
    request.defaultSuffix = QStringLiteral("csv");
    request.initialFolder = dir.path();

    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        inspected = true;
        EXPECT_EQ(dialog->windowTitle(), request.title);
        EXPECT_EQ(dialog->nameFilters(), QStringList({QStringLiteral("Capture files (*.csv)"),
                                                      QStringLiteral("All files (*.*)")}));
        EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("Capture files (*.csv)"));
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("csv"));
        // Both sides are made canonical, since the temporary folder may be reached through a
        // symbolic link.
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_TRUE(dialog->isSizeGripEnabled());
        dialog->selectFile(file);
        // QFileDialog declares accept as protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ombrel::QtDialogs onScreen;
    const std::optional<QString> chosen = onScreen.openFile(nullptr, request);
    EXPECT_TRUE(inspected);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QFileInfo(*chosen).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
}

} // namespace
