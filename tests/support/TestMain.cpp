// Entry point of every test program: Qt's offscreen platform, so tests run
// without a display, and a QApplication for widgets, timers and painting.
// Settings never touch the user's own: Qt's test mode points the config
// folder below the home folder, and the home folder is a temporary one of
// this process, so test programs running at once do not share a store
// either, and no desktop notice reaches the user's session bus. Every test
// starts from an empty store, as on a first run.

#include "TestHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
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

// Qt's offscreen screen is 800 x 800 unless told otherwise; the tests see a
// common desktop's 1920 x 1080, or the size a test asks of a child it starts
// (OMBREL_TEST_SCREEN, as WIDTHxHEIGHT in device pixels).
void UseScreenOfSize(const QString& size)
{
    const QStringList sides = size.split(QLatin1Char('x'));
    const int width = sides.value(0).toInt();
    const int height = sides.value(1).toInt();
    const QString config = QDir(qEnvironmentVariable("OMBREL_TEST_HOME"))
                               .filePath(QStringLiteral("screen-%1.json").arg(size));
    // Children started by a test share its home and write the same file at
    // once: a rename lets a reader see the old whole file or the new one,
    // never one cut short.
    QSaveFile file(config);
    if (width > 0 && height > 0 && file.open(QIODevice::WriteOnly)) {
        file.write(QStringLiteral("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, "
                                  "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                                  "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                       .arg(width)
                       .arg(height)
                       .toUtf8());
    }
    if (width > 0 && height > 0 && file.commit()) {
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<QTemporaryDir> home;
    if (!ombrel::test::UseOwnHome(home))
        return 2;
    // Nor do the program's desktop notices reach the user's session: the bus
    // is one that does not exist, unless a test starts its own. A death
    // test's child keeps its parent's.
    if (home)
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                "unix:path=" + QFile::encodeName(home->filePath(QStringLiteral("no-bus"))));
    UseScreenOfSize(qEnvironmentVariable("OMBREL_TEST_SCREEN", QStringLiteral("1920x1080")));

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettingsStore);
    return RUN_ALL_TESTS();
}
