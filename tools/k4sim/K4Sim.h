#pragma once
// A stand-in for an Elecraft K4 on the network: a real TCP server that
// answers the commands the logger sends ("K41;", "fa;", "sm;", "smh;" and the
// same in upper case) with replies of the radio's form, with a believable
// noise model, and with switches for the faults the logger must survive.
// Runs its own threads; every public call is thread-safe.
//
// Wire behaviour worth knowing when writing tests against it:
// - Commands end with ";" and are matched ignoring letter case; leading
//   white space before a command is dropped. "K41;" and "FAnnn;" (set the
//   frequency) get no reply; "FA;", "SM;", "SMH;" get FormatFA, FormatSM and
//   FormatSMH replies; anything else is echoed back followed by "?;".
// - Replies go out in the order of the commands. A command is recorded in
//   Observed.commands only after its reply (if any) has been written, so once
//   a test sees the command there, the reply is already in its socket.
// - Every received byte passes through a Telnet parser: IAC sequences are
//   removed, IAC IAC becomes one 0xFF. A 0xFF in a reply is sent as IAC IAC.
//   Unsolicited option requests from the client are refused (DONT / WONT).
// - telnetNegotiation: each connection opens with IAC WILL ECHO, IAC DO
//   TTYPE, IAC DO NAWS, IAC WILL EOR, IAC DO SGA. A client's WILL TTYPE is
//   answered with IAC SB TTYPE SEND IAC SE; once the client has answered DO
//   EOR, every reply is followed by IAC EOR. No characters are echoed.
// - refuseConnections: the listening socket is closed and the port is held
//   by a bound socket that does not listen, so a client's connect() fails
//   with "connection refused"; switching it off listens on the same port
//   again. Connections already open stay open (closeAllConnections ends them).
// - Connections run with TCP_NODELAY and each reply is its own write, so the
//   replies to "smh;fa;" may arrive as one chunk or as two.
// - byteByByte: every byte (replies and Telnet alike) is its own write, with a
//   pause of about a millisecond between bytes.
// - highBytes: each FA, SM and SMH reply gets a 0xB0 byte right after its
//   mnemonic ("SM\xB017;"), so an FA reply no longer parses as a frequency.
// - Silence (silentAfterSec, setSilent) suppresses everything the server
//   would send; commands are still received and recorded.
// - Floods, for trying how the client copes (each can be switched while
//   running and applies to every open connection):
//   floodReplies: besides the answers, SMH replies go out back to back, as
//   fast as the link takes them (without their ";" while noSeparators is on).
//   dripBytesPerSec: besides the answers, a stream of SMH replies goes out
//   one byte per write (one segment each), N bytes a second.
//   hugeReplyBytes: every SMH reply is padded with spaces after "SMH" to N
//   bytes ("SMH      ...-073;"), so one answer can be megabytes long.
//   telnetFlood: the connection sends IAC DO requests for options the client
//   refuses, back to back, and never reads again (commands go unanswered).
//   compressStartBytes (read when a connection opens): the connection starts
//   with IAC SB COMPRESS2 IAC SE and then about N bytes of a zlib stream
//   (DeflateBomb) that inflates to "SMH-042;" over and over, as a server
//   would that starts compression although the client refused it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace k4sim {

struct Options
{
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 9200; // 0 picks an ephemeral port
    std::int64_t frequencyHz = 14074000;
    std::uint32_t seed = 1; // noise model seed

    // Faults. A value of 0 (or false) switches the fault off.
    int silentAfterSec = 0;              // stop answering after N s of a connection
    int closeAfterSec = 0;               // close each connection after N s
    bool refuseConnections = false;      // do not listen: a connect() is refused
    bool byteByByte = false;             // split every reply into single-byte writes
    bool telnetNegotiation = false;      // open each connection with Telnet option requests
    bool noSeparators = false;           // send text without any ";"
    bool highBytes = false;              // mix bytes of 128 and more into replies
    bool echoReceived = false;           // print each received command to stdout, one a line
    bool floodReplies = false;           // send SMH replies back to back, without end
    int dripBytesPerSec = 0;             // send SMH replies one byte per write at this rate
    std::int64_t hugeReplyBytes = 0;     // pad every SMH reply to this many bytes
    bool telnetFlood = false;            // send Telnet requests without end, never read
    std::int64_t compressStartBytes = 0; // open with a compression start and this much zlib data
};

// What the simulator has seen on its connections (for tests).
struct Observed
{
    std::string received;              // every command byte received, Telnet removed, in order
    std::vector<std::string> commands; // the commands, each with its ";"
    int connections = 0;               // connections accepted
    int openConnections = 0;           // accepted and not yet closed by either side
    bool terminalTypeRequested = false;
    std::string terminalType;               // what the client answered, e.g. "dumb"
    std::vector<std::string> telnetReplies; // "WILL 24", "DO 1", "WONT 31", ... as answered
};

class Server
{
public:
    explicit Server(Options options);
    ~Server(); // stops
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and starts listening; throws std::runtime_error on failure.
    // Does nothing while running; may be called again after stop().
    void start();
    // Closes every connection and the listening socket and joins all threads.
    void stop();
    std::uint16_t port() const; // the bound port

    Observed observed() const;
    void clearObserved();

    // Faults and readings can be changed while running.
    void setSilent(bool silent); // stop/resume answering now
    // Takes effect before it returns; switching refusal off throws
    // std::runtime_error when the port can no longer be listened on.
    void setRefuseConnections(bool refuse);
    void closeAllConnections(); // the peer closes the link now
    // The peer resets the link now: each open connection ends with RST, so
    // the client's next read fails instead of seeing an orderly close.
    void resetAllConnections();
    // The other faults; the Telnet opening applies to connections accepted
    // afterwards, the timed faults count from each connection's start.
    void setSilentAfterSec(int seconds);
    void setCloseAfterSec(int seconds);
    void setByteByByte(bool on);
    void setTelnetNegotiation(bool on);
    void setNoSeparators(bool on);
    void setHighBytes(bool on);
    void setEchoReceived(bool on);
    void setFrequencyHz(std::int64_t hz);
    // The floods (see above).
    void setFloodReplies(bool on);
    void setDripBytesPerSec(int bytesPerSec);
    void setHugeReplyBytes(std::int64_t bytes);
    void setTelnetFlood(bool on);
    void setCompressStartBytes(std::int64_t bytes);
    // Fixes the next readings (dBm, any value) instead of the noise model;
    // empty = model.
    void setFixedReadingDbm(std::optional<int> dbm);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// The noise the simulated receiver hears: a floor near -110 dBm that wanders
// slowly by a few dB, a little fast jitter, and now and then a burst of
// interference tens of dB strong for some seconds (none in the first 20 s).
// A pure function of the seed and the model time; the server asks it at the
// seconds since start().
class NoiseModel
{
public:
    static constexpr int MIN_DBM = -130; // readings are clamped to this range
    static constexpr int MAX_DBM = -30;

    explicit NoiseModel(std::uint32_t seed);
    // The reading in whole dBm at the given model time. Time only moves
    // forwards: asking for an earlier time gives the latest reading again.
    int readingAt(double seconds);

private:
    void step();
    double uniform();  // [0, 1)
    double gaussian(); // mean 0, standard deviation 1

    std::mt19937 m_random;
    double m_time = 0.0;       // model seconds reached
    double m_floor;            // dBm
    double m_jitter = 0.0;     // dB
    double m_burstLeft = 0.0;  // seconds of the current burst still to come
    double m_burstLevel = 0.0; // dB above the floor
};

// The reading models, exposed for the command line and tests.
// Bar: 0..42, two bars per S-unit of 6 dB up to S9 (-73 dBm) = 17, then
// S9+20 = 25 and S9+60 = 42.
int DbmToBar(int dbm);
std::string FormatFA(std::int64_t hz); // "FA00014074000;"
std::string FormatSM(int bar);         // "SM05;" (two digits, 0..99)
std::string FormatSMH(int dbm);        // "SMH-073;"

// A complete zlib stream of about `bytes` bytes (at least a few dozen) that
// inflates to "SMH-042;" repeated, about 147 times its own size.
std::string DeflateBomb(std::size_t bytes);

} // namespace k4sim
