/*
 * Checks that capture bytes turn into the right list of time and value points, first in memory and
 * then from real files. Whole-file cases are parsed again and again with different piece sizes,
 * row paths and thread settings, and each run must give the same points. The date, time and value
 * suites put one field into an otherwise good row, so the number of points tells whether that
 * field was accepted. The last suite writes files to a temporary folder and checks the read
 * status, the error text and the memory needed for one huge line.
 */
#include "CaptureFileReader.h"
#include "CaptureTestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace ombrel {
namespace {

using namespace std::string_literals;

struct Point
{
    Timestamp time;
    double value;
    // Compares both members exactly, with no tolerance, so a parsed value must be the very number
    // the case spells out.
    bool operator==(const Point&) const = default;
};

// Joins the two parallel arrays into pairs that gtest can compare and print. Arrays of different
// length are reported as a failure, and the loop then stops at the shorter one instead of reading
// past its end.
std::vector<Point> pointsOf(const CapturePoints& p)
{
    std::vector<Point> out;
    EXPECT_EQ(p.times.size(), p.values.size());
    for (std::size_t i = 0; i < p.times.size() && i < p.values.size(); ++i)
        out.push_back({p.times[i], p.values[i]});
    return out;
}

void PrintTo(const Point& p, std::ostream* os)
{
    *os << "{" << FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", p.time).toStdString() << ", "
        << p.value << "}";
}

// Most rows in the tables carry the date 2025-01-31, so cases name just the time of day.
Timestamp at(int h, int n, int s, int ms = 0)
{
    return EncodeDateTime(2025, 1, 31, h, n, s, ms);
}

const std::string kBom = "\xEF\xBB\xBF";
// The header needs no special treatment to be skipped: "Date (UTC)" is no date, as the DateField
// table also checks, so the line yields no point like other unusable rows.
const std::string kHeader = "Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)";

// A text as UTF-16 bytes with its byte-order mark.
std::string utf16(const std::u16string& text, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
        // The braces build a string of exactly these two characters; parentheses would mean a
        // count and a fill character. Zero bytes survive too: the digit 2 is 0x0032 and becomes 32
        // 00 in little-endian order and 00 32 in big-endian order.
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

struct FileCase
{
    const char* name;
    // A std::string and not a C string, because NulBytesAreBlanks holds zero bytes that would
    // otherwise end the text early. That case also needs its s suffix, which keeps the literal's
    // full length.
    std::string bytes;
    std::vector<Point> points;
};

// Test names already say which case; keep gtest from dumping its bytes.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

class CaptureFileContents : public ::testing::TestWithParam<FileCase>
{
};

TEST_P(CaptureFileContents, YieldTheRowsThatHoldReadings)
{
    // Files are read in pieces; any cut, inside a mark, a UTF-16 code unit,
    // a CR LF or a row, must give the same points.
    // Small pieces are parsed by helper threads unless the caller asks for
    // its own thread alone.
    for (CaptureThreads threads : {CaptureThreads::Helpers, CaptureThreads::CallingThreadOnly})
        for (std::size_t chunk : {CAPTURE_READ_CHUNK_BYTES, std::size_t{1}, std::size_t{2},
                                  std::size_t{3}, std::size_t{5}, std::size_t{16}})
            EXPECT_EQ(pointsOf(ParseCaptureBytes(GetParam().bytes, chunk,
                                                 CaptureRowPath::WriterRowsFirst, threads)),
                      GetParam().points)
                << "read in pieces of " << chunk << " bytes"
                << (threads == CaptureThreads::Helpers ? "" : " on the calling thread");
}

// Holds the lenient path to the same expected points as the test above. A row that one path
// accepts and the other refuses, or reads as a different value, therefore fails in one of the two
// tests.
TEST_P(CaptureFileContents, ReadTheSameByTheLenientRulesAlone)
{
    for (std::size_t chunk : {CAPTURE_READ_CHUNK_BYTES, std::size_t{1}, std::size_t{5}})
        EXPECT_EQ(pointsOf(ParseCaptureBytes(GetParam().bytes, chunk, CaptureRowPath::LenientOnly)),
                  GetParam().points)
            << "read in pieces of " << chunk << " bytes";
}

// The row limit counts the bytes before the line ending. In RowOfExactly4096BytesKept the start up
// to the minus sign takes 22 bytes and "95.5" takes 4, so 4096 - 26 zeros fill the row to exactly
// 4096, and the second row is one byte too long. Trailing blanks count as well: the last case has
// 22 + 4100 bytes and is skipped. In "\0\0002025" the second escape uses all three octal digits,
// so that the 2 of the year is not taken into it.
INSTANTIATE_TEST_SUITE_P(
    Files, CaptureFileContents,
    ::testing::Values(
        FileCase{"AsWritten",
                 kBom + kHeader +
                     "\r\n2025-01-31,12:34:56,-95,-95.3\r\n2025-01-31,12:35:11,,\r\n"
                     "2025-01-31,12:35:26,-97,-96.5\r\n",
                 {{at(12, 34, 56), -95.3}, {at(12, 35, 26), -96.5}}},
        FileCase{"NoMarkLfOnlyNoFinalEnding",
                 kHeader + "\n2025-01-31,12:34:56,-95,-95.3\n2025-01-31,12:35:26,-97,-96.5",
                 {{at(12, 34, 56), -95.3}, {at(12, 35, 26), -96.5}}},
        FileCase{"CrOnly",
                 kHeader + "\r2025-01-31,12:34:56,-95,-95.3\r2025-01-31,1:02,x,7\r",
                 {{at(12, 34, 56), -95.3}, {at(1, 2, 0), 7}}},
        FileCase{
            "MixedEndingsAndEmptyLines",
            "\r\n\n2025-01-31,10:00:00,,1\r\r2025-01-31,10:00:01,,2\n\r\n2025-01-31,10:00:02,,3",
            {{at(10, 0, 0), 1}, {at(10, 0, 1), 2}, {at(10, 0, 2), 3}}},
        FileCase{"ExtraFieldsIgnored",
                 kBom + "2025-01-31,12:34:56,-95,-95.3,note,,\r\n",
                 {{at(12, 34, 56), -95.3}}},
        FileCase{"ThreeFieldsOnly", kBom + kHeader + "\r\n2025-01-31,12:34:56,-95\r\n", {}},
        FileCase{"NoSuchDateSkippedOthersKept",
                 "2025-02-30,10:00:00,-90,-90.0\r\n2025-01-31,10:00:00,-91,-91.0\r\n",
                 {{at(10, 0, 0), -91}}},
        FileCase{"BlanksAroundFieldsTrimmed",
                 " 2025-01-31\t, 12:34:56 ,, \t-95.3 \r\n",
                 {{at(12, 34, 56), -95.3}}},
        FileCase{"EmptyAverageSkipped", "2025-01-31,12:34:56,-95, \t\r\n", {}},
        FileCase{"QuotesHaveNoMeaning", "\"2025-01-31\",12:34:56,-95,-95.3\r\n", {}},
        FileCase{
            "FileOrderKeptNoSorting",
            "2025-01-31,12:00:00,,2\r\n2025-01-30,12:00:00,,1\r\n2025-01-31,12:00:00,,2\r\n",
            {{at(12, 0, 0), 2}, {EncodeDateTime(2025, 1, 30, 12, 0, 0), 1}, {at(12, 0, 0), 2}}},
        FileCase{"Utf16LittleEndian",
                 utf16(u"Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)\r\n"
                       u"2025-01-31,12:34:56,-95,-95.3\r\n\u00e9t\u00e9,12:00:00,,1\r\n",
                       false),
                 {{at(12, 34, 56), -95.3}}},
        FileCase{"Utf16BigEndian",
                 utf16(u"2025-01-31,12:34:56,\u2013,-95.3\n", true),
                 {{at(12, 34, 56), -95.3}}},
        // Windows-1252: en dash (0x96) in the raw field is harmless; as a date
        // separator, or NBSP (0xA0, not a blank) around a number, it spoils
        // the row.
        FileCase{"Windows1252",
                 "Datum \xE9t\xE9\r\n2025-01-31,12:34:56,\x96"
                 "95\x80,-95.3\r\n"
                 "2025\x96"
                 "01\x96"
                 "31,12:35:11,,-96.0\r\n2025-01-31,12:35:26,,\xA0-97.0\r\n",
                 {{at(12, 34, 56), -95.3}}},
        FileCase{"NulBytesAreBlanks",
                 "\0\0002025-01-31,12:34:56,,-95.3\0\r\n"s,
                 {{at(12, 34, 56), -95.3}}},
        FileCase{"Empty", "", {}}, FileCase{"OnlyTheMark", kBom, {}},
        // No row is longer than 4096 bytes: a longer line is skipped whole,
        // however the pieces cut it, and the rows around it are kept.
        FileCase{"LinesLongerThanAnyRowSkipped",
                 "2025-01-31,10:00:00,,1\r\n2025-01-31,10:00:01,,-" + std::string(5000, '9') +
                     "\r\n2025-01-31,10:00:02,,3\n" + std::string(9000, ',') +
                     "\r2025-01-31,10:00:03,,4",
                 {{at(10, 0, 0), 1}, {at(10, 0, 2), 3}, {at(10, 0, 3), 4}}},
        FileCase{"RowOfExactly4096BytesKept",
                 "2025-01-31,10:00:00,,-" + std::string(4096 - 26, '0') + "95.5\r\n" +
                     "2025-01-31,10:00:01,,-" + std::string(4097 - 26, '0') + "95.5\r\n",
                 {{at(10, 0, 0), -95.5}}},
        FileCase{"LongLastLineWithoutEnding",
                 "2025-01-31,10:00:00,,1\r\n2025-01-31,10:00:01,,2" + std::string(4100, ' '),
                 {{at(10, 0, 0), 1}}}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// Serves both the time and the date suite. The time member is compared just when valid is true, so
// refused texts leave it at its default.
struct FieldCase
{
    const char* text;
    bool valid;
    Timestamp time = 0; // for valid dates and times
};

void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.text;
}

// Turns a case's text into a legal gtest name. The index in front keeps names apart when their
// texts collapse: in the time table "-1:30" and "+1:30" both become _1_30, giving 28__1_30 and
// 29__1_30. It also gives the empty text a name.
template <class Case> std::string fieldCaseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name = std::to_string(info.index) + "_";
    // The cast matters because std::isalnum is undefined for negative values other than EOF, and a
    // plain char may be negative.
    for (char c : std::string(info.param.text))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class TimeField : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(TimeField, FollowsTheTimeGrammar)
{
    const FieldCase& c = GetParam();
    // Date and value are good here, so a missing point can only come from the time field.
    const CapturePoints p = ParseCaptureBytes("2025-01-31,"s + c.text + ",,-90\r\n");
    // Must be an ASSERT: it leaves the test on a wrong count, before times[0] could be read from
    // an empty vector.
    ASSERT_EQ(p.times.size(), c.valid ? 1u : 0u);
    if (c.valid) {
        EXPECT_EQ(p.times[0], c.time);
    }
}

// Missing minutes and seconds count as 0, and a fraction may follow seconds but not minutes, so
// "12:30.5" is refused. Fractions end up in whole milliseconds: .5 is 500 ms and .0123456 is 12
// ms. With AM or PM the hour runs from 1 to 12: "12:30 am" is 0:30 and "1:15:30pm" is 13:15:30,
// while "13:00 PM" and "0:30 AM" are refused.
INSTANTIATE_TEST_SUITE_P(
    Times, TimeField,
    ::testing::Values(
        FieldCase{"12:34:56", true, at(12, 34, 56)}, FieldCase{"7:05", true, at(7, 5, 0)},
        FieldCase{"7", true, at(7, 0, 0)}, FieldCase{"00:00:00", true, at(0, 0, 0)},
        FieldCase{"23:59:59.999", true, at(23, 59, 59, 999)},
        FieldCase{"12:34:56.5", true, at(12, 34, 56, 500)},
        FieldCase{"12:34:56.0123456", true, at(12, 34, 56, 12)},
        FieldCase{"1:2:3", true, at(1, 2, 3)}, FieldCase{"12:30 PM", true, at(12, 30, 0)},
        FieldCase{"12:30 am", true, at(0, 30, 0)}, FieldCase{"1:15:30pm", true, at(13, 15, 30)},
        FieldCase{"11:59:59.5 Pm", true, at(23, 59, 59, 500)}, FieldCase{"9AM", true, at(9, 0, 0)},
        FieldCase{"25:00", false}, FieldCase{"24:00:00", false}, FieldCase{"12:60", false},
        FieldCase{"12:00:60", false}, FieldCase{"13:00 PM", false}, FieldCase{"0:30 AM", false},
        FieldCase{"12:", false}, FieldCase{"12::00", false}, FieldCase{":30", false},
        FieldCase{"12:30.5", false}, FieldCase{"12:30:15.", false}, FieldCase{"12:30:15:10", false},
        FieldCase{"12:30 P", false}, FieldCase{"12:30 PMX", false}, FieldCase{"12:30 noon", false},
        FieldCase{"-1:30", false}, FieldCase{"+1:30", false}, FieldCase{"12 : 30", false},
        FieldCase{"12.30", false}, FieldCase{"99999999999:00", false}, FieldCase{"", false}),
    fieldCaseName<FieldCase>);

class DateField : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(DateField, IsARealCalendarDate)
{
    const FieldCase& c = GetParam();
    // Midnight adds nothing to the timestamp, so the expected time is that of the bare date.
    const CapturePoints p = ParseCaptureBytes(c.text + ",00:00:00,,-90\r\n"s);
    ASSERT_EQ(p.times.size(), c.valid ? 1u : 0u);
    if (c.valid) {
        EXPECT_EQ(p.times[0], c.time);
    }
}

// Extra leading zeros are accepted, so "0002025-001-031" is 2025-01-31, but the year must lie
// between 1 and 9999. The day is checked against the month and leap year: February 29 passes in
// 2024 and fails in 2025. A Timestamp counts from 1899-12-30, which makes the 0 in that case a
// real expected result and not an unset one.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateField,
    ::testing::Values(FieldCase{"2025-01-31", true, EncodeDateTime(2025, 1, 31, 0, 0, 0)},
                      FieldCase{"2024-02-29", true, EncodeDateTime(2024, 2, 29, 0, 0, 0)},
                      FieldCase{"2025-1-5", true, EncodeDateTime(2025, 1, 5, 0, 0, 0)},
                      FieldCase{"0002025-001-031", true, EncodeDateTime(2025, 1, 31, 0, 0, 0)},
                      FieldCase{"1-01-01", true, EncodeDateTime(1, 1, 1, 0, 0, 0)},
                      FieldCase{"9999-12-31", true, EncodeDateTime(9999, 12, 31, 0, 0, 0)},
                      FieldCase{"1899-12-30", true, 0}, FieldCase{"2025-02-29", false},
                      FieldCase{"2025-02-30", false}, FieldCase{"2025-13-01", false},
                      FieldCase{"2025-00-10", false}, FieldCase{"2025-01-00", false},
                      FieldCase{"0-01-01", false}, FieldCase{"10000-01-01", false},
                      FieldCase{"2025-01", false}, FieldCase{"2025-01-31-01", false},
                      FieldCase{"2025--01-31", false}, FieldCase{"+2025-01-31", false},
                      FieldCase{"2025-+1-31", false}, FieldCase{"2025-01-31x", false},
                      FieldCase{"2025/01/31", false}, FieldCase{"2025 -01-31", false},
                      FieldCase{"99999999999999-01-01", false}, FieldCase{"Date (UTC)", false}),
    fieldCaseName<FieldCase>);

struct ValueCase
{
    const char* text;
    std::optional<double> value; // none: the row holds no reading
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.text;
}

class ValueField : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(ValueField, FollowsTheInvariantNumberGrammar)
{
    const ValueCase& c = GetParam();
    // The raw field stays empty, which shows that a point depends on the last of the four fields
    // alone for its value.
    const CapturePoints p = ParseCaptureBytes("2025-01-31,12:00:00,,"s + c.text + "\r\n");
    ASSERT_EQ(p.values.size(), c.value ? 1u : 0u);
    if (c.value) {
        // The comparison is exact, but -0.0 equals 0.0 here, so the "-0" case does not check the
        // sign of zero.
        EXPECT_EQ(p.values[0], *c.value);
    }
}

// Digits on one side of the point are enough, as in "-.5" and "5.", but a lone point, a lone sign
// or an exponent without digits is refused. A number too large for a double, such as 1e999, makes
// the row unusable instead of giving infinity, and the words inf and nan are no numbers either.
// Surplus digits are harmless: the long -90.00...01 rounds to -90.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueField,
    ::testing::Values(ValueCase{"-95.3", -95.3}, ValueCase{"95", 95.0}, ValueCase{"+95.3", 95.3},
                      ValueCase{"-.5", -0.5}, ValueCase{"5.", 5.0}, ValueCase{"-1e2", -100.0},
                      ValueCase{"2.5E-1", 0.25}, ValueCase{"1e+3", 1000.0}, ValueCase{"-0", 0.0},
                      // More digits than a double holds round to the nearest one.
                      ValueCase{"0.1234567890123456789012345678901234", 0.12345678901234568},
                      ValueCase{"-90.000000000000000000000000000000000000000000000000"
                                "00000000000000000000000000001",
                                -90.0},
                      ValueCase{"-95;3", std::nullopt}, ValueCase{".", std::nullopt},
                      ValueCase{"-", std::nullopt}, ValueCase{"e5", std::nullopt},
                      ValueCase{"1e", std::nullopt}, ValueCase{"1e+", std::nullopt},
                      ValueCase{"95.3.1", std::nullopt}, ValueCase{"0x10", std::nullopt},
                      ValueCase{"inf", std::nullopt}, ValueCase{"nan", std::nullopt},
                      ValueCase{"1e999", std::nullopt}, ValueCase{"- 95", std::nullopt},
                      ValueCase{"95 dBm", std::nullopt}, ValueCase{"1 000", std::nullopt}),
    fieldCaseName<ValueCase>);

class CaptureFileRead : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test works with a folder that was
    // not created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Each test gets its own fixture object and so its own folder, which is removed with its files
    // when the object is destroyed.
    QTemporaryDir dir;
};

TEST_F(CaptureFileRead, ReadsPointsFromAFile)
{
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    ASSERT_TRUE(test::WriteFileContents(
        path,
        test::CaptureFileStart() + "2025-01-31,12:34:56,-95,-95.3\r\n2025-01-31,12:35:11,,\r\n"));
    const CaptureReadResult read = ReadCaptureFile(path);
    EXPECT_EQ(read.status, CaptureReadStatus::Ok);
    EXPECT_TRUE(read.error.isEmpty());
    // The second row has an empty average, so one point is expected from two rows.
    EXPECT_EQ(pointsOf(read.points), (std::vector<Point>{{at(12, 34, 56), -95.3}}));
}

TEST_F(CaptureFileRead, FileWithoutReadingsSaysSo)
{
    const QString path = dir.filePath(QStringLiteral("empty.csv"));
    ASSERT_TRUE(
        test::WriteFileContents(path, test::CaptureFileStart() + "2025-01-31,12:35:11,,\r\n"));
    const CaptureReadResult read = ReadCaptureFile(path);
    // The file was read without trouble, so this status must stay distinct from CannotRead.
    EXPECT_EQ(read.status, CaptureReadStatus::NoReadings);
    EXPECT_TRUE(read.points.times.empty());
}

#if !defined(__SANITIZE_ADDRESS__)
// The virtual memory the process has mapped, in bytes.
std::uint64_t MappedBytes()
{
    // Linux gives this figure as text in kB. The label "VmSize:" is 7 characters long, and
    // std::stoull skips the blanks after it and stops at the unit, so "VmSize: 1000 kB" yields
    // 1000 * 1024 = 1024000. Without such a line the result is 0.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:"))
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}
#endif

// A file of one 64 MiB line, no line end anywhere, whose value field is a
// number of 64 M digits. It is read back correctly (no readings), and within
// a memory limit of the file's size above what the process already maps: a
// reader that kept the line whole would need several times that.
TEST_F(CaptureFileRead, AHugeLineWithoutEndingIsReadInBoundedMemory)
{
    const QString path = dir.filePath(QStringLiteral("one-line.csv"));
    constexpr std::size_t FILE_BYTES = 64u << 20;
    {
        // The inner scope closes the stream, which writes out its buffer before the file is read.
        std::ofstream out(path.toStdString(), std::ios::binary);
        const std::string start = "2025-01-31,12:00:00,,-";
        out << start;
        const std::string digits(1 << 20, '9');
        // The start takes 22 bytes and the rest comes in blocks of 1 MiB. The last block is cut to
        // the 1048554 bytes still missing, so the file is exactly 64 MiB long.
        for (std::size_t written = start.size(); written < FILE_BYTES; written += digits.size())
            out.write(digits.data(),
                      static_cast<std::streamsize>(std::min(digits.size(), FILE_BYTES - written)));
        ASSERT_TRUE(out.good());
    }
    // This first read runs without a limit and checks the result alone; the child below repeats it
    // under the limit.
    EXPECT_EQ(ReadCaptureFile(path).status, CaptureReadStatus::NoReadings);

#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own allocator maps memory of its own: no limit there.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The limit is set in a child because it holds for a whole process and would otherwise hamper
    // the tests that follow. Each way out of this block is _exit, so the child neither runs
    // further tests nor destroys the fixture, which would delete the folder the parent still uses.
    if (child == 0) {
        rlimit limit{};
        // RLIMIT_AS caps the total address space, so what is already mapped must be added to the
        // allowance. The sum is taken in the child, right before the read.
        limit.rlim_cur = limit.rlim_max = MappedBytes() + FILE_BYTES;
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(2);
        // The exit code names the failed step: 2 for a limit that could not be set, 3 for a wrong
        // status, 4 for an exception. An exception must not leave this block, or it would unwind
        // into gtest inside the child.
        try {
            ::_exit(ReadCaptureFile(path).status == CaptureReadStatus::NoReadings ? 0 : 3);
        } catch (...) {
            ::_exit(4); // out of memory
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal fails here too, since WIFEXITED is then false. The printed number
    // is the raw wait status, in which Linux keeps the exit code in the second byte: code 3 shows
    // as 768.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
#endif
}

TEST_F(CaptureFileRead, UnreadableFileGivesTheSystemsReason)
{
    const CaptureReadResult missing = ReadCaptureFile(dir.filePath(QStringLiteral("none.csv")));
    EXPECT_EQ(missing.status, CaptureReadStatus::CannotRead);
    // The expected text comes from the system's own message table, so the test does not depend on
    // its wording.
    EXPECT_EQ(missing.error, QString::fromStdString(std::system_category().message(ENOENT)));

    // A folder exists but holds no bytes to read, so it must give its own reason and not the one
    // for a missing file.
    const CaptureReadResult folder = ReadCaptureFile(dir.path());
    EXPECT_EQ(folder.status, CaptureReadStatus::CannotRead);
    EXPECT_EQ(folder.error, QString::fromStdString(std::system_category().message(EISDIR)));
}

} // namespace
} // namespace ombrel
