// The settings store over a real file in the test-mode config folder: the
// text it writes, what it reads back, the errors it raises, and what it does
// with files a person edited or broke.

#include "Registry.h"
#include "RegistryTestSupport.h"

#include "FileSizeLimit.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace ombrel;
using namespace ombrel::test;

namespace {

TEST(Registry, KeyIsAFileUnderTheConfigFolderAndOnlySoftwareKeysAreHeld)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    ASSERT_TRUE(config.contains(QStringLiteral(".qttest"))) << config.toStdString();
    EXPECT_EQ(StorePath(), config + QStringLiteral("/Velmor/TarnwickLogger.reg"));
    EXPECT_EQ(TRegistry::KeyFilePath(QStringLiteral("Software\\Velmor\\TarnwickLogger")),
              StorePath());
    for (const char* key : {"\\Software\\..\\x", "\\Software\\a/b\\c", "\\System\\Velmor\\x",
                            "\\Software\\Velmor", "\\Software\\Velmor\\x\\y", "\\Software\\\\x"})
        EXPECT_TRUE(TRegistry::KeyFilePath(QString::fromUtf8(key)).isEmpty()) << key;
}

TEST(Registry, FirstSaveWritesTheRegistryEditorTextAndReadsItBack)
{
    {
        TRegistry reg;
        EXPECT_FALSE(reg.OpenKeyReadOnly(kKey)); // nothing stored yet
        EXPECT_FALSE(reg.OpenKey(kKey, false));
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteString(QStringLiteral("HostAddress"), QStringLiteral("a\\b\"c"));
        reg.WriteString(QStringLiteral("Empty"), QString());
        reg.WriteString(QStringLiteral("Tw\"o"), QStringLiteral("line1\nline2 \u00e9"));
        reg.WriteExpandString(QStringLiteral("Path"), QStringLiteral("%HOME%\\x"));
        reg.WriteInteger(QStringLiteral("SampleInterval"), 15);
        reg.WriteInteger(QStringLiteral("FormLeft"), -3000);
        reg.WriteBool(QStringLiteral("GraphDark"), true);
        reg.WriteBool(QStringLiteral("GraphAverageLine"), false);
        reg.CloseKey();
    }
    EXPECT_EQ(StoreBytes().toStdString(),
              StoreText("\"HostAddress\"=\"a\\\\b\\\"c\"\n"
                        "\"Empty\"=\"\"\n"
                        "\"Tw\\\"o\"=hex(1):6c,00,69,00,6e,00,65,00,31,00,0a,00,6c,00,69,00,6e,00,"
                        "65,00,32,00,20,00,e9,00,00,00\n"
                        "\"Path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,5c,00,78,00,00,00\n"
                        "\"SampleInterval\"=dword:0000000f\n"
                        "\"FormLeft\"=dword:fffff448\n"
                        "\"GraphDark\"=dword:00000001\n"
                        "\"GraphAverageLine\"=dword:00000000\n")
                  .toStdString());

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_EQ(reg.ReadString(QStringLiteral("HostAddress")), QStringLiteral("a\\b\"c"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Empty")), QString());
    EXPECT_EQ(reg.ReadString(QStringLiteral("tw\"O")), QStringLiteral("line1\nline2 \u00e9"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Path")), QStringLiteral("%HOME%\\x"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("SampleInterval")), 15);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormLeft")), -3000);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("GraphDark")));
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("GraphAverageLine")));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("sampleinterval"))); // names ignore case
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("FormTop")));
}

TEST(Registry, ReadsWhatAPersonTypesAndRaisesTheRegistryTextsForWrongTypes)
{
    ASSERT_TRUE(WriteStore(StoreText("\"Str\"=\"192.168.1.20\"\n"
                                     "\"Num\"=dword:FFFFFFFF\n"
                                     "\"Short\"=dword:2\n"
                                     "\"Bin\"=hex:01,02\n"
                                     "\"Wrapped\"=hex(2):41,00,\\\n"
                                     "  42,00,00,00\n")));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Num")), -1);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("Short"))); // any non-zero number
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Short")), 2);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Wrapped")), QStringLiteral("AB"));

    struct Case
    {
        const char* name;
        int read; // 0 string, 1 integer, 2 boolean
        const char* error;
    } cases[] = {
        {"Str", 1, "Invalid data type for 'Str'"},
        {"Str", 2, "Invalid data type for 'Str'"},
        {"Num", 0, "Invalid data type for 'Num'"},
        {"Bin", 0, "Invalid data type for 'Bin'"},
        {"Bin", 1, "Invalid data type for 'Bin'"},
        {"Missing", 1, "Failed to get data for 'Missing'"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        try {
            if (c.read == 0)
                reg.ReadString(name);
            else if (c.read == 1)
                reg.ReadInteger(name);
            else
                reg.ReadBool(name);
            ADD_FAILURE() << c.name << " read " << c.read << " raised nothing";
        } catch (const ERegistryException& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

TEST(Registry, HandEditedFileKeepsEveryLineItDoesNotOwn)
{
    // CR LF line ends, a comment, sections before and after, a value kind
    // the store does not know and a wrapped value: all kept as they are.
    const QByteArray before = "Windows Registry Editor Version 5.00\r\n"
                              "\r\n"
                              "; my radio at home\r\n"
                              "[HKEY_CURRENT_USER\\Software\\Velmor\\Other]\r\n"
                              "\"HostAddress\"=\"1.1.1.1\"\r\n"
                              "\r\n"
                              "[HKEY_CURRENT_USER\\Software\\Velmor\\TarnwickLogger]\r\n"
                              "\"HostAddress\"=\"10.0.0.5\"\r\n"
                              ";\"PortAddress\"=\"9300\"\r\n"
                              "\"Blob\"=hex(7):41,00,00,00,\\\r\n"
                              "  00,00\r\n"
                              "\"PortAddress\"   =   \"9200\"\r\n"
                              "\r\n"
                              "[HKEY_CURRENT_USER\\Software\\Velmor\\TarnwickLogger\\Sub]\r\n"
                              "\"X\"=dword:00000001\r\n";
    ASSERT_TRUE(WriteStore(before));
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteString(QStringLiteral("HostAddress"), QStringLiteral("192.168.1.20"));
        reg.WriteString(QStringLiteral("PortAddress"), QStringLiteral("9200")); // unchanged
        reg.WriteInteger(QStringLiteral("SampleInterval"), 60);
        reg.CloseKey();
    }
    QByteArray after = before;
    after.replace("\"HostAddress\"=\"10.0.0.5\"", "\"HostAddress\"=\"192.168.1.20\"");
    after.replace("\"PortAddress\"   =   \"9200\"\r\n",
                  "\"PortAddress\"   =   \"9200\"\r\n\"SampleInterval\"=dword:0000003c\r\n");
    EXPECT_EQ(StoreBytes().toStdString(), after.toStdString());

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_EQ(reg.ReadString(QStringLiteral("HostAddress")), QStringLiteral("192.168.1.20"));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("Blob")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("X"))); // another key's value
}

TEST(Registry, AFileThatDoesNotParseIsNoKeyAndIsKeptAsBadWhenReplaced)
{
    // No settings text at all: no header line first, or bytes that are not
    // text in their encoding. (A value line that does not parse costs only
    // that value; see RegistryLineTests.)
    const QByteArray broken[] = {
        "", // emptied
        "just some text\n",
        "\n[HKEY_CURRENT_USER\\Software\\Velmor\\TarnwickLogger]\n\"A\"=\"b\"\n", // no header
        StoreText("\"Host\"=\"caf\xe9\"\n"), // Latin-1, not UTF-8
        QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)
                .encode(QString::fromLatin1(StoreText("\"A\"=\"b\"\n"))) +
            'A', // UTF-16 cut inside a letter
        QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
    };
    for (const QByteArray& bytes : broken) {
        SCOPED_TRACE(bytes.toStdString());
        QFile::remove(StorePath() + QStringLiteral(".bad"));
        ASSERT_TRUE(WriteStore(bytes));
        TRegistry reg;
        EXPECT_FALSE(reg.OpenKeyReadOnly(kKey));
        EXPECT_FALSE(reg.OpenKey(kKey, false));
        // Opening without a write leaves the file alone.
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.CloseKey();
        EXPECT_EQ(StoreBytes(), bytes);

        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteInteger(QStringLiteral("SampleInterval"), 30);
        reg.CloseKey();
        EXPECT_EQ(StoreBytes(), StoreText("\"SampleInterval\"=dword:0000001e\n"));
        EXPECT_EQ(StoreBytes(StorePath() + QStringLiteral(".bad")), bytes);
    }
}

// A line that ends in a backslash goes on over the next line only when it
// is a hex value, and a blank line or the end of the file ends it: a value
// written after such a line must read back, and so must a text that ends in
// a backslash.
TEST(Registry, ValueWrittenAfterALineEndingInABackslashReadsBack)
{
    const struct
    {
        const char* name;
        QByteArray before;
        const char* keptName; // a value of the file that must stay readable
    } cases[] = {
        {"hex value cut off at the end", StoreText("\"Bin\"=hex:01,02,\\\n"), "Bin"},
        {"hex value cut off before a blank line", StoreText("\"Bin\"=hex:01,\\\n\n"), "Bin"},
        {"text ending in a backslash and holding =hex",
         StoreText("\"Folder\"=\"C:\\\\=hex\\\\\"\n"), "Folder"},
        // Found by the settings file fuzzer: the section is new, after a
        // hex value of another key ending in two backslashes.
        {"another key's hex value ending in two backslashes",
         "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\X]\n\"B\"=hex(7):41,\\\\",
         nullptr},
        {"nothing", StoreText(""), nullptr},
    };
    const QString folder = QStringLiteral("/srv/=hex\\");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteStore(c.before));
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(kKey, true));
            reg.WriteString(QStringLiteral("CaptureFolder"), folder);
            reg.WriteInteger(QStringLiteral("SampleInterval"), 5);
            reg.CloseKey();
        }
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(kKey)) << StoreBytes().toStdString();
        EXPECT_EQ(reg.ReadString(QStringLiteral("CaptureFolder")), folder);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("SampleInterval")), 5);
        if (c.keptName) {
            EXPECT_TRUE(reg.ValueExists(QString::fromLatin1(c.keptName)));
        }
        const QByteArray after = StoreBytes();
        for (const QByteArray& line : c.before.split('\n'))
            EXPECT_TRUE(after.contains(line))
                << "a line of the file was lost: " << line.toStdString();
    }
}

TEST(Registry, StrayCarriageReturnsKeepTheFilesLineEndsOverRepeatedWrites)
{
    // The first line end sets the style; a CR anywhere else is text. Found by
    // the settings file fuzzer: CRs at the end of a file with no last line
    // end turned an LF file into a CR LF one on the second write.
    const struct
    {
        const char* name;
        QByteArray before;
        const char* newline;
    } cases[] = {
        {"LF file ending in lone CRs", StoreText("\"Path\"=hex(2):25,0\r\r\r"), "\n"},
        {"LF file with one CR LF line", StoreText("\"HostAddress\"=\"1.2.3.4\"\r\n"), "\n"},
        {"CR LF file ending in a lone CR",
         "Windows Registry Editor Version 5.00\r\n\r\n"
         "[HKEY_CURRENT_USER\\Software\\Velmor\\TarnwickLogger]\r\n\"X\"=\"y\"\r",
         "\r\n"},
    };
    const QByteArray header = QByteArray("Windows Registry Editor Version 5.00");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteStore(c.before));
        QByteArray written[2];
        for (QByteArray& bytes : written) {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(kKey, true));
            reg.WriteInteger(QStringLiteral("SampleInterval"), 7);
            reg.CloseKey();
            bytes = StoreBytes();
        }
        EXPECT_TRUE(written[0].startsWith(header + c.newline + c.newline))
            << written[0].toStdString();
        EXPECT_EQ(written[1].toStdString(), written[0].toStdString());
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("SampleInterval")), 7);
    }
}

TEST(Registry, KeyOfAnotherSectionOnlyDoesNotExistUntilCreated)
{
    ASSERT_TRUE(WriteStore("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\X]\n"
                           "\"A\"=\"b\"\n"));
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKeyReadOnly(kKey));
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteBool(QStringLiteral("EulaAccepted"), true);
    reg.CloseKey();
    EXPECT_EQ(StoreBytes().toStdString(),
              "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\X]\n\"A\"=\"b\"\n\n"
              "[HKEY_CURRENT_USER\\Software\\Velmor\\TarnwickLogger]\n"
              "\"EulaAccepted\"=dword:00000001\n");
}

TEST(Registry, WritesNeedAKeyOpenForWriting)
{
    ASSERT_TRUE(WriteStore(StoreText("\"A\"=\"b\"\n")));
    TRegistry reg;
    EXPECT_THROW(reg.WriteString(QStringLiteral("A"), QStringLiteral("c")), ERegistryException);
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    try {
        reg.WriteInteger(QStringLiteral("A"), 1);
        ADD_FAILURE() << "a read-only key took a write";
    } catch (const ERegistryException& error) {
        EXPECT_STREQ(error.what(), "Failed to set data for 'A'");
    }
    reg.CloseKey();
    EXPECT_EQ(StoreBytes(), StoreText("\"A\"=\"b\"\n"));
}

TEST(Registry, FailedCommitNamesTheFirstValueWrittenAndLeavesTheOldFile)
{
    const QByteArray old = StoreText("\"HostAddress\"=\"10.0.0.5\"\n");
    ASSERT_TRUE(WriteStore(old));
    const QString folder = QFileInfo(StorePath()).absolutePath();
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteString(QStringLiteral("HostAddress"), QString(500, u'x'));
        reg.WriteInteger(QStringLiteral("SampleInterval"), 15);
        const FileSizeLimit full(200); // as a full disk refuses the new file
        ASSERT_TRUE(full.ok());
        try {
            reg.CloseKey();
            ADD_FAILURE() << "the commit did not fail";
        } catch (const ERegistryException& error) {
            EXPECT_STREQ(error.what(), "Failed to set data for 'HostAddress'");
        }
    }
    EXPECT_EQ(StoreBytes(), old);
    // Neither a temporary file nor a half-written one is left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              QStringList({QStringLiteral("TarnwickLogger.reg"),
                           QStringLiteral("TarnwickLogger.reg.lock")}));
}

TEST(Registry, FailedCommitIntoAReadOnlyFolderRaisesAndLeavesTheOldFile)
{
    const QByteArray old = StoreText("\"A\"=\"b\"\n");
    ASSERT_TRUE(WriteStore(old));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteString(QStringLiteral("A"), QStringLiteral("c"));
    // The folder is taken away under the open key: the rename has nowhere
    // to go, whatever rights the test runs with.
    const QString folder = QFileInfo(StorePath()).absolutePath();
    ASSERT_TRUE(QDir(folder).rename(folder, folder + QStringLiteral(".moved")));
    ASSERT_TRUE(QFile(folder).open(QIODevice::WriteOnly)); // a file where the folder was
    EXPECT_THROW(reg.CloseKey(), ERegistryException);
    QFile::remove(folder);
    ASSERT_TRUE(
        QDir(folder + QStringLiteral(".moved")).rename(folder + QStringLiteral(".moved"), folder));
    EXPECT_EQ(StoreBytes(), old);
}

} // namespace
