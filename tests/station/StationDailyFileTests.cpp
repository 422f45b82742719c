// A capture with a file a day: at the first period that ends on a new UTC
// day the capture closes its file and goes on in a new one, named as Begin
// Capture would name it then; no period is lost or written twice, the live
// graph keeps the whole run, and a new file that cannot be made ends the
// capture with the rows so far kept.

#include "CaptureSteps.h"

#include "FileSizeLimit.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

using namespace stationtest;

namespace {

// "2025-01-31 23:59:58" as a UTC timestamp.
ombrel::Timestamp At(const char* text)
{
    const QDateTime t =
        QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return ombrel::EncodeDateTime(t.date().year(), t.date().month(), t.date().day(),
                                  t.time().hour(), t.time().minute(), t.time().second());
}

// The row of a period closed at that moment with the one reading -95.
QByteArray RowAt(const char* text)
{
    return QByteArray(text).replace(' ', ',') + ",-95,-95.0\r\n";
}

// The files this process holds open in folder.
QStringList OpenFilesIn(const QString& folder)
{
    QStringList open;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), error);
        if (!error && QString::fromStdString(target.parent_path().string()) == folder)
            open << QString::fromStdString(target.filename().string());
    }
    open.sort();
    return open;
}

struct DayFile
{
    const char* name;
    std::vector<const char*> rows; // the moments of its periods
};

struct DailyCase
{
    const char* name;
    bool daily;
    const char* namingData;
    const char* beginAt;
    std::vector<const char*> closes;
    std::vector<DayFile> files;
};

void PrintTo(const DailyCase& c, std::ostream* os)
{
    *os << c.name;
}

class DailyFixture : public CaptureStepsFixture
{
protected:
    // Begins at the moment given, the proposed name accepted.
    void beginAt(const char* moment, const QString& namingData)
    {
        clock.setUtc(At(moment));
        if (!namingData.isEmpty())
            prompts.expect(PromptKind::Input);
        station->bBeginCaptureClick(namingData, 2);
        ASSERT_TRUE(peer->captureOpen());
    }
    // A period with one reading that ends at the moment given.
    void closeAt(const char* moment)
    {
        clock.setUtc(At(moment));
        clock.setTick(clock.tickCount() + 2000);
        reading("-95");
        closePeriod();
    }
};

class StationDailyFileTest : public DailyFixture, public ::testing::WithParamInterface<DailyCase>
{
};

TEST_P(StationDailyFileTest, EachUtcDayHasItsOwnWholeFile)
{
    const DailyCase& c = GetParam();
    pollRadio();
    sim->setSilent(true);
    station->setDailyFiles(c.daily);
    ASSERT_NO_FATAL_FAILURE(beginAt(c.beginAt, QString::fromLatin1(c.namingData)));
    int clears = 0;
    QObject::connect(station.get(), &ombrel::Station::graphCleared, [&] { ++clears; });
    EXPECT_EQ(state().fileName, QString::fromLatin1(c.files.front().name));

    for (const char* moment : c.closes) {
        closeAt(moment);
        // The row's file is the one shown, and the only one still held.
        const auto holder = std::find_if(c.files.begin(), c.files.end(), [&](const DayFile& f) {
            return std::find(f.rows.begin(), f.rows.end(), moment) != f.rows.end();
        });
        ASSERT_NE(holder, c.files.end()) << moment;
        EXPECT_EQ(state().fileName, QString::fromLatin1(holder->name)) << moment;
        EXPECT_EQ(OpenFilesIn(captureDir.path()), QStringList{QString::fromLatin1(holder->name)})
            << moment;
        EXPECT_TRUE(state().capturing);
    }
    station->bEndCaptureClick();

    QStringList expectedNames;
    for (const DayFile& file : c.files) {
        expectedNames << QString::fromLatin1(file.name);
        QByteArray bytes = CAPTURE_FILE_START;
        for (const char* row : file.rows)
            bytes += RowAt(row);
        EXPECT_EQ(FileBytes(captureDir.filePath(QString::fromLatin1(file.name))), bytes)
            << file.name;
    }
    EXPECT_EQ(QDir(captureDir.path()).entryList(QDir::Files, QDir::Name), expectedNames);
    // The graph holds the whole run.
    EXPECT_EQ(points.size(), c.closes.size());
    EXPECT_EQ(peer->graph().Count(), static_cast<int>(c.closes.size()));
    EXPECT_EQ(clears, 0);
    EXPECT_TRUE(OpenFilesIn(captureDir.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, StationDailyFileTest,
    ::testing::Values(
        // The period that ends at midnight itself is dated the new day.
        DailyCase{"AcrossMidnight",
                  true,
                  "",
                  "2025-01-31 23:59:56",
                  {"2025-01-31 23:59:58", "2025-02-01 00:00:00", "2025-02-01 00:00:02"},
                  {{"20250131-235956Z-14Mhz.csv", {"2025-01-31 23:59:58"}},
                   {"20250201-000000Z-14Mhz.csv", {"2025-02-01 00:00:00", "2025-02-01 00:00:02"}}}},
        DailyCase{"StartedAt235959",
                  true,
                  "",
                  "2025-01-31 23:59:59",
                  {"2025-02-01 00:00:01", "2025-02-01 00:00:03"},
                  {{"20250131-235959Z-14Mhz.csv", {}},
                   {"20250201-000001Z-14Mhz.csv", {"2025-02-01 00:00:01", "2025-02-01 00:00:03"}}}},
        DailyCase{"TwoMidnights",
                  true,
                  "",
                  "2025-01-31 23:00:00",
                  {"2025-01-31 23:59:59", "2025-02-01 00:00:01", "2025-02-01 12:00:00",
                   "2025-02-01 23:59:59", "2025-02-02 00:00:01"},
                  {{"20250131-230000Z-14Mhz.csv", {"2025-01-31 23:59:59"}},
                   {"20250201-000001Z-14Mhz.csv",
                    {"2025-02-01 00:00:01", "2025-02-01 12:00:00", "2025-02-01 23:59:59"}},
                   {"20250202-000001Z-14Mhz.csv", {"2025-02-02 00:00:01"}}}},
        // A period that spans a whole day (a sleeping machine) moves once.
        DailyCase{"ADaySkipped",
                  true,
                  "",
                  "2025-01-31 23:59:58",
                  {"2025-02-02 00:00:10"},
                  {{"20250131-235958Z-14Mhz.csv", {}},
                   {"20250202-000010Z-14Mhz.csv", {"2025-02-02 00:00:10"}}}},
        DailyCase{"NewYearWithNamingData",
                  true,
                  "dipole",
                  "2025-12-31 23:59:58",
                  {"2026-01-01 00:00:00"},
                  {{"20251231-235958Z-14Mhz-dipole.csv", {}},
                   {"20260101-000000Z-14Mhz-dipole.csv", {"2026-01-01 00:00:00"}}}},
        // A clock set back over midnight keeps the file.
        DailyCase{"ClockSetBack",
                  true,
                  "",
                  "2025-02-01 00:00:05",
                  {"2025-01-31 23:59:59", "2025-02-01 00:00:09"},
                  {{"20250201-000005Z-14Mhz.csv", {"2025-01-31 23:59:59", "2025-02-01 00:00:09"}}}},
        DailyCase{"OneFileWhenOff",
                  false,
                  "",
                  "2025-01-31 23:59:56",
                  {"2025-01-31 23:59:58", "2025-02-01 00:00:00", "2025-02-01 00:00:02"},
                  {{"20250131-235956Z-14Mhz.csv",
                    {"2025-01-31 23:59:58", "2025-02-01 00:00:00", "2025-02-01 00:00:02"}}}}),
    [](const ::testing::TestParamInfo<DailyCase>& info) { return std::string(info.param.name); });

using StationDailyChoiceTest = DailyFixture;

TEST_F(StationDailyChoiceTest, ARunningCaptureKeepsTheChoiceItBeganWith)
{
    pollRadio();
    sim->setSilent(true);
    station->setDailyFiles(true);
    ASSERT_NO_FATAL_FAILURE(beginAt("2025-01-31 23:59:58", QString()));
    station->setDailyFiles(false);
    closeAt("2025-02-01 00:00:00");
    EXPECT_EQ(state().fileName, QStringLiteral("20250201-000000Z-14Mhz.csv"));
    station->bEndCaptureClick();

    // The next capture takes the choice now set.
    prompts.expect(PromptKind::Confirm, true);
    ASSERT_NO_FATAL_FAILURE(beginAt("2025-02-01 23:59:58", QString()));
    closeAt("2025-02-02 00:00:00");
    EXPECT_EQ(state().fileName, QStringLiteral("20250201-235958Z-14Mhz.csv"));
    station->bEndCaptureClick();
    EXPECT_EQ(FileBytes(captureDir.filePath(QStringLiteral("20250201-235958Z-14Mhz.csv"))),
              CAPTURE_FILE_START + RowAt("2025-02-02 00:00:00"));
}

struct NewDayFailure
{
    const char* name;
    // Makes the new day's file impossible; the folder holds it.
    void (*block)(const QString& folder, const QString& newName);
    // The new name afterwards: the link that was in the way, or nothing.
    bool newNameRemains;
    int error;
};

void PrintTo(const NewDayFailure& c, std::ostream* os)
{
    *os << c.name;
}

class StationNewDayFailures : public DailyFixture,
                              public ::testing::WithParamInterface<NewDayFailure>
{
};

TEST_P(StationNewDayFailures, EndTheCaptureAndKeepTheRowsSoFar)
{
    const NewDayFailure& c = GetParam();
    pollRadio();
    sim->setSilent(true);
    station->setDailyFiles(true);
    ASSERT_NO_FATAL_FAILURE(beginAt("2025-01-31 23:59:56", QString()));
    closeAt("2025-01-31 23:59:58");
    const QString oldName = state().fileName;
    const QString newName = QStringLiteral("20250201-000000Z-14Mhz.csv");

    prompts.expect(PromptKind::Plain);
    clock.setUtc(At("2025-02-01 00:00:00"));
    reading("-95");
    {
        std::optional<ombrel::test::FileSizeLimit> limit;
        if (c.error == EFBIG) {
            limit.emplace(10);
            ASSERT_TRUE(limit->ok());
        }
        c.block(captureDir.path(), newName);
        closePeriod();
    }
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text,
              QStringLiteral("Failed to create log file: ") + SystemErrorText(c.error));
    EXPECT_FALSE(state().capturing);
    EXPECT_FALSE(peer->writerOpen());
    EXPECT_FALSE(state().canEndCapture);
    EXPECT_TRUE(state().canBeginCapture);
    EXPECT_EQ(state().fileName, newName);
    EXPECT_EQ(FileBytes(captureDir.filePath(oldName)),
              CAPTURE_FILE_START + RowAt("2025-01-31 23:59:58"));
    EXPECT_EQ(QFileInfo(captureDir.filePath(newName)).isSymLink() ||
                  QFileInfo::exists(captureDir.filePath(newName)),
              c.newNameRemains);
    EXPECT_TRUE(OpenFilesIn(captureDir.path()).isEmpty());
    // The graph keeps the period, and nothing more is written.
    EXPECT_EQ(points.size(), 2u);
    closePeriod();
    EXPECT_EQ(FileBytes(captureDir.filePath(oldName)),
              CAPTURE_FILE_START + RowAt("2025-01-31 23:59:58"));
}

INSTANTIATE_TEST_SUITE_P(Ways, StationNewDayFailures,
                         ::testing::Values(
                             // A link where the new file would go is refused, not followed.
                             NewDayFailure{"LinkInTheWay",
                                           [](const QString& folder, const QString& newName) {
                                               QFile::link(QStringLiteral("elsewhere.csv"),
                                                           folder + u'/' + newName);
                                           },
                                           true, ELOOP},
                             // No room for even the header: no empty file is left.
                             NewDayFailure{"DiskFull", [](const QString&, const QString&) {}, false,
                                           EFBIG}),
                         [](const ::testing::TestParamInfo<NewDayFailure>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
