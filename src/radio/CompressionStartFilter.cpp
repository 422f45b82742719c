#include "CompressionStartFilter.h"

namespace ombrel {

namespace {
constexpr unsigned char IAC = 255;
constexpr unsigned char SB = 250;
constexpr unsigned char SE = 240;
constexpr unsigned char WILL = 251;
constexpr unsigned char DONT = 254;
constexpr unsigned char COMPRESS2 = 86;
} // namespace

// The byte after an IAC that is still held (not yet written out).
void CompressionStartFilter::onIacByte(unsigned char c, QByteArray& out)
{
    if (c == SB) {
        m_state = State::SbOption;
        return;
    }
    out.append(char(IAC));
    out.append(char(c));
    m_state = (c >= WILL && c <= DONT) ? State::Option : State::Data;
}

void CompressionStartFilter::feed(const char* in, std::size_t size, QByteArray& out)
{
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        switch (m_state) {
        case State::Data:
            if (c == IAC)
                m_state = State::Iac;
            else
                out.append(char(c));
            break;
        case State::Iac:
            onIacByte(c, out);
            break;
        case State::Option:
            out.append(char(c));
            m_state = State::Data;
            break;
        case State::SbOption:
            if (c == COMPRESS2) {
                m_state = State::Drop;
            } else {
                out.append(char(IAC));
                out.append(char(SB));
                out.append(char(c));
                m_state = State::Sub;
            }
            break;
        case State::Sub:
            if (c == IAC)
                m_state = State::SubIac;
            else
                out.append(char(c));
            break;
        case State::SubIac:
            if (c == SE || c == IAC) {
                out.append(char(IAC));
                out.append(char(c));
                m_state = c == SE ? State::Data : State::Sub;
            } else {
                // The Telnet parser ends the subnegotiation at IAC and any
                // other byte, drops that byte and reads the next one as a
                // command: a compression start may follow at once, with no
                // IAC of its own. The parser is shown a proper end instead.
                out.append(char(IAC));
                out.append(char(SE));
                m_state = State::Iac;
            }
            break;
        case State::Drop:
            if (c == IAC)
                m_state = State::DropIac;
            break;
        case State::DropIac:
            if (c == SE)
                m_state = State::Data;
            else if (c == IAC)
                m_state = State::Drop;
            else
                onIacByte(c, out);
            break;
        }
    }
}

} // namespace ombrel
