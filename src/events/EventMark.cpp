/*
 * Builds the texts of event marks and the name of the file that keeps them. Notes pass through one
 * cleaning step before they go into a CSV row or a display text, so both show the same single line
 * whatever the mark holds. The display text of one mark is in turn the building block of the
 * spoken list. The functions share no state and can be called in any order.
 */
#include "EventMark.h"

#include <algorithm>

namespace ombrel {

namespace {

constexpr char16_t CSV_ENDING[] = u".csv";
constexpr char16_t EVENTS_ENDING[] = u".events.csv";

bool IsLineBreakOrControl(char32_t c)
{
    // The C0 and C1 controls, DEL, and the Unicode line and paragraph
    // separators: each would break the one line a note is.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

} // namespace

QString CleanEventNote(QStringView note)
{
    QString clean;
    clean.reserve(std::min<qsizetype>(note.size(), EVENT_NOTE_MAX_LENGTH + 1));
    for (qsizetype i = 0; i < note.size(); ++i) {
        const QChar c = note[i];
        clean += IsLineBreakOrControl(c.unicode()) ? QChar(u' ') : c;
        // Far longer notes than can be kept are not copied whole.
        if (clean.size() > 4 * EVENT_NOTE_MAX_LENGTH)
            break;
    }
    clean = clean.trimmed();
    if (clean.size() > EVENT_NOTE_MAX_LENGTH) {
        qsizetype cut = EVENT_NOTE_MAX_LENGTH;
        // A high surrogate in the last kept place has its partner just past the cut, so both go: a
        // pair at 199 and 200 leaves 199 units.
        if (clean[cut - 1].isHighSurrogate())
            --cut;
        clean.truncate(cut);
        // The cut can leave a blank at the end, which the first trim could not see.
        clean = clean.trimmed();
    }
    return clean;
}

QString EventsFileNameFor(QStringView captureName)
{
    QStringView base = captureName;
    if (base.endsWith(QStringView(CSV_ENDING), Qt::CaseInsensitive))
        base.chop(QStringView(CSV_ENDING).size());
    QString name = base.toString();
    name += QStringView(EVENTS_ENDING);
    return name;
}

QByteArray EventsFileNativePathFor(const QByteArray& captureNativePath)
{
    // Bytes, as a name need not be valid text; the ending is ASCII.
    QByteArray base = captureNativePath;
    if (base.size() >= 4 && base.right(4).toLower() == ".csv")
        base.chop(4);
    return base + QByteArrayLiteral(".events.csv");
}

QString EventRowText(const EventMark& mark)
{
    // The pattern itself must end in a comma, as none is added before the note.
    QString row = FormatDateTime(PATTERN_CSV_DATE_TIME, mark.utc);
    const QString note = CleanEventNote(mark.note);
    const bool quoted = note.contains(u',') || note.contains(u'"');
    if (!quoted)
        return row + note;
    QString escaped = note;
    // Inner quotes are doubled before the outer ones are added, so that these stay single: a "b"
    // becomes "a ""b""".
    escaped.replace(u'"', QStringLiteral("\"\""));
    return row + u'"' + escaped + u'"';
}

QString EventMarkText(const EventMark& mark, bool withDate)
{
    const QString when =
        FormatDateTime(withDate ? u"yyyy\"-\"mm\"-\"dd hh\":\"nn\":\"ss" : PATTERN_CLOCK, mark.utc);
    const QString note = CleanEventNote(mark.note);
    return note.isEmpty() ? when + QStringLiteral(" UTC") : when + QStringLiteral(" UTC ") + note;
}

QString EventMarksDescription(const EventMarks& marks, bool withDate)
{
    if (marks.empty())
        return QStringLiteral("No event marks.");
    QString text = QStringLiteral("Event marks: ");
    const std::size_t listed = std::min(marks.size(), EVENT_MARKS_LISTED);
    for (std::size_t i = 0; i < listed; ++i) {
        if (i > 0)
            text += QStringLiteral("; ");
        text += EventMarkText(marks[i], withDate);
    }
    // With 52 marks, 50 are listed and the text ends in "; and 2 more."
    if (marks.size() > listed)
        text += QStringLiteral("; and %1 more").arg(marks.size() - listed);
    return text + u'.';
}

} // namespace ombrel
