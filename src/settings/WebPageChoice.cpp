/*
 * Makes access keys and moves the web page choice to and from the settings store. Loading starts
 * from the designed values and lets ReadWebPageChoice replace those the store holds.
 */
#include "WebPageChoice.h"

#include "Registry.h"
#include "SettingsKey.h"
#include "StoredChoice.h"

#include <QRandomGenerator>
#include <QString>

#include <array>

namespace ombrel {

namespace {

QString Name(const char16_t* name)
{
    return QString::fromUtf16(name);
}

} // namespace

QByteArray MakeWebPageKey()
{
    // Eight words of 32 bits give 32 bytes, which base64 turns into 43 characters once the
    // trailing "=" is left off.
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()),
                           static_cast<qsizetype>(words.size() * sizeof(quint32)));
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

void ReadWebPageChoice(const TRegistry& reg, WebPageChoice& choice)
{
    if (reg.ValueExists(Name(REG_WEB_PAGE_MODE))) {
        const qint32 mode = reg.ReadInteger(Name(REG_WEB_PAGE_MODE));
        choice.mode = mode == 1   ? WebPageMode::ThisComputer
                      : mode == 2 ? WebPageMode::Network
                                  : WebPageMode::Off;
    }
    if (reg.ValueExists(Name(REG_WEB_PAGE_PORT))) {
        const qint32 port = reg.ReadInteger(Name(REG_WEB_PAGE_PORT));
        // The range is tested before narrowing: 70000 would otherwise turn into port 4464 instead
        // of the default.
        choice.port = port >= 1 && port <= 65535 ? static_cast<quint16>(port)
                                                 : WEB_PAGE_DEFAULT_PORT;
    }
    if (reg.ValueExists(Name(REG_WEB_PAGE_KEY)))
        choice.key = reg.ReadString(Name(REG_WEB_PAGE_KEY)).toLatin1();
}

void WriteWebPageChoice(TRegistry& reg, const WebPageChoice& choice)
{
    // The enum's numbers are the stored format, and ReadWebPageChoice compares against 1 and 2, so
    // renumbering the modes would change what existing settings mean.
    reg.WriteInteger(Name(REG_WEB_PAGE_MODE), static_cast<qint32>(choice.mode));
    reg.WriteInteger(Name(REG_WEB_PAGE_PORT), choice.port);
    reg.WriteString(Name(REG_WEB_PAGE_KEY), QString::fromLatin1(choice.key));
}

WebPageChoice LoadWebPageChoice()
{
    return LoadStoredChoice(&ReadWebPageChoice);
}

} // namespace ombrel
