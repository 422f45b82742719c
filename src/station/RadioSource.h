#pragma once
// RadioSource: what the station needs from a radio, whatever carries it.
// A source opens and closes a link to a described endpoint, sends the
// poll's queries and keeps the latest readings as values; it reports the
// link's events (connected, status texts, data arrived, lost). It is
// responsible for its own thread, if it has one: every event reaches the
// station on the station's thread, in the order it happened, and no call
// here waits on the radio except open(), bounded by the source's timeout.
// A source whose library calls block does them on a worker of its own and
// hands the results over the same way.

#include <QString>
#include <QtGlobal>

#include <exception>
#include <functional>
#include <optional>

namespace ombrel {

// Where the radio is. Every source reads the fields it understands.
struct RadioEndpoint
{
    QString host;
    qint32 port = 0;
};

// The queries of one polling cycle.
enum class RadioQuery
{
    // Once per connection, before the first tick: the radio's extended
    // replies and the frequency.
    Start,
    // The S-meter bar reading.
    Bar,
    // The high-resolution reading in dBm, with the frequency.
    HighRes,
};

// A new high-resolution reading, taken once.
struct HighResReading
{
    QString raw;   // the reply as it came, for the user to read
    QString value; // reduced to a signed number's text, never empty
};

// What a poller tick takes from the source.
struct RadioReadings
{
    // The last bar reading; it is kept from tick to tick until a new one
    // comes. Nothing while none has come, or when it is no number.
    std::optional<qint32> bar;
    // The high-resolution reading that came since the last take, if any.
    std::optional<HighResReading> highRes;
};

class RadioSource
{
public:
    // Raised on the station's thread only.
    struct Events
    {
        std::function<void()> connected;
        std::function<void(const QString&)> status;
        std::function<void()> dataArrived;
        std::function<void()> lost;
    };

    virtual ~RadioSource() = default;

    // Once, before the first open.
    virtual void setEvents(Events events) = 0;
    // Raises its status texts and, on success, the connected event before
    // returning; throws a std::exception when no link is made.
    virtual void open(const RadioEndpoint& endpoint) = 0;
    // Closes an open link (raising its events); does nothing when none is
    // open. May throw a std::exception.
    virtual void close() = 0;
    // True from a successful open until close(); a link the peer ended
    // stays open until it is closed.
    virtual bool isOpen() const = 0;
    // False when the query could not be handed to the radio: the link is
    // then broken, and the lost event has been raised before this returns.
    virtual bool query(RadioQuery query) = 0;
    // Forgets what was received: a new connection starts from nothing.
    virtual void resetReadings() = 0;
    virtual RadioReadings takeReadings() = 0;
    // The radio's frequency in Hz as last reported, 0 while unknown.
    virtual qint64 frequencyHz() const = 0;

    // False for a source whose radio is reached without an IP address (a
    // rig through Hamlib has its own port): Start Poller and Begin Capture
    // then ask for none.
    virtual bool needsHostAddress() const { return true; }
    // What the user is told when open() failed, not silently; nothing for
    // the K4's own list of possible problems.
    virtual std::optional<QString> connectFailedText(const std::exception&) const
    {
        return std::nullopt;
    }
};

} // namespace ombrel
