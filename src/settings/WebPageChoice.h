#pragma once
// Whether the live web page is served, to whom, on which port, and the
// access key other devices must give. A plain value, with its load and
// save; the store's errors reach the caller.

#include <QByteArray>
#include <QtGlobal>

namespace ombrel {

class TRegistry;

enum class WebPageMode
{
    Off = 0,
    ThisComputer = 1,
    Network = 2,
};

inline constexpr quint16 WEB_PAGE_DEFAULT_PORT = 8273;

struct WebPageChoice
{
    WebPageMode mode = WebPageMode::Off;
    quint16 port = WEB_PAGE_DEFAULT_PORT;
    // URL-safe text; empty until one is made.
    QByteArray key;

    bool operator==(const WebPageChoice&) const = default;
};

// A new access key: 256 bits from the system's random source, as
// base64url text without padding (43 characters), safe in a query string.
QByteArray MakeWebPageKey();

// The values present in an open key replace those of choice; a mode that is
// not 0, 1 or 2 reads as Off, a port outside 1..65535 as the default.
void ReadWebPageChoice(const TRegistry& reg, WebPageChoice& choice);
// Into a key opened for writing.
void WriteWebPageChoice(TRegistry& reg, const WebPageChoice& choice);
// The choice as stored, or the designed one where nothing is stored.
WebPageChoice LoadWebPageChoice();

} // namespace ombrel
