/*
 * Turns free text into names and paths for capture files. Proposed and typed names both pass
 * through the same cleaning step, which works on single UTF-16 units and keeps no state. The path
 * functions at the end only join folder and name, so a name has to be cleaned before it gets
 * there.
 */
#include "CaptureFileName.h"

#include "Numbers.h"

#include <QDir>
#include <QFile>

namespace ombrel {

namespace {

// Characters that are never shown but change how the name around them is
// shown: control characters (C0 and DEL), and the marks and overrides of
// bidirectional text, which can make "evil\u202Etxt.csv" display as
// "evilvsc.txt". They are treated alike.
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7F || u == 0x061C || u == 0x200E || u == 0x200F ||
           (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

bool isForbiddenInName(QChar c)
{
    switch (c.unicode()) {
    case u'"':
    case u'*':
    case u'/':
    case u':':
    case u'<':
    case u'>':
    case u'?':
    case u'\\':
    case u'|':
        return true;
    default:
        return isControl(c);
    }
}

bool isTrimmed(QChar c)
{
    return c.unicode() <= 0x20 || isControl(c);
}

} // namespace

QString SafeFileNamePart(QStringView S)
{
    qsizetype begin = 0;
    qsizetype end = S.size();
    while (begin < end && isTrimmed(S[begin]))
        ++begin;
    while (end > begin && isTrimmed(S[end - 1]))
        --end;
    // Trimming comes first, so control characters at the ends vanish while those inside become
    // "_": " a:b. . " is cut to "a:b. .", turns into "a_b. ." and ends as "a_b". Leading dots
    // stay.
    QString out = S.mid(begin, end - begin).toString();
    for (QChar& c : out)
        if (isForbiddenInName(c))
            c = u'_';
    end = out.size();
    while (end > 0 && (out[end - 1] == u'.' || out[end - 1] == u' '))
        --end;
    out.truncate(end);
    return out;
}

QString ProposedCaptureFileName(Timestamp utc, std::int64_t FFreqHz, QStringView namingData)
{
    QString name = FormatDateTime(PATTERN_FILE_STAMP, utc);
    if (FFreqHz > 0) {
        name += u'-';
        // 14500000 Hz is 14.5 and gives "14", 15500000 Hz gives "16"; a known frequency of 500000
        // Hz or less gives "0".
        name += QString::number(RoundHalfEven(static_cast<double>(FFreqHz) / 1e6));
        name += QLatin1String("Mhz");
    }
    const QString cleaned = SafeFileNamePart(namingData);
    if (!cleaned.isEmpty()) {
        name += u'-';
        name += cleaned;
    }
    return name + QLatin1String(".csv");
}

std::optional<QString> EditedCaptureFileName(QStringView typed)
{
    QString name = SafeFileNamePart(typed);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QLatin1String csv(".csv");
    // Only the last dot counts: "a.CSV" stays, "a.txt" becomes "a.txt.csv". From here on the name
    // holds a dot, so the next search cannot fail.
    if (dot < 0 || QStringView(name).mid(dot).compare(csv, Qt::CaseInsensitive) != 0)
        name += csv;
    // What stands before the extension, cleaned, must leave something: ".csv"
    // or ". .csv" alone names nothing.
    const qsizetype extension = name.lastIndexOf(u'.');
    if (SafeFileNamePart(QStringView(name).left(extension)).isEmpty())
        return std::nullopt;
    return name;
}

QString CaptureFilePath(QStringView FsFilePath, QStringView FsDTG)
{
    QString path = FsFilePath.toString();
    path += QDir::separator();
    path += FsDTG;
    return path;
}

QByteArray CaptureFileNativePath(const QByteArray& folder, QStringView FsDTG)
{
    QByteArray path = folder;
    path += QDir::separator().toLatin1();
    // Only the name is encoded; the folder's bytes are never decoded.
    path += QFile::encodeName(FsDTG.toString());
    return path;
}

QString CutNamingData(const QString& text)
{
    if (text.size() <= NAMING_DATA_MAX_LENGTH)
        return text;
    qsizetype length = NAMING_DATA_MAX_LENGTH;
    // With a limit of 25, a pair starting at index 24 would lose its second half, so 24 units are
    // kept.
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.left(length);
}

} // namespace ombrel
