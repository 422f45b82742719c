#pragma once
// What one poll of a rig through Hamlib gives: the signal strength in dB
// relative to S9 and the frequency, and the three ways the logger shows
// it: the level in dBm, the position on the K4 bar's scale and the text
// the user sees as the raw reply. Plain values and arithmetic only.

#include <QString>
#include <QtGlobal>

namespace ombrel {

// The K4 bar's positions.
inline constexpr qint32 BAR_MIN = 0;
inline constexpr qint32 BAR_MAX = 42;

// IARU Region 1's S-meter: S9 is -73 dBm below 30 MHz and -93 dBm from
// 30 MHz up.
inline constexpr qint64 VHF_FROM_HZ = 30'000'000;
inline constexpr qint32 S9_HF_DBM = -73;
inline constexpr qint32 S9_VHF_DBM = -93;

// The level of S9 at a frequency; an unknown frequency (0) counts as HF.
qint32 S9ReferenceDbm(qint64 frequencyHz);

// A strength in dB over S9 on the K4 bar's scale: two positions per
// S-unit of 6 dB up to S9 (position 17), 8 positions for the first 20 dB
// above it and 17 for the next 40, so that S9+60 reaches the end, as the
// scale printed under the bar reads.
qint32 StrengthToBar(qint32 dbOverS9);

struct HamlibReading
{
    qint32 strengthDb = 0; // relative to S9, as Hamlib's STRENGTH level
    qint64 frequencyHz = 0;

    qint32 dbm() const { return strengthDb + S9ReferenceDbm(frequencyHz); }
    qint32 bar() const { return StrengthToBar(strengthDb); }
    // For example "STRENGTH -12 dB, 14.074000 MHz".
    QString rawText() const;

    bool operator==(const HamlibReading&) const = default;
};

// A reading a rig can really have given. A late reply of one query read as
// the answer to the next (a frequency taken for a strength) is none.
bool IsPlausibleReading(qint32 strengthDb, double frequencyHz);

} // namespace ombrel
