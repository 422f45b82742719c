// Entry point of every test program: Qt's offscreen platform, so tests run
// without a display, and a QApplication for widgets, timers and painting.
// Settings never touch the user's own: Qt's test mode points the config
// folder below the home folder, and the home folder is a temporary one of
// this process, so test programs running at once do not share a store
// either. Every test starts from an empty store, as on a first run.

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

class FreshSettingsStore : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .removeRecursively();
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A child that a test starts from this program (a death test) runs in
    // its parent's home and leaves it to the parent to remove.
    std::optional<QTemporaryDir> home;
    if (!qEnvironmentVariableIsSet("OMBREL_TEST_HOME")) {
        home.emplace(QDir::tempPath() + QStringLiteral("/ombrel-test-home-XXXXXX"));
        if (!home->isValid())
            return 2;
        qputenv("OMBREL_TEST_HOME", QFile::encodeName(home->path()));
        qputenv("HOME", QFile::encodeName(home->path()));
    }
    QStandardPaths::setTestModeEnabled(true);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettingsStore);
    return RUN_ALL_TESTS();
}
