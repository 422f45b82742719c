#include "HttpRequestHead.h"

#include <QList>

namespace ombrel {

namespace {

bool IsTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool IsToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (!IsTokenChar(c))
            return false;
    return true;
}

// Visible ASCII only: no space, no control, no byte above 126.
bool IsVisible(QByteArrayView text)
{
    for (const char c : text)
        if (c < 0x21 || c > 0x7e)
            return false;
    return true;
}

bool IsFieldValue(QByteArrayView text)
{
    for (const char c : text)
        if ((c < 0x20 && c != '\t') || c == 0x7f)
            return false;
    return true;
}

QByteArrayView TrimSpace(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

bool ReadRequestLine(QByteArrayView line, HttpRequestHead& head)
{
    const qsizetype first = line.indexOf(' ');
    const qsizetype last = line.lastIndexOf(' ');
    if (first <= 0 || first > 16 || last <= first + 1)
        return false;
    const QByteArrayView method = line.first(first);
    const QByteArrayView target = line.sliced(first + 1, last - first - 1);
    const QByteArrayView version = line.sliced(last + 1);
    if (!IsToken(method) || !IsVisible(target) || !target.startsWith('/'))
        return false;
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return false;
    head.method = method.toByteArray();
    head.target = target.toByteArray();
    return true;
}

// One header line; the ones the server decides on are kept, and a second
// Host (which two parts of a chain could read differently) is refused.
bool ReadHeaderLine(QByteArrayView line, HttpRequestHead& head, bool& sawHost)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || !IsToken(line.first(colon)))
        return false;
    const QByteArrayView value = TrimSpace(line.sliced(colon + 1));
    if (!IsFieldValue(value))
        return false;
    const QByteArray name = line.first(colon).toByteArray().toLower();
    if (name == "host") {
        if (sawHost)
            return false;
        sawHost = true;
        head.host = value.toByteArray();
    } else if (name == "origin") {
        head.origin = value.toByteArray();
    } else if (name == "upgrade") {
        head.upgrade = value.toByteArray();
    } else if (name == "transfer-encoding") {
        head.hasBody = true;
    } else if (name == "content-length") {
        head.hasBody = head.hasBody || value != "0";
    }
    return true;
}

// Whether the bytes so far can still start a request line: a method token
// and then a space. Lets garbage be refused at once rather than waited for.
bool PlausibleStart(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == ' ')
            return i > 0;
        if (!IsTokenChar(bytes[i]) || i >= 16)
            return false;
    }
    return true;
}

} // namespace

HeadResult ReadRequestHead(QByteArrayView bytes, qsizetype limit)
{
    HeadResult result;
    const QByteArrayView window = bytes.first(std::min(bytes.size(), limit));
    const qsizetype end = window.indexOf("\r\n\r\n");
    if (end < 0) {
        if (!PlausibleStart(window))
            result.status = HeadStatus::Malformed;
        else if (bytes.size() >= limit)
            result.status = HeadStatus::TooLarge;
        return result;
    }
    result.status = HeadStatus::Malformed;
    QByteArrayView rest = window.first(end + 2);
    bool first = true;
    bool sawHost = false;
    while (!rest.isEmpty()) {
        const qsizetype eol = rest.indexOf("\r\n");
        const QByteArrayView line = rest.first(eol);
        rest = rest.sliced(eol + 2);
        // A lone CR or LF inside a line, or a folded line, is read
        // differently by different parsers: none is accepted.
        if (line.contains('\r') || line.contains('\n') || line.startsWith(' ') ||
            line.startsWith('\t'))
            return result;
        if (first ? !ReadRequestLine(line, result.head)
                  : !ReadHeaderLine(line, result.head, sawHost))
            return result;
        first = false;
    }
    result.status = HeadStatus::Complete;
    return result;
}

RequestTarget SplitTarget(const QByteArray& target)
{
    RequestTarget split;
    const qsizetype question = target.indexOf('?');
    split.path = question < 0 ? target : target.first(question);
    if (question < 0)
        return split;
    const QList<QByteArray> pairs = target.sliced(question + 1).split('&');
    for (const QByteArray& pair : pairs) {
        if (pair.startsWith("key=")) {
            split.key = QByteArray::fromPercentEncoding(pair.sliced(4));
            split.hasKey = true;
            break;
        }
    }
    return split;
}

bool SameKey(QByteArrayView given, QByteArrayView expected)
{
    // Every byte of the expected key is looked at whatever was given; the
    // given bytes beyond its length only change the length check.
    unsigned difference = given.size() == expected.size() ? 0u : 1u;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const unsigned char other = i < given.size() ? static_cast<unsigned char>(given[i]) : 0u;
        difference |= static_cast<unsigned char>(expected[i]) ^ other;
    }
    return difference == 0 && !expected.isEmpty();
}

} // namespace ombrel
