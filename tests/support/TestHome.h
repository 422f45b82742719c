#pragma once
// The home folder of a test program: a temporary one of this process, so
// nothing a test writes reaches the user's own folders and test programs
// running at once do not share one. Qt's test mode points the config folder
// below it.

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

namespace ombrel::test {

// Makes `home` and points HOME and OMBREL_TEST_HOME at it. A child that a
// test starts from this program (a death test) runs in its parent's home
// and leaves it to the parent to remove: `home` stays empty there. False
// when the folder could not be made.
inline bool UseOwnHome(std::optional<QTemporaryDir>& home)
{
    if (!qEnvironmentVariableIsSet("OMBREL_TEST_HOME")) {
        home.emplace(QDir::tempPath() + QStringLiteral("/ombrel-test-home-XXXXXX"));
        if (!home->isValid())
            return false;
        qputenv("OMBREL_TEST_HOME", QFile::encodeName(home->path()));
        qputenv("HOME", QFile::encodeName(home->path()));
    }
    QStandardPaths::setTestModeEnabled(true);
    return true;
}

} // namespace ombrel::test
