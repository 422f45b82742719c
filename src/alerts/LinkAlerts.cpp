/*
 * Two states driven by update: while not lost, it watches for a capture whose link is down; once
 * lost, it waits for a reading on a working link, or for the capture to end, which gives no
 * notice. The data counter is followed in both states, before either is examined.
 */
#include "LinkAlerts.h"

namespace ombrel {

bool LinkDown(const StationState& state)
{
    return state.reconnecting || (state.capturing && !state.polling);
}

QString GapText(std::uint64_t milliseconds)
{
    // Half a second is added before the division cuts: 125499 ms gives "0:02:05", 125500 ms gives
    // "0:02:06".
    const std::uint64_t seconds = (milliseconds + 500) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::optional<LinkNotice> LinkAlerts::update(const StationState& state, std::uint64_t tick)
{
    const bool dataArrived = state.dataFlashes != m_dataFlashes;
    m_dataFlashes = state.dataFlashes;
    if (dataArrived)
        m_lastDataTick = tick;

    if (!m_lost) {
        // A reconnect cycle without a capture gives no notice.
        if (!state.capturing || !LinkDown(state))
            return std::nullopt;
        m_lost = true;
        // Fixed at the loss, so late readings that move m_lastDataTick do not shorten the gap.
        // Without an earlier reading the gap starts now.
        m_gapStart = m_lastDataTick.value_or(tick);
        return LinkNotice{
            LinkNotice::Kind::Lost, QStringLiteral("Radio link lost"),
            QStringLiteral("No readings reach the capture %1. Ombrel reconnects every 10 s; "
                           "the periods without readings are written with empty fields.")
                .arg(state.fileName)};
    }

    // A capture that ended while the link was down (the user stopped it, or
    // its file failed) has nothing left to come back to.
    if (!state.capturing) {
        m_lost = false;
        return std::nullopt;
    }
    const bool linkUp = !LinkDown(state) && state.polling && state.onLine == Lamp::Lime;
    if (!linkUp || !dataArrived)
        return std::nullopt;
    m_lost = false;
    return LinkNotice{LinkNotice::Kind::Back, QStringLiteral("Radio link back"),
                      QStringLiteral("Readings reach the capture %1 again after a gap of %2 "
                                     "(h:mm:ss).")
                          .arg(state.fileName, GapText(tick - m_gapStart))};
}

} // namespace ombrel
