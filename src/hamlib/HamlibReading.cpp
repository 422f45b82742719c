#include "HamlibReading.h"

#include <algorithm>

namespace ombrel {

namespace {

// Wider than any S-meter: S0 is 54 dB below S9, and meters end near S9+60.
constexpr qint32 STRENGTH_LIMIT_DB = 200;
// Hamlib's frequencies are doubles in Hz; no rig tunes past 1 THz.
constexpr double FREQUENCY_LIMIT_HZ = 1e12;

// Rounds towards minus infinity, for the negative side of the scale.
qint32 FloorDiv(qint32 a, qint32 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

qint32 S9ReferenceDbm(qint64 frequencyHz)
{
    return frequencyHz >= VHF_FROM_HZ ? S9_VHF_DBM : S9_HF_DBM;
}

qint32 StrengthToBar(qint32 dbOverS9)
{
    // Far past either end of the bar, and no overflow in the steps below.
    const qint32 db = std::clamp(dbOverS9, -1000, 1000);
    qint32 bar;
    if (db < 0)
        bar = 17 + FloorDiv(db, 3);
    else if (db <= 20)
        bar = 17 + db * 2 / 5;
    else
        bar = 25 + (db - 20) * 17 / 40;
    return std::clamp(bar, BAR_MIN, BAR_MAX);
}

QString HamlibReading::rawText() const
{
    return QStringLiteral("STRENGTH %1 dB, %2 MHz")
        .arg(strengthDb)
        .arg(QString::number(static_cast<double>(frequencyHz) / 1e6, 'f', 6));
}

bool IsPlausibleReading(qint32 strengthDb, double frequencyHz)
{
    return strengthDb >= -STRENGTH_LIMIT_DB && strengthDb <= STRENGTH_LIMIT_DB && frequencyHz > 0 &&
           frequencyHz < FREQUENCY_LIMIT_HZ;
}

} // namespace ombrel
