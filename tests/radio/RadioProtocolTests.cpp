/*
 * Checks how text from the radio is split into replies, how a dBm value is worded as an S-meter
 * reading, and how bytes and text convert at the wire. The reply tests push chunks through one
 * persistent set of fields: text is appended to a buffer, the parser takes out the finished
 * pieces, and what is left waits for the next chunk. Buffer, frequency and both meter texts are
 * compared together, so a change to a field that should have stayed put also fails.
 */
#include "RadioProtocol.h"
#include "ReplyCleaner.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <limits>

namespace ombrel {
namespace {

// Not zero, so a case can tell a frequency left alone from one reset to 0.
constexpr qint64 EARLIER_FREQ = 3573000; // a frequency already known before the chunks

struct ReplyFields
{
    QString buffer;
    qint64 freqHz = EARLIER_FREQ;
    QString smh;
    QString sm;

    // Appends first and parses second, because a reply may begin in one chunk and end in a later
    // one. The parser shortens the buffer in place: `SM1` stays for the next call, and `2;` then
    // completes it to `SM12;`.
    void feed(const QString& chunk)
    {
        buffer += chunk;
        ParseNetworkBuffer(buffer, freqHz, smh, sm);
    }
    bool operator==(const ReplyFields&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReplyFields.
void PrintTo(const ReplyFields& f, std::ostream* os)
{
    *os << "{buffer=\"" << f.buffer.toStdString() << "\" freq=" << f.freqHz << " smh=\""
        << f.smh.toStdString() << "\" sm=\"" << f.sm.toStdString() << "\"}";
}

struct ChunkCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    QStringList chunks;
    ReplyFields expected;
};

void PrintTo(const ChunkCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseNetworkBufferTest : public testing::TestWithParam<ChunkCase>
{
};

TEST_P(ParseNetworkBufferTest, FieldsAfterTheLastChunk)
{
    ReplyFields fields;
    for (const QString& chunk : GetParam().chunks)
        fields.feed(chunk);
    EXPECT_EQ(fields, GetParam().expected);
}

// Expected fields are listed as buffer, frequency, SMH text and SM text. A piece that begins with
// FA is judged as a frequency and nothing else: `FASMH-3;` fails as a number and still does not
// reach the SMH text. 9223372036854775808 is one more than a qint64 holds, so the earlier
// frequency stays.
const ChunkCase CHUNK_CASES[] = {
    {"ReplySplitOverTwoChunks", {"SM1", "2;"}, {"", EARLIER_FREQ, "", "SM12;"}},
    {"ThreeKindsInOneChunk", {"SM05;SMH-101;FA00014074000;"}, {"", 14074000, "SMH-101;", "SM05;"}},
    {"LaterReplyOverwritesEarlier", {"SMH-90;SMH-91;"}, {"", EARLIER_FREQ, "SMH-91;", ""}},
    {"LaterChunkOverwritesEarlier", {"SM3;", "SM4;"}, {"", EARLIER_FREQ, "", "SM4;"}},
    {"FrequencyIgnoresLetterCase", {"fa7074000;"}, {"", 7074000, "", ""}},
    {"MeterMnemonicsAreCaseExact", {"smh-90;"}, {"", EARLIER_FREQ, "", ""}},
    {"PieceIsTrimmedBeforeFrequencyTest", {" ", "FA7074000;"}, {"", 7074000, "", ""}},
    {"ControlCharactersAreTrimmed", {"\r\n\tFA7074000\r\n;"}, {"", 7074000, "", ""}},
    {"EmptyFrequencyKeepsValue", {"FA;"}, {"", EARLIER_FREQ, "", ""}},
    {"NonNumericFrequencyKeepsValue", {"FAxyz;"}, {"", EARLIER_FREQ, "", ""}},
    {"BlankInsideFrequencyIsNotANumber", {"FA 7074000;"}, {"", EARLIER_FREQ, "", ""}},
    {"OutOfRangeFrequencyKeepsValue", {"FA9223372036854775808;"}, {"", EARLIER_FREQ, "", ""}},
    {"LargestFrequency",
     {"FA9223372036854775807;"},
     {"", std::numeric_limits<qint64>::max(), "", ""}},
    {"SignedFrequency", {"FA-5;FA+6;"}, {"", 6, "", ""}},
    {"FrequencyTestComesFirst", {"FASMH-3;"}, {"", EARLIER_FREQ, "", ""}},
    {"FrequencyOnlyAtStart", {"SMFA7;"}, {"", EARLIER_FREQ, "", "SMFA7;"}},
    {"SeparatorsAlone", {";;;"}, {"", EARLIER_FREQ, "", ""}},
    {"NoSeparatorKeepsEverything", {"SM12", "SMH-9"}, {"SM12SMH-9", EARLIER_FREQ, "", ""}},
    {"TailWaitsForItsSeparator", {"FA14074000;SMH-"}, {"SMH-", 14074000, "", ""}},
    {"MetersFoundAnywhereAndKeptUntrimmed",
     {" xSMH-5 ; yySM7 ;"},
     {"", EARLIER_FREQ, " xSMH-5 ;", " yySM7 ;"}},
    {"OtherRepliesIgnored", {"K41;ID;IF00014074000;"}, {"", EARLIER_FREQ, "", ""}},
    // Replies that came without their ";" run into the next one; its last
    // mnemonic says what the piece answers.
    {"RunTogetherEndingInABarReply",
     {"SMH-073FA00014074000SM17;"},
     {"", EARLIER_FREQ, "", "SMH-073FA00014074000SM17;"}},
    {"RunTogetherEndingInADbmReply",
     {"SM17SMH-073FA00014074000SMH-095;"},
     {"", EARLIER_FREQ, "SM17SMH-073FA00014074000SMH-095;", ""}},
};

INSTANTIATE_TEST_SUITE_P(Chunks, ParseNetworkBufferTest, testing::ValuesIn(CHUNK_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseNetworkBuffer, NothingIsRecognisedBeforeTheSeparator)
{
    ReplyFields fields;
    fields.feed("SM1");
    EXPECT_EQ(fields, (ReplyFields{"SM1", EARLIER_FREQ, "", ""}));
    fields.feed("2;");
    EXPECT_EQ(fields, (ReplyFields{"", EARLIER_FREQ, "", "SM12;"}));
}

TEST(ParseNetworkBuffer, ChunkBoundariesDoNotMatter)
{
    const QString stream = QStringLiteral("SM05;SMH-101;FA00014074000; SMH-97;K41;SM1");
    ReplyFields whole;
    whole.feed(stream);
    ASSERT_EQ(whole, (ReplyFields{"SM1", 14074000, " SMH-97;", "SM05;"}));

    for (qsizetype first = 0; first <= stream.size(); ++first) {
        // Starting at `first` includes an empty middle chunk; cuts at 0 and at the full length
        // give empty outer chunks.
        for (qsizetype second = first; second <= stream.size(); ++second) {
            ReplyFields split;
            split.feed(stream.first(first));
            split.feed(stream.mid(first, second - first));
            split.feed(stream.mid(second));
            ASSERT_EQ(split, whole) << "cut at " << first << " and " << second;
        }
    }
    ReplyFields byteByByte;
    for (const QChar c : stream)
        byteByByte.feed(QString(c));
    EXPECT_EQ(byteByByte, whole);
}

TEST(ParseNetworkBuffer, FloodWithoutSeparatorStaysBounded)
{
    const QString junk(4096, u'x');
    ReplyFields fields;
    for (int i = 0; i < 256; ++i) { // 1 MiB of text that never ends a reply
        fields.feed(junk);
        ASSERT_LE(fields.buffer.size(), RECEIVE_BUFFER_LIMIT);
    }
    EXPECT_GE(fields.buffer.size(), RECEIVE_BUFFER_KEEP);

    // A reply that starts after the flood is still taken whole.
    fields.feed("SMH-97;");
    // The junk still in the buffer and the new reply form one piece up to the `;`, so only the end
    // of the stored text is predictable.
    EXPECT_TRUE(fields.smh.endsWith(u"SMH-97;"));
    EXPECT_EQ(ReplyCleaner().clean(fields.smh), "-97");
    EXPECT_TRUE(fields.buffer.isEmpty());
    fields.feed("FA7074000;");
    EXPECT_EQ(fields.freqHz, 7074000);
}

TEST(ParseNetworkBuffer, BoundKeepsTheStartOfAPendingReply)
{
    ReplyFields fields;
    fields.feed(QString(RECEIVE_BUFFER_LIMIT, u'x')); // at the limit: nothing is dropped
    EXPECT_EQ(fields.buffer.size(), RECEIVE_BUFFER_LIMIT);

    fields.feed(QStringLiteral("SMH-8")); // over it: the junk goes, the reply's start stays
    EXPECT_LE(fields.buffer.size(), RECEIVE_BUFFER_KEEP);
    EXPECT_TRUE(fields.buffer.endsWith(u"xSMH-8"));
    fields.feed("3;");
    EXPECT_TRUE(fields.smh.endsWith(u"xSMH-83;"));
    EXPECT_EQ(ReplyCleaner().clean(fields.smh), "-83");
}

TEST(ParseNetworkBuffer, TailAfterTheLastSeparatorIsBoundedToo)
{
    ReplyFields fields;
    // Finished replies have to be taken out before the bound is applied: cutting first would drop
    // `SM9;` from the front. The remaining LIMIT + 10 characters then shrink to KEEP, not merely
    // to LIMIT.
    fields.feed(QStringLiteral("SM9;") + QString(RECEIVE_BUFFER_LIMIT + 10, u'x'));
    EXPECT_EQ(fields.sm, "SM9;");
    EXPECT_EQ(fields.buffer, QString(RECEIVE_BUFFER_KEEP, u'x'));
}

struct SUnitCase
{
    qint32 dbm;
    const char* text;
};

class SUnitTextTest : public testing::TestWithParam<SUnitCase>
{
};

TEST_P(SUnitTextTest, Text)
{
    EXPECT_EQ(SUnitText(GetParam().dbm), QString::fromLatin1(GetParam().text));
}

// Up to S9 at -73 dBm an S-unit is 6 dB, counted from S0 at -127, and halves go to the even unit:
// -118 is 1.5 and gives S2, while -76 is 8.5 and gives S8. Lower values stay at S0. Above -73 the
// excess is shown in dB; for the largest qint32 it is 2147483647 + 73 = 2147483720, which no
// longer fits in a qint32.
const SUnitCase S_UNIT_CASES[] = {
    {-140, "S0 (-140 dBm)"},
    {-130, "S0 (-130 dBm)"},
    {-124, "S0 (-124 dBm)"},
    {-121, "S1 (-121 dBm)"},
    {-118, "S2 (-118 dBm)"},
    {-100, "S4 (-100 dBm)"},
    {-97, "S5 (-97 dBm)"},
    {-82, "S8 (-82 dBm)"},
    {-76, "S8 (-76 dBm)"},
    {-74, "S9 (-74 dBm)"},
    {-73, "S9 (-73 dBm)"},
    {-72, "S9+1 (-72 dBm)"},
    {-53, "S9+20 (-53 dBm)"},
    {0, "S9+73 (0 dBm)"},
    {-200, "S0 (-200 dBm)"},
    {std::numeric_limits<qint32>::min(), "S0 (-2147483648 dBm)"},
    {std::numeric_limits<qint32>::max(), "S9+2147483720 (2147483647 dBm)"},
};

INSTANTIATE_TEST_SUITE_P(Table, SUnitTextTest, testing::ValuesIn(S_UNIT_CASES));

TEST(WireText, ReceivedBytesAboveAsciiBecomeReplacementCharacters)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = WireBytesToText(all);
    ASSERT_EQ(text.size(), 256);
    // Each byte must give exactly one code unit, or the index into the text would no longer be the
    // byte's value.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(text[b].unicode(), b < 128 ? b : 0xFFFD) << "byte " << b;
}

TEST(WireText, SentCharactersAboveAsciiBecomeQuestionMarks)
{
    struct Case
    {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"smh;fa;", "smh;fa;"},
        {QString(), QByteArray()},
        {QStringLiteral("sm\u00e9;"), "sm?;"},
        {QStringLiteral("\u00ff\u0080\u007f"), "??\x7f"},
        {QStringLiteral("a\U0001F600b"), "a?b"}, // one character, though two code units
        {QString(QChar(0xD800)) + u'x', "?x"},   // a lone surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(WireTextToBytes(c.text), c.bytes) << c.text.toStdString();
}

} // namespace
} // namespace ombrel
