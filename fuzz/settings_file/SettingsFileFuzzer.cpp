// The settings file text over any bytes. What parses must write back as
// text that parses again to the same text and values (the write-back is
// stable), the same text exported in UTF-16 either way round must read as
// it, and a value set in it must read back exactly after a write and a
// parse, while setting a value to what it is leaves the text as it was.
//
// Input: the file; its last bytes after a final zero byte, when there is
// one, are the text of the value set (valid UTF-8, no zero: the kind of
// text the program stores).

#include "FuzzRequire.h"
#include "RegistryFormat.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringEncoder>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

using namespace ombrel;

namespace {

using ombrel::fuzz::Require;

const QString SECTION = QStringLiteral("HKEY_CURRENT_USER\\Software\\Velmor\\TarnwickLogger");
// Names the program stores, one of each kind, and one it never does.
const QString NAMES[] = {QStringLiteral("HostAddress"), QStringLiteral("SampleInterval"),
                         QStringLiteral("Path"), QStringLiteral("Tw\"o\\")};

bool SameValue(const RegValue& a, const RegValue& b)
{
    if (a.kind != b.kind)
        return false;
    return a.kind == RegValueKind::Dword ? a.number == b.number : a.text == b.text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.lastIndexOf('\0');
    const QByteArray file = split < 0 ? input : input.left(split);
    QString text = split < 0 ? QStringLiteral("x") : QString::fromUtf8(input.mid(split + 1));

    std::optional<RegistryDocument> doc = RegistryDocument::parse(file, SECTION);
    if (!doc)
        return 0;
    const QByteArray written = doc->serialize();
    std::optional<RegistryDocument> again = RegistryDocument::parse(written, SECTION);
    Require(again.has_value(), "what was read parses again once written");
    Require(again->serialize() == written, "a second write gives the same text");
    Require(again->hasSection() == doc->hasSection(), "the section survives a write");
    for (const QStringConverter::Encoding encoding :
         {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        const std::optional<RegistryDocument> exported =
            RegistryDocument::parse(encoder.encode(QString::fromUtf8(written)), SECTION);
        Require(exported.has_value(), "a UTF-16 export of the text parses");
        Require(exported->serialize() == written, "a UTF-16 export reads as the same text");
    }
    for (const QString& name : NAMES) {
        const RegValue* before = doc->find(name);
        const RegValue* after = again->find(name);
        Require((before == nullptr) == (after == nullptr), "a value survives a write");
        if (before) {
            Require(before->kind == after->kind, "its kind survives a write");
            // A kind the program does not know is kept as text, never set.
            if (before->kind == RegValueKind::Other)
                continue;
            Require(SameValue(*before, *after), "its value survives a write");
            // Setting what is there changes nothing.
            RegistryDocument same = *again;
            same.set(name, *before);
            Require(same.serialize() == written, "an unchanged value keeps the text");
        }
    }

    // Each kind, set under one of the names and read back.
    const quint32 hash = quint32(qHash(text));
    const RegValue values[] = {
        {RegValueKind::String, text, 0},
        {RegValueKind::ExpandString, text, 0},
        {RegValueKind::Dword, QString(), hash},
    };
    for (std::size_t k = 0; k < std::size(values); ++k) {
        const RegValue& value = values[k];
        const QString& name = NAMES[(hash + k) % std::size(NAMES)];
        {
            RegistryDocument changed = *doc;
            changed.set(name, value);
            const std::optional<RegistryDocument> read =
                RegistryDocument::parse(changed.serialize(), SECTION);
            Require(read.has_value(), "a changed file parses");
            Require(read->hasSection(), "a changed file has its section");
            const RegValue* found = read->find(name);
            Require(found != nullptr && SameValue(*found, value), "a set value reads back");
        }
    }
    return 0;
}
