#pragma once
// Hamlib's own list of the rigs it drives, as plain values for a list the
// user searches, and the few facts about one model the logger needs: its
// names, and whether its port is a serial device or a network address.
// Looking these up never talks to a rig.

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace ombrel {

enum class HamlibPortKind
{
    Serial,  // a serial or USB CAT device such as /dev/ttyUSB0, with a baud rate
    Network, // host:port, for example a rigctld
    Other,   // no port, or one Hamlib finds by itself (USB, sound card, ...)
};

struct HamlibModel
{
    qint32 number = 0; // Hamlib's model number, as rigctl -m takes it
    QString manufacturer;
    QString model;
    HamlibPortKind portKind = HamlibPortKind::Other;

    // "Icom IC-7300"
    QString displayName() const;
};

// Hamlib's Dummy rig and its network model, which talks to a rigctld.
inline constexpr qint32 HAMLIB_MODEL_DUMMY = 1;
inline constexpr qint32 HAMLIB_MODEL_NET_RIGCTL = 2;
// Where a rigctld listens unless told otherwise.
inline constexpr char16_t RIGCTLD_DEFAULT_ADDRESS[] = u"127.0.0.1:4532";

// Every model, sorted by manufacturer and model, ignoring letter case.
std::vector<HamlibModel> HamlibModels();
// Nothing when Hamlib knows no such model.
std::optional<HamlibModel> FindHamlibModel(qint32 number);

// Hamlib's library state is set up once per process: its backends are
// registered, its debug output is silenced (it would otherwise write to
// the program's standard error) and the C library's number format is set
// to "C", as Hamlib's parsing wants it. Safe from any thread; called first
// on the thread that makes a link.
void EnsureHamlibReady();

} // namespace ombrel
