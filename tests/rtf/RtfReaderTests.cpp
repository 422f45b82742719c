// The RTF reader on hand-made edge files (a table of inputs and the text
// they must give), on formatting, links and lists, on arbitrary bytes, and
// on the two help documents that ship with the program.

#include "RtfReader.h"

#include "Dialogs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

using ombrel::ReadRtf;

namespace {

// Gives the text with paragraph ends as `\n`, so expected values can be written as plain strings.
// A refused input is recorded with EXPECT because ASSERT cannot be used in a function that returns
// a value; the caller goes on with whatever text there is.
QString ReadText(const QByteArray& rtf, const ombrel::RtfLimits& limits = {})
{
    QTextDocument document;
    EXPECT_TRUE(ReadRtf(rtf, document, limits)) << rtf.left(80).constData();
    // The raw text keeps no-break spaces and line separators as they are.
    return document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// The character format of the first character of needle in the document.
QTextCharFormat FormatOf(const QTextDocument& document, const QString& needle)
{
    // Finds the first match and ignores letter case, so the needle must not occur earlier in the
    // document, not even across two neighbouring runs.
    const QTextCursor found = document.find(needle);
    EXPECT_FALSE(found.isNull()) << needle.toStdString();
    QTextCursor at(const_cast<QTextDocument*>(&document));
    // A cursor reports the format of the character before it, hence the step past the first
    // matched character. The const_cast only serves the cursor's constructor; nothing is edited.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

QStringList Anchors(const QTextDocument& document)
{
    QStringList hrefs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                hrefs << it.fragment().charFormat().anchorHref();
    // A link whose text has several formats is split into fragments that repeat one href. The
    // result therefore tells which links exist, not how many there are.
    hrefs.removeDuplicates();
    return hrefs;
}

struct TextCase
{
    const char* name;
    QByteArray rtf;
    QString text;
};

// The braces balance, so `B` is back at the outer level. With 10000 levels the expected text is
// `AB`: the text that lies too deep is dropped, yet its groups must still be counted for `B` to be
// shown.
QByteArray DeepNesting(int depth)
{
    return "{\\rtf1 A" + QByteArray(depth, '{') + "deep" + QByteArray(depth, '}') + "B}";
}

class RtfTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(RtfTextTest, GivesTheShownText)
{
    EXPECT_EQ(ReadText(GetParam().rtf), GetParam().text);
}

const TextCase TEXT_CASES[] = {
    {"NestedGroups", "{\\rtf1 a{b{c}d}e}", "abcde"},
    {"MissingClosingBraces", "{\\rtf1 a{b{c", "abc"},
    {"TextAfterTheDocumentIsNotRead", "{\\rtf1 x}}}{trailing}", "x"},
    {"StrayClosingBraceEndsTheDocument", "{\\rtf1 a}b}", "a"},
    {"UnknownStarDestinationSkippedWhole", "{\\rtf1 A{\\*\\foo hidden {\\bar more}}B}", "AB"},
    {"StarBeforeKnownLookingWordStillSkipped", "{\\rtf1 A{\\*\\b bold?}B}", "AB"},
    {"PictureSkipped", "{\\rtf1 A{\\pict\\pngblip\\picw10 89504e470d0a}B}", "AB"},
    {"BinaryDataWithBracesSkipped", "{\\rtf1 A{\\pict\\bin6 {}{\\}}}B}", "AB"},
    {"BinaryCountPastTheEnd", "{\\rtf1 A\\bin999999999 xyz", "A"},
    {"InfoAndTablesShowNothing",
     "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier}}{\\colortbl;\\red255\\green0\\blue0;}"
     "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author Me}}Body}",
     "Body"},
    {"UnicodeWithReplacement", "{\\rtf1 \\u8364?x}", QStringLiteral("\u20ACx")},
    {"UnicodeWithoutReplacement", "{\\rtf1\\uc0 \\u8364 x}", QStringLiteral("\u20ACx")},
    {"UnicodeSkipsHexReplacements", "{\\rtf1\\uc2 \\u8364\\'80\\'80y}", QStringLiteral("\u20ACy")},
    {"UnicodeSkipEndsAtABrace", "{\\rtf1 \\u8364{z}}", QStringLiteral("\u20ACz")},
    {"UnicodeNegativeSurrogates", "{\\rtf1 \\u-10179?\\u-8704?}", QStringLiteral("\U0001F600")},
    {"UcIsScopedToItsGroup", "{\\rtf1 {\\uc0 \\u65 }\\u66 ?}", "AB"},
    {"HexInWindows1252ByDefault", "{\\rtf1 \\'80\\'e9\\'93}", QStringLiteral("\u20AC\u00E9\u201C")},
    {"HexInTheDocumentCodePage", "{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}",
     QStringLiteral("\u0410\u0431")},
    {"HexInTheFontCharset",
     "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
     "\\f0\\'c0\\f1\\'c0}",
     QStringLiteral("\u00C0\u0410")},
    {"ShiftJisPairs", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0\\'82\\'a0}",
     QStringLiteral("\u3042")},
    {"Escapes",
     "{\\rtf1 \\\\ \\{\\}\\~\\-\\_\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet}",
     QStringLiteral("\\ {}\u00A0\u2011\u2014\u2013\u2018\u2019\u201C\u201D\u2022")},
    {"ParagraphsLinesAndTabs", "{\\rtf1 one\\par two\\line three\\tab four}",
     QStringLiteral("one\ntwo\u2028three\tfour")},
    {"BackslashNewlineIsAParagraph", "{\\rtf1 a\\\nb}", "a\nb"},
    {"LineEndsInTextIgnored", "{\\rtf1 a\r\nb}", "ab"},
    {"HiddenTextNotShown", "{\\rtf1 a{\\v secret}b}", "ab"},
    {"WordPadBullet",
     "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}{\\pntext\\f1\\'B7\\tab}"
     "{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720 Item\\par}",
     QStringLiteral("\u2022\tItem\n")},
    {"WordListText",
     "{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'01\\u-3913 ?;}}}}"
     "{\\listtext\\pard\\plain 1.\\tab}First\\par}",
     QStringLiteral("1.\tFirst\n")},
    {"FieldWithoutHyperlinkShowsItsResult",
     "{\\rtf1 Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}}", "Page 7"},
    {"DeepNestingReadPast", DeepNesting(10000), "AB"},
    {"TwentyDigitParameters",
     "{\\rtf1 \\fs99999999999999999999 A\\li-99999999999999999999 B\\u99999999999999999999?C}",
     QStringLiteral("AB\uFFFDC")},
    {"OverlongControlWordIgnored", "{\\rtf1 a\\" + QByteArray(100, 'x') + " b}", "ab"},
    {"LoneBackslashAtTheEnd", "{\\rtf1 a\\", "a"},
    {"HexWithoutDigits", "{\\rtf1 a\\'zz}", "azz"},
};

INSTANTIATE_TEST_SUITE_P(EdgeFiles, RtfTextTest, ::testing::ValuesIn(TEXT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RtfReader, PlainTextIsNotRtfAndLeavesTheDocumentAlone)
{
    QTextDocument document;
    // Text put in beforehand shows that the signature is checked before the document is cleared.
    // Even one blank in front of the signature makes the input no RTF.
    document.setPlainText(QStringLiteral("kept"));
    EXPECT_FALSE(ReadRtf("Hello {world}\\par", document));
    EXPECT_FALSE(ReadRtf("", document));
    EXPECT_FALSE(ReadRtf(" {\\rtf1 x}", document));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("kept"));
}

TEST(RtfReader, CharacterFormatting)
{
    QTextDocument document;
    // Each sample sits in a group of its own, so its format ends at the closing brace and cannot
    // colour the next check.
    ASSERT_TRUE(ReadRtf("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
                        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                        "{\\b bold}{\\i ital}{\\ul under}{\\strike gone}{\\fs40 big}"
                        "{\\f1 mono}{\\cf1 red}{\\highlight2 marked}{\\super up}{\\sub dn}"
                        "{\\b\\i\\plain flat}{\\b\\b0 off}}",
                        document));
    EXPECT_EQ(FormatOf(document, "bold").fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatOf(document, "ital").fontItalic());
    EXPECT_TRUE(FormatOf(document, "under").fontUnderline());
    EXPECT_TRUE(FormatOf(document, "gone").fontStrikeOut());
    // `\fs` counts half-points, so 40 means 20 points.
    EXPECT_DOUBLE_EQ(FormatOf(document, "big").fontPointSize(), 20.0);
    EXPECT_EQ(FormatOf(document, "mono").fontFamilies().toStringList(),
              QStringList{QStringLiteral("Courier New")});
    // The lone `;` that opens the colour table is entry 0, which makes red entry 1 and blue entry
    // 2.
    EXPECT_EQ(FormatOf(document, "red").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatOf(document, "marked").background().color(), QColor(0, 0, 255));
    EXPECT_EQ(FormatOf(document, "up").verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(FormatOf(document, "dn").verticalAlignment(), QTextCharFormat::AlignSubScript);
    const QTextCharFormat flat = FormatOf(document, "flat");
    EXPECT_NE(flat.fontWeight(), QFont::Bold);
    EXPECT_FALSE(flat.fontItalic());
    EXPECT_NE(FormatOf(document, "off").fontWeight(), QFont::Bold);
    // Arial is the default font only where \deff says so.
    EXPECT_TRUE(FormatOf(document, "bold").fontFamilies().toStringList().isEmpty());
}

TEST(RtfReader, ParagraphFormattingAndBounds)
{
    QTextDocument document;
    ASSERT_TRUE(ReadRtf("{\\rtf1 \\qc\\li720\\ri360\\fi-360\\sb240\\sa120 centred\\par"
                        "\\pard plain\\par"
                        "\\pard\\qr\\li99999999 right\\fs99999 huge\\par"
                        "\\pard\\qj\\tx1440\\tx2880 a\\tab b}",
                        document));
    ASSERT_EQ(document.blockCount(), 4);
    const QTextBlockFormat centred = document.findBlockByNumber(0).blockFormat();
    EXPECT_EQ(centred.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Lengths come in twips, 1440 to the inch, and are stored at 96 units to the inch, so each is
    // divided by 15: 720 gives 48, 360 gives 24 and 240 gives 16.
    EXPECT_DOUBLE_EQ(centred.leftMargin(), 48.0);
    EXPECT_DOUBLE_EQ(centred.rightMargin(), 24.0);
    EXPECT_DOUBLE_EQ(centred.textIndent(), -24.0);
    EXPECT_DOUBLE_EQ(centred.topMargin(), 16.0);
    EXPECT_DOUBLE_EQ(centred.bottomMargin(), 8.0);
    const QTextBlockFormat plain = document.findBlockByNumber(1).blockFormat();
    // `\pard` must undo the margins and alignment of the paragraph before it.
    EXPECT_DOUBLE_EQ(plain.leftMargin(), 0.0);
    EXPECT_EQ(plain.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    const QTextBlockFormat right = document.findBlockByNumber(2).blockFormat();
    EXPECT_EQ(right.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_LE(right.leftMargin(), 20000 / 15.0); // clamped, not 99999999
    // Unbounded, `\fs99999` would ask for 49999.5 points.
    EXPECT_LE(FormatOf(document, "huge").fontPointSize(), 200.0);
    const QTextBlockFormat tabs = document.findBlockByNumber(3).blockFormat();
    EXPECT_EQ(tabs.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    ASSERT_EQ(tabs.tabPositions().size(), 2);
    EXPECT_DOUBLE_EQ(tabs.tabPositions()[1].position, 192.0);
}

TEST(RtfReader, StyleSheetFormattingAppliesToItsParagraphs)
{
    QTextDocument document;
    // The body names `\s1` but repeats none of its formatting, so the centring, the bold and the
    // 16 points (32 half-points) can only come from the style sheet. `\pard\plain` then has to end
    // all of it before `body`.
    ASSERT_TRUE(ReadRtf("{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1\\qc\\b\\fs32 heading 1;}}"
                        "\\pard\\s1 Head\\par\\pard\\plain body}",
                        document));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Head\nbody"));
    EXPECT_EQ(FormatOf(document, "Head").fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(FormatOf(document, "Head").fontPointSize(), 16.0);
    EXPECT_EQ(document.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_NE(FormatOf(document, "body").fontWeight(), QFont::Bold);
}

TEST(RtfReader, HyperlinkFieldsReportInstructionThenShownText)
{
    QTextDocument document;
    // The instruction comes in two spellings: the second field escapes its backslash, while the
    // third has `\l` as a bare control word, which must still end up in the instruction text. An
    // anchor's href is the instruction, one blank and the shown text, not a bare address.
    ASSERT_TRUE(ReadRtf(
        "{\\rtf1 See {\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a?b=1\"}}"
        "{\\fldrslt{\\ul\\cf1 the site}}} or "
        "{\\field{\\*\\fldinst{HYPERLINK \\\\l \"x\"}}{\\fldrslt ignored}}"
        "{\\field{\\*\\fldinst HYPERLINK \\l \"2. Settings\"}{\\fldrslt 2. Settings}} or "
        "{\\field{\\*\\fldinst { HYPERLINK \"mailto:a@b.example\" }}{\\fldrslt mail\\u8364?}}.}",
        document));
    EXPECT_EQ(document.toPlainText(),
              QStringLiteral("See the site or ignored2. Settings or mail\u20AC."));
    const QStringList anchors = Anchors(document);
    EXPECT_TRUE(
        anchors.contains(QStringLiteral("HYPERLINK \"https://example.org/a?b=1\" the site")))
        << anchors.join(u'|').toStdString();
    EXPECT_TRUE(anchors.contains(QStringLiteral("HYPERLINK \\l \"2. Settings\" 2. Settings")))
        << anchors.join(u'|').toStdString();
    EXPECT_TRUE(anchors.contains(QStringLiteral("HYPERLINK \"mailto:a@b.example\" mail\u20AC")));
    EXPECT_FALSE(FormatOf(document, "See").isAnchor());
    EXPECT_FALSE(FormatOf(document, "or").isAnchor());
}

TEST(RtfReader, DocumentLengthIsBounded)
{
    ombrel::RtfLimits limits;
    limits.maxCharacters = 10;
    // ReadText expects ReadRtf to return true, so running into the bound must not count as a
    // refusal here.
    const QString text = ReadText("{\\rtf1 " + QByteArray(1000, 'a') + "\\par more\\par}", limits);
    EXPECT_LE(text.size(), 11);
    limits.maxDepth = 2;
    // The document's own group is level 1 and `b` is level 2, so `c` and `d` are dropped; `e` is
    // back on level 1 and is read again.
    EXPECT_EQ(ReadText("{\\rtf1 a{b{c{d}}}e}", limits), QStringLiteral("abe"));
}

// Any bytes after the RTF signature end in bounded time without a fault;
// the sanitizer build turns a memory error here into a failure.
TEST(RtfReader, ArbitraryBytesNeverFault)
{
    // The fixed seed gives the same inputs on each run, so a failing round can be repeated.
    QRandomGenerator random(20261221);
    const QByteArray alphabet = "{}\\'*0123456789-abfilnpqrstuv ;\"\r\n\xB7\xFF";
    for (int round = 0; round < 400; ++round) {
        QByteArray data = "{\\rtf1";
        const int length = random.bounded(1, 600);
        // About three bytes in four come from the alphabet of braces, backslashes, digits and
        // letters, because evenly random bytes would seldom form groups or control words.
        for (int i = 0; i < length; ++i)
            data += random.bounded(4) == 0 ? static_cast<char>(random.bounded(256))
                                           : alphabet[random.bounded(alphabet.size())];
        QTextDocument document;
        EXPECT_TRUE(ReadRtf(data, document));
        // Ties the output to the input, so a short file cannot grow into a huge document: 50 bytes
        // may give at most 102 characters. The spare 2 covers the paragraph end that even an empty
        // document counts.
        EXPECT_LE(document.characterCount(), data.size() * 2 + 2);
    }
}

class HelpDocumentTest : public ::testing::TestWithParam<const char*>
{
};

// The documents the build puts beside the executable: they read as RTF, their
// table of contents repeats each heading exactly, and they carry web and
// internal links.
TEST_P(HelpDocumentTest, ReadsWithItsContentsAndLinks)
{
    QFile file(ombrel::ExecutableFolder() + u'/' + QString::fromUtf8(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QTextDocument document;
    ASSERT_TRUE(ReadRtf(file.readAll(), document));
    const QString text = document.toPlainText();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\\\[a-z]+[0-9]*[ ;]"))))
        << "control words leaked";
    const qsizetype heading = text.indexOf(QStringLiteral("TABLE OF CONTENTS"));
    ASSERT_GE(heading, 0);
    // The table runs from the line after its title to the first empty line.
    const qsizetype tableStart = text.indexOf(u'\n', heading) + 1;
    const qsizetype tableEnd = text.indexOf(QStringLiteral("\n\n"), tableStart);
    ASSERT_GT(tableEnd, tableStart);
    const QStringList entries = text.mid(tableStart, tableEnd - tableStart).split(u'\n');
    ASSERT_GE(entries.size(), 3);
    for (const QString& entry : entries) {
        const QString trimmed = entry.trimmed();
        ASSERT_TRUE(trimmed.front().isDigit()) << trimmed.toStdString();
        // Searching from the end of the table keeps an entry from matching itself. Letter case is
        // ignored, so a heading may be in capitals.
        EXPECT_GE(text.indexOf(trimmed, tableEnd, Qt::CaseInsensitive), 0)
            << "no heading for " << trimmed.toStdString();
    }
    const QStringList anchors = Anchors(document);
    EXPECT_TRUE(std::any_of(anchors.begin(), anchors.end(), [](const QString& href) {
        return href.startsWith(QLatin1String("HYPERLINK \"http")) ||
               href.startsWith(QLatin1String("HYPERLINK \"www."));
    }));
    EXPECT_TRUE(std::any_of(anchors.begin(), anchors.end(), [](const QString& href) {
        return href.startsWith(QLatin1String("HYPERLINK \\l"));
    }));
}

// The manual with random bytes changed, removed or cut off: real structure
// broken in every way still reads without a fault, in bounded time.
TEST(RtfReader, DamagedManualNeverFaults)
{
    QFile file(ombrel::ExecutableFolder() + QStringLiteral("/S-Meter Help.rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray manual = file.readAll();
    QRandomGenerator random(7);
    for (int round = 0; round < 60; ++round) {
        // A fresh copy for each round keeps the damage from adding up over the rounds.
        QByteArray damaged = manual;
        for (int change = 0; change < 40; ++change) {
            // bounded() needs a size above zero. One round removes at most 40 times 39 bytes, so
            // the manual has to be longer than 1560 bytes.
            const auto at = random.bounded(static_cast<int>(damaged.size()));
            switch (random.bounded(3)) {
            case 0:
                damaged[at] = static_cast<char>(random.bounded(256));
                break;
            case 1:
                damaged.remove(at, random.bounded(1, 40));
                break;
            default:
                // The open brace leaves a group unclosed, and `\bin` may take digits that happen
                // to follow as a count of bytes to skip.
                damaged.insert(at, random.bounded(2) ? "{" : "\\bin");
            }
        }
        damaged.truncate(random.bounded(1, static_cast<int>(damaged.size()) + 1));
        // Puts the signature back after the damage, since ReadRtf would otherwise refuse the data
        // and test nothing. A copy cut down to one byte becomes the bare signature.
        damaged.replace(0, 5, "{\\rtf");
        QTextDocument document;
        EXPECT_TRUE(ReadRtf(damaged, document));
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, HelpDocumentTest,
                         ::testing::Values("S-Meter Help.rtf", "Tarnwick_Quickstart.rtf"));

} // namespace

namespace {

// A list item's tab stop sits at its hanging indent, where the item's text
// starts on the following lines, whatever the bullet's indent.
TEST(RtfReader, ListTabStopMeetsTheHangingIndent)
{
    QTextDocument document;
    ASSERT_TRUE(ReadRtf("{\\rtf1{\\pntext\\'B7\\tab}\\fi-360\\li720\\tx720 Item\\par}", document));
    const QTextBlockFormat item = document.firstBlock().blockFormat();
    // 720 / 15 is the left margin of 48 and -360 / 15 the indent of -24, so the first line starts
    // at 24.
    EXPECT_DOUBLE_EQ(item.leftMargin() + item.textIndent(), 24.0);
    ASSERT_EQ(item.tabPositions().size(), 1);
    // The stop is measured from where the first line starts, not from the page edge: `\tx720` is
    // 48, so the stored position has to be 24.
    EXPECT_DOUBLE_EQ(item.leftMargin() + item.textIndent() + item.tabPositions()[0].position,
                     item.leftMargin());
}

} // namespace
