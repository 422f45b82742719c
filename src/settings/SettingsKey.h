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
// Running on its own: polling and capturing at launch, a file a day, where
// captures go.
inline constexpr char16_t REG_POLL_AT_LAUNCH[] = u"PollAtLaunch";
inline constexpr char16_t REG_CAPTURE_AT_LAUNCH[] = u"CaptureAtLaunch";
inline constexpr char16_t REG_DAILY_FILES[] = u"DailyFiles";
inline constexpr char16_t REG_CAPTURE_FOLDER[] = u"CaptureFolder";
// The live web page.
inline constexpr char16_t REG_WEB_PAGE_MODE[] = u"WebPageMode";
inline constexpr char16_t REG_WEB_PAGE_PORT[] = u"WebPagePort";
inline constexpr char16_t REG_WEB_PAGE_KEY[] = u"WebPageKey";

} // namespace ombrel
