/*
 * Maps the station's lamp states to colours and spoken words, and turns each state change or flash
 * into calls on the base lamp.
 */
#include "StationLamp.h"

#include "AccessibleRole.h"

namespace ombrel {

namespace {
// The lamp shows blue this long so that the eye catches each flash.
constexpr int LAMP_FLASH_MS = 15;
} // namespace

StationLamp::StationLamp(LampRole role, QWidget* parent) : TLed(parent)
{
    SetAccessibleRole(this, QAccessible::Indicator);
    setAccessibleName(LampName(role));
    QList<StateWords> words;
    for (Lamp lamp : {Lamp::Red, Lamp::Lime, Lamp::Blue})
        words.push_back({ColourOf(lamp), LampWords(role, lamp)});
    setStateWords(words);
}

const QColor& StationLamp::ColourOf(Lamp lamp)
{
    static const QColor* const colours[] = {&LAMP_RED, &LAMP_LIME, &LAMP_BLUE};
    // The table is indexed by the enum's value, so its order must follow Lamp's.
    return *colours[static_cast<int>(lamp)];
}

void StationLamp::render(Lamp now, Lamp before, bool flashed)
{
    if (flashed) {
        flash(LAMP_BLUE, LAMP_LIME, LAMP_FLASH_MS);
        // setColor() stops the flash just started, so only a lime lamp stays blue for the full
        // time.
        if (now != Lamp::Lime)
            setColor(ColourOf(now));
    } else if (now != before) {
        setColor(ColourOf(now));
    }
}

} // namespace ombrel
