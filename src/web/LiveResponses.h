#pragma once
// The bytes of every answer the live page's server gives: the page itself
// (read once from the program's resources), the JSON snapshot and the
// refusals. Every answer carries the same protective headers and closes
// the connection: one request per connection keeps the reader simple and
// each connection's life short.

#include <QByteArray>

namespace ombrel {

// The page, with the Content-Security-Policy that lets exactly its own
// inline script and style run (by their SHA-256) and nothing from anywhere
// else.
class LivePage
{
public:
    // Reads ":/web/live.html"; throws std::runtime_error when the resource
    // is missing or has no script or style block.
    LivePage();

    const QByteArray& html() const { return m_html; }
    const QByteArray& securityPolicy() const { return m_policy; }

    // A whole response: status line, headers, body.
    QByteArray response(int status, const QByteArray& contentType, const QByteArray& body) const;
    // A refusal: no content at all.
    QByteArray refusal(int status) const { return response(status, QByteArray(), QByteArray()); }

private:
    QByteArray m_html;
    QByteArray m_policy;
};

// "sha256-<base64>" of the text between the first opening tag and the
// closing tag; empty when either is missing.
QByteArray InlineBlockHash(const QByteArray& html, const QByteArray& open, const QByteArray& close);

} // namespace ombrel
