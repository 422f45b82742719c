// The events file on the disk: marks written and read back, the bytes the
// writer leaves, and what the reader makes of files it did not write.

#include "EventsFile.h"

#include "FifoWriter.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

using namespace ombrel;

namespace {

class EventsFileTest : public ::testing::Test
{
protected:
    // Paths are handed over as encoded bytes, as WriteEventMark and ReadEventsFile take them.
    // Every name lies inside the test's own temporary folder.
    QByteArray path(const char* name = "X.events.csv") const
    {
        return QFile::encodeName(dir.filePath(QString::fromLatin1(name)));
    }
    QByteArray bytes(const QByteArray& at) const
    {
        QFile file(QFile::decodeName(at));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<none>");
    }
    // Replaces whatever the file held, since WriteOnly truncates. A failed ASSERT here leaves only
    // this helper: the test is marked as failed but runs on.
    void put(const QByteArray& at, const QByteArray& content) const
    {
        QFile file(QFile::decodeName(at));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }
    // Writes to the default path and expects success. Tests that expect a refusal call
    // WriteEventMark themselves.
    void write(const EventMark& mark, EventsFileStart start = EventsFileStart::Continue)
    {
        QString error;
        ASSERT_TRUE(WriteEventMark(path(), mark, start, error)) << error.toStdString();
    }

    QTemporaryDir dir;
};

// The literal is split after \xBF because a hex escape takes in all the hex digits that follow,
// and the "Da" of "Date" would be read as two more.
const QByteArray FILE_START = QByteArrayLiteral("\xEF\xBB\xBF"
                                                "Date (UTC),Time (UTC),Note\r\n");

// All marks fall on 31 January 2025, which is why the expected rows below start with 2025-01-31.
Timestamp At(int hour, int minute, int second)
{
    return EncodeDateTime(2025, 1, 31, hour, minute, second);
}

} // namespace

TEST_F(EventsFileTest, HostileNotesComeBackAsTheyWereKept)
{
    const QString notes[] = {
        QStringLiteral("inverter off"),
        QStringLiteral("fan, lamp, and \"the\" charger,"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("\",\""),
        QStringLiteral("Störung bei 14,074 MHz \u05E9\u05DC\u05D5\u05DD \U0001F4E1"),
        QStringLiteral("two\r\nlines\rand\nmore"),
        QString(),
        QString(EVENT_NOTE_MAX_LENGTH * 3, u','),
        QStringLiteral("=1+2"),
    };
    // What the reader must give back, in the order written. The seconds count up from 12:00:00 to
    // 12:00:08, one for each of the nine notes, so file order and time order agree.
    EventMarks written;
    int second = 0;
    for (const QString& note : notes) {
        const EventMark mark{At(12, 0, second++), note};
        write(mark);
        // The expected note is the cleaned one. Line breaks and the note of three times the
        // maximum length are compared as CleanEventNote leaves them, not as typed.
        written.push_back({mark.utc, CleanEventNote(note)});
    }
    const EventsReadResult read = ReadEventsFile(path());
    EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_EQ(read.marks, written);
}

TEST_F(EventsFileTest, WritesTheByteOrderMarkTheHeaderAndOneCrLfRowPerMark)
{
    write({At(12, 34, 56), QStringLiteral("a, b")});
    write({At(12, 35, 0), QStringLiteral("c")});
    // Two separate writes leave one header. Only the note with a comma is quoted.
    EXPECT_EQ(bytes(path()), FILE_START + "2025-01-31,12:34:56,\"a, b\"\r\n"
                                          "2025-01-31,12:35:00,c\r\n");
}

TEST_F(EventsFileTest, ReplaceStartsAnewAndContinueMendsAMissingLineEnd)
{
    // The last row has no line end. Appending straight after it would join the old and the new row
    // into one line, so the writer has to put the CR LF in first.
    put(path(), FILE_START + "2020-01-01,00:00:00,old");
    write({At(1, 0, 0), QStringLiteral("next")});
    EXPECT_EQ(bytes(path()),
              FILE_START + "2020-01-01,00:00:00,old\r\n2025-01-31,01:00:00,next\r\n");
    // Replace drops both earlier rows but still leaves the byte-order mark and the header in front
    // of the new one.
    write({At(2, 0, 0), QStringLiteral("fresh")}, EventsFileStart::Replace);
    EXPECT_EQ(bytes(path()), FILE_START + "2025-01-31,02:00:00,fresh\r\n");
    // An empty file left behind gets its header too.
    put(path(), QByteArray());
    write({At(3, 0, 0), QStringLiteral("again")});
    EXPECT_EQ(bytes(path()), FILE_START + "2025-01-31,03:00:00,again\r\n");
}

TEST_F(EventsFileTest, AFailedWriteLeavesNoPartOfTheRow)
{
    write({At(1, 0, 0), QStringLiteral("kept")});
    const QByteArray before = bytes(path());
    QString error;
    {
        // The row needs 44 bytes: 20 for date, time and commas, 22 for the note and 2 for the line
        // end. Only 10 more fit, so the write can fail with part of the row already in the file,
        // and that part must be gone afterwards.
        test::FileSizeLimit limit(static_cast<rlim_t>(before.size() + 10));
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(WriteEventMark(path(), {At(2, 0, 0), QStringLiteral("a note too long to fit")},
                                    EventsFileStart::Continue, error));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(bytes(path()), before);
    // A new file that could not take its first row is not left behind.
    {
        // Five bytes do not even hold the byte-order mark and the header, which take 31.
        test::FileSizeLimit limit(5);
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(WriteEventMark(path("new.events.csv"), {At(2, 0, 0), QStringLiteral("x")},
                                    EventsFileStart::Continue, error));
    }
    EXPECT_FALSE(QFile::exists(QFile::decodeName(path("new.events.csv"))));
}

// Each of the three kinds is tried with both start modes, and each refusal must also come with an
// error text.
TEST_F(EventsFileTest, TheWriterRefusesLinksPipesAndFolders)
{
    put(path("target.csv"), "keep");
    ASSERT_TRUE(
        QFile::link(QFile::decodeName(path("target.csv")), QFile::decodeName(path("link"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    test::FifoWriter fifo(QFile::decodeName(path("pipe")), "x");
    for (const char* name : {"link", "pipe", "folder"}) {
        for (const EventsFileStart start : {EventsFileStart::Continue, EventsFileStart::Replace}) {
            QString error;
            EXPECT_FALSE(
                WriteEventMark(path(name), {At(1, 0, 0), QStringLiteral("n")}, start, error))
                << name;
            EXPECT_FALSE(error.isEmpty()) << name;
        }
    }
    // Had the writer followed the link, this file would have been changed or emptied.
    EXPECT_EQ(bytes(path("target.csv")), "keep");
}

TEST_F(EventsFileTest, ANewCaptureEmptiesOnlyAnEventsFileItStartedThatHasNoOtherName)
{
    // Each file stands where the first mark of a new capture goes; only the
    // last is a left-over of this program's with a single name.
    const QByteArray mine = FILE_START + "2020-01-01,00:00:00,old\r\n";
    // No header at all, so nothing marks it as an events file.
    put(path("user.csv"), "my own notes\r\n");
    // The header text alone is not enough: this file lacks the byte-order mark that the writer
    // puts first.
    put(path("header-only-text.csv"), "Date (UTC),Time (UTC),Note\r\n2020-01-01,00:00:00,x\r\n");
    put(path("shared.csv"), mine);
    // The content is just what the writer leaves, so the second name is the only reason to refuse
    // it. Emptying it under one name would empty it under the other.
    ASSERT_TRUE(::link(path("shared.csv").constData(), path("hardlink.csv").constData()) == 0);
    for (const char* name : {"user.csv", "header-only-text.csv", "hardlink.csv"}) {
        const QByteArray before = bytes(path(name));
        QString error;
        EXPECT_FALSE(WriteEventMark(path(name), {At(1, 0, 0), QStringLiteral("n")},
                                    EventsFileStart::Replace, error))
            << name;
        EXPECT_FALSE(error.isEmpty()) << name;
        EXPECT_EQ(bytes(path(name)), before) << name;
    }
    EXPECT_EQ(bytes(path("shared.csv")), mine);
    // The same bytes as shared.csv but with a single name, so this one may be emptied and started
    // anew.
    put(path("left-over.csv"), mine);
    QString error;
    EXPECT_TRUE(WriteEventMark(path("left-over.csv"), {At(1, 0, 0), QStringLiteral("n")},
                               EventsFileStart::Replace, error))
        << error.toStdString();
    EXPECT_EQ(bytes(path("left-over.csv")), FILE_START + "2025-01-31,01:00:00,n\r\n");
}

namespace {

struct MalformedCase
{
    const char* what;
    QByteArray bytes;
    // The notes of the marks that stand; every one of them at 12:00:0n for
    // its place n in this list.
    std::vector<QString> notes;
};

// Test names already say which case; keep gtest from dumping its bytes.
void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.what;
}

// Has to stand above MALFORMED: objects in one source file are initialised in the order of their
// definition, and the table copies these bytes while it is built.
const QByteArray GOOD0 = "2025-01-31,12:00:00,zero\r\n";

// Most bad rows carry a valid good row before them, to show that parsing goes on or keeps what it
// had. Byte strings with a NUL inside give their length (7 and 25), as the conversion from a plain
// literal would stop at the NUL. In the notes a NUL comes back as a space and a byte that is not
// UTF-8 as U+FFFD.
const MalformedCase MALFORMED[] = {
    {"empty file", "", {}},
    {"header only", FILE_START, {}},
    {"without byte-order mark, LF ends, last line unended",
     "Date (UTC),Time (UTC),Note\n2025-01-31,12:00:00,zero\n2025-01-31,12:00:01,one",
     {QStringLiteral("zero"), QStringLiteral("one")}},
    {"CR line ends",
     "2025-01-31,12:00:00,zero\r2025-01-31,12:00:01,one\r",
     {QStringLiteral("zero"), QStringLiteral("one")}},
    {"bad dates and times skipped",
     GOOD0 + "2025-02-30,12:00:00,no such day\r\n2025-01-31,24:00:00,no such hour\r\n"
             "31.01.2025,12:00:00,other format\r\n2025-1-31,12:00:00,short\r\n"
             "2025-01-31,12:00,no seconds\r\n2025-01-31 12:00:00,no comma\r\n"
             "+025-01-31,12:00:00,sign\r\n\r\n,,\r\n",
     {QStringLiteral("zero")}},
    {"date and time alone is a mark without a note",
     GOOD0 + "2025-01-31,12:00:01\r\n",
     {QStringLiteral("zero"), QString()}},
    {"unclosed quote and text after the closing quote skipped",
     GOOD0 + "2025-01-31,12:00:01,\"open\r\n2025-01-31,12:00:01,\"a\"b\r\n"
             "2025-01-31,12:00:01,\"ok\"  \r\n",
     {QStringLiteral("zero"), QStringLiteral("ok")}},
    {"unquoted commas stay in the note",
     "2025-01-31,12:00:00,a,b,c\r\n",
     {QStringLiteral("a,b,c")}},
    {"a line too long is no mark",
     GOOD0 + "2025-01-31,12:00:01," + QByteArray(EVENTS_MAX_LINE_BYTES, 'x') + "\r\n",
     {QStringLiteral("zero")}},
    {"binary bytes and NULs",
     QByteArray("\x00\xFF\xFE\x01,\x80\n", 7) + GOOD0 +
         QByteArray("2025-01-31,12:00:01,a\x00z\xFF\n", 25),
     {QStringLiteral("zero"), QStringLiteral("a z\uFFFD")}},
    {"out of order comes in time order",
     "2025-01-31,12:00:01,one\n2025-01-31,12:00:00,zero\n",
     {QStringLiteral("zero"), QStringLiteral("one")}},
};

class MalformedEventsTest : public ::testing::TestWithParam<MalformedCase>
{
};

} // namespace

TEST_P(MalformedEventsTest, SkipsEveryLineThatIsNoMark)
{
    const MalformedCase& c = GetParam();
    // The size is passed along with the pointer, so a NUL byte does not end the input early.
    const EventMarks marks = ParseEventsBytes({c.bytes.constData(), std::size_t(c.bytes.size())});
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(marks.size(), c.notes.size()) << c.what;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].note, c.notes[i]) << c.what;
        // The place in the list is the second: mark 0 is at 12:00:00, mark 1 at 12:00:01. This
        // also proves the time order in the case whose rows are swapped.
        EXPECT_DOUBLE_EQ(marks[i].utc, At(12, 0, static_cast<int>(i))) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedEventsTest, ::testing::ValuesIn(MALFORMED));

TEST_F(EventsFileTest, AMissingFileIsNoErrorAndOtherKindsAreRefusedUnread)
{
    const EventsReadResult missing = ReadEventsFile(path("none.events.csv"));
    EXPECT_TRUE(missing.marks.empty());
    EXPECT_TRUE(missing.error.isEmpty());

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // The pipe is given a valid row, so a reader that took data from it would show a mark.
    test::FifoWriter fifo(QFile::decodeName(path("pipe")), GOOD0);
    // /dev/zero never ends; reading it to its end would not return.
    for (const QByteArray& other : {path("folder"), path("pipe"), QByteArray("/dev/zero")}) {
        const EventsReadResult read = ReadEventsFile(other);
        EXPECT_TRUE(read.marks.empty()) << other.constData();
        EXPECT_FALSE(read.error.isEmpty()) << other.constData();
    }
}

TEST_F(EventsFileTest, AHugeFileIsReadOnlyUpToItsBound)
{
    // Marks first, then far more than the bound of text that is none,
    // then a mark past the bound.
    QByteArray content = FILE_START + GOOD0;
    const QByteArray filler = QByteArray(100, 'y') + "\r\n";
    // Stops at least 51 bytes past the bound, half of a 102-byte filler line. The bound thus falls
    // within the filler, and the last mark starts wholly behind it.
    while (static_cast<std::size_t>(content.size()) < EVENTS_MAX_FILE_BYTES + filler.size() / 2)
        content += filler;
    content += "2025-01-31,12:00:01,beyond\r\n";
    put(path(), content);
    const EventsReadResult read = ReadEventsFile(path());
    ASSERT_EQ(read.marks.size(), 1u);
    EXPECT_EQ(read.marks[0].note, QStringLiteral("zero"));
}

TEST_F(EventsFileTest, NoMoreThanTheBoundOfMarksIsKept)
{
    QByteArray content;
    // Ten rows too many. They are all alike, so the count also shows that equal marks are not
    // merged.
    for (std::size_t i = 0; i < EVENTS_MAX_MARKS + 10; ++i)
        content += "2025-01-31,12:00:00,m\n";
    EXPECT_EQ(ParseEventsBytes({content.constData(), std::size_t(content.size())}).size(),
              EVENTS_MAX_MARKS);
}
