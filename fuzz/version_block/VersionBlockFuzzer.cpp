// The version block lookup over any bytes, and over blocks the build's own
// writer makes and then damages. Every value a query finds lies inside the
// block it was given; a block the writer made gives back every string it
// was written with, through the first translation.
//
// Input: byte 0 even: the rest is a block. Odd: the rest describes the
// contents of a block for the writer, then 16-bit words written over it.

#include "FuzzRequire.h"
#include "AppVersion.h"
#include "VersionBlock.h"

#include <QByteArray>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ombrel;
namespace vb = ombrel::versionblock;

namespace {

using ombrel::fuzz::Require;

const char16_t* const PATHS[] = {
    u"\\",
    u"\\VarFileInfo\\Translation",
    u"\\StringFileInfo",
    u"\\StringFileInfo\\040904E4",
    u"\\StringFileInfo\\040904E4\\FileVersion",
    u"\\StringFileInfo\\040904e4\\CompanyName",
    u"\\\\StringFileInfo\\\\040904E4\\\\ProductName\\",
};

const char* const IDENTS[] = {"FileVersion", "ProductVersion", "CompanyName", "x", ""};

// Queries every path and name; whatever is found lies inside the block.
void LookUpEverything(const QByteArray& block)
{
    for (const char16_t* path : PATHS) {
        const std::optional<VersionValue> found = QueryVersionValue(block, QStringView(path));
        if (found && !found->bytes.isEmpty())
            Require(found->bytes.data() >= block.data() &&
                        found->bytes.data() + found->bytes.size() <= block.data() + block.size(),
                    "a value lies inside its block");
    }
    for (const char* ident : IDENTS) {
        const QString value = VersionInfoFromBlock(block, QString::fromLatin1(ident));
        Require(value.size() * 2 <= block.size(), "a value is no longer than its block");
        Require(!value.contains(QChar(u'\0')), "a value ends at its zero");
    }
}

std::string Text(FuzzedDataProvider& in, bool name)
{
    std::string text = in.ConsumeRandomLengthString(24);
    for (char& c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Names are what a query can spell (no path separator); values
        // are printable ASCII.
        c = name ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"[u % 62]
                 : static_cast<char>(0x20 + u % 95);
    }
    return text;
}

QString Key(vb::Translation t)
{
    return QStringLiteral("%1%2")
        .arg(t.language, 4, 16, QLatin1Char('0'))
        .arg(t.codePage, 4, 16, QLatin1Char('0'))
        .toUpper();
}

void WrittenBlock(FuzzedDataProvider& in)
{
    vb::Contents contents;
    for (std::uint16_t& part : contents.fileVersion)
        part = in.ConsumeIntegral<std::uint16_t>();
    contents.productVersion = contents.fileVersion;
    const int translations = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < translations; ++i)
        contents.translations.push_back(
            {in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint16_t>()});
    const int tables = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < tables; ++i) {
        vb::StringTable table;
        // Mostly the key of a translation, so that lookups find something.
        const bool ofTranslation = !contents.translations.empty() && in.ConsumeBool();
        table.key = ofTranslation
                        ? Key(contents.translations[in.ConsumeIntegralInRange<std::size_t>(
                                  0, contents.translations.size() - 1)])
                              .toStdString()
                        : Text(in, true);
        const int strings = in.ConsumeIntegralInRange(0, 6);
        for (int s = 0; s < strings; ++s)
            table.strings.emplace_back(Text(in, true), Text(in, false));
        contents.stringTables.push_back(std::move(table));
    }
    const std::optional<std::vector<std::uint8_t>> built = vb::BuildVersionBlock(contents);
    Require(built.has_value(), "the writer takes ASCII keys and strings of this size");
    QByteArray block(reinterpret_cast<const char*>(built->data()), qsizetype(built->size()));
    LookUpEverything(block);

    // The first translation's first table gives each of its strings, the
    // first of names that match without regard to case.
    if (!contents.translations.empty()) {
        const QString key = Key(contents.translations.front());
        for (const vb::StringTable& table : contents.stringTables) {
            if (QString::fromStdString(table.key).compare(key, Qt::CaseInsensitive) != 0)
                continue;
            for (std::size_t s = 0; s < table.strings.size(); ++s) {
                const QString name = QString::fromStdString(table.strings[s].first);
                bool first = !name.isEmpty();
                for (std::size_t e = 0; first && e < s; ++e)
                    first = name.compare(QString::fromStdString(table.strings[e].first),
                                         Qt::CaseInsensitive) != 0;
                if (first)
                    Require(VersionInfoFromBlock(block, name) ==
                                QString::fromStdString(table.strings[s].second),
                            "a written string reads back");
            }
            break;
        }
    }

    // Then damaged, a word at a time (a few: each costs a full lookup).
    for (int damaged = 0; damaged < 8 && in.remaining_bytes() >= 4 && block.size() >= 2;
         ++damaged) {
        const qsizetype at = qsizetype(in.ConsumeIntegralInRange<std::size_t>(
                                 0, std::size_t(block.size() / 2 - 1))) *
                             2;
        const std::uint16_t word = in.ConsumeIntegral<std::uint16_t>();
        block[at] = static_cast<char>(word & 0xff);
        block[at + 1] = static_cast<char>(word >> 8);
        LookUpEverything(block);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0) {
        // A copy of exactly the given bytes, without the zero a QByteArray
        // keeps after its data, so that the sanitizer sees any read past them.
        const std::vector<char> copy(data + 1, data + size);
        LookUpEverything(QByteArray::fromRawData(copy.data(), qsizetype(copy.size())));
        return 0;
    }
    FuzzedDataProvider in(data + 1, size - 1);
    WrittenBlock(in);
    return 0;
}
