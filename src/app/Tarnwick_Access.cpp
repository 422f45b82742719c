// What a screen reader says for the main window's controls whose captions
// say nothing by themselves: the fields beside their labels, the S-meter
// bar, the step buttons drawn as arrows, and the lamps, whose colours are
// also put into words.

#include "Tarnwick_U.h"

#include "AccessibleRole.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

void Tfrm_framework::NameForAccessibility()
{
    HostAddress->setAccessibleName(QStringLiteral("Host"));
    PortAddress->setAccessibleName(QStringLiteral("Port"));
    lReturnedData->setAccessibleName(QStringLiteral("Raw data from radio"));
    seHowLong->setAccessibleName(QStringLiteral("Integration period (seconds)"));
    SMeterBar->setAccessibleName(QStringLiteral("S-Meter"));
    Additionaldata->setAccessibleName(QStringLiteral("Additional naming data"));

    // The same words as the viewer's buttons of the same use.
    Back_btn->setAccessibleName(QStringLiteral("Step back"));
    Fwd_btn->setAccessibleName(QStringLiteral("Step forward"));
    Newest_btn->setAccessibleName(QStringLiteral("Newest"));

    const struct
    {
        TLed* lamp;
        const char16_t* name;
        QList<TLed::StateWords> words;
    } lamps[] = {
        {OnLineLED,
         u"Network status",
         {{LAMP_RED, QStringLiteral("Not connected")}, {LAMP_LIME, QStringLiteral("Connected")}}},
        {PollerLED,
         u"Poller activity",
         {{LAMP_RED, QStringLiteral("Not polling")},
          {LAMP_BLUE, QStringLiteral("Polling, asking the radio")},
          {LAMP_LIME, QStringLiteral("Polling")}}},
        {DataLED,
         u"Data",
         {{LAMP_RED, QStringLiteral("No data")},
          {LAMP_BLUE, QStringLiteral("Receiving data")},
          {LAMP_LIME, QStringLiteral("Data received")}}},
    };
    for (const auto& l : lamps) {
        ombrel::SetAccessibleRole(l.lamp, QAccessible::Indicator);
        l.lamp->setAccessibleName(QString::fromUtf16(l.name));
        l.lamp->setStateWords(l.words);
    }
}
