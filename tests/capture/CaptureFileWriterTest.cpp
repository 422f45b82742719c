/*
 * Exercises CaptureFileWriter against real files in a temporary folder and compares the bytes on
 * disk after single steps. The fixture hands out a fresh path, create() opens the writer there,
 * and writeLine() adds rows that must succeed; tests that expect failure call the writer directly
 * to see its result and error text. Failures are provoked by a held lock, a file size limit,
 * replaced sync results or an unusable path. Some tests then read the file back with
 * ReadCaptureFile, which depends on the writer being closed first, since an open one keeps the
 * file locked.
 */
#include "CaptureFileWriter.h"
#include "CaptureFileReader.h"
#include "CaptureRow.h"
#include "CaptureTestFiles.h"
#include "FileSizeLimit.h"
#include "SyncCalls.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace ombrel {
namespace {

using test::CaptureFileStart;
using test::FileContents;

// Turns an errno value into the system's own message, so the expected text follows the machine's
// wording instead of a copy kept here.
QString systemText(int err)
{
    return QString::fromStdString(std::system_category().message(err));
}

class CaptureWriter : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Uses EXPECT because gtest's ASSERT macros work only in functions returning void. A failed
    // create therefore still returns null, and callers must assert the pointer before using it.
    std::unique_ptr<CaptureFileWriter> create()
    {
        QString error;
        auto writer = CaptureFileWriter::create(path, error);
        EXPECT_TRUE(writer) << error.toStdString();
        return writer;
    }

    void writeLine(CaptureFileWriter& writer, QStringView text)
    {
        QString error;
        EXPECT_TRUE(writer.writeLine(text, error)) << error.toStdString();
    }

    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it.
    QString path = dir.filePath(QStringLiteral("capture.csv"));
};

TEST_F(CaptureWriter, WritesMarkHeaderAndRowsWithCrLf)
{
    auto writer = create();
    ASSERT_TRUE(writer);
    EXPECT_EQ(FileContents(path), CaptureFileStart()); // a capture ended before any period

    // -95.25 lies exactly between two one-decimal values and is expected as -95.3, so a tie rounds
    // away from zero.
    writeLine(*writer, CaptureRowText(EncodeDateTime(2025, 1, 31, 12, 34, 56), u"-95", -95.25));
    // Each row is in the file as soon as it is written, not when the file closes.
    EXPECT_EQ(FileContents(path), CaptureFileStart() + "2025-01-31,12:34:56,-95,-95.3\r\n");

    // An empty reading and a missing average leave both fields empty but keep their commas.
    writeLine(*writer, CaptureRowText(EncodeDateTime(2025, 1, 31, 12, 35, 11), u"", std::nullopt));
    writeLine(*writer, u"Gr\u00fc\u00dfe");
    writer->close();
    // The last literal is split before the e because e is a hex digit: "\x9Fe" would be read as
    // one escape.
    EXPECT_EQ(FileContents(path), CaptureFileStart() + "2025-01-31,12:34:56,-95,-95.3\r\n"
                                                       "2025-01-31,12:35:11,,\r\n"
                                                       "Gr\xC3\xBC\xC3\x9F"
                                                       "e\r\n");
}

TEST_F(CaptureWriter, ReplacesAnExistingFile)
{
    // Any x left over from the old content would break the comparison below, so this shows that
    // the file is emptied and not just written over from its start.
    ASSERT_TRUE(test::WriteFileContents(path, QByteArray(500, 'x')));
    auto writer = create();
    ASSERT_TRUE(writer);
    EXPECT_EQ(FileContents(path), CaptureFileStart());
}

TEST_F(CaptureWriter, FileOfARunningCaptureCannotBeReadNorReplaced)
{
    auto writer = create();
    ASSERT_TRUE(writer);
    writeLine(*writer, u"2025-01-31,12:34:56,-95,-95.3");

    // The writer still holds its lock here. The refusal must be reported as "in use", for reading
    // and for a second create alike.
    const CaptureReadResult read = ReadCaptureFile(path);
    EXPECT_EQ(read.status, CaptureReadStatus::CannotRead);
    EXPECT_EQ(read.error, FileInUseText());

    QString error;
    EXPECT_FALSE(CaptureFileWriter::create(path, error));
    EXPECT_EQ(error, FileInUseText());
    // The refused create must not have emptied the file on its way to finding the lock.
    EXPECT_EQ(FileContents(path), CaptureFileStart() + "2025-01-31,12:34:56,-95,-95.3\r\n");

    writer->close();
    EXPECT_EQ(ReadCaptureFile(path).status, CaptureReadStatus::Ok);
}

TEST_F(CaptureWriter, FileBeingReadIsNotReplaced)
{
    ASSERT_TRUE(test::WriteFileContents(path, "kept"));
    QString error;
    // The reader has to stay alive to the end of the test, as its shared lock is what makes create
    // fail.
    LockedFile reader = LockedFile::openShared(path, error);
    ASSERT_TRUE(reader.isOpen()) << error.toStdString();

    EXPECT_FALSE(CaptureFileWriter::create(path, error));
    EXPECT_EQ(error, FileInUseText());
    // Still "kept", so the lock is tested before the old content is cut off.
    EXPECT_EQ(FileContents(path), QByteArray("kept"));
}

TEST_F(CaptureWriter, FailedWriteReportsTheErrorAndKeepsEveryEarlierRow)
{
    auto writer = create();
    ASSERT_TRUE(writer);
    const QByteArray rows = "2025-01-31,12:34:56,-95,-95.3\r\n"
                            "2025-01-31,12:35:11,,\r\n"
                            "2025-01-31,12:35:26,-97,-96.5\r\n";
    // Splitting at the line feed leaves a carriage return on each row, which chopped(1) removes
    // because writeLine adds its own CR LF. The piece after the last line feed is empty and is
    // skipped.
    for (const QByteArray& row : rows.split('\n'))
        if (!row.isEmpty())
            writeLine(*writer, QString::fromLatin1(row.chopped(1)));
    const QByteArray before = CaptureFileStart() + rows;
    ASSERT_EQ(FileContents(path), before);

    QString error;
    {
        // Room for 10 more bytes: the next row gets in only in part.
        ombrel::test::FileSizeLimit limit(static_cast<rlim_t>(before.size() + 10));
        // The row takes 29 characters plus CR LF, 31 bytes, so 10 fit and 21 do not. The limit
        // ends with this block, before the file is checked and read back.
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(writer->writeLine(u"2025-01-31,12:35:41,-98,-98.0", error));
    }
    EXPECT_EQ(error, systemText(EFBIG));
    EXPECT_EQ(FileContents(path), before); // no partial row left behind

    writer->close();
    const CaptureReadResult read = ReadCaptureFile(path);
    // Three rows give two points: the middle one has no average and is left out.
    EXPECT_EQ(read.points.values, (std::vector<double>{-95.3, -96.5}));
}

// The parameter is the errno that the folder's sync reports, with 0 for success.
class CaptureWriterFolderSync : public ::testing::TestWithParam<int>
{
};

TEST_P(CaptureWriterFolderSync, NewFileSyncsItsFolderAndAFailedSyncDoesNotStopTheCapture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder of its own below the temporary one, so that syncing the wrong level would show up
    // as a different file id.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString path = dir.filePath(QStringLiteral("sub/capture.csv"));

    test::SyncCalls calls;
    // Set before create, because the folder is synced while the file is being made.
    calls.folderSyncError = GetParam();
    QString error;
    auto writer = CaptureFileWriter::create(path, error);
    ASSERT_TRUE(writer) << error.toStdString();
    // Comparing the whole list also catches a second sync or one of another folder.
    EXPECT_EQ(calls.syncedFolders,
              (std::vector<test::FileId>{test::FileIdOf(dir.filePath(QStringLiteral("sub")))}));
    EXPECT_TRUE(writer->writeLine(u"2025-01-31,12:34:56,-95,-95.3", error)) << error.toStdString();
    EXPECT_EQ(FileContents(path), CaptureFileStart() + "2025-01-31,12:34:56,-95,-95.3\r\n");
}

INSTANTIATE_TEST_SUITE_P(SyncResults, CaptureWriterFolderSync, ::testing::Values(0, EIO, EINVAL),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // gtest needs a distinct name for each case, so errors go by their
                             // symbol, such as EIO, and 0 gets a word.
                             return info.param == 0 ? std::string("Synced")
                                                    : std::string(strerrorname_np(info.param));
                         });

struct SyncOutcome
{
    const char* name;
    int err;      // what the sync of the new line fails with
    bool written; // whether the line still counts as written
};

void PrintTo(const SyncOutcome& c, std::ostream* os)
{
    *os << c.name;
}

// CaptureWriter is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class CaptureWriterSync : public CaptureWriter, public ::testing::WithParamInterface<SyncOutcome>
{
};

TEST_P(CaptureWriterSync, FailedSyncDropsTheLineUnlessTheFileCannotBeSynced)
{
    auto writer = create();
    ASSERT_TRUE(writer);
    // Written before the sync calls are replaced, so the file holds one good row that a later
    // failure must leave alone.
    writeLine(*writer, u"2025-01-31,12:34:56,-95,-95.3");
    const QByteArray before = CaptureFileStart() + "2025-01-31,12:34:56,-95,-95.3\r\n";

    QString error;
    bool ok;
    {
        test::SyncCalls calls;
        // In force only inside this block, which is why ok and error are declared outside it.
        calls.dataSyncError = GetParam().err;
        ok = writer->writeLine(u"2025-01-31,12:35:11,-97,-96.5", error);
    }
    if (GetParam().written) {
        EXPECT_TRUE(ok) << error.toStdString();
        EXPECT_EQ(FileContents(path), before + "2025-01-31,12:35:11,-97,-96.5\r\n");
    } else {
        EXPECT_FALSE(ok);
        // The system's text, never the "in use" one even where EAGAIN and
        // EWOULDBLOCK are the same number.
        EXPECT_EQ(error, systemText(GetParam().err));
        // The bytes had reached the file before the sync failed, so the writer must cut them off
        // again to get back to this content.
        EXPECT_EQ(FileContents(path), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, CaptureWriterSync,
                         ::testing::Values(SyncOutcome{"DiskError", EIO, false},
                                           SyncOutcome{"TryAgain", EAGAIN, false},
                                           // File systems and devices that cannot sync at all: what
                                           // they took is all they give.
                                           SyncOutcome{"NotSupported", EINVAL, true},
                                           SyncOutcome{"ReadOnlyKind", EROFS, true}),
                         [](const ::testing::TestParamInfo<SyncOutcome>& info) {
                             return info.param.name;
                         });

TEST_F(CaptureWriter, WriteAfterCloseFails)
{
    auto writer = create();
    ASSERT_TRUE(writer);
    writer->close();
    QString error;
    // Only some error text is required here, as no particular system error is expected from a
    // closed writer.
    EXPECT_FALSE(writer->writeLine(u"2025-01-31,12:34:56,-95,-95.3", error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(FileContents(path), CaptureFileStart());
}

struct CreateFailure
{
    const char* name;
    // A function and not a string, since the temporary folder's name is known only once the test
    // runs. Lambdas without captures convert to it.
    QString (*path)(const QTemporaryDir&);
    int err;
};

// Test names already say which case; keep gtest from dumping its bytes.
void PrintTo(const CreateFailure& c, std::ostream* os)
{
    *os << c.name;
}

class CaptureWriterCreate : public ::testing::TestWithParam<CreateFailure>
{
};

TEST_P(CaptureWriterCreate, FailsWithTheSystemsErrorText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // The cases fail at different steps: a missing folder or a folder as path at the open,
    // /dev/full only when the file's start is written. create must return null for both.
    EXPECT_FALSE(CaptureFileWriter::create(GetParam().path(dir), error));
    EXPECT_EQ(error, systemText(GetParam().err));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CaptureWriterCreate,
    ::testing::Values(
        CreateFailure{"MissingFolder",
                      [](const QTemporaryDir& d) { return d.filePath(QStringLiteral("no/x.csv")); },
                      ENOENT},
        CreateFailure{"PathIsAFolder", [](const QTemporaryDir& d) { return d.path(); }, EISDIR},
        // The header cannot be written to a device that is always full.
        CreateFailure{"DeviceFull",
                      [](const QTemporaryDir&) { return QStringLiteral("/dev/full"); }, ENOSPC}),
    [](const ::testing::TestParamInfo<CreateFailure>& info) { return info.param.name; });

TEST_F(CaptureWriter, RowsReadBackAsTheyWereWritten)
{
    auto writer = create();
    ASSERT_TRUE(writer);
    const Timestamp t1 = EncodeDateTime(2025, 1, 31, 23, 59, 45);
    // The times run over midnight and the end of a month, so the date column has to change along
    // with the time.
    const Timestamp t2 = EncodeDateTime(2025, 2, 1, 0, 0, 0);
    const Timestamp t3 = EncodeDateTime(2025, 2, 1, 0, 0, 15);
    writeLine(*writer, CaptureRowText(t1, u"-95", -95.25));
    writeLine(*writer, CaptureRowText(t2, u"", std::nullopt));
    writeLine(*writer, CaptureRowText(t3, u"-101", -100.96));
    writer->close();

    const CaptureReadResult read = ReadCaptureFile(path);
    ASSERT_EQ(read.status, CaptureReadStatus::Ok);
    // t2 has no average and yields no point, though its row is in the file.
    EXPECT_EQ(read.points.times, (std::vector<Timestamp>{t1, t3}));
    // Values come back as rounded on writing, -95.25 as -95.3 and -100.96 as -101.0, not as first
    // given.
    EXPECT_EQ(read.points.values, (std::vector<double>{-95.3, -101.0}));
}

} // namespace
} // namespace ombrel
