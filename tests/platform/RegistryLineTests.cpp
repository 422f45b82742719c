// Settings files a person or another program wrote: one value line that
// does not parse among good ones costs that value only and is kept as it
// stands, and the registry editor's own UTF-16 exports read.

#include "Registry.h"
#include "RegistryTestSupport.h"

#include <QFileInfo>
#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace ombrel;
using namespace ombrel::test;

namespace {

const char* const kBadLines[] = {
    "\"SampleInterval\"=dword:xyz",
    "\"SampleInterval\"=dword:123456789", // nine digits
    "\"SampleInterval\"=dword:",
    "\"SampleInterval\"=dword:-0000001",
    "\"SampleInterval\"=\"unterminated",
    "\"SampleInterval\"=hex(2):41,00,4", // an odd number of bytes
    "\"SampleInterval\"=hex(2):zz",
    "\"SampleInterval\"=hex(2):41,00,\\\n  4z,00", // over two lines
    "\"SampleInterval",                            // no name either
    "\"SampleInterval\" dword:0000003c",
};

class BadLineTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(BadLineTest, CostsItsOwnValueOnlyAndIsKeptAsItStands)
{
    const QByteArray bad = GetParam();
    const QByteArray before = StoreText("\"HostAddress\"=\"10.0.0.5\"\n" + bad +
                                        "\n"
                                        "\"PortAddress\"=\"9300\"\n"
                                        "\"EulaAccepted\"=dword:00000001\n");
    ASSERT_TRUE(WriteStore(before));
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
        EXPECT_EQ(reg.ReadString(QStringLiteral("HostAddress")), QStringLiteral("10.0.0.5"));
        EXPECT_EQ(reg.ReadString(QStringLiteral("PortAddress")), QStringLiteral("9300"));
        EXPECT_TRUE(reg.ReadBool(QStringLiteral("EulaAccepted")));
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("SampleInterval")));
    }
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, false));
        reg.WriteString(QStringLiteral("HostAddress"), QStringLiteral("10.0.0.6"));
        reg.WriteInteger(QStringLiteral("SampleInterval"), 30);
        reg.CloseKey();
    }
    const QByteArray after = StoreBytes();
    EXPECT_TRUE(after.contains("\n" + bad + "\n")) << after.toStdString();
    EXPECT_FALSE(QFileInfo::exists(StorePath() + QStringLiteral(".bad")));

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_EQ(reg.ReadString(QStringLiteral("HostAddress")), QStringLiteral("10.0.0.6"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("PortAddress")), QStringLiteral("9300"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("SampleInterval")), 30) << after.toStdString();
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("EulaAccepted")));
}

INSTANTIATE_TEST_SUITE_P(Lines, BadLineTest, ::testing::ValuesIn(kBadLines));

// A value whose hex line is cut off at the end of the file asks for a next
// line; the value written in its place goes after it, and is not taken for
// the rest of the cut-off one.
TEST(RegistryLines, ValueCutOffAtTheEndIsFollowedByItsNewLine)
{
    const QByteArray cut = "\"SampleInterval\"=hex(2):41,00,\\\n";
    ASSERT_TRUE(WriteStore(StoreText("\"HostAddress\"=\"10.0.0.5\"\n" + cut)));
    for (int value : {30, 31}) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, false));
        reg.WriteInteger(QStringLiteral("SampleInterval"), value);
        reg.CloseKey();
    }
    EXPECT_EQ(StoreBytes().toStdString(), StoreText("\"HostAddress\"=\"10.0.0.5\"\n" + cut +
                                                    "\n\"SampleInterval\"=dword:0000001f\n")
                                              .toStdString());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("SampleInterval")), 31);
}

// The registry editor exports UTF-16 with a byte-order mark and CR LF line
// ends; such a file reads, and is written back as UTF-8 with its line ends
// and every line kept.
TEST(RegistryLines, UnicodeExportsOfTheRegistryEditorReadAndAreWrittenBackAsUtf8)
{
    const QString exported =
        QStringLiteral("Windows Registry Editor Version 5.00\r\n"
                       "\r\n"
                       "[HKEY_CURRENT_USER\\Software\\Velmor\\TarnwickLogger]\r\n"
                       "\"HostAddress\"=\"10.0.0.5\"\r\n"
                       "\"Note\"=\"caf\u00e9 \u65e5\u672c\"\r\n"
                       "\"Path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00\r\n"
                       "\"SampleInterval\"=dword:0000003c\r\n"
                       "\r\n");
    for (const QStringConverter::Encoding encoding :
         {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        SCOPED_TRACE(encoding == QStringConverter::Utf16LE ? "UTF-16 LE" : "UTF-16 BE");
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        const QByteArray bytes = encoder.encode(exported);
        ASSERT_TRUE(
            bytes.startsWith(encoding == QStringConverter::Utf16LE ? "\xff\xfe" : "\xfe\xff"));
        ASSERT_TRUE(WriteStore(bytes));
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
            EXPECT_EQ(reg.ReadString(QStringLiteral("HostAddress")), QStringLiteral("10.0.0.5"));
            EXPECT_EQ(reg.ReadString(QStringLiteral("Note")),
                      QStringLiteral("caf\u00e9 \u65e5\u672c"));
            EXPECT_EQ(reg.ReadString(QStringLiteral("Path")), QStringLiteral("%HOME%"));
            EXPECT_EQ(reg.ReadInteger(QStringLiteral("SampleInterval")), 60);
        }
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(kKey, false));
            reg.WriteInteger(QStringLiteral("SampleInterval"), 30);
            reg.CloseKey();
        }
        QString expected = exported;
        expected.replace(QStringLiteral("dword:0000003c"), QStringLiteral("dword:0000001e"));
        EXPECT_EQ(StoreBytes().toStdString(), expected.toUtf8().toStdString());
        EXPECT_FALSE(QFileInfo::exists(StorePath() + QStringLiteral(".bad")));
    }
}

} // namespace
