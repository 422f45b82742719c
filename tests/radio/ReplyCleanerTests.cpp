#include "Numbers.h"
#include "RadioProtocol.h"
#include "ReplyCleaner.h"

#include <gtest/gtest.h>

#include <optional>

namespace ombrel {
namespace {

struct CleanCase
{
    QString reply;
    QString cleaned;
    std::optional<qint32> reading; // the cleaned text read as a number
};

TEST(ReplyCleaner, StripsRepliesToSignedNumbers)
{
    const CleanCase cases[] = {
        {"SMH-97;", "-97", -97},
        {"SM12;", "12", 12},
        {"SM;", "", std::nullopt},
        {"SM005;", "005", 5}, // leading zeros are fine
        {"SMH+3;", "+3", 3},
        {" SMH-1 0 1 ;\r\n", "-101", -101},
        {QStringLiteral("SMH-9\uFFFD7;"), "-97", -97},         // a stray high byte from the radio
        {QStringLiteral("SM\u0661\u0662;"), "", std::nullopt}, // only ASCII digits count
        {QStringLiteral("SMH\U0001F600-5;"), "-5", -5},
        {"SMH-;", "-", std::nullopt},                  // a sign alone
        {"SMH-9-7;", "-9-7", std::nullopt},            // a sign after a digit
        {"SMH+-9;", "+-9", std::nullopt},              // two signs
        {"SM2147483648;", "2147483648", std::nullopt}, // out of range
        {"SMH-2147483648;", "-2147483648", std::numeric_limits<qint32>::min()},
        {"", "", std::nullopt},
    };
    const ReplyCleaner cleaner;
    for (const CleanCase& c : cases) {
        const QString cleaned = cleaner.clean(c.reply);
        EXPECT_EQ(cleaned, c.cleaned) << c.reply.toStdString();
        EXPECT_EQ(ParseInt32(cleaned), c.reading) << c.reply.toStdString();
    }
}

TEST(ReplyCleaner, ReceivedBytesToReading)
{
    // The whole road of a reading with a byte the radio should never send.
    QString buffer = WireBytesToText(QByteArray("SMH-1\xC3"
                                                "02;"));
    qint64 freq = 0;
    QString smh, sm;
    ParseNetworkBuffer(buffer, freq, smh, sm);
    ASSERT_EQ(smh, QStringLiteral("SMH-1\uFFFD02;"));
    EXPECT_EQ(ParseInt32(ReplyCleaner().clean(smh)), -102);
}

TEST(ReplyCleaner, CopiesCleanIndependently)
{
    const ReplyCleaner original;
    EXPECT_EQ(original.clean(u"SM1;"), "1");
    ReplyCleaner copy(original);
    ReplyCleaner assigned;
    assigned = copy;
    ReplyCleaner moved(std::move(copy));
    EXPECT_EQ(original.clean(u"SMH-42;"), "-42");
    EXPECT_EQ(assigned.clean(u"SM+7;"), "+7");
    EXPECT_EQ(moved.clean(u"SMH-100;"), "-100");
    EXPECT_EQ(original.jitCompiled(), moved.jitCompiled());
}

TEST(ReplyCleaner, LongTextIsCleanedWhole)
{
    QString reply;
    QString digits;
    for (int i = 0; i < 10000; ++i) {
        reply += QStringLiteral("x") + QString::number(i % 10) + QChar(0xE9);
        digits += QString::number(i % 10);
    }
    EXPECT_EQ(ReplyCleaner().clean(reply), digits);
}

} // namespace
} // namespace ombrel
