#pragma once
// RegistryDocument: one settings file in the registry editor's export text
// (UTF-8): the "Windows Registry Editor Version 5.00" line, then sections
// "[HKEY_CURRENT_USER\...]" holding one line per value. It parses the text,
// gives the values of one section by name, changes them in place and writes
// the text back with every line it does not own (comments, other sections,
// value kinds it does not know) exactly as it found them.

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

    // Nothing when the bytes are not such a text (not UTF-8, no header line,
    // a value line of the section that does not parse).
    static std::optional<RegistryDocument> parse(const QByteArray& bytes, const QString& section);

    bool hasSection() const { return m_sectionLine >= 0; }
    const RegValue* find(const QString& name) const;
    // Replaces the value's line, or adds one at the end of the section (made
    // when missing).
    void set(const QString& name, const RegValue& value);
    QByteArray serialize() const;

    void setSection(const QString& section) { m_section = section; }

private:
    struct Line
    {
        QString raw; // continuation lines joined with the line end
        std::optional<QString> name;
        RegValue value;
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
