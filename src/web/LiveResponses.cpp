/*
 * Builds each HTTP answer as one complete byte string. The constructor reads the page from the
 * resources and hashes its inline script and style into a policy string, throwing if any of these
 * is missing, so a LivePage that exists has both page and policy. response() then puts that policy
 * in the headers of pages, JSON and refusals alike.
 */
#include "LiveResponses.h"

#include <QCryptographicHash>
#include <QFile>

#include <stdexcept>

namespace ombrel {

namespace {

// A status not listed here goes out as "Error", so a new refusal code needs its own case.
QByteArray StatusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Content Too Large";
    case 426:
        return "Upgrade Required";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

} // namespace

// The hash covers each byte between the tags, whitespace and line breaks included, because the
// browser hashes the same text and refuses to run it on a mismatch. Tags are matched literally, so
// an opening tag with an attribute is not found. An empty block still gives a hash.
QByteArray InlineBlockHash(const QByteArray& html, const QByteArray& open, const QByteArray& close)
{
    const qsizetype start = html.indexOf(open);
    if (start < 0)
        return QByteArray();
    const qsizetype from = start + open.size();
    const qsizetype end = html.indexOf(close, from);
    if (end < 0)
        return QByteArray();
    return "sha256-" +
           QCryptographicHash::hash(html.sliced(from, end - from), QCryptographicHash::Sha256)
               .toBase64();
}

LivePage::LivePage()
{
    QFile file(QStringLiteral(":/web/live.html"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the live page is missing from the program's resources");
    m_html = file.readAll();
    const QByteArray script = InlineBlockHash(m_html, "<script>", "</script>");
    const QByteArray style = InlineBlockHash(m_html, "<style>", "</style>");
    if (script.isEmpty() || style.isEmpty())
        throw std::runtime_error("the live page has no script or no style block");
    // 'self' in connect-src covers the page's own ws:// address. Nothing
    // else may load, frame the page or receive a form from it.
    m_policy = "default-src 'none'; script-src '" + script + "'; style-src '" + style +
               "'; connect-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; "
               "frame-ancestors 'none'";
}

QByteArray LivePage::response(int status, const QByteArray& contentType,
                              const QByteArray& body) const
{
    QByteArray out;
    out.reserve(512 + body.size());
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + StatusText(status) + "\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    // Counted in bytes; a refusal sends 0, so the client waits for no body.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Content-Security-Policy: " + m_policy + "\r\n";
    out += "X-Content-Type-Options: nosniff\r\n"
           "Cache-Control: no-store\r\n"
           "Referrer-Policy: no-referrer\r\n"
           "X-Frame-Options: DENY\r\n";
    // HTTP requires a 405 to name the methods that are allowed.
    if (status == 405)
        out += "Allow: GET\r\n";
    out += "Connection: close\r\n\r\n";
    out += body;
    return out;
}

} // namespace ombrel
