// Entry point of the test programs that need no window: a QCoreApplication
// for timers, queued calls and files, and GoogleTest. No platform plug-in
// is loaded, so a test that reached for a widget could not run here. The
// home folder is a temporary one of this process, as in TestMain.cpp, so
// nothing a test writes reaches the user's own folders.

#include "TestHome.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    std::optional<QTemporaryDir> home;
    if (!ombrel::test::UseOwnHome(home))
        return 2;

    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
