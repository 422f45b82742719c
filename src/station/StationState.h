#pragma once
// StationState: everything a view shows of the station, as one plain value.
// A view renders it and keeps nothing of its own; the station publishes a
// new one whenever any field changed.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace ombrel {

// The colours a status lamp shows.
enum class Lamp
{
    Red,
    Lime,
    Blue,
};

// The three lamps, and what each says: its name and, for each colour, its
// state in words, so that a view can tell them to a screen reader and to a
// user who cannot tell the colours apart.
enum class LampRole
{
    Network,
    Poller,
    Data,
};
QString LampName(LampRole role);
QString LampWords(LampRole role, Lamp colour);

struct StationState
{
    // The three lamps. A flash shows blue briefly and then lime: each one
    // adds to its count, and the lamp's colour is lime from then on.
    Lamp onLine = Lamp::Red;
    Lamp poller = Lamp::Red;
    Lamp data = Lamp::Red;
    quint64 pollerFlashes = 0;
    quint64 dataFlashes = 0;

    // The link: the last request or status, and where it went.
    QString lastRequest;
    QString lastHost;
    QString lastPort;
    // The UTC time of the last poller tick.
    QString clock;

    // The readings: the bar's value (nothing before the first), the last
    // high-resolution reading in S-units and as it came.
    std::optional<qint32> bar;
    // The last high-resolution reading in dBm, when it was a number.
    std::optional<qint32> dBm;
    QString sUnits;
    QString rawReply;
    qint64 frequencyHz = 0;

    // The integration figures, in the user's regional format.
    QString average;
    QString runningAverage;
    QString averageCount;
    QString accumulatorTotal;
    QString nextReset;

    // The capture: its file's name and the last row written (or tried).
    QString fileName;
    QString writtenRow;

    bool polling = false;
    bool reconnecting = false;
    bool capturing = false;
    // What the capture buttons offer.
    bool canBeginCapture = false;
    bool canEndCapture = false;

    friend bool operator==(const StationState&, const StationState&) = default;
};

} // namespace ombrel
