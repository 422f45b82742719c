/*
 * Checks how the folder for captures is picked, created and judged writable. ChooseCaptureFolder
 * is first tested as a plain rule over a table of made-up places, without touching the disk.
 * MakeCaptureFolder and IsWritableFolder then work on real entries in a temporary folder,
 * including names that are not valid text. Last, CapturePlacesFor gathers the places from the
 * environment, which the fixture points into the temporary folder and puts back afterwards, and
 * its result is fed to the choice.
 */
#include "CaptureFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <system_error>

namespace ombrel {
namespace {

// One row of the table: the inputs of the choice and the folder it must give. An empty string
// stands for a place that is not known.
struct FolderCase
{
    const char* name;
    bool executableFolderWritable;
    const char* documentsFolder;
    const char* homeFolder;
    const char* expected;
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class CaptureFolderRule : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(CaptureFolderRule, ChoosesWhereCapturesGo)
{
    const FolderCase& c = GetParam();
    // The program folder is the same in each case; whether it is writable is passed in as a flag,
    // so none of these paths has to exist.
    const CapturePlaces places{QStringLiteral("/opt/ombrel"), c.executableFolderWritable,
                               QString::fromUtf8(c.documentsFolder),
                               QString::fromUtf8(c.homeFolder)};
    EXPECT_EQ(ChooseCaptureFolder(places), QString::fromUtf8(c.expected));
}

// The cases follow the order of the rule: a writable program folder wins, then the documents
// folder, then Documents below the home, and last the program folder even though it is read-only.
// A trailing slash must not be doubled: "/home/ham/Papers/" gives "/home/ham/Papers/Ombrel".
INSTANTIATE_TEST_SUITE_P(
    Places, CaptureFolderRule,
    ::testing::Values(
        // A build folder or a copy in the home: nothing changes.
        FolderCase{"WritableProgramFolder", true, "/home/ham/Documents", "/home/ham",
                   "/opt/ombrel"},
        FolderCase{"WritableProgramFolderWithoutDocuments", true, "", "", "/opt/ombrel"},
        // An installed program: the user's documents.
        FolderCase{"ReadOnlyProgramFolder", false, "/home/ham/Documents", "/home/ham",
                   "/home/ham/Documents/Ombrel"},
        FolderCase{"DocumentsNamedByTheDesktop", false, "/home/ham/Papers/", "/home/ham",
                   "/home/ham/Papers/Ombrel"},
        FolderCase{"NoDocumentsFolderKnown", false, "", "/home/ham", "/home/ham/Documents/Ombrel"},
        // Nowhere better to go: creating the file will say why it failed.
        FolderCase{"NeitherDocumentsNorHome", false, "", "", "/opt/ombrel"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

class CaptureFolderOnDisk : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Gives a full path inside the temporary folder without creating anything there.
    QString path(const char* relative) const { return dir.filePath(QString::fromUtf8(relative)); }

    QTemporaryDir dir;
};

TEST_F(CaptureFolderOnDisk, MissingDocumentsFolderIsCreatedWithTheCaptureFolder)
{
    // Not even "home" exists yet, so MakeCaptureFolder has three levels to create.
    const CapturePlaces places{path("program"), false, path("home/Documents"), path("home")};
    const QString folder = ChooseCaptureFolder(places);
    ASSERT_EQ(folder, path("home/Documents/Ombrel"));

    // No value means success; a failure would carry the reason as text.
    EXPECT_EQ(MakeCaptureFolder(folder), std::nullopt);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(IsWritableFolder(folder));
}

TEST_F(CaptureFolderOnDisk, ExistingCaptureFolderIsKeptAsItIs)
{
    ASSERT_TRUE(QDir().mkpath(path("Ombrel")));
    QFile earlier(path("Ombrel/20250131-123456Z.csv"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.close();

    // A folder that already exists counts as success, and the files in it must survive.
    EXPECT_EQ(MakeCaptureFolder(path("Ombrel")), std::nullopt);
    EXPECT_TRUE(earlier.exists());
}

TEST_F(CaptureFolderOnDisk, FileInTheWayGivesTheSystemsReason)
{
    QFile blocker(path("Documents"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The path runs through a regular file, which the system reports as "not a directory".
    const std::optional<QString> underFile = MakeCaptureFolder(path("Documents/Ombrel"));
    ASSERT_TRUE(underFile);
    EXPECT_EQ(*underFile,
              QString::fromStdString(std::make_error_code(std::errc::not_a_directory).message()));

    const std::optional<QString> isFile = MakeCaptureFolder(path("Documents"));
    ASSERT_TRUE(isFile);
    // Here the file itself has the wanted name. Only the presence of a reason is checked, not its
    // wording.
    EXPECT_FALSE(isFile->isEmpty());
    EXPECT_FALSE(QFileInfo(path("Documents")).isDir());
}

TEST_F(CaptureFolderOnDisk, AFolderNamedByBytesThatAreNoTextIsJudgedAndMadeAsItIs)
{
    // "café" in Latin-1: no valid UTF-8, so no QString can hold the name.
    const QByteArray latin = QFile::encodeName(dir.path()) + QByteArrayLiteral("/caf\xE9");
    // Passed as bytes, since a trip through QString would change the name. It is not writable yet
    // because it does not exist.
    EXPECT_FALSE(IsWritableFolder(latin));
    // Creates the missing parent along with the folder, so both are found writable below.
    EXPECT_EQ(MakeCaptureFolder(latin + QByteArrayLiteral("/Ombrel")), std::nullopt);
    EXPECT_TRUE(IsWritableFolder(latin));
    EXPECT_TRUE(IsWritableFolder(latin + QByteArrayLiteral("/Ombrel")));
    EXPECT_FALSE(IsWritableFolder(QByteArray()));
}

TEST_F(CaptureFolderOnDisk, OnlyAnExistingFolderTheUserMayWriteIsWritable)
{
    EXPECT_TRUE(IsWritableFolder(dir.path()));
    EXPECT_FALSE(IsWritableFolder(path("missing")));
    // An empty path must not be taken for the current folder.
    EXPECT_FALSE(IsWritableFolder(QString()));

    QFile file(path("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(IsWritableFolder(path("file")));
}

// The places of the running user follow HOME and the desktop's named
// documents folder; neither needs to exist yet.
class CapturePlacesOfUser : public CaptureFolderOnDisk
{
protected:
    // The base comes first because path() needs the temporary folder. The old values are saved
    // before anything is overwritten, so that TearDown can restore them for later tests in the
    // same process.
    void SetUp() override
    {
        CaptureFolderOnDisk::SetUp();
        savedHome = qgetenv("HOME");
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", path("home").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", path("home/.config").toLocal8Bit());
        // Qt's test mode ignores the desktop's named folders; HOME and the
        // config folder point into this test's own folder, so the real ones
        // are read from there.
        savedTestMode = QStandardPaths::isTestModeEnabled();
        QStandardPaths::setTestModeEnabled(false);
    }

    void TearDown() override
    {
        QStandardPaths::setTestModeEnabled(savedTestMode);
        qputenv("HOME", savedHome);
        // qgetenv gives a null array for a variable that was not set and an empty one for a
        // variable set to nothing, so isNull, unlike isEmpty, restores either state correctly.
        if (savedConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
    }

    QByteArray savedHome;
    QByteArray savedConfig;
    bool savedTestMode = false;
};

TEST_F(CapturePlacesOfUser, DocumentsDefaultToTheHomesDocuments)
{
    // The temporary folder plays the program's folder: it exists and can be written. With no
    // user-dirs.dirs in the config folder, Qt falls back to Documents below HOME.
    const CapturePlaces places = CapturePlacesFor(dir.path());
    EXPECT_EQ(places.executableFolder, dir.path());
    EXPECT_TRUE(places.executableFolderWritable);
    EXPECT_EQ(places.homeFolder, path("home"));
    EXPECT_EQ(places.documentsFolder, path("home/Documents"));
}

TEST_F(CapturePlacesOfUser, DocumentsFolderNamedByTheDesktopIsUsed)
{
    ASSERT_TRUE(QDir().mkpath(path("home/.config")));
    QFile dirs(path("home/.config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // Qt replaces $HOME with the variable's value, which SetUp has pointed at "home", so this
    // names "home/Papers".
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    // Closing flushes the line to disk before Qt looks for it.
    dirs.close();

    // A program folder that does not exist is not writable, which sends the choice on to the
    // documents folder.
    const CapturePlaces places = CapturePlacesFor(path("missing-program"));
    EXPECT_FALSE(places.executableFolderWritable);
    EXPECT_EQ(places.documentsFolder, path("home/Papers"));
    EXPECT_EQ(ChooseCaptureFolder(places), path("home/Papers/Ombrel"));
}

} // namespace
} // namespace ombrel
