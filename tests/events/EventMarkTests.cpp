// The texts of event marks: the cleaned note, the events file's name beside
// its capture and one row as it is written.

#include "EventMark.h"

#include <gtest/gtest.h>

using namespace ombrel;

namespace {

// One cleaning case: its name for failure messages, the note as typed and the note expected back.
struct NoteCase
{
    const char* what;
    QString typed;
    QString kept;
};

// Test names already say which case; keep gtest from dumping its bytes.
void PrintTo(const NoteCase& c, std::ostream* os)
{
    *os << c.what;
}

class CleanEventNoteTest : public ::testing::TestWithParam<NoteCase>
{
};

// Fifty characters too long, so the cut has to show.
const QString LONG_A(EVENT_NOTE_MAX_LENGTH + 50, u'a');
// A character outside the basic plane (two UTF-16 units) across the cut.
const QString EMOJI_AT_CUT =
    QString(EVENT_NOTE_MAX_LENGTH - 1, u'b') + QStringLiteral("\U0001F4E1x");

// Both long texts must stay defined above this table, since the constants of a file are set up in
// order. Each control character becomes a blank of its own, so "\r\n" leaves two, and blanks
// inside a note are not merged; only those at the ends go. For the cut, take a limit of 10: nine
// letters fill units 0 to 8 and the pair takes 9 and 10, so cutting at 10 would leave half a
// character, and the note ends after 9 instead.
const NoteCase NOTE_CASES[] = {
    {"plain", QStringLiteral("inverter off"), QStringLiteral("inverter off")},
    {"line breaks become blanks", QStringLiteral("fan\r\non\nnow\rok"),
     QStringLiteral("fan  on now ok")},
    {"tab, NUL, DEL and C1 controls",
     QStringLiteral("a\tb") + QChar(0) + u'c' + QChar(0x7F) + u'd' + QChar(0x85) + u'e',
     QStringLiteral("a b c d e")},
    {"Unicode line and paragraph separators", QStringLiteral("a\u2028b\u2029c"),
     QStringLiteral("a b c")},
    {"blanks at the ends", QStringLiteral("  \n lamp on \t "), QStringLiteral("lamp on")},
    {"only blanks", QStringLiteral(" \r\n "), QString()},
    {"long", LONG_A, LONG_A.left(EVENT_NOTE_MAX_LENGTH)},
    {"two-unit character not split", EMOJI_AT_CUT, EMOJI_AT_CUT.left(EVENT_NOTE_MAX_LENGTH - 1)},
    {"unicode kept", QStringLiteral("Störung \u05E9\u05DC\u05D5\u05DD \U0001F4E1"),
     QStringLiteral("Störung \u05E9\u05DC\u05D5\u05DD \U0001F4E1")},
};

} // namespace

TEST_P(CleanEventNoteTest, KeepsOneBoundedLine)
{
    const NoteCase& c = GetParam();
    EXPECT_EQ(CleanEventNote(c.typed), c.kept) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Notes, CleanEventNoteTest, ::testing::ValuesIn(NOTE_CASES));

TEST(EventsFileName, IsTheCaptureNameWithoutItsCsvEnding)
{
    // One .csv ending is removed, in either case, and .events.csv is added. Another ending stays,
    // so log.txt keeps its .txt, and a.csv.csv loses only the last of its two.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("X.csv"), QStringLiteral("X.events.csv")},
        {QStringLiteral("/a/b/20250131-123456Z-14Mhz.csv"),
         QStringLiteral("/a/b/20250131-123456Z-14Mhz.events.csv")},
        {QStringLiteral("Y.CSV"), QStringLiteral("Y.events.csv")},
        {QStringLiteral("log.txt"), QStringLiteral("log.txt.events.csv")},
        {QStringLiteral("a.csv.csv"), QStringLiteral("a.csv.events.csv")},
    };
    for (const auto& [capture, events] : cases) {
        EXPECT_EQ(EventsFileNameFor(capture), events);
        // The byte version must agree with the text version wherever the name is valid UTF-8.
        EXPECT_EQ(EventsFileNativePathFor(capture.toUtf8()), events.toUtf8());
    }
    // A name that is no valid text keeps its bytes.
    EXPECT_EQ(EventsFileNativePathFor(QByteArray("/t/\xFF\xFE.csv")),
              QByteArray("/t/\xFF\xFE.events.csv"));
}

TEST(EventRowText, WritesTheCaptureDateAndTimeAndQuotesTheNoteAsCsvAsks)
{
    const Timestamp utc = EncodeDateTime(2025, 1, 31, 12, 34, 56);
    // A comma or a quote puts the note in quotes, with inner quotes doubled. An empty note keeps
    // its comma, so the row still has three fields. A line break becomes a blank, which keeps one
    // mark on one line.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("inverter off"), QStringLiteral("2025-01-31,12:34:56,inverter off")},
        {QString(), QStringLiteral("2025-01-31,12:34:56,")},
        {QStringLiteral("fan, then lamp"),
         QStringLiteral("2025-01-31,12:34:56,\"fan, then lamp\"")},
        {QStringLiteral("the \"big\" one"),
         QStringLiteral("2025-01-31,12:34:56,\"the \"\"big\"\" one\"")},
        {QStringLiteral("two\nlines"), QStringLiteral("2025-01-31,12:34:56,two lines")},
    };
    for (const auto& [note, row] : cases)
        EXPECT_EQ(EventRowText({utc, note}), row);
}

TEST(EventMarkText, SaysTheTimeInUtcAndTheNote)
{
    // One-digit hour, minute and second show the padding: 7:5:9 becomes 07:05:09.
    const Timestamp utc = EncodeDateTime(2025, 1, 31, 7, 5, 9);
    EXPECT_EQ(EventMarkText({utc, QStringLiteral("lamp")}, false),
              QStringLiteral("07:05:09 UTC lamp"));
    // The flag puts the date in front.
    EXPECT_EQ(EventMarkText({utc, QStringLiteral("lamp")}, true),
              QStringLiteral("2025-01-31 07:05:09 UTC lamp"));
    // With no note the text ends at UTC, without a trailing blank.
    EXPECT_EQ(EventMarkText({utc, QString()}, false), QStringLiteral("07:05:09 UTC"));
}
