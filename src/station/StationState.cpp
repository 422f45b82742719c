#include "StationState.h"

namespace ombrel {

QString LampName(LampRole role)
{
    static const char16_t* const names[] = {u"Network status", u"Poller activity", u"Data"};
    return QString::fromUtf16(names[static_cast<int>(role)]);
}

QString LampWords(LampRole role, Lamp colour)
{
    // By role, then by colour: red, lime, blue. The network lamp never
    // flashes.
    static const char16_t* const words[3][3] = {
        {u"Not connected", u"Connected", u"Connected"},
        {u"Not polling", u"Polling", u"Polling, asking the radio"},
        {u"No data", u"Data received", u"Receiving data"},
    };
    return QString::fromUtf16(words[static_cast<int>(role)][static_cast<int>(colour)]);
}

} // namespace ombrel
