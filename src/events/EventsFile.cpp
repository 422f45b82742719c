#include "EventsFile.h"

#include "LockedFile.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <system_error>

namespace ombrel {

namespace {

QByteArray FileStart()
{
    QString start(QChar(0xFEFF)); // the byte-order mark
    start += QStringView(EVENTS_FILE_HEADER);
    return start.toUtf8() + QByteArrayLiteral("\r\n");
}

// Only a file this program started, and that has no other name, is emptied
// for a new capture: a file the user made or linked there under the same
// name is theirs, and stays as it is.
bool IsLeftOverEventsFile(LockedFile& file, QString& error)
{
    const QByteArray start = FileStart();
    QByteArray head(start.size(), '\0');
    QString readError;
    const bool ours = file.linkCount() == 1 &&
                      file.readAt(head.data(), static_cast<std::size_t>(head.size()), 0,
                                  readError) == head.size() &&
                      head == start;
    if (!ours)
        error = QStringLiteral("A file of that name that is no events file of Ombrel's is there; "
                               "it was left as it is.");
    return ours;
}

bool Append(LockedFile& file, const QByteArray& bytes, std::uint64_t sizeBefore, QString& error)
{
    if (file.appendDurably({bytes.constData(), static_cast<std::size_t>(bytes.size())}, error))
        return true;
    file.truncateTo(sizeBefore);
    return false;
}

// A field of decimal digits, or nothing.
std::optional<int> Digits(std::string_view text)
{
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "yyyy-mm-dd" and "hh:nn:ss", as the capture file writes them.
std::optional<Timestamp> ParseDateTime(std::string_view date, std::string_view time)
{
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' || time.size() != 8 ||
        time[2] != ':' || time[5] != ':')
        return std::nullopt;
    const auto year = Digits(date.substr(0, 4)), month = Digits(date.substr(5, 2)),
               day = Digits(date.substr(8, 2)), hour = Digits(time.substr(0, 2)),
               minute = Digits(time.substr(3, 2)), second = Digits(time.substr(6, 2));
    if (!year || !month || !day || !hour || !minute || !second ||
        !IsValidDate(*year, *month, *day) || !IsValidTime(*hour, *minute, *second, 0))
        return std::nullopt;
    return EncodeDateTime(*year, *month, *day, *hour, *minute, *second);
}

// The note field: the rest of the line, or a quoted field with doubled
// quotes inside and nothing but blanks after its closing quote.
std::optional<QString> ParseNote(std::string_view field)
{
    if (field.empty() || field.front() != '"')
        return QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
    std::string note;
    for (std::size_t i = 1; i < field.size(); ++i) {
        if (field[i] != '"') {
            note += field[i];
            continue;
        }
        if (i + 1 < field.size() && field[i + 1] == '"') {
            note += '"';
            ++i;
            continue;
        }
        if (field.substr(i + 1).find_first_not_of(" \t") != std::string_view::npos)
            return std::nullopt;
        return QString::fromUtf8(note.data(), static_cast<qsizetype>(note.size()));
    }
    return std::nullopt; // no closing quote
}

std::optional<EventMark> ParseLine(std::string_view line)
{
    if (line.size() > EVENTS_MAX_LINE_BYTES)
        return std::nullopt;
    const std::size_t comma1 = line.find(',');
    if (comma1 == std::string_view::npos)
        return std::nullopt;
    const std::size_t comma2 = line.find(',', comma1 + 1);
    const std::string_view time =
        line.substr(comma1 + 1, comma2 == std::string_view::npos ? std::string_view::npos
                                                                 : comma2 - comma1 - 1);
    const std::optional<Timestamp> utc = ParseDateTime(line.substr(0, comma1), time);
    if (!utc)
        return std::nullopt;
    const std::optional<QString> note =
        comma2 == std::string_view::npos ? QString() : ParseNote(line.substr(comma2 + 1));
    if (!note)
        return std::nullopt;
    return EventMark{*utc, CleanEventNote(*note)};
}

} // namespace

bool WriteEventMark(const QByteArray& nativePath, const EventMark& mark, EventsFileStart start,
                    QString& error)
{
    const QByteArray row = EventRowText(mark).toUtf8() + QByteArrayLiteral("\r\n");
    // Opened as it is in both cases: only a regular file is written, and a
    // left-over one is emptied under the lock.
    LockedFile file = LockedFile::openForAppend(nativePath, error);
    if (!file.isOpen())
        return false;
    if (start == EventsFileStart::Replace && file.sizeHint() > 0) {
        if (!IsLeftOverEventsFile(file, error))
            return false;
        file.truncateTo(0);
        if (file.sizeHint() > 0) {
            error = QStringLiteral("The old events file could not be emptied.");
            return false;
        }
    }
    const std::uint64_t size = file.sizeHint();
    QByteArray bytes;
    if (size == 0) {
        bytes = FileStart();
    } else {
        char last = 0;
        if (file.readAt(&last, 1, size - 1, error) != 1) {
            file.close();
            return false;
        }
        if (last != '\n')
            bytes = QByteArrayLiteral("\r\n");
    }
    bytes += row;
    if (Append(file, bytes, size, error))
        return true;
    // A file that this call made holds nothing worth keeping.
    if (size == 0)
        file.closeAndRemoveIfCreated();
    return false;
}

EventMarks ParseEventsBytes(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    EventMarks marks;
    while (!bytes.empty() && marks.size() < EVENTS_MAX_MARKS) {
        const std::size_t end = bytes.find_first_of("\r\n");
        const std::string_view line = bytes.substr(0, end);
        if (std::optional<EventMark> mark = ParseLine(line))
            marks.push_back(std::move(*mark));
        if (end == std::string_view::npos)
            break;
        bytes.remove_prefix(end + (bytes.substr(end).starts_with("\r\n") ? 2 : 1));
    }
    std::stable_sort(marks.begin(), marks.end(),
                     [](const EventMark& a, const EventMark& b) { return a.utc < b.utc; });
    return marks;
}

EventsReadResult ReadEventsFile(const QByteArray& nativePath)
{
    EventsReadResult result;
    QString error;
    LockedFile file = LockedFile::openShared(nativePath, error);
    if (!file.isOpen()) {
        // A capture without marks has no events file: nothing to say.
        if (error != QString::fromStdString(std::system_category().message(ENOENT)))
            result.error = error;
        return result;
    }
    // One byte more than is parsed shows whether the file went on.
    const std::size_t limit = EVENTS_MAX_FILE_BYTES + 1;
    const auto buffer = std::make_unique_for_overwrite<char[]>(limit);
    std::size_t size = 0;
    while (size < limit) {
        const std::ptrdiff_t n = file.read(buffer.get() + size, limit - size, error);
        if (n < 0) {
            result.error = error;
            return result;
        }
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    std::string_view text(buffer.get(), size);
    if (size == limit) {
        // Cut short: the line the bound went through is no whole line.
        text = text.substr(0, EVENTS_MAX_FILE_BYTES);
        const std::size_t lastEnd = text.find_last_of("\r\n");
        text = lastEnd == std::string_view::npos ? std::string_view() : text.substr(0, lastEnd);
    }
    result.marks = ParseEventsBytes(text);
    return result;
}

} // namespace ombrel
