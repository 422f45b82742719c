#pragma once
// RegistryDocument: one settings file in the registry editor's export text:
// the "Windows Registry Editor Version 5.00" line, then sections
// "[HKEY_CURRENT_USER\...]" holding one line per value. It parses the text,
// gives the values of one section by name, changes them in place and writes
// the text back with every line it does not own (comments, other sections,
// value kinds it does not know, value lines that do not parse) exactly as
// it found them. It reads UTF-8, and UTF-16 in either byte order after its
// byte-order mark as the registry editor exports it; it writes UTF-8.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace ombrel {

enum class RegValueKind
{
    String,       // "text", or hex(1): when the text holds a line break
    ExpandString, // hex(2): UTF-16LE bytes with the terminating zero
    Dword,        // dword: eight hex digits, the 32-bit pattern
    Other,        // any other kind: kept, never read as one of the above
};

struct RegValue
{
    RegValueKind kind = RegValueKind::String;
    QString text;       // String, ExpandString
    quint32 number = 0; // Dword
};

class RegistryDocument
{
public:
    // An empty document with the header line only.
    RegistryDocument();

    // Nothing when the bytes are no such text at all: not text in their
    // encoding, or the first line that is not blank is not the header line.
    // A value line that does not parse is kept as it stands and counts as
    // no value.
    static std::optional<RegistryDocument> parse(const QByteArray& bytes, const QString& section);

    bool hasSection() const { return m_sectionLine >= 0; }
    // Nothing when the value's last line does not parse.
    const RegValue* find(const QString& name) const;
    // Replaces the value's line, or adds one at the end of the section (made
    // when missing), after a line of the value that did not parse.
    void set(const QString& name, const RegValue& value);
    QByteArray serialize() const;

    void setSection(const QString& section) { m_section = section; }

private:
    struct Line
    {
        QString raw; // continuation lines joined with the line end
        std::optional<QString> name;
        RegValue value;
        bool broken = false; // a value line that does not parse
    };
    // Index of the line holding the value, -1 when the section has none.
    int indexOf(const QString& name) const;
    int sectionEnd() const;

    std::vector<Line> m_lines;
    QString m_section;
    int m_sectionLine = -1;
    QString m_newline = QStringLiteral("\n");
};

// The text of one value line, as the registry editor writes it.
QString RegValueLine(const QString& name, const RegValue& value);

} // namespace ombrel
