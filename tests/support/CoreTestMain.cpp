// Entry point of the test programs that need no window: a QCoreApplication
// for timers, queued calls and files, and GoogleTest. No platform plug-in
// is loaded, so a test that reached for a widget could not run here. The
// home folder is a temporary one of this process, as in TestMain.cpp, so
// nothing a test writes reaches the user's own folders.

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

int main(int argc, char** argv)
{
    std::optional<QTemporaryDir> home;
    if (!qEnvironmentVariableIsSet("OMBREL_TEST_HOME")) {
        home.emplace(QDir::tempPath() + QStringLiteral("/ombrel-test-home-XXXXXX"));
        if (!home->isValid())
            return 2;
        qputenv("OMBREL_TEST_HOME", QFile::encodeName(home->path()));
        qputenv("HOME", QFile::encodeName(home->path()));
    }
    QStandardPaths::setTestModeEnabled(true);

    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
