// The version lookup on blocks built here (found, missing, first translation
// only, damaged lengths), the writer's layout, and the block the build
// carries as the program's resource 1, down to the main window's caption.

#include "AppVersion.h"
#include "Tarnwick_U.h"
#include "VersionBlock.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace ombrel;
using namespace ombrel::versionblock;

namespace {

// Language first, then code page; as eight hex digits the two name the string table, so 0x0409
// with 0x04E4 looks for "040904E4".
constexpr Translation US_LATIN1{0x0409, 0x04E4};
constexpr Translation GERMAN_UNICODE{0x0407, 0x04B0};

// CompanyName stands ahead of FileVersion, so a lookup of FileVersion has to step over a sibling
// first; the zero-length case below relies on that order.
StringTable Table(std::string key, std::string fileVersion)
{
    return {std::move(key),
            {{"CompanyName", "Velmor"}, {"FileVersion", fileVersion}, {"ProductName", "Ombrel"}}};
}

QByteArray Build(const Contents& contents)
{
    const auto block = BuildVersionBlock(contents);
    EXPECT_TRUE(block.has_value());
    if (!block)
        return {};
    return QByteArray(reinterpret_cast<const char*>(block->data()),
                      static_cast<qsizetype>(block->size()));
}

// fileVersion has to be a valid four-part version, since the parsed result is dereferenced at
// once. The same text goes into the string table and, as numbers, into the fixed part.
QByteArray StandardBlock(const std::string& fileVersion = "2.0.0.7")
{
    Contents contents;
    contents.fileVersion = *ParseVersionNumber(fileVersion);
    contents.productVersion = contents.fileVersion;
    contents.stringTables = {Table("040904E4", fileVersion)};
    contents.translations = {US_LATIN1};
    return Build(contents);
}

// Little-endian. The step through quint8 stops a byte such as 0xE4 from being sign-extended where
// char is signed; at + 1 must lie inside the block.
quint16 Word(const QByteArray& block, qsizetype at)
{
    return static_cast<quint16>(static_cast<quint8>(block[at]) |
                                (static_cast<quint8>(block[at + 1]) << 8));
}

// Takes the highest byte first, so the bytes BD 04 EF FE give 0xFEEF04BD.
quint32 DWord(QByteArrayView bytes, qsizetype at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(bytes[at + i]);
    return v;
}

// Changes two bytes in place, low byte first, and leaves the array's size alone, so a length
// stated in the block can be made to disagree with the real one.
void SetWord(QByteArray& block, qsizetype at, quint16 value)
{
    block[at] = static_cast<char>(value & 0xFF);
    block[at + 1] = static_cast<char>(value >> 8);
}

// Where the node with this key starts (its key follows the 6-byte header).
qsizetype NodeAt(const QByteArray& block, QStringView key)
{
    // The two zero bytes of the terminator are part of the search, so a longer string that merely
    // begins with the key does not match; the first match counts.
    const QByteArray utf16(reinterpret_cast<const char*>(key.utf16()), key.size() * 2);
    const qsizetype keyAt = block.indexOf(utf16 + QByteArray(2, '\0'));
    EXPECT_GE(keyAt, 6) << key.toString().toStdString();
    return keyAt - 6;
}

// The lookup on a heap copy exactly as long as the bytes, so that the
// sanitizer build catches a read of even one byte past the block.
QString LookUpExact(const QByteArray& bytes, const QString& ident)
{
    const auto copy = std::make_unique<char[]>(static_cast<std::size_t>(bytes.size()));
    std::memcpy(copy.get(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return VersionInfoFromBlock(QByteArrayView(copy.get(), bytes.size()), ident);
}

TEST(VersionBlockWriter, FollowsTheVersionResourceLayout)
{
    const QByteArray block = StandardBlock("2.0.0.7");
    // Guards the fixed offsets below: 6 bytes of header and 32 of key with its zero make 38,
    // padded to 40, and the 52-byte value ends at 92.
    ASSERT_GE(block.size(), 92);
    EXPECT_EQ(Word(block, 0), block.size()); // the root spans the whole block
    EXPECT_EQ(Word(block, 2), 52);           // VS_FIXEDFILEINFO
    EXPECT_EQ(Word(block, 4), 0);            // binary
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(block.constData() + 6), 15),
              QStringLiteral("VS_VERSION_INFO"));
    EXPECT_EQ(Word(block, 36), 0); // the key's terminator, then padding to 40
    EXPECT_EQ(DWord(block, 40), 0xFEEF04BDu);
    EXPECT_EQ(DWord(block, 44), 0x00010000u);
    EXPECT_EQ(DWord(block, 48), 0x00020000u); // 2.0
    EXPECT_EQ(DWord(block, 52), 0x00000007u); // 0.7
    EXPECT_EQ(NodeAt(block, u"StringFileInfo"), 92);

    // Siblings need padding for this: CompanyName takes 6 + 24 bytes, padded to 32, and its value
    // "Velmor" with its zero 14 more, which ends at 46, so FileVersion can start no earlier than
    // 48.
    for (const char16_t* key : {u"StringFileInfo", u"040904E4", u"CompanyName", u"FileVersion",
                                u"VarFileInfo", u"Translation"})
        EXPECT_EQ(NodeAt(block, key) % 4, 0) << QString::fromUtf16(key).toStdString();
    const qsizetype fileVersion = NodeAt(block, u"FileVersion");
    EXPECT_EQ(Word(block, fileVersion + 2), 8); // "2.0.0.7" and its zero, in characters
    EXPECT_EQ(Word(block, fileVersion + 4), 1); // text
    const qsizetype translation = NodeAt(block, u"Translation");
    EXPECT_EQ(Word(block, translation + 2), 4); // one entry, in bytes
    EXPECT_EQ(Word(block, translation + 4), 0); // binary
}

// A part has to fit 16 bits, as two of them share a 32-bit word of the fixed value: 65535 passes
// and 65536 does not. Empty parts, signs and letters are refused too.
TEST(VersionBlockWriter, TakesOnlyFourPartVersions)
{
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {
        {"1.0.0.1", true},      {"65535.0.0.0", true}, {"1.0.0", false},   {"1.0.0.1.2", false},
        {"1.0.0.65536", false}, {"1..0.1", false},     {"1.0.0.x", false}, {"", false},
        {"-1.0.0.0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseVersionNumber(c.text).has_value(), c.valid) << c.text;
    EXPECT_EQ(*ParseVersionNumber("1.18.1.22"), (VersionNumber{1, 18, 1, 22}));
}

struct LookupCase
{
    const char* name;
    QByteArray block;
    const char* ident;
    const char* expected;
};

QByteArray WithTranslations(std::vector<Translation> translations,
                            std::vector<StringTable> tables = {Table("040904E4", "2.0.0.7")})
{
    Contents contents;
    contents.fileVersion = {2, 0, 0, 7};
    contents.stringTables = std::move(tables);
    contents.translations = std::move(translations);
    return Build(contents);
}

// A translation list whose value is cut to half an entry.
QByteArray HalfATranslation()
{
    QByteArray block = StandardBlock();
    // Offset 2 is wValueLength. An entry takes 4 bytes, so a value of 2 leaves the language
    // without its code page, while the node's own length stays as built.
    SetWord(block, NodeAt(block, u"Translation") + 2, 2);
    return block;
}

// Only the first translation counts: with German first and "040904E4" the only table, the answer
// is empty although the second entry would match. Nor does a lone table serve when the list is
// empty.
TEST(GetVersionInfo, FollowsTheFirstTranslation)
{
    const LookupCase cases[] = {
        {"found", StandardBlock("2.0.0.7"), "FileVersion", "2.0.0.7"},
        {"another name", StandardBlock(), "CompanyName", "Velmor"},
        {"names match in any case", StandardBlock(), "fileversion", "2.0.0.7"},
        {"no block", QByteArray(), "FileVersion", ""},
        {"not a version block", QByteArray(64, 'x'), "FileVersion", ""},
        {"missing name", StandardBlock(), "LegalTrademarks", ""},
        {"empty name", StandardBlock(), "", ""},
        {"first translation has no table", WithTranslations({GERMAN_UNICODE, US_LATIN1}),
         "FileVersion", ""},
        {"first translation picks its table",
         WithTranslations({GERMAN_UNICODE},
                          {Table("040904E4", "1.1.1.1"), Table("040704B0", "2.2.2.2")}),
         "FileVersion", "2.2.2.2"},
        {"no translation list", WithTranslations({}), "FileVersion", ""},
        {"half a translation entry", HalfATranslation(), "FileVersion", ""},
        {"no string tables", WithTranslations({US_LATIN1}, {}), "FileVersion", ""},
    };
    for (const LookupCase& c : cases)
        EXPECT_EQ(LookUpExact(c.block, QString::fromLatin1(c.ident)),
                  QString::fromLatin1(c.expected))
            << c.name;
}

TEST(GetVersionInfo, TruncatedBlockGivesTheEmptyString)
{
    const QByteArray block = StandardBlock();
    ASSERT_EQ(LookUpExact(block, QStringLiteral("FileVersion")), QStringLiteral("2.0.0.7"));
    // Also covers cuts behind the FileVersion value: the root still states the full length, so any
    // shorter block is refused as a whole.
    for (qsizetype size = 0; size < block.size(); ++size)
        EXPECT_EQ(LookUpExact(block.first(size), QStringLiteral("FileVersion")), QString())
            << size << " bytes";
}

TEST(GetVersionInfo, LyingLengthGivesTheEmptyString)
{
    const QByteArray good = StandardBlock();
    struct Lie
    {
        const char* name;
        const char16_t* node; // null: the root
        int field;            // 0: wLength, 2: wValueLength
        quint16 value;
    };
    // Each row breaks one length. A table length of 8 covers the header and one character of its
    // key; a zero-length CompanyName gives no step on to FileVersion, so the walk has to stop
    // there instead of going round for ever.
    const Lie lies[] = {
        {"root longer than the block", nullptr, 0, static_cast<quint16>(good.size() + 4)},
        {"root shorter than its header", nullptr, 0, 4},
        {"root value past the root", nullptr, 2, 0xFFFF},
        {"table longer than its parent", u"040904E4", 0, 0xFFFF},
        {"table shorter than its key", u"040904E4", 0, 8},
        {"string longer than its table", u"FileVersion", 0, 0x4000},
        {"string value past its node", u"FileVersion", 2, 0x100},
        {"zero-length string node", u"CompanyName", 0, 0},
        {"translation list past its node", u"Translation", 2, 0xFFFF},
    };
    for (const Lie& lie : lies) {
        QByteArray block = good;
        SetWord(block, (lie.node ? NodeAt(block, lie.node) : 0) + lie.field, lie.value);
        EXPECT_EQ(LookUpExact(block, QStringLiteral("FileVersion")), QString()) << lie.name;
    }
}

// Whatever one 16-bit word of the block says, the lookup stays inside the
// block (the sanitizer build checks every read) and finds no more than what
// the FileVersion value holds: a word of the value itself may change its
// characters, any other word may at most shorten or lose the value.
TEST(GetVersionInfo, AnyDamagedWordStaysInsideTheBlock)
{
    const QByteArray good = StandardBlock();
    const QString truth = QStringLiteral("2.0.0.7");
    // The key "FileVersion" and its zero end 30 bytes in; the value follows
    // at the next 32-bit boundary: 8 characters.
    const qsizetype valueBegin = NodeAt(good, u"FileVersion") + 32;
    const qsizetype valueEnd = valueBegin + 16;
    for (qsizetype at = 0; at + 1 < good.size(); at += 2) {
        // Zero, small lengths, the largest word and one just past the true one; the cast lets the
        // sum wrap to 16 bits.
        for (const quint16 value : {quint16{0}, quint16{1}, quint16{7}, quint16{0xFFFF},
                                    static_cast<quint16>(Word(good, at) + 2)}) {
            QByteArray block = good;
            SetWord(block, at, value);
            const QString found = LookUpExact(block, QStringLiteral("FileVersion"));
            const bool inValue = at >= valueBegin && at < valueEnd;
            // startsWith holds for an empty text too, so a lost value passes. Inside the value a
            // damaged zero may let all 8 characters through, hence the limit on size instead.
            EXPECT_TRUE(inValue ? found.size() <= 8 : truth.startsWith(found))
                << "word " << at << " = " << value << ": " << found.toStdString();
        }
    }
}

TEST(ProgramVersion, BuildCarriesTheProjectVersion)
{
    const QByteArray block = ReadVersionResource();
    ASSERT_FALSE(block.isEmpty());
    EXPECT_EQ(FileVersion(), QStringLiteral(OMBREL_PROJECT_VERSION));
    EXPECT_EQ(GetVersionInfo(QStringLiteral("ProductVersion")),
              QStringLiteral(OMBREL_PROJECT_VERSION));
    EXPECT_EQ(GetVersionInfo(QStringLiteral("CompanyName")), QStringLiteral("Velmor"));
    EXPECT_EQ(GetVersionInfo(QStringLiteral("ProductName")), QStringLiteral("Ombrel"));
    EXPECT_FALSE(GetVersionInfo(QStringLiteral("FileDescription")).isEmpty());

    const auto translation = QueryVersionValue(block, u"\\VarFileInfo\\Translation");
    ASSERT_TRUE(translation.has_value());
    ASSERT_EQ(translation->bytes.size(), 4);
    // One entry read as a single 32-bit number: the bytes 09 04 E4 04 put the language in the low
    // half and the code page in the high half.
    EXPECT_EQ(DWord(translation->bytes, 0), 0x04E40409u);

    const auto number = ParseVersionNumber(OMBREL_PROJECT_VERSION);
    ASSERT_TRUE(number.has_value());
    const auto fixed = QueryVersionValue(block, u"\\");
    ASSERT_TRUE(fixed.has_value());
    ASSERT_EQ(fixed->bytes.size(), 52);
    EXPECT_EQ(DWord(fixed->bytes, 0), 0xFEEF04BDu);
    // Each number packs two parts, the earlier one in the high half: 1.18 gives 0x00010012.
    // Widening to quint32 first keeps a part of 32768 or more out of signed arithmetic.
    EXPECT_EQ(DWord(fixed->bytes, 8), (quint32{(*number)[0]} << 16) | (*number)[1]);
    EXPECT_EQ(DWord(fixed->bytes, 12), (quint32{(*number)[2]} << 16) | (*number)[3]);
}

TEST(ProgramVersion, OnlyResourceOneIsTheVersion)
{
    // A resource that is not there reads as an empty array, and the lookup on that gives the empty
    // string.
    EXPECT_TRUE(ReadVersionResource(QStringLiteral(":/RT_VERSION/2")).isEmpty());
    EXPECT_EQ(VersionInfoFromBlock(ReadVersionResource(QStringLiteral(":/RT_VERSION/2")),
                                   QStringLiteral("FileVersion")),
              QString());
}

TEST(ProgramVersion, MainWindowCaptionShowsIt)
{
    // Set before the window exists, so a standard config path that its constructor asks for is
    // already the test one.
    QStandardPaths::setTestModeEnabled(true);
    Tfrm_framework window;
    EXPECT_EQ(window.windowTitle(),
              QStringLiteral("Ombrel, version " OMBREL_PROJECT_VERSION ", by Velmor"));
}

} // namespace
