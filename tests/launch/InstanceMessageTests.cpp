// The message between two starts: what goes in comes out byte for byte,
// however it is cut on the way, and what is not one whole bounded message
// is refused as soon as that shows.

#include "InstanceMessage.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <string>

namespace {

using ombrel::InstanceMessageReader;
using Status = InstanceMessageReader::Status;

// Big-endian, so U32(5) is the bytes 0, 0, 0, 5. Built here without the encoder, so that the
// refused messages below are held to fixed bytes.
QByteArray U32(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// A frame of the given body, its length field as given.
QByteArray Frame(const QByteArray& body, quint32 length)
{
    // The header is eight bytes, the magic and the length. The length is a parameter of its own so
    // that a case can promise more than the body holds.
    return "OMBR" + U32(length) + body;
}
QByteArray Frame(const QByteArray& body)
{
    return Frame(body, static_cast<quint32>(body.size()));
}

TEST(InstanceMessage, NamesComeBackExactlyInPiecesOfAnySize)
{
    // Bytes that are no UTF-8, a space, control bytes, and a name long enough that even pieces of
    // 4096 cut the message into at least 18.
    const QList<QByteArray> names = {QByteArray("/home/op/bad\xff\xfename.csv"),
                                     QByteArray("/tmp/with space.csv"), QByteArray(70000, 'n'),
                                     QByteArray("\x01\x7f\x80")};
    const std::optional<QByteArray> message = ombrel::EncodeInstanceMessage(names);
    ASSERT_TRUE(message);
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(4096), message->size()}) {
        InstanceMessageReader reader;
        Status status = Status::NeedMore;
        for (qsizetype at = 0; at < message->size(); at += piece) {
            // Checked before each piece is fed, so a reader that reports Complete before the last
            // piece fails here.
            EXPECT_EQ(status, Status::NeedMore) << "piece " << piece << " at " << at;
            // The last piece may be shorter than the rest, and sliced() must not reach past the
            // end.
            status = reader.feed(
                QByteArrayView(*message).sliced(at, std::min(piece, message->size() - at)));
        }
        ASSERT_EQ(status, Status::Complete) << "piece " << piece;
        EXPECT_EQ(reader.names(), names);
    }
}

TEST(InstanceMessage, AStartWithoutFilesIsAMessageToo)
{
    const std::optional<QByteArray> message = ombrel::EncodeInstanceMessage({});
    ASSERT_TRUE(message);
    InstanceMessageReader reader;
    EXPECT_EQ(reader.feed(*message), Status::Complete);
    EXPECT_TRUE(reader.names().isEmpty());
}

TEST(InstanceMessage, WhatCannotBeCarriedIsNotEncoded)
{
    // One name over the limit.
    EXPECT_FALSE(ombrel::EncodeInstanceMessage(
        QList<QByteArray>(ombrel::INSTANCE_NAMES_MAX + 1, QByteArray("a"))));
    // The name alone fills the body, which leaves no room for the four bytes of the count and the
    // four of the name's length.
    EXPECT_FALSE(ombrel::EncodeInstanceMessage({QByteArray(ombrel::INSTANCE_BODY_MAX, 'a')}));
    // The size is given because the constructor would otherwise stop at the NUL and pass on a
    // plain "a".
    EXPECT_FALSE(ombrel::EncodeInstanceMessage({QByteArray("a\0b", 3)}));
    EXPECT_FALSE(ombrel::EncodeInstanceMessage({QByteArray()}));
    // The largest that fits does.
    EXPECT_TRUE(ombrel::EncodeInstanceMessage({QByteArray(ombrel::INSTANCE_BODY_MAX - 8, 'a')}));
}

struct BadCase
{
    const char* name;
    QByteArray bytes;
    // Refused before the bytes were all fed: the reader does not wait for
    // what a header promised.
    bool refusedEarly;
};

class BadMessageTest : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(BadMessageTest, IsRefused)
{
    const BadCase& c = GetParam();
    InstanceMessageReader reader;
    qsizetype fed = 0;
    Status status = Status::NeedMore;
    // One byte at a time, so that fed tells how many bytes the refusal took. The loop goes on
    // after Complete: in BytesAfterTheFrame the frame is whole at byte 21, and the "z" after it
    // must turn Complete into Bad.
    while (fed < c.bytes.size() && status != Status::Bad)
        status = reader.feed(QByteArrayView(c.bytes).sliced(fed++, 1));
    EXPECT_EQ(status, Status::Bad);
    if (c.refusedEarly) {
        EXPECT_LT(fed, c.bytes.size());
    }
    // Once refused, nothing makes it whole again.
    EXPECT_EQ(reader.feed(Frame(U32(0))), Status::Bad);
}

// A sound body of 13 bytes: count, length, name. It must stay above BAD_CASES, since objects at
// this level are built in the order they are written and the table copies it.
const QByteArray ONE_NAME = U32(1) + U32(5) + "a.csv";

// Rows marked true already fail in the header; the others need their last byte fed or may fail
// sooner, which is not checked. The length 0xffffffff is there because adding it to a 32-bit
// offset would wrap round and look small.
const BadCase BAD_CASES[] = {
    {"AnotherProtocol", "GET / HTTP/1.0\r\n\r\n", true},
    {"WrongMagicAtOnce", QByteArray("OMBX") + U32(4) + U32(0), true},
    {"BodyOverTheBound", Frame({}, 16 * 1024 * 1024) + QByteArray(64, 'x'), true},
    {"BodyTooShortForACount", Frame("ab"), false},
    {"MoreNamesThanBody", Frame(U32(2) + U32(5) + "a.csv"), false},
    {"NameLongerThanBody", Frame(U32(1) + U32(0xffffffffu) + "a.csv"), false},
    {"TooManyNames", Frame(U32(ombrel::INSTANCE_NAMES_MAX + 1)), false},
    {"BytesLeftInTheBody", Frame(ONE_NAME + "z"), false},
    {"BytesAfterTheFrame", Frame(ONE_NAME) + "z", false},
    {"EmptyName", Frame(U32(1) + U32(0)), false},
    {"NulInAName", Frame(U32(1) + U32(3) + QByteArray("a\0b", 3)), false},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadMessageTest, ::testing::ValuesIn(BAD_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
