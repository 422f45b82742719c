#pragma once
// StationLamp: one of the station's three lamps on a window. It shows the
// colour the station publishes, with the short blue flash of each poll or
// reading, and carries the lamp's name and its state in words for a screen
// reader and as its tooltip. What the lamp means is the station's.

#include "StationState.h"
#include "TLed.h"

namespace ombrel {

class StationLamp : public TLed
{
public:
    StationLamp(LampRole role, QWidget* parent);

    // A flash ends in lime; a colour set after it in the same step ends it.
    void render(Lamp now, Lamp before, bool flashed);

    static const QColor& ColourOf(Lamp lamp);
};

} // namespace ombrel
