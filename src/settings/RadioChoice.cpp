/*
 * Maps a radio choice to and from four values in an open settings key, and words it for display.
 * Each value is read on its own, so a partly filled key changes just the fields it has and the
 * rest keep what the caller passed in.
 */
#include "RadioChoice.h"

#include "Registry.h"
#include "SettingsKey.h"
#include "StoredChoice.h"

namespace ombrel {

namespace {

QString Name(const char16_t* name)
{
    return QString::fromUtf16(name);
}

} // namespace

void ReadRadioChoice(const TRegistry& reg, RadioChoice& choice)
{
    // The number is compared rather than cast, so a stored 7 gives K4 and not a value outside the
    // enum.
    if (reg.ValueExists(Name(REG_RADIO_KIND)))
        choice.kind =
            reg.ReadInteger(Name(REG_RADIO_KIND)) == static_cast<qint32>(RadioKind::Hamlib)
                ? RadioKind::Hamlib
                : RadioKind::K4;
    if (reg.ValueExists(Name(REG_HAMLIB_MODEL)))
        choice.rig.model = reg.ReadInteger(Name(REG_HAMLIB_MODEL));
    if (reg.ValueExists(Name(REG_HAMLIB_PORT)))
        choice.rig.port = reg.ReadString(Name(REG_HAMLIB_PORT));
    if (reg.ValueExists(Name(REG_HAMLIB_BAUD)))
        choice.rig.baud = reg.ReadInteger(Name(REG_HAMLIB_BAUD));
}

void WriteRadioChoice(TRegistry& reg, const RadioChoice& choice)
{
    // The rig's details are written for the K4 too, so they are still there when the user returns
    // to Hamlib.
    reg.WriteInteger(Name(REG_RADIO_KIND), static_cast<qint32>(choice.kind));
    reg.WriteInteger(Name(REG_HAMLIB_MODEL), choice.rig.model);
    reg.WriteString(Name(REG_HAMLIB_PORT), choice.rig.port);
    reg.WriteInteger(Name(REG_HAMLIB_BAUD), choice.rig.baud);
}

RadioChoice LoadRadioChoice()
{
    return LoadStoredChoice(&ReadRadioChoice);
}

QString RadioChoiceText(const RadioChoice& choice)
{
    if (choice.kind == RadioKind::K4)
        return QStringLiteral("Elecraft K4 over the network");
    return HamlibRigDescription(choice.rig) + QStringLiteral(" (Hamlib)");
}

} // namespace ombrel
