#pragma once
// The address a browser opens to reach the live web page: this computer's
// own for "This computer only", its address on the network and the access
// key for other devices. The key is a secret: the text is for the settings
// dialog to show, never for a log.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace ombrel {

// "http://<host>:<port>/", followed by "?key=<key>" when a key is given.
QString WebPageAddress(const QString& host, quint16 port, const QByteArray& key = {});

// This computer's address that other devices on its network reach: the
// first IPv4 address of an interface that is up and running and not the
// loopback; nothing when there is none.
std::optional<QString> NetworkAddressOfThisComputer();

// While alive, NetworkAddressOfThisComputer() answers address instead of
// asking the system, so that what the dialog shows does not depend on the
// machine it runs on.
class ScopedNetworkAddress
{
public:
    explicit ScopedNetworkAddress(std::optional<QString> address);
    ~ScopedNetworkAddress();
    ScopedNetworkAddress(const ScopedNetworkAddress&) = delete;
    ScopedNetworkAddress& operator=(const ScopedNetworkAddress&) = delete;

private:
    std::optional<std::optional<QString>> m_previous;
};

} // namespace ombrel
