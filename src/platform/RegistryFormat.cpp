#include "RegistryFormat.h"

#include <QList>
#include <QStringDecoder>
#include <QStringList>

namespace ombrel {

namespace {

const QString HEADER = QStringLiteral("Windows Registry Editor Version 5.00");

QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

QString hexBytes(const QString& text)
{
    QStringList pairs;
    for (const QChar c : text + QChar(u'\0')) {
        pairs << QStringLiteral("%1").arg(c.unicode() & 0xff, 2, 16, QLatin1Char('0'));
        pairs << QStringLiteral("%1").arg(c.unicode() >> 8, 2, 16, QLatin1Char('0'));
    }
    return pairs.join(u',');
}

// A quoted text starting at pos; pos ends after the closing quote.
std::optional<QString> unquote(QStringView line, qsizetype& pos)
{
    if (pos >= line.size() || line[pos] != u'"')
        return std::nullopt;
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return out;
        }
        if (c == u'\\') {
            if (++pos >= line.size())
                return std::nullopt;
        }
        out += line[pos];
    }
    return std::nullopt;
}

// UTF-16LE text from "41,00,42,00,00,00", up to its first zero.
std::optional<QString> fromHex(QStringView data)
{
    const QString compact = data.toString().remove(u' ').remove(u'\t');
    if (compact.isEmpty())
        return QString();
    QByteArray bytes;
    for (QStringView pair : QStringView(compact).split(u',')) {
        bool ok = false;
        const uint byte = pair.toUInt(&ok, 16);
        if (!ok || pair.size() > 2 || byte > 0xff)
            return std::nullopt;
        bytes += static_cast<char>(byte);
    }
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QString text;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(static_cast<uchar>(bytes[i]) |
                                                    static_cast<uchar>(bytes[i + 1]) << 8);
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return text;
}

struct ParsedValue
{
    QString name;
    RegValue value;
};

std::optional<ParsedValue> parseValueLine(QStringView line)
{
    qsizetype pos = 0;
    const std::optional<QString> name = unquote(line, pos);
    while (pos < line.size() && (line[pos] == u' ' || line[pos] == u'\t'))
        ++pos;
    if (!name || pos >= line.size() || line[pos] != u'=')
        return std::nullopt;
    const QStringView data = line.mid(pos + 1).trimmed();
    ParsedValue parsed{*name, {}};
    RegValue& value = parsed.value;
    if (data.startsWith(u'"')) {
        qsizetype at = 0;
        const std::optional<QString> text = unquote(data, at);
        if (!text || at != data.size())
            return std::nullopt;
        value.kind = RegValueKind::String;
        value.text = *text;
    } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QStringView digits = data.mid(6);
        bool ok = false;
        value.number = digits.toUInt(&ok, 16);
        if (!ok || digits.isEmpty() || digits.size() > 8 || digits.startsWith(u'+'))
            return std::nullopt;
        value.kind = RegValueKind::Dword;
    } else if (data.startsWith(QLatin1String("hex(2):"), Qt::CaseInsensitive) ||
               data.startsWith(QLatin1String("hex(1):"), Qt::CaseInsensitive)) {
        const std::optional<QString> text = fromHex(data.mid(7));
        if (!text)
            return std::nullopt;
        value.kind = data[4] == u'2' ? RegValueKind::ExpandString : RegValueKind::String;
        value.text = *text;
    } else {
        value.kind = RegValueKind::Other;
    }
    return parsed;
}

// A hex value ("name"=hex...) whose line ends in a backslash goes on over
// the next line. Only such a value does: a quoted text may end in a
// backslash and hold "=hex" and still be one line.
bool continuesOnNextLine(QStringView trimmed)
{
    if (!trimmed.endsWith(u'\\'))
        return false;
    qsizetype pos = 0;
    if (!unquote(trimmed, pos))
        return false;
    while (pos < trimmed.size() && (trimmed[pos] == u' ' || trimmed[pos] == u'\t'))
        ++pos;
    if (pos >= trimmed.size() || trimmed[pos] != u'=')
        return false;
    return trimmed.mid(pos + 1).trimmed().startsWith(QLatin1String("hex"), Qt::CaseInsensitive);
}

bool isSectionLine(QStringView trimmed)
{
    return trimmed.startsWith(u'[') && trimmed.endsWith(u']');
}

// The text of the bytes: UTF-16 after its byte-order mark, else UTF-8 (a
// mark of its own skipped). Nothing when the bytes are not text in it.
std::optional<QString> decodeText(const QByteArray& bytes)
{
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    if (bytes.startsWith("\xff\xfe"))
        encoding = QStringConverter::Utf16LE;
    else if (bytes.startsWith("\xfe\xff"))
        encoding = QStringConverter::Utf16BE;
    // An odd byte at the end of UTF-16 is half a letter.
    if (encoding != QStringConverter::Utf8 && bytes.size() % 2 != 0)
        return std::nullopt;
    // The mark is decoded as a letter and dropped here, once.
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    return text;
}

// The name of a value line that does not parse, when its name does.
std::optional<QString> brokenLineName(QStringView trimmed)
{
    qsizetype pos = 0;
    return unquote(trimmed, pos);
}

bool sameValue(const RegValue& a, const RegValue& b)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind == RegValueKind::Dword)
        return a.number == b.number;
    return a.kind != RegValueKind::Other && a.text == b.text;
}

} // namespace

QString RegValueLine(const QString& name, const RegValue& value)
{
    const QString head = quoted(name) + u'=';
    switch (value.kind) {
    case RegValueKind::Dword:
        return head + QStringLiteral("dword:%1").arg(value.number, 8, 16, QLatin1Char('0'));
    case RegValueKind::ExpandString:
        return head + QStringLiteral("hex(2):") + hexBytes(value.text);
    case RegValueKind::String:
    case RegValueKind::Other:
        break;
    }
    // A line break inside the text would end the line: such a text goes
    // the way the registry editor writes any string it cannot quote.
    if (value.text.contains(u'\n') || value.text.contains(u'\r'))
        return head + QStringLiteral("hex(1):") + hexBytes(value.text);
    return head + quoted(value.text);
}

RegistryDocument::RegistryDocument()
{
    m_lines.push_back({HEADER, std::nullopt, {}});
}

std::optional<RegistryDocument> RegistryDocument::parse(const QByteArray& bytes,
                                                        const QString& section)
{
    const std::optional<QString> decoded = decodeText(bytes);
    if (!decoded)
        return std::nullopt;
    const QString& text = *decoded;

    RegistryDocument doc;
    doc.m_lines.clear();
    doc.m_section = section;
    // The first line end sets the style. In a CR LF file the CR before each
    // LF belongs to the line end; every other CR (in an LF file, all of
    // them; at the end of a file with no last line end, those too) is text
    // of its line and is written back as it stands, or a write would change
    // the style the next read sees.
    const qsizetype firstEnd = text.indexOf(u'\n');
    const bool crlf = firstEnd > 0 && text[firstEnd - 1] == u'\r';
    if (crlf)
        doc.m_newline = QStringLiteral("\r\n");

    QStringList physical = text.split(u'\n');
    const bool lastEnded = text.endsWith(u'\n');
    if (!physical.isEmpty() && physical.last().isEmpty())
        physical.removeLast();
    if (crlf) {
        const qsizetype ended = lastEnded ? physical.size() : physical.size() - 1;
        for (qsizetype i = 0; i < ended; ++i) {
            if (physical[i].endsWith(u'\r'))
                physical[i].chop(1);
        }
    }

    bool headerSeen = false;
    bool inSection = false;
    for (qsizetype i = 0; i < physical.size(); ++i) {
        Line line{physical[i], std::nullopt, {}};
        QString logical = physical[i];
        // Long hex values go on over several lines, each but the last ending
        // in a backslash; a blank line ends a value whatever the line before
        // it says.
        while (continuesOnNextLine(QStringView(logical).trimmed()) && i + 1 < physical.size() &&
               !physical[i + 1].trimmed().isEmpty()) {
            logical = logical.trimmed();
            logical.chop(1);
            logical += physical[++i].trimmed();
            line.raw += u'\n' + physical[i];
        }
        const QStringView trimmed = QStringView(logical).trimmed();
        if (!headerSeen) {
            if (trimmed.isEmpty()) {
                doc.m_lines.push_back(line);
                continue;
            }
            if (trimmed != HEADER)
                return std::nullopt;
            headerSeen = true;
        } else if (isSectionLine(trimmed)) {
            inSection =
                trimmed.mid(1, trimmed.size() - 2).compare(section, Qt::CaseInsensitive) == 0 &&
                doc.m_sectionLine < 0;
            if (inSection)
                doc.m_sectionLine = static_cast<int>(doc.m_lines.size());
        } else if (inSection && trimmed.startsWith(u'"')) {
            // One line a person mistyped costs that one value, not the key.
            if (std::optional<ParsedValue> parsed = parseValueLine(trimmed)) {
                line.name = parsed->name;
                line.value = parsed->value;
            } else {
                line.name = brokenLineName(trimmed);
                line.broken = true;
            }
        }
        doc.m_lines.push_back(line);
    }
    if (!headerSeen)
        return std::nullopt;
    return doc;
}

int RegistryDocument::sectionEnd() const
{
    int end = m_sectionLine + 1;
    for (int i = m_sectionLine + 1; i < static_cast<int>(m_lines.size()); ++i) {
        const QString trimmed = m_lines[i].raw.trimmed();
        if (isSectionLine(trimmed))
            break;
        if (!trimmed.isEmpty())
            end = i + 1;
    }
    return end;
}

int RegistryDocument::indexOf(const QString& name) const
{
    if (m_sectionLine < 0)
        return -1;
    int found = -1;
    // Value names are not case-sensitive; a name given twice counts by its
    // last line, as an import of the file would take it.
    const int end = sectionEnd();
    for (int i = m_sectionLine + 1; i < end; ++i) {
        const Line& line = m_lines[i];
        if (line.name && line.name->compare(name, Qt::CaseInsensitive) == 0)
            found = i;
    }
    return found;
}

const RegValue* RegistryDocument::find(const QString& name) const
{
    const int i = indexOf(name);
    return i < 0 || m_lines[i].broken ? nullptr : &m_lines[i].value;
}

void RegistryDocument::set(const QString& name, const RegValue& value)
{
    const int i = indexOf(name);
    // A line that does not parse stays as the person wrote it; the new one
    // goes after it, where it is the value's last line.
    if (i >= 0 && !m_lines[i].broken) {
        Line& line = m_lines[i];
        // An unchanged value keeps its line as a person may have written it.
        if (!sameValue(line.value, value)) {
            line.raw = RegValueLine(name, value);
            line.value = value;
        }
        return;
    }
    if (m_sectionLine < 0) {
        if (!m_lines.empty() && !m_lines.back().raw.trimmed().isEmpty())
            m_lines.push_back({QString(), std::nullopt, {}});
        m_sectionLine = static_cast<int>(m_lines.size());
        m_lines.push_back({u'[' + m_section + u']', std::nullopt, {}});
    }
    int at = sectionEnd();
    // A hex value cut off (at the end of the file or before a blank line)
    // still asks for a next line; the new value goes before it, or the next
    // read would take it as that value's continuation. When that line is
    // the value's own, the new one must come after it: a blank line between
    // them ends the cut-off one.
    if (at > m_sectionLine + 1 && continuesOnNextLine(QStringView(m_lines[at - 1].raw).trimmed())) {
        if (at - 1 != i) {
            --at;
        } else {
            m_lines.insert(m_lines.begin() + at, Line{QString(), std::nullopt, {}});
            ++at;
        }
    }
    m_lines.insert(m_lines.begin() + at, Line{RegValueLine(name, value), name, value});
}

QByteArray RegistryDocument::serialize() const
{
    QString text;
    for (const Line& line : m_lines) {
        QString raw = line.raw;
        if (m_newline != QLatin1String("\n"))
            raw.replace(u'\n', m_newline);
        text += raw + m_newline;
    }
    return text.toUtf8();
}

} // namespace ombrel
