#pragma once
// LinkAlerts: decides, from the station's published states and the tick
// clock, when the user is told that the radio link was lost during a
// capture and when it came back, and with what words. It owns no timer, no
// bus and no window: a view feeds it every state the station publishes and
// shows what it returns.
//
// The link counts as lost when the station says so itself: its reconnect
// cycle runs (after the no-data timeout or a failed send), or a capture runs
// while the poller is stopped (the moment between a dropped link and the
// cycle's start). A peer that closed only turns the network lamp red; the
// station treats that as lost at its no-data timeout, and so does this.
// The link is back at the first reading that arrives while the station
// polls on a connected link again; readings of the old link that trickle in
// while it is down do not count. The gap is the time from the last reading
// before the loss to that first reading after it: the stretch the capture
// has no readings for.

#include "StationState.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ombrel {

struct LinkNotice
{
    enum class Kind
    {
        Lost,
        Back,
    };
    Kind kind = Kind::Lost;
    QString summary;
    QString body;

    friend bool operator==(const LinkNotice&, const LinkNotice&) = default;
};

// True while the station counts its link as lost.
bool LinkDown(const StationState& state);

// A gap's length as h:mm:ss to the nearest second, the hours not capped
// ("0:02:05", "27:00:00"): a gap of a night reads as plainly as one of a
// minute, and the form is the one the capture file's times use.
QString GapText(std::uint64_t milliseconds);

class LinkAlerts
{
public:
    // The state just published and the tick count at which it was.
    std::optional<LinkNotice> update(const StationState& state, std::uint64_t tick);

    // A loss was told and its return is awaited.
    bool lost() const { return m_lost; }

private:
    quint64 m_dataFlashes = 0;
    std::optional<std::uint64_t> m_lastDataTick;
    bool m_lost = false;
    // While lost: where the gap began.
    std::uint64_t m_gapStart = 0;
};

} // namespace ombrel
