#pragma once
// The simulator's side of the Telnet protocol: splits received bytes into
// command text and Telnet commands (option negotiation, subnegotiation), and
// escapes outgoing bytes. Knows nothing of sockets or of what options mean.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace k4sim::telnet {

constexpr unsigned char SE = 240;
constexpr unsigned char EOR_MARK = 239; // the end-of-record command
constexpr unsigned char SB = 250;
constexpr unsigned char WILL = 251;
constexpr unsigned char WONT = 252;
constexpr unsigned char DO = 253;
constexpr unsigned char DONT = 254;
constexpr unsigned char IAC = 255;

constexpr unsigned char OPT_ECHO = 1;
constexpr unsigned char OPT_SGA = 3;
constexpr unsigned char OPT_TTYPE = 24;
constexpr unsigned char OPT_EOR = 25;
constexpr unsigned char OPT_NAWS = 31;

constexpr unsigned char TTYPE_IS = 0;
constexpr unsigned char TTYPE_SEND = 1;

struct Event
{
    enum class Kind
    {
        Negotiation,
        Subnegotiation
    };
    Kind kind;
    unsigned char verb = 0; // WILL, WONT, DO or DONT for a negotiation
    unsigned char option = 0;
    std::string payload; // a subnegotiation's bytes after its option
};

// "WILL 24", "DONT 3", ...
std::string NegotiationText(unsigned char verb, unsigned char option);

// Doubles every IAC byte of the text.
std::string Escape(std::string_view text);

class Parser
{
public:
    // Appends the data bytes of `in` to `data` and its Telnet commands to
    // `events`. Sequences may be split across calls at any byte.
    void feed(std::string_view in, std::string& data, std::vector<Event>& events);

private:
    enum class State
    {
        Data,
        Iac,
        Option,
        Sub,
        SubIac
    };
    State m_state = State::Data;
    unsigned char m_verb = 0;
    std::string m_sub; // option byte followed by the payload
};

} // namespace k4sim::telnet
