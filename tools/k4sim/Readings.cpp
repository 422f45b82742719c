// The reading formats of the radio's replies, the bar scale and the noise model.

#include "K4Sim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace k4sim {

namespace {

constexpr double STEP_SEC = 0.1;
constexpr double FLOOR_MEAN_DBM = -110.0;
constexpr double FLOOR_SD_DB = 2.5;    // how far the floor wanders
constexpr double FLOOR_TAU_SEC = 60.0; // how slowly it wanders
constexpr double MEAN_BURST_GAP_SEC = 150.0;
constexpr double QUIET_START_SEC = 20.0; // a session begins on the plain floor

// Floor division for a possibly negative numerator and a positive divisor.
int floorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

int DbmToBar(int dbm)
{
    // Two bars per S-unit of 6 dB up to S9; above it 8 bars for the first
    // 20 dB and 17 bars for the next 40 dB, so S9+60 reaches the end.
    const int overS9 = dbm + 73;
    int bar;
    if (overS9 < 0)
        bar = 17 + floorDiv(overS9, 3);
    else if (overS9 <= 20)
        bar = 17 + overS9 * 2 / 5;
    else
        bar = 25 + (overS9 - 20) * 17 / 40;
    return std::clamp(bar, 0, 42);
}

std::string FormatFA(std::int64_t hz)
{
    char text[32];
    std::snprintf(text, sizeof text, "FA%011lld;",
                  static_cast<long long>(std::clamp<std::int64_t>(hz, 0, 99'999'999'999)));
    return text;
}

std::string FormatSM(int bar)
{
    char text[16];
    std::snprintf(text, sizeof text, "SM%02d;", std::clamp(bar, 0, 99));
    return text;
}

std::string FormatSMH(int dbm)
{
    const int value = std::clamp(dbm, -999, 999);
    char text[16];
    std::snprintf(text, sizeof text, "SMH%c%03d;", value < 0 ? '-' : '+', std::abs(value));
    return text;
}

NoiseModel::NoiseModel(std::uint32_t seed) : m_random(seed)
{
    m_floor = FLOOR_MEAN_DBM + FLOOR_SD_DB * gaussian();
}

double NoiseModel::uniform()
{
    // mt19937's output is fixed by the standard; this keeps the conversion
    // to [0, 1) fixed too, so a seed gives the same readings everywhere.
    return static_cast<double>(m_random()) / 4294967296.0;
}

double NoiseModel::gaussian()
{
    const double u1 = 1.0 - uniform(); // (0, 1]
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

void NoiseModel::step()
{
    m_time += STEP_SEC;
    m_floor += (FLOOR_MEAN_DBM - m_floor) * STEP_SEC / FLOOR_TAU_SEC +
               FLOOR_SD_DB * std::sqrt(2.0 * STEP_SEC / FLOOR_TAU_SEC) * gaussian();
    if (m_burstLeft > 0.0) {
        m_burstLeft -= STEP_SEC;
    } else if (uniform() < STEP_SEC / MEAN_BURST_GAP_SEC && m_time > QUIET_START_SEC) {
        m_burstLeft = 2.0 + 18.0 * uniform();
        m_burstLevel = 15.0 + 35.0 * uniform();
    }
    m_jitter = (m_burstLeft > 0.0 ? 3.0 : 1.0) * gaussian();
}

int NoiseModel::readingAt(double seconds)
{
    while (m_time + STEP_SEC <= seconds)
        step();
    const double dbm = m_floor + m_jitter + (m_burstLeft > 0.0 ? m_burstLevel : 0.0);
    return std::clamp(static_cast<int>(std::lround(dbm)), MIN_DBM, MAX_DBM);
}

} // namespace k4sim
