// A long file is read in pieces by several threads, each piece cut to the
// lines that start in it. Wherever the borders fall (inside a row, between
// CR and LF, inside a line too long to be a row), and whichever thread
// finishes first, the points must be those of one sequential pass, in the
// order of the rows; a read that fails or a file that ends early must give
// what a sequential reader gives: the first failure in file order, the rows
// before the early end.

#include "CaptureFileReader.h"
#include "CapturePointBits.h"
#include "CaptureTextPieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace ombrel {
namespace {

using capture_text::ParseCaptureText;

using test::Bits;

std::string WriterRow(int i)
{
    char row[48];
    std::snprintf(row, sizeof row, "2025-01-%02d,%02d:%02d:%02d,-90,-%d.%d", 1 + i / 86400 % 28,
                  i / 3600 % 24, i / 60 % 60, i % 60, 60 + i % 40, i % 10);
    return row;
}

// The line that the borders cut: a row the lenient rules read (blanks, a
// fraction of a second), with its CR LF.
const std::string TARGET = " 2025-02-03 , 04:05:06.5 ,, -77.25\r\n";

// About 20 kB of rows, so that pieces of a kilobyte make several turns of
// the threads, with rows that hold no reading after the target line: a date
// that does not exist, a value that is no number, a line longer than any
// row. The target line starts at `targetStart`.
std::string FileWithTargetAt(std::size_t targetStart)
{
    std::string text = "\xEF\xBB\xBF"
                       "Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)\r\n";
    // Rows, then a line of filler (no reading) to place the target exactly.
    for (int i = 0; text.size() + 80 < targetStart; ++i)
        text += WriterRow(i) + "\r\n";
    text += std::string(targetStart - text.size() - 1, 'x') + "\n";
    text += TARGET;
    const std::vector<std::string> bad = {"2025-02-30,10:00:00,-90,-90.0",
                                          "2025-02-03,10:00:00,,-9x",
                                          "2025-02-03,10:00:00,," + std::string(5000, '7')};
    for (int i = 0; i < 400; ++i)
        text += (i % 37 == 5 ? bad[static_cast<std::size_t>(i / 37) % bad.size()]
                             : WriterRow(100000 + i)) +
                (i % 3 == 0 ? "\n" : "\r\n");
    return text + WriterRow(999) + "\r";
}

CapturePoints Sequential(const std::string& file)
{
    return ParseCaptureBytes(file, file.size() + 1, CaptureRowPath::WriterRowsFirst,
                             CaptureThreads::CallingThreadOnly);
}

struct Border
{
    const char* where;
    std::size_t offset; // into the target line
};

const Border BORDERS[] = {
    {"at the line's start", 0},
    {"after its first byte", 1},
    {"inside the date", 5},
    {"at the first comma", 12},
    {"inside the time's fraction", 24},
    {"inside the value", 31},
    {"before the CR", TARGET.size() - 2},
    {"between CR and LF", TARGET.size() - 1},
    {"after the LF", TARGET.size()},
};

void PrintTo(const Border& border, std::ostream* os)
{
    *os << border.where;
}

class PieceBorders : public ::testing::TestWithParam<Border>
{
};

TEST_P(PieceBorders, GiveTheSamePointsAsOneSequentialPass)
{
    // Pieces of 1 kB: a border at 16 kB falls at the given place in the line.
    constexpr std::size_t PIECE = 1024;
    const std::size_t targetStart = 16 * PIECE - GetParam().offset;
    const std::string file = FileWithTargetAt(targetStart);
    ASSERT_EQ(file.compare(targetStart, TARGET.size(), TARGET), 0);
    const CapturePoints expected = Sequential(file);
    ASSERT_GT(expected.times.size(), 700u);
    // The target line's point is there, once.
    const double target = EncodeDateTime(2025, 2, 3, 4, 5, 6, 500);
    EXPECT_EQ(std::count(expected.times.begin(), expected.times.end(), target), 1);
    for (CaptureThreads threads : {CaptureThreads::Helpers, CaptureThreads::CallingThreadOnly})
        for (std::size_t piece : {PIECE, PIECE / 2, PIECE / 4})
            EXPECT_EQ(
                Bits(ParseCaptureBytes(file, piece, CaptureRowPath::WriterRowsFirst, threads)),
                Bits(expected))
                << "pieces of " << piece
                << (threads == CaptureThreads::Helpers ? " on helper threads" : " alone");
}

INSTANTIATE_TEST_SUITE_P(InTheLine, PieceBorders, ::testing::ValuesIn(BORDERS),
                         [](const ::testing::TestParamInfo<Border>& info) {
                             std::string name;
                             for (const char* c = info.param.where; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// Every piece size from a byte to past the longest line: borders at every
// place of every line, the long line's included.
TEST(PieceSizes, AllGiveTheSamePointsAsOneSequentialPass)
{
    const std::string file = FileWithTargetAt(12000);
    const CapturePoints expected = Sequential(file);
    for (std::size_t piece = 1; piece <= 5200; piece += piece < 80 ? 1 : 97)
        ASSERT_EQ(Bits(ParseCaptureBytes(file, piece)), Bits(expected)) << "pieces of " << piece;
}

// A source over a text that fails, or ends, from a given offset on.
struct Source
{
    std::string bytes;
    std::vector<std::uint64_t> failAt; // a read that reaches one fails...
    std::uint64_t endAt = UINT64_MAX;  // ...or finds the end there

    capture_text::ReadRawAt reader() const
    {
        return [this](char* out, std::size_t size, std::uint64_t offset, QString& error) {
            const std::uint64_t end = offset + size;
            for (std::uint64_t at : failAt)
                if (offset <= at && at < end) {
                    error = QStringLiteral("failed at %1").arg(at);
                    return std::ptrdiff_t{-1};
                }
            if (offset >= std::min<std::uint64_t>(endAt, bytes.size()))
                return std::ptrdiff_t{0};
            const auto n = static_cast<std::size_t>(
                std::min<std::uint64_t>(end, std::min<std::uint64_t>(endAt, bytes.size())) -
                offset);
            std::memcpy(out, bytes.data() + offset, n);
            return static_cast<std::ptrdiff_t>(n);
        };
    }
};

TEST(PieceReads, TheFirstFailureInFileOrderIsReported)
{
    Source source{FileWithTargetAt(12000)};
    source.failAt = {15000, 9000, 19000};
    for (CaptureThreads threads : {CaptureThreads::Helpers, CaptureThreads::CallingThreadOnly})
        for (std::size_t piece : {std::size_t{256}, std::size_t{1000}, std::size_t{4096}}) {
            CapturePoints points;
            QString error;
            EXPECT_FALSE(ParseCaptureText(source.reader(), source.bytes.size(), piece,
                                          CaptureRowPath::WriterRowsFirst, threads, points, error));
            EXPECT_EQ(error, QStringLiteral("failed at 9000")) << "pieces of " << piece;
        }
}

TEST(PieceReads, AFileThatEndsEarlyGivesTheRowsBeforeItsEnd)
{
    Source source{FileWithTargetAt(12000)};
    // The end inside a row: that row is cut, the rows before it are all read.
    const std::size_t cut = source.bytes.find("\r\n", 14000) + 10;
    source.endAt = cut;
    const CapturePoints expected = Sequential(source.bytes.substr(0, cut));
    ASSERT_GT(expected.times.size(), 400u);
    for (CaptureThreads threads : {CaptureThreads::Helpers, CaptureThreads::CallingThreadOnly})
        for (std::size_t piece : {std::size_t{256}, std::size_t{1000}, std::size_t{4096}}) {
            CapturePoints points;
            QString error;
            EXPECT_TRUE(ParseCaptureText(source.reader(), source.bytes.size(), piece,
                                         CaptureRowPath::WriterRowsFirst, threads, points, error));
            EXPECT_EQ(Bits(points), Bits(expected)) << "pieces of " << piece;
        }
}

} // namespace
} // namespace ombrel
