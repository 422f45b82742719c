// The settings store among other files: what a person keeps beside the
// settings file, a settings file that is a link or marked read-only, and
// files that are no settings text at all.

#include "Registry.h"
#include "RegistryTestSupport.h"

#include "RegistryFile.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace ombrel;
using namespace ombrel::test;

namespace {

void SaveOnce(const char* name = "SampleInterval", int value = 30)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteInteger(QString::fromLatin1(name), value);
    reg.CloseKey();
}

// Copies, backups and notes a person keeps beside the settings file, named
// the way people name them, survive any number of saves untouched.
TEST(RegistryFiles, SavesLeaveAPersonsFilesBesideTheSettingsFile)
{
    const QString folder = QFileInfo(StorePath()).absolutePath();
    const char* names[] = {
        "TarnwickLogger.reg.backup", "TarnwickLogger.reg.old123", "TarnwickLogger.reg.bad.mine01",
        "TarnwickLogger.reg.abcdef", "TarnwickLogger.reg.XXXXXX", "TarnwickLogger.reg.bad.2024ab",
        "TarnwickLogger.reg~",       ".TarnwickLogger.reg.swp",
    };
    ASSERT_TRUE(WriteStore(StoreText("\"SampleInterval\"=dword:0000000f\n")));
    for (const char* name : names)
        ASSERT_TRUE(WriteStore(QByteArray("mine: ") + name, folder + u'/' + QLatin1String(name)));
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(SaveOnce("SampleInterval", 20 + i));
    for (const char* name : names)
        EXPECT_EQ(StoreBytes(folder + u'/' + QLatin1String(name)).toStdString(),
                  std::string("mine: ") + name)
            << name;
    // Nothing else is left beside them either.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(),
              qsizetype(std::size(names)) + 2); // the settings file and its lock
}

// A file of many comments opens however long; one larger than any
// settings file is read no further than its size and is left as it is.
TEST(RegistryFiles, ALongFileOpensAndOneBeyondTheBoundIsLeftAlone)
{
    QByteArray comments;
    const QByteArray comment = "; " + QByteArray(60, 'c') + '\n';
    while (comments.size() < (qsizetype(8) << 20))
        comments += comment;
    ASSERT_TRUE(WriteStore(StoreText(comments + "\"SampleInterval\"=dword:0000003c\n")));
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("SampleInterval")), 60);
    }

    const QByteArray name = QFile::encodeName(StorePath());
    ASSERT_EQ(::truncate(name.constData(), MAX_SETTINGS_FILE_BYTES + 1), 0); // sparse
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKeyReadOnly(kKey));
    EXPECT_FALSE(reg.OpenKey(kKey, true));
    EXPECT_EQ(QFileInfo(StorePath()).size(), MAX_SETTINGS_FILE_BYTES + 1);
    EXPECT_FALSE(QFileInfo::exists(StorePath() + QStringLiteral(".bad")));
}

} // namespace
