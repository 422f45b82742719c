// The acknowledgements dialog: its window, every way to close it, its text
// (readable, selectable, copyable, not editable; parts in their order; the
// licence texts verbatim), the Help item that opens it, and that it names
// exactly the libraries the executable needs.

#include "Ack_U.h"
#include "Tarnwick_U.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QtMath>

#include <functional>
#include <set>

namespace {

// Used both for the expected order of the notices and for the linked libraries. It must equal the
// name in the text up to the role in parentheses, since both tests compare whole names.
const QString CXX_RUNTIME = QStringLiteral("GCC C++ run-time library, libstdc++ and libgcc_s");

// A file that cannot be opened reads as empty, the same as an empty one. The callers rely on this
// to tell whether a text is there at all.
QString ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The directory macro must be a string literal, because it is joined to the slash at compile time.
QString Licence(const char* name)
{
    return ReadFile(QStringLiteral(OMBREL_LICENCE_DIR "/") + QString::fromLatin1(name));
}

// Shows the dialog modally, runs action once it is up, and returns the
// dialog's result; a dialog that does not close gives -1.
int RunModal(Tfrm_Ack& dialog, const std::function<void(Tfrm_Ack&)>& action)
{
    // Both timers must be set before exec, which does not return until the dialog closes. They
    // fire inside its event loop, and with the dialog as their context they are dropped when it is
    // destroyed.
    QTimer::singleShot(0, &dialog, [&] { action(dialog); });
    // Ends a dialog that the action left open, so that the test fails instead of hanging. -1
    // differs from both Accepted and Rejected.
    QTimer::singleShot(5000, &dialog, [&] { dialog.done(-1); });
    return dialog.exec();
}

TEST(Tfrm_Ack, WindowDefinition)
{
    Tfrm_Ack dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ombrel - Acknowledgments"));
    // Sizes are defined at 96 dpi and grow with the screen: at 120 dpi the scale is 1.25, so the
    // window is 750 by 525 with a 15 pixel font.
    const double scale = dialog.logicalDpiX() / 96.0;
    EXPECT_EQ(dialog.size(), QSize(qRound(600 * scale), qRound(420 * scale)));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()); // fixed border
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dialog.font().pixelSize(), qRound(12 * scale));

    EXPECT_TRUE(dialog.Text_mmo->isReadOnly());
    EXPECT_EQ(dialog.Text_mmo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(dialog.Text_mmo->toPlainText(), ombrel::AcknowledgementText());
    EXPECT_EQ(dialog.Close_btn->text(), QStringLiteral("Close"));
    EXPECT_TRUE(dialog.Close_btn->isDefault());

    // Focus can be checked only once the window is really shown.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), dialog.Text_mmo);
    // The separator lines must not wrap in the face the dialog chose.
    const int room = dialog.Text_mmo->viewport()->width() -
                     2 * qCeil(dialog.Text_mmo->document()->documentMargin());
    EXPECT_LE(QFontMetrics(dialog.Text_mmo->font()).horizontalAdvance(QString(58, u'=')), room);
    // Tab must leave the text for the button and not be taken by the editor.
    QTest::keyClick(dialog.Text_mmo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.Close_btn);
}

// The result tells the ways apart: both Enter keys, Escape and the button accept, while the close
// box rejects. QDialog by itself would reject on Escape, so Accepted shows that the dialog handles
// that key in its own way.
TEST(Tfrm_Ack, EveryWayOfClosingClosesIt)
{
    const struct
    {
        const char* name;
        std::function<void(Tfrm_Ack&)> action;
        int result;
    } ways[] = {
        {"Enter in the text", [](Tfrm_Ack& d) { QTest::keyClick(d.Text_mmo, Qt::Key_Return); },
         QDialog::Accepted},
        {"Enter on the button",
         [](Tfrm_Ack& d) {
             // The button needs the focus first. Key_Enter is the one on the keypad, where the
             // case above uses the main Return key.
             d.Close_btn->setFocus();
             QTest::keyClick(d.Close_btn, Qt::Key_Enter);
         },
         QDialog::Accepted},
        {"Escape", [](Tfrm_Ack& d) { QTest::keyClick(d.Text_mmo, Qt::Key_Escape); },
         QDialog::Accepted},
        {"Close", [](Tfrm_Ack& d) { QTest::mouseClick(d.Close_btn, Qt::LeftButton); },
         QDialog::Accepted},
        {"close box", [](Tfrm_Ack& d) { d.close(); }, QDialog::Rejected},
    };
    for (const auto& way : ways) {
        // A new dialog for each way keeps the results apart and takes the pending timeout of the
        // last run with it.
        Tfrm_Ack dialog(nullptr);
        EXPECT_EQ(RunModal(dialog, way.action), way.result) << way.name;
        EXPECT_FALSE(dialog.isVisible()) << way.name;
    }
}

TEST(Tfrm_Ack, TextCanBeSelectedAndCopiedButNotEdited)
{
    Tfrm_Ack dialog(nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QString before = dialog.Text_mmo->toPlainText();

    // Typing, erasing, a line break and pasting must all leave the text as it was.
    QTest::keyClicks(dialog.Text_mmo, QStringLiteral("typed"));
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Return})
        QTest::keyClick(dialog.Text_mmo, key);
    QTest::keyClick(dialog.Text_mmo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog.Text_mmo->toPlainText(), before);

    // Emptied first, so that the text found below can only come from the copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(dialog.Text_mmo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dialog.Text_mmo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), before);

    QTest::keyClick(dialog.Text_mmo, Qt::Key_Home, Qt::ControlModifier);
    // Shift+End selects to the end of the line as shown, so the comparison also needs the first
    // line of the text to fit without wrapping.
    QTest::keyClick(dialog.Text_mmo, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(dialog.Text_mmo->textCursor().selectedText(), before.section(u'\n', 0, 0));
}

// The library blocks of the notices: paragraphs whose third line names the
// licence. Their names are the first line up to the role in parentheses.
QStringList NamedLibraries(const QString& notices)
{
    QStringList names;
    for (const QString& paragraph : notices.split(QStringLiteral("\n\n"))) {
        // A block has exactly four lines, and the size is tested before the third is read. A first
        // line of "Qt 6 (user interface, timers, printing)" yields "Qt 6"; paragraphs of another
        // shape are skipped.
        const QStringList lines = paragraph.split(u'\n');
        if (lines.size() == 4 && lines[2].startsWith(u"Licence: "))
            names << lines[0].section(QStringLiteral(" ("), 0, 0);
    }
    return names;
}

TEST(AcknowledgementText, PartsInTheirOrder)
{
    const QString text = ombrel::AcknowledgementText();
    const QString heavy(58, u'=');
    const QString light(58, u'-');
    const qsizetype licencesAt =
        text.indexOf(u'\n' + heavy + QStringLiteral("\nLICENCE TEXTS\n") + heavy + u'\n');
    // Everything below cuts the text at this place, so the test stops if the heading is missing or
    // nothing comes before it.
    ASSERT_GT(licencesAt, 0);
    const QString notices = text.left(licencesAt);
    const QStringList lines = notices.split(u'\n');

    // Guards the fixed indexes below.
    ASSERT_GT(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains(u"Ombrel") && lines[0].contains(u"Velmor"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_TRUE(lines[2].contains(u"software from other authors"));
    EXPECT_TRUE(lines[3].isEmpty());

    EXPECT_EQ(
        NamedLibraries(notices),
        (QStringList{QStringLiteral("Qt 6"), QStringLiteral("PCRE2"), QStringLiteral("libtelnet"),
                     QStringLiteral("Hamlib"), QStringLiteral("libqrencode"), CXX_RUNTIME}));
    // Stricter than NamedLibraries: it also wants a role in parentheses, a licence line ending in
    // "below)." and an https address. Expecting six matches, as many as the names above, shows
    // that each named block has the full form.
    const QRegularExpression block(QStringLiteral(
        "\n\n[^\n]+ \\([^\n]+\\)\n[^\n]+\nLicence: [^\n]+ below\\)\\.\nhttps://[^\n]+"));
    EXPECT_EQ(notices.count(block), 6);
    for (const char* role : {"(user interface, timers, printing)", "(cleaning the radio's replies)",
                             "(the Telnet protocol)",
                             "(rigs other than the K4, on their CAT ports or through a rigctld)",
                             "(the QR code of the live web page's address)"})
        EXPECT_TRUE(notices.contains(QString::fromLatin1(role))) << role;

    // The credit comes last among the notices.
    const QString credit = notices.section(QStringLiteral("\n\n"), -1);
    // The credit is whatever follows the last blank line of the notices, so a paragraph added
    // after it makes these checks fail.
    EXPECT_TRUE(credit.contains(u"Elecraft K4 Programmer's Reference"));
    EXPECT_TRUE(credit.contains(u"K4 is a trademark of Elecraft, Inc."));
    EXPECT_TRUE(credit.contains(u"neither made nor supported by Elecraft"));

    // Each licence under its heading, the texts between light separators.
    const QString licences = text.mid(licencesAt);
    // The first section still carries the LICENCE TEXTS heading between its heavy lines; that is
    // cut off in the loop.
    const QStringList sections = licences.split(u'\n' + light + u'\n');
    const struct
    {
        const char* headingStart;
        const char* file;
    } expected[] = {
        {"Qt 6 - ", "LGPL-3.txt"},
        {"PCRE2 - ", "PCRE2-BSD-3-clause.txt"},
        {"PCRE2 JIT compiler (sljit) - ", "PCRE2-sljit-BSD-2-clause.txt"},
        {"libtelnet - ", "libtelnet-public-domain.txt"},
        {"Hamlib and libqrencode - ", "LGPL-2.1.txt"},
        {"Qt 6 and the GCC C++ run-time library - ", "GPL-3.txt"},
        {"GCC C++ run-time library - ", "GCC-Runtime-Library-Exception-3.1.txt"},
    };
    // Must stop the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(sections.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // Blank space around a licence does not count; the text inside it must match exactly.
        const QString licence = Licence(expected[i].file).trimmed();
        ASSERT_FALSE(licence.isEmpty()) << expected[i].file;
        // For the first section, takes what follows the last heavy line.
        const QString section = i == 0 ? sections[0].section(heavy + u'\n', -1) : sections[i];
        const QString heading = section.trimmed().section(u'\n', 0, 0);
        EXPECT_TRUE(heading.startsWith(QString::fromLatin1(expected[i].headingStart)))
            << heading.toStdString();
        // Drops the heading up to the first blank line and keeps all the rest, including the blank
        // lines within the licence.
        EXPECT_EQ(section.trimmed().section(QStringLiteral("\n\n"), 1).trimmed(), licence)
            << expected[i].file;
    }
}

// The copies in the repository are the system's texts, word for word.
TEST(AcknowledgementText, LicenceCopiesAreVerbatim)
{
    const struct
    {
        const char* copy;
        const char* system;
    } copies[] = {
        {"LGPL-3.txt", "/usr/share/common-licenses/LGPL-3"},
        {"LGPL-2.1.txt", "/usr/share/common-licenses/LGPL-2.1"},
        {"GPL-3.txt", "/usr/share/common-licenses/GPL-3"},
    };
    for (const auto& c : copies) {
        const QString system = ReadFile(QString::fromLatin1(c.system));
        if (system.isEmpty())
            continue; // not a Debian system: nothing to compare with
        // Nothing is trimmed here, so even a missing newline at the end counts as a difference.
        EXPECT_EQ(Licence(c.copy), system) << c.copy;
    }
    const QString gcc = ReadFile(QStringLiteral("/usr/share/doc/gcc-12-base/copyright"));
    if (!gcc.isEmpty()) {
        EXPECT_TRUE(gcc.contains(Licence("GCC-Runtime-Library-Exception-3.1.txt").trimmed()));
    }
}

// Every shared library the executable needs must be one the text names, by
// this rule: Qt's libraries are Qt 6; libstdc++ and libgcc_s are the GCC
// run-time library. Not shipped, so not named: the GNU C library (libc,
// libm and its dynamic loader ld-linux) and the OpenGL dispatch libraries
// that Qt's Gui module puts on every link line (libGLX, libOpenGL, libEGL,
// libGL), which belong to the
// operating system, and the sanitizer run-times of the checking build.
// Anything else is a new dependency to acknowledge.
TEST(AcknowledgementText, NamesExactlyTheLinkedLibraries)
{
    // Reads the executable's dynamic section without running the program. It lists the libraries
    // the executable itself asks for, not those that they load in turn.
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), QStringLiteral("--wide"),
                                              QStringLiteral(OMBREL_TARNWICK_PATH)});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    ASSERT_EQ(readelf.exitCode(), 0) << readelf.readAllStandardError().toStdString();
    const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());

    const struct
    {
        // Matched against the start of the name, so libQt6 covers every Qt module. Ending a prefix
        // in .so keeps it from matching longer names: libGL.so does not match libGLX.so.0.
        const char* sonamePrefix;
        QString library; // empty: not shipped, so not named
    } rules[] = {
        {"libQt6", QStringLiteral("Qt 6")},
        {"libpcre2-8.so", QStringLiteral("PCRE2")},
        {"libtelnet.so", QStringLiteral("libtelnet")},
        {"libhamlib.so", QStringLiteral("Hamlib")},
        {"libqrencode.so", QStringLiteral("libqrencode")},
        {"libstdc++.so", CXX_RUNTIME},
        {"libgcc_s.so", CXX_RUNTIME},
        {"libc.so", QString()},
        {"libm.so", QString()},
        {"ld-linux", QString()},
        {"libGLX.so", QString()},
        {"libOpenGL.so", QString()},
        {"libEGL.so", QString()},
        {"libGL.so", QString()},
        {"libasan.so", QString()},
        {"libubsan.so", QString()},
    };

    // A set, because several entries can belong to one library: all Qt modules count once, as do
    // libstdc++ and libgcc_s.
    std::set<QString> needed;
    // Captures the name between the brackets, for example libm.so.6 from "(NEEDED) Shared library:
    // [libm.so.6]".
    const QRegularExpression entry(
        QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
    int entries = 0;
    for (auto it = entry.globalMatch(dynamic); it.hasNext();) {
        const QString soname = it.next().captured(1);
        ++entries;
        bool known = false;
        for (const auto& rule : rules) {
            if (soname.startsWith(QString::fromLatin1(rule.sonamePrefix))) {
                known = true;
                // A library with an empty name is known but need not be acknowledged, so it is not
                // added.
                if (!rule.library.isEmpty())
                    needed.insert(rule.library);
            }
        }
        // Does not stop the test, so one run reports every unknown library.
        EXPECT_TRUE(known) << "the executable needs " << soname.toStdString()
                           << ", which the acknowledgements do not name";
    }
    // If readelf's output no longer fits the pattern, the test stops here and prints that output.
    ASSERT_GT(entries, 0) << dynamic.toStdString();

    const QString text = ombrel::AcknowledgementText();
    // The first heavy line ends the notices, so the licence texts are not searched for blocks.
    const QStringList named = NamedLibraries(text.left(text.indexOf(QString(58, u'='))));
    // Works both ways: a linked library without a notice fails, and so does a notice for one that
    // is no longer linked.
    EXPECT_EQ(needed, std::set<QString>(named.begin(), named.end()));
}

TEST(MenuHelpAck, OpensTheDialogOverTheMainWindow)
{
    // Switched on before the window is built, so that standard paths it asks for lead to Qt's test
    // locations and not to the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    Tfrm_framework window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QString seenTitle;
    QWidget* seenOwner = nullptr;
    bool seenModal = false;
    // Has to be queued before the trigger below, which returns only after the dialog has closed;
    // the function then runs in the dialog's own event loop.
    QTimer::singleShot(0, &window, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        // Leaves just this function, not the test. The values below then keep their initial state
        // and the checks after the trigger fail.
        ASSERT_NE(shown, nullptr);
        seenTitle = shown->windowTitle();
        seenOwner = shown->parentWidget();
        seenModal = dynamic_cast<Tfrm_Ack*>(shown) != nullptr;
        // Ends the modal loop, without which trigger would not return.
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    window.MenuHelpAck->trigger();

    EXPECT_TRUE(seenModal);
    EXPECT_EQ(seenTitle, QStringLiteral("Ombrel - Acknowledgments"));
    EXPECT_EQ(seenOwner, &window);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window.findChildren<QDialog*>().isEmpty()); // destroyed once closed
}

} // namespace
