/*
 * Turns a received byte stream into command text and Telnet events, and prepares text for sending.
 * The parser is a state machine whose state, pending verb and partial subnegotiation outlive each
 * call, so one parser must get the bytes of one connection, in order.
 */
#include "Telnet.h"

namespace k4sim::telnet {

std::string NegotiationText(unsigned char verb, unsigned char option)
{
    const char* name = verb == WILL ? "WILL" : verb == WONT ? "WONT" : verb == DO ? "DO" : "DONT";
    return std::string(name) + " " + std::to_string(option);
}

std::string Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (static_cast<unsigned char>(c) == IAC)
            out += c;
    }
    return out;
}

void Parser::feed(std::string_view in, std::string& data, std::vector<Event>& events)
{
    for (char c : in) {
        const auto byte = static_cast<unsigned char>(c);
        switch (m_state) {
        case State::Data:
            if (byte == IAC)
                m_state = State::Iac;
            else
                data += c;
            break;
        case State::Iac:
            if (byte == IAC) {
                // A doubled IAC stands for one data byte: 65 255 255 66 adds 65 255 66 to the
                // data.
                data += c;
                m_state = State::Data;
            } else if (byte >= WILL) {
                // 255 was taken above, so only 251 to 254 get here.
                m_verb = byte;
                m_state = State::Option;
            } else if (byte == SB) {
                m_sub.clear();
                m_state = State::Sub;
            } else {
                m_state = State::Data; // NOP, GA, EOR and the like carry nothing
            }
            break;
        case State::Option:
            events.push_back({Event::Kind::Negotiation, m_verb, byte, {}});
            m_state = State::Data;
            break;
        case State::Sub:
            if (byte == IAC)
                m_state = State::SubIac;
            else
                m_sub += c;
            break;
        case State::SubIac:
            if (byte == SE) {
                // IAC SB IAC SE leaves no option byte to read, so it yields no event.
                if (!m_sub.empty())
                    events.push_back({Event::Kind::Subnegotiation, 0,
                                      static_cast<unsigned char>(m_sub[0]), m_sub.substr(1)});
                m_state = State::Data;
            } else {
                // A doubled IAC adds a single 255; any other byte here is dropped and the
                // subnegotiation goes on.
                if (byte == IAC)
                    m_sub += c;
                m_state = State::Sub;
            }
            break;
        }
    }
}

} // namespace k4sim::telnet
