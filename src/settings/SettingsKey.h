#pragma once
// The per-user settings key and the value names that more than one window
// reads or writes; every other value name is written where it is used.

namespace ombrel {

inline constexpr char16_t REG_KEY_PATH[] = u"\\Software\\Velmor\\TarnwickLogger";
inline constexpr char16_t REG_DEFAULT_HOST[] = u"DefaultHostAddress";
inline constexpr char16_t REG_DEFAULT_INTERVAL[] = u"DefaultSampleInterval";
inline constexpr char16_t REG_EULA_VALUE[] = u"EulaAccepted";
// Which radio the logger reads, and the rig Hamlib opens for it.
inline constexpr char16_t REG_RADIO_KIND[] = u"RadioKind";
inline constexpr char16_t REG_HAMLIB_MODEL[] = u"HamlibModel";
inline constexpr char16_t REG_HAMLIB_PORT[] = u"HamlibPort";
inline constexpr char16_t REG_HAMLIB_BAUD[] = u"HamlibBaud";

} // namespace ombrel
