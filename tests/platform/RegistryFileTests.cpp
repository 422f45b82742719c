// The settings store among other files: what a person keeps beside the
// settings file, a settings file that is a link or marked read-only, and
// files that are no settings text at all.

#include "Registry.h"
#include "RegistryTestSupport.h"

#include "RegistryFile.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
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

// The settings file as a link, the way dotfile managers keep it: a save
// writes through to the file the link points to, and the link stays.
struct LinkCase
{
    const char* name;
    const char* link;   // what the settings file points to
    const char* second; // a link the first points to, when there is one
    bool targetExists;
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

const LinkCase kLinks[] = {
    {"Absolute", "@/dotfiles/tarnwick.reg", nullptr, true},
    {"Relative", "../../dotfiles/tarnwick.reg", nullptr, true},
    {"Chain", "@/chain.reg", "dotfiles/tarnwick.reg", true},
    {"ToAFileNotMadeYet", "@/dotfiles/tarnwick.reg", nullptr, false},
};

class SettingsLinkTest : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(SettingsLinkTest, SaveWritesThroughTheLinkAndKeepsIt)
{
    const LinkCase& c = GetParam();
    const QString home = QFileInfo(StorePath()).absolutePath() + QStringLiteral("/../..");
    const QString dotfiles = QDir::cleanPath(home + QStringLiteral("/dotfiles"));
    const QString target = dotfiles + QStringLiteral("/tarnwick.reg");
    ASSERT_TRUE(QDir().mkpath(dotfiles));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(StorePath()).absolutePath()));
    QFile::remove(target);
    QFile::remove(home + QStringLiteral("/chain.reg"));
    const auto where = [&](const char* text) {
        return QString::fromUtf8(text).replace(u'@', QDir::cleanPath(home));
    };
    if (c.targetExists) {
        ASSERT_TRUE(WriteStore(StoreText("; kept in git\n\"PortAddress\"=\"9300\"\n"), target));
    }
    ASSERT_EQ(::symlink(QFile::encodeName(where(c.link)).constData(),
                        QFile::encodeName(StorePath()).constData()),
              0);
    if (c.second) {
        ASSERT_EQ(::symlink(c.second, QFile::encodeName(home + QStringLiteral("/chain.reg"))), 0);
    }

    ASSERT_NO_FATAL_FAILURE(SaveOnce("SampleInterval", 60));
    ASSERT_NO_FATAL_FAILURE(SaveOnce("SampleInterval", 61));

    EXPECT_TRUE(QFileInfo(StorePath()).isSymLink());
    EXPECT_EQ(
        QFile::symLinkTarget(StorePath()),
        QFileInfo(c.second ? home + QStringLiteral("/chain.reg") : target).absoluteFilePath());
    const QByteArray kept = c.targetExists ? "; kept in git\n\"PortAddress\"=\"9300\"\n"
                                             "\"SampleInterval\"=dword:0000003d\n"
                                           : "\"SampleInterval\"=dword:0000003d\n";
    EXPECT_EQ(StoreBytes(target).toStdString(), StoreText(kept).toStdString());
    // No temporary file is left in either folder.
    EXPECT_EQ(QDir(dotfiles).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("tarnwick.reg")}));
    EXPECT_EQ(QDir(QFileInfo(StorePath()).absolutePath())
                  .entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({QStringLiteral("TarnwickLogger.reg"),
                           QStringLiteral("TarnwickLogger.reg.lock")}));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("SampleInterval")), 61);
}

INSTANTIATE_TEST_SUITE_P(Links, SettingsLinkTest, ::testing::ValuesIn(kLinks),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                             return std::string(info.param.name);
                         });

// A settings file or folder the user marked read-only is a key that cannot
// be opened for writing: it still reads, nothing is saved, and it keeps its
// mark. This holds for the superuser too, whom the rights do not stop.
struct ReadOnlyCase
{
    const char* name;
    bool fileReadOnly;
    bool folderReadOnly;
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os)
{
    *os << c.name;
}

const ReadOnlyCase kReadOnly[] = {
    {"File", true, false},
    {"Folder", false, true},
};

class ReadOnlyStoreTest : public ::testing::TestWithParam<ReadOnlyCase>
{
protected:
    void TearDown() override
    {
        QFile::setPermissions(QFileInfo(StorePath()).absolutePath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

TEST_P(ReadOnlyStoreTest, NothingIsSavedAndTheMarkStays)
{
    ASSERT_TRUE(WriteStore(StoreText("\"SampleInterval\"=dword:0000003c\n")));
    const QByteArray store = QFile::encodeName(StorePath());
    const QByteArray folder = QFile::encodeName(QFileInfo(StorePath()).absolutePath());
    // The lock file is there before the folder is marked, as after any save.
    ASSERT_NO_FATAL_FAILURE(SaveOnce("SampleInterval", 60));
    const QByteArray saved = StoreBytes();
    struct stat st
    {
    };
    ASSERT_EQ(::stat(store.constData(), &st), 0);
    const mode_t mode = GetParam().fileReadOnly ? 0444 : st.st_mode & 07777;
    if (GetParam().fileReadOnly) {
        ASSERT_EQ(::chmod(store.constData(), 0444), 0);
    }
    if (GetParam().folderReadOnly) {
        ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    }

    TRegistry reg;
    // Saved as a save point saves, should the key open after all.
    const bool opened = reg.OpenKey(kKey, true);
    EXPECT_FALSE(opened);
    if (opened) {
        reg.WriteInteger(QStringLiteral("SampleInterval"), 99);
        EXPECT_NO_THROW(reg.CloseKey());
    }
    EXPECT_FALSE(reg.OpenKey(kKey, false));
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("SampleInterval")), 60);
    reg.CloseKey();

    EXPECT_EQ(StoreBytes().toStdString(), saved.toStdString());
    ASSERT_EQ(::stat(store.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
}

INSTANTIATE_TEST_SUITE_P(Marks, ReadOnlyStoreTest, ::testing::ValuesIn(kReadOnly),
                         [](const ::testing::TestParamInfo<ReadOnlyCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// The settings hold the web page's access key: a save leaves the file to
// its owner alone, whatever others could read before; the owner's own
// rights stay as they were.
struct SavedModeCase
{
    const char* name;
    mode_t before;
    mode_t after;
};

void PrintTo(const SavedModeCase& c, std::ostream* os)
{
    *os << c.name;
}

const SavedModeCase kSavedModes[] = {
    {"Private", 0600, 0600},
    {"ReadableByAll", 0644, 0600},
    {"WritableByGroup", 0664, 0600},
    {"EveryoneEverything", 0777, 0700},
    {"SetIdBits", 06640, 0600},
};

class SavedModeTest : public ::testing::TestWithParam<SavedModeCase>
{
};

TEST_P(SavedModeTest, ASaveLeavesTheFileToItsOwner)
{
    ASSERT_TRUE(WriteStore(StoreText("\"SampleInterval\"=dword:0000003c\n")));
    const QByteArray store = QFile::encodeName(StorePath());
    ASSERT_EQ(::chmod(store.constData(), GetParam().before), 0);
    ASSERT_NO_FATAL_FAILURE(SaveOnce("SampleInterval", 61));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(store.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, GetParam().after);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("SampleInterval")), 61);
    reg.CloseKey();
}

INSTANTIATE_TEST_SUITE_P(Modes, SavedModeTest, ::testing::ValuesIn(kSavedModes),
                         [](const ::testing::TestParamInfo<SavedModeCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
