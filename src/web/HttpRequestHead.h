#pragma once
// The head of one HTTP request as the live page's server accepts it: GET
// only, no body, one request per connection, at most MAX_REQUEST_BYTES
// from the first byte to the blank line. A pure function of the bytes
// received so far, so that it can be tried with any input; it keeps only
// the few headers the server decides on and ignores the rest.

#include <QByteArray>
#include <QByteArrayView>

namespace ombrel {

inline constexpr qsizetype MAX_REQUEST_BYTES = 8192;

enum class HeadStatus
{
    Incomplete, // no blank line yet, and still under the bound
    Complete,
    TooLarge,  // the bound passed without a blank line
    Malformed, // not a request this server reads
};

struct HttpRequestHead
{
    QByteArray method;
    QByteArray target; // as sent, never decoded
    QByteArray host;
    QByteArray origin;
    QByteArray upgrade;
    bool hasBody = false;
};

struct HeadResult
{
    HeadStatus status = HeadStatus::Incomplete;
    HttpRequestHead head;
};

HeadResult ReadRequestHead(QByteArrayView bytes, qsizetype limit = MAX_REQUEST_BYTES);

// The target split at its first "?": the path as sent, and the value of the
// first "key" parameter of the query, percent-decoded (empty when absent).
struct RequestTarget
{
    QByteArray path;
    QByteArray key;
    bool hasKey = false;
};
RequestTarget SplitTarget(const QByteArray& target);

// True when given equals expected; the time taken depends only on the
// length of expected, never on where the two differ.
bool SameKey(QByteArrayView given, QByteArrayView expected);

} // namespace ombrel
