/*
 * Turns typed folder text into a cleaned path in one pass from left to right, asking a
 * caller-supplied lookup for variable values. The one-argument overload passes in the process
 * environment and leaves the work to the other. Values go straight to the output and are not
 * scanned again, so a "$" or "~" inside a value stays literal.
 */
#include "FolderReferences.h"

#include <QDir>

namespace ombrel {

namespace {

bool IsNameStart(QChar c)
{
    // The ASCII limit is needed because isLetter alone also accepts letters such as é.
    return c == u'_' || (c.unicode() < 128 && c.isLetter());
}

bool IsNamePart(QChar c)
{
    return IsNameStart(c) || (c.unicode() < 128 && c.isDigit());
}

// The length of the variable name at text[from], 0 when none starts there.
qsizetype NameLength(const QString& text, qsizetype from)
{
    // from may equal the size, as after a trailing "$".
    if (from >= text.size() || !IsNameStart(text[from]))
        return 0;
    qsizetype end = from + 1;
    while (end < text.size() && IsNamePart(text[end]))
        ++end;
    return end - from;
}

// A set, non-empty value.
std::optional<QString> Value(const EnvironmentLookup& lookup, const QString& name)
{
    std::optional<QString> value = lookup(name);
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

QString ExpandFolderReferences(const QString& typed, const EnvironmentLookup& lookup,
                               const QString& homeFolder)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};

    const QString home = Value(lookup, QStringLiteral("HOME")).value_or(homeFolder);
    QString out;
    qsizetype i = 0;
    if (text[0] == u'~' && (text.size() == 1 || text[1] == u'/')) {
        out = home;
        i = 1;
    }
    while (i < text.size()) {
        const QChar c = text[i];
        // Each form: where the name starts, and the text that closes it.
        qsizetype nameAt = -1;
        // Stays null for $NAME, which needs no closing sign.
        QChar close;
        if (c == u'$' && i + 1 < text.size() && text[i + 1] == u'{') {
            nameAt = i + 2;
            close = u'}';
        } else if (c == u'$') {
            nameAt = i + 1;
        } else if (c == u'%') {
            nameAt = i + 1;
            close = u'%';
        }
        const qsizetype length = nameAt < 0 ? 0 : NameLength(text, nameAt);
        const qsizetype end = nameAt + length;
        const bool closed = close.isNull() || (end < text.size() && text[end] == close);
        if (length > 0 && closed) {
            // For "%A%/x" at i = 0, nameAt is 1, length 1, end 2 and after 3, so the scan resumes
            // at "/".
            const qsizetype after = close.isNull() ? end : end + 1;
            // An unset reference is copied whole, so that in "%A%B%" the second "%" does not open
            // %B%.
            if (const std::optional<QString> value = Value(lookup, text.mid(nameAt, length)))
                out += *value;
            else
                out += text.mid(i, after - i);
            i = after;
            continue;
        }
        // An unclosed "${A" also lands here, one character at a time.
        out += c;
        ++i;
    }
    if (!QDir::isAbsolutePath(out))
        out = QDir(home).filePath(out);
    return QDir::cleanPath(out);
}

QString ExpandFolderReferences(const QString& typed)
{
    return ExpandFolderReferences(
        typed,
        [](const QString& name) -> std::optional<QString> {
            const QByteArray key = name.toLocal8Bit();
            if (!qEnvironmentVariableIsSet(key.constData()))
                return std::nullopt;
            return qEnvironmentVariable(key.constData());
        },
        QDir::homePath());
}

} // namespace ombrel
