#pragma once
// Which radio the logger reads: the K4 over its network port (the
// designed choice) or a rig through Hamlib with its model, port and baud
// rate, as the settings key keeps them. A plain value, with its load and
// save; the store's errors reach the caller.

#include "HamlibModels.h"
#include "HamlibRig.h"

#include <QString>

namespace ombrel {

class TRegistry;

enum class RadioKind
{
    K4 = 0,
    Hamlib = 1,
};

struct RadioChoice
{
    RadioKind kind = RadioKind::K4;
    // Unless the user chose another, Hamlib's network model at a rigctld
    // on this computer.
    HamlibRig rig{HAMLIB_MODEL_NET_RIGCTL, QString::fromUtf16(RIGCTLD_DEFAULT_ADDRESS), 0};

    bool operator==(const RadioChoice&) const = default;
};

// The values present in an open key replace those of choice; a "RadioKind"
// that is neither 0 nor 1 reads as the K4.
void ReadRadioChoice(const TRegistry& reg, RadioChoice& choice);
// Into a key opened for writing.
void WriteRadioChoice(TRegistry& reg, const RadioChoice& choice);
// The choice as stored, or the designed one where nothing is stored.
RadioChoice LoadRadioChoice();

// What the main window shows of it, for example "Icom IC-7300 on
// /dev/ttyUSB0 (Hamlib)".
QString RadioChoiceText(const RadioChoice& choice);

} // namespace ombrel
