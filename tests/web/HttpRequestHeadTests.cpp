// The request reader, the split of the target and the key comparison, as
// pure functions of their bytes.

#include "HttpRequestHead.h"

#include <gtest/gtest.h>

namespace {

using ombrel::HeadStatus;

struct HeadCase
{
    // Printed when the case fails, as the bytes themselves may hold control characters.
    const char* name;
    QByteArray bytes;
    HeadStatus status;
};

TEST(HttpRequestHead, ReadsOnlyWhatItAccepts)
{
    // As long as the whole bound, so any text put before it makes the input too large. Its second
    // use has no blank line at the end: TooLarge must win over Incomplete there.
    const QByteArray big(ombrel::MAX_REQUEST_BYTES, 'a');
    // Incomplete means that more bytes could still make a request. "not a method" has no line end
    // either, yet is Malformed at once, because its bytes cannot begin a method.
    const HeadCase cases[] = {
        {"plain", "GET / HTTP/1.1\r\nHost: h\r\n\r\n", HeadStatus::Complete},
        {"HTTP/1.0", "GET / HTTP/1.0\r\n\r\n", HeadStatus::Complete},
        {"no blank line yet", "GET / HTTP/1.1\r\nHost: h\r\n", HeadStatus::Incomplete},
        {"first bytes", "GE", HeadStatus::Incomplete},
        {"nothing", "", HeadStatus::Incomplete},
        {"over the bound", "GET /" + big + " HTTP/1.1\r\n\r\n", HeadStatus::TooLarge},
        {"header over the bound", "GET / HTTP/1.1\r\nX: " + big, HeadStatus::TooLarge},
        {"not a method", "\x16\x03\x01", HeadStatus::Malformed},
        {"long method", "GETGETGETGETGETGETGET / HTTP/1.1\r\n\r\n", HeadStatus::Malformed},
        {"absolute target", "GET http://h/ HTTP/1.1\r\n\r\n", HeadStatus::Malformed},
        {"space in target", "GET /a b HTTP/1.1\r\n\r\n", HeadStatus::Malformed},
        {"control in target", "GET /a\x01 HTTP/1.1\r\n\r\n", HeadStatus::Malformed},
        {"high byte in target", "GET /\xc3\xa9 HTTP/1.1\r\n\r\n", HeadStatus::Malformed},
        {"other version", "GET / HTTP/2.0\r\n\r\n", HeadStatus::Malformed},
        {"no version", "GET /\r\n\r\n", HeadStatus::Malformed},
        {"bare LF inside", "GET / HTTP/1.1\r\nHost: h\nX: y\r\n\r\n", HeadStatus::Malformed},
        {"bare CR inside", "GET / HTTP/1.1\r\nHost: h\rX: y\r\n\r\n", HeadStatus::Malformed},
        {"folded line", "GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", HeadStatus::Malformed},
        {"two Host", "GET / HTTP/1.1\r\nHost: a\r\nhost: b\r\n\r\n", HeadStatus::Malformed},
        {"no colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", HeadStatus::Malformed},
        {"space before colon", "GET / HTTP/1.1\r\nHost : h\r\n\r\n", HeadStatus::Malformed},
        {"control in value", "GET / HTTP/1.1\r\nX: a\x01\r\n\r\n", HeadStatus::Malformed},
    };
    for (const HeadCase& c : cases)
        EXPECT_EQ(ombrel::ReadRequestHead(c.bytes).status, c.status) << c.name;
}

TEST(HttpRequestHead, KeepsTheHeadersTheServerDecidesOn)
{
    const ombrel::HeadResult r = ombrel::ReadRequestHead(
        "GET /stream?key=a HTTP/1.1\r\nHOST:  127.0.0.1:9 \r\nupgrade: WebSocket\r\n"
        "Origin: http://127.0.0.1:9\r\nX-Other: z\r\n\r\n");
    ASSERT_EQ(r.status, HeadStatus::Complete);
    EXPECT_EQ(r.head.method, "GET");
    EXPECT_EQ(r.head.target, "/stream?key=a");
    EXPECT_EQ(r.head.host, "127.0.0.1:9");
    EXPECT_EQ(r.head.upgrade, "WebSocket");
    EXPECT_EQ(r.head.origin, "http://127.0.0.1:9");
    EXPECT_FALSE(r.head.hasBody);
    // The header alone decides; no body bytes follow it here. A length of 00 counts as a body,
    // while the plain 0 checked below does not.
    for (const QByteArray& body :
         {QByteArray("Content-Length: 1"), QByteArray("Content-Length: 00"),
          QByteArray("Transfer-Encoding: chunked")})
        EXPECT_TRUE(ombrel::ReadRequestHead("POST / HTTP/1.1\r\n" + body + "\r\n\r\n").head.hasBody)
            << body.toStdString();
    EXPECT_FALSE(
        ombrel::ReadRequestHead("GET / HTTP/1.1\r\nContent-Length: 0\r\n\r\n").head.hasBody);
}

// The path stays as sent, the key is percent-decoded and the first key wins:
// /state.json?x=1&key=a%2Db&key=other gives the path /state.json and the key a-b. Names are
// compared whole, so akey is not taken for key.
TEST(HttpRequestHead, SplitsTheTargetWithoutDecodingThePath)
{
    struct Case
    {
        QByteArray target, path, key;
        // Tells an empty key, as in "/?key=", from no key at all; the key text is empty in both
        // cases.
        bool hasKey;
    } const cases[] = {
        {"/", "/", "", false},
        {"/?key=abc", "/", "abc", true},
        {"/state.json?x=1&key=a%2Db&key=other", "/state.json", "a-b", true},
        {"/%2e%2e/?key=k", "/%2e%2e/", "k", true},
        {"/?key=", "/", "", true},
        {"/?akey=1", "/", "", false},
    };
    for (const Case& c : cases) {
        const ombrel::RequestTarget t = ombrel::SplitTarget(c.target);
        EXPECT_EQ(t.path, c.path) << c.target.toStdString();
        EXPECT_EQ(t.key, c.key) << c.target.toStdString();
        EXPECT_EQ(t.hasKey, c.hasKey) << c.target.toStdString();
    }
}

TEST(HttpRequestHead, ComparesKeysWhole)
{
    // The wrong keys below are empty, one byte short, one byte long, or differ in the letter case
    // of the last or first byte. The final one passes its length, 9, since a QByteArray made from
    // the bare text would stop at the NUL and equal the key.
    const QByteArray key = "abcdefgh";
    EXPECT_TRUE(ombrel::SameKey("abcdefgh", key));
    for (const QByteArray& other :
         {QByteArray(), QByteArray("abcdefg"), QByteArray("abcdefghi"), QByteArray("abcdefgH"),
          QByteArray("Abcdefgh"), QByteArray("abcdefgh\0", 9)})
        EXPECT_FALSE(ombrel::SameKey(other, key)) << other.toStdString();
    // No stored key lets nothing in, not even an empty one.
    EXPECT_FALSE(ombrel::SameKey("", ""));
}

} // namespace
