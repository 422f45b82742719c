// The live web page beside the window: the server is made the first time a
// page is to be served, and serves as the settings say, at start and again
// whenever Edit > Settings is confirmed. It reads the station, never the
// window; a server that cannot serve is told once as a warning, and the
// logger goes on.

#include "Tarnwick_U.h"

#include "LivePageServer.h"
#include "Registry.h"
#include "SettingsKey.h"
#include "WebPageChoice.h"

void Tfrm_framework::ApplyWebPageChoice()
{
    ombrel::WebPageChoice choice = ombrel::LoadWebPageChoice();
    // Off is the usual choice: the server, its page and the page's hashes
    // are made only once a page is to be served.
    if (!m_webPage) {
        if (choice.mode == ombrel::WebPageMode::Off)
            return;
        m_webPage = new ombrel::LivePageServer(*m_station, this);
    }
    // Other devices need a key; the first time they are chosen without
    // one, it is made and kept, so that the address stays the same.
    if (choice.mode == ombrel::WebPageMode::Network && choice.key.isEmpty()) {
        choice.key = ombrel::MakeWebPageKey();
        ombrel::TRegistry reg;
        if (reg.OpenKey(QString::fromUtf16(ombrel::REG_KEY_PATH), true)) {
            ombrel::WriteWebPageChoice(reg, choice);
            reg.CloseKey();
        }
    }
    const QString message = m_webPage->apply(choice);
    if (!message.isEmpty())
        ombrel::CurrentDialogs().warning(message);
}
