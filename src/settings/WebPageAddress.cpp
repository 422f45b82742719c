/*
 * Composes the web page's address and finds the network address to put in it. The lookup asks the
 * system's interfaces unless a ScopedNetworkAddress is alive, in which case the shared override
 * answers.
 */
#include "WebPageAddress.h"

#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>

namespace ombrel {

namespace {

// The outer optional says whether an override is in force, the inner one what it answers. An
// override holding nothing therefore means "no network address", not "ask the system".
std::optional<std::optional<QString>> g_override;

} // namespace

QString WebPageAddress(const QString& host, quint16 port, const QByteArray& key)
{
    QString address = QStringLiteral("http://%1:%2/").arg(host).arg(port);
    // The key is base64url text: nothing in it needs escaping in a query.
    if (!key.isEmpty())
        address += QStringLiteral("?key=") + QString::fromLatin1(key);
    return address;
}

std::optional<QString> NetworkAddressOfThisComputer()
{
    if (g_override)
        return *g_override;
    const QNetworkInterface::InterfaceFlags wanted =
        QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        // Both flags must be set: an interface that is up but not running is passed over.
        if ((interface.flags() & wanted) != wanted ||
            interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
                return ip.toString();
        }
    }
    return std::nullopt;
}

ScopedNetworkAddress::ScopedNetworkAddress(std::optional<QString> address) : m_previous(g_override)
{
    g_override = std::move(address);
}

ScopedNetworkAddress::~ScopedNetworkAddress()
{
    // Puts back what was in force before, so nested overrides work as long as they end in reverse
    // order.
    g_override = m_previous;
}

} // namespace ombrel
