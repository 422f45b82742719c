// The reader's fast path for rows as the writer writes them against its
// lenient rules: every file, however its rows are written, encoded, ended
// and cut into pieces, must give the same points, bit for bit, both ways.

#include "CaptureFileReader.h"
#include "CapturePointBits.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ombrel {
namespace {

using namespace std::string_literals;

// Lines of every form the lenient rules know, writer rows among them, and
// near misses of the writer's form that only the lenient rules may judge.
const std::vector<std::string> LINES = {
    // As the writer writes them.
    "2025-01-31,12:34:56,-95,-95.3",
    "2025-01-31,12:34:57,,-96.0",
    "2025-01-31,12:35:11,,",
    "2024-02-29,23:59:59,--73,-73.0",
    "1899-12-30,00:00:00,+5,0.0",
    "9999-12-31,23:59:59,x,1000.0",
    "0001-01-01,00:00:01,-1,-0.0",
    "2025-01-31,12:00:00,\x96"
    "95,-95.5",
    "2025-01-31,12:00:00,-95,-000095.25",
    "2025-01-31,12:00:00,-95,95",
    "2025-01-31,12:00:00,,-0",
    "2025-01-31,12:00:00,,0.1234567890123456789012345",
    "2025-01-31,12:00:00,,179769313486231570000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "00000000000000000000000000000000000000000000000000000000000000000000.0",
    "2025-01-31,12:00:00,,0.000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000001",
    // The writer's stamp with something the lenient rules decide.
    "2025-02-30,10:00:00,-90,-90.0",
    "2025-13-01,10:00:00,,1.0",
    "0000-01-01,10:00:00,,1.0",
    "2025-01-31,24:00:00,,1.0",
    "2025-01-31,12:60:00,,1.0",
    "2025-01-31,12:00:60,,1.0",
    "2025-01-31,12:00:00,,+95.3",
    "2025-01-31,12:00:00,,-.5",
    "2025-01-31,12:00:00,,5.",
    "2025-01-31,12:00:00,,-1e2",
    "2025-01-31,12:00:00,,2.5E-1",
    "2025-01-31,12:00:00,,1e999",
    "2025-01-31,12:00:00,,4.9e-324",
    "2025-01-31,12:00:00,,1e-400",
    "2025-01-31,12:00:00,, -95.3",
    "2025-01-31,12:00:00,,-95.3 ",
    "2025-01-31,12:00:00,,-95.3\t",
    "2025-01-31,12:00:00,,-95.3,x",
    "2025-01-31,12:00:00,,-95.3,",
    "2025-01-31,12:00:00,,-95;3",
    "2025-01-31,12:00:00,,inf",
    "2025-01-31,12:00:00,,nan",
    "2025-01-31,12:00:00,,-",
    "2025-01-31,12:00:00,,.",
    "2025-01-31,12:00:00,,--5",
    "2025-01-31,12:00:00,,0x10",
    "2025-01-31,12:00:00,-9\r5,-95.3",
    "2025-01-31,12:00:00,,-95\r.3",
    "2025-01-31,12:00:00,,-95.3\x80",
    "2025-01-31,12:00:00,,\xA0-95",
    "2025-01-31,12:00:00,,-95.3\0"s,
    "2025-01-31,12:00:00",
    "2025-01-31,12:00:00,-95",
    "2025-01-31,12:00:00,-95,-95.3" + std::string(4100, ' '),
    "2025-01-31,12:00:00,,-" + std::string(4096 - 21, '0') + "1",
    "2025-01-31,12:00:00,,-" + std::string(4097 - 21, '0') + "1",
    "2025-01-31,12:00:00," + std::string(5000, '7') + ",-95.3",
    // Other forms of date and time.
    "2025-1-5,7,,1",
    "0002025-001-031,7:05,,2",
    " 2025-01-31\t, 12:34:56 ,, \t-95.3 ",
    "2025-01-31,12:34:56.5,,3",
    "2025-01-31,23:59:59.999,,4",
    "2025-01-31,1:15:30pm,,5",
    "2025-01-31,12:30 am,,6",
    "2025-01-31,9AM,,7",
    "2025-01-31,13:00 PM,,8",
    "\"2025-01-31\",12:34:56,-95,-95.3",
    "2025/01/31,12:00:00,,1",
    "2025-01-31,12.30,,1",
    // No rows at all.
    "Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)",
    "",
    " ",
    ",,,",
    "\xE9t\xE9,12:00:00,,1",
    std::string(9000, ','),
};

enum class Encoding
{
    Utf8Mark,
    Utf8NoMark,
    Utf16Le,
    Utf16Be
};

// The lines, picked at random with random line ends, as a file. Writer rows
// mostly with CR LF, as the writer ends them.
std::string RandomFile(std::uint32_t seed, std::size_t lineCount)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, LINES.size() - 1);
    const char* const ENDINGS[] = {"\r\n", "\r\n", "\r\n", "\n", "\r", ""};
    std::uniform_int_distribution<std::size_t> ending(0, std::size(ENDINGS) - 1);
    std::string text;
    for (std::size_t i = 0; i < lineCount; ++i) {
        // A third of the lines are plain writer rows, so the paths alternate.
        text += i % 3 == 0 ? LINES[0] : LINES[pick(random)];
        text += ENDINGS[ending(random)];
    }
    return text;
}

std::string Encoded(const std::string& text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8Mark:
        return "\xEF\xBB\xBF" + text;
    case Encoding::Utf8NoMark:
        return text;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        // Bytes 0x80 and above stand for characters beyond ASCII.
        const bool big = encoding == Encoding::Utf16Be;
        std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
        for (unsigned char c : text) {
            const char16_t unit = c < 0x80 ? c : static_cast<char16_t>(0x2013);
            const char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
            out += big ? std::string{hi, lo} : std::string{lo, hi};
        }
        return out;
    }
    }
    return text;
}

using test::Bits;

class ReaderPaths : public ::testing::TestWithParam<Encoding>
{
};

TEST_P(ReaderPaths, GiveTheSamePointsForEveryFile)
{
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        const std::string file = Encoded(RandomFile(seed, 600), GetParam());
        const CapturePoints lenient =
            ParseCaptureBytes(file, CAPTURE_READ_CHUNK_BYTES, CaptureRowPath::LenientOnly);
        ASSERT_GT(lenient.times.size(), 200u) << "seed " << seed;
        for (std::size_t chunk :
             {CAPTURE_READ_CHUNK_BYTES, std::size_t{3}, std::size_t{64}, std::size_t{4099}}) {
            const CapturePoints fast =
                ParseCaptureBytes(file, chunk, CaptureRowPath::WriterRowsFirst);
            EXPECT_EQ(Bits(fast), Bits(lenient)) << "seed " << seed << ", pieces of " << chunk;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, ReaderPaths,
                         ::testing::Values(Encoding::Utf8Mark, Encoding::Utf8NoMark,
                                           Encoding::Utf16Le, Encoding::Utf16Be));

// Every line alone, with each ending: the smallest files that could tell
// the paths apart.
TEST(ReaderPaths, GiveTheSamePointsForEachLineAlone)
{
    for (const std::string& line : LINES)
        for (const char* ending : {"\r\n", "\n", "\r", ""}) {
            const std::string file = line + ending + LINES[0] + ending;
            EXPECT_EQ(Bits(ParseCaptureBytes(file, CAPTURE_READ_CHUNK_BYTES,
                                             CaptureRowPath::WriterRowsFirst)),
                      Bits(ParseCaptureBytes(file, CAPTURE_READ_CHUNK_BYTES,
                                             CaptureRowPath::LenientOnly)))
                << line.substr(0, 80);
        }
}

// The writer's value field with every count of digits and place of the
// point, up to and past what a double holds exactly: the fast path must
// round each one as the lenient rules and std::from_chars do, bit for bit.
TEST(ReaderPaths, RoundEveryValueAsTheLenientRulesDo)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> digit(0, 9);
    std::string file;
    std::vector<double> expected;
    for (int digits = 1; digits <= 18; ++digits)
        for (int point = 0; point < digits; ++point)
            for (int sample = 0; sample < 40; ++sample) {
                std::string value = sample % 2 ? "-" : "";
                for (int i = 0; i < digits; ++i) {
                    if (i == digits - point && point > 0)
                        value += '.';
                    // Runs of nines and of zeros carry and round most often.
                    value += sample % 5 == 1            ? '9'
                             : sample % 5 == 2 && i > 0 ? '0'
                                                        : char('0' + digit(random));
                }
                double parsed = 0;
                std::from_chars(value.data(), value.data() + value.size(), parsed);
                expected.push_back(parsed);
                file += "2025-01-31,12:00:00,-90," + value + "\r\n";
            }
    const CapturePoints fast =
        ParseCaptureBytes(file, CAPTURE_READ_CHUNK_BYTES, CaptureRowPath::WriterRowsFirst);
    const CapturePoints lenient =
        ParseCaptureBytes(file, CAPTURE_READ_CHUNK_BYTES, CaptureRowPath::LenientOnly);
    ASSERT_EQ(fast.values.size(), expected.size());
    EXPECT_EQ(Bits(fast), Bits(lenient));
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.values[i]),
                  std::bit_cast<std::uint64_t>(expected[i]))
            << "row " << i << ": " << fast.values[i] << " for " << expected[i];
}

} // namespace
} // namespace ombrel
