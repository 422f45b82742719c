#pragma once
// Removes the start of a compressed stream (IAC SB COMPRESS2 ... IAC SE)
// from the bytes received, before the Telnet parser sees them. The client
// refuses compression, yet a Telnet parser built with zlib would inflate
// whatever follows such a sequence; with the sequence gone, the bytes after
// it are ordinary data. It follows the Telnet stream only as far as needed to
// tell a real sequence from data (IAC IAC, option codes, other
// subnegotiations pass through unchanged). Not thread-safe: the reader's own.

#include <QByteArray>

#include <cstddef>

namespace ombrel {

class CompressionStartFilter
{
public:
    // Appends the bytes of `in` that are not part of a compression start to
    // `out`. Sequences may be split across calls at any byte.
    void feed(const char* in, std::size_t size, QByteArray& out);

private:
    enum class State
    {
        Data,
        Iac,      // IAC seen and held
        Option,   // after IAC WILL/WONT/DO/DONT: the option byte
        SbOption, // IAC SB seen and held: the option decides
        Sub,      // inside a subnegotiation that passes through
        SubIac,   // IAC inside it, held
        Drop,     // inside a compression start
        DropIac,
    };
    void onIacByte(unsigned char c, QByteArray& out);

    State m_state = State::Data;
};

} // namespace ombrel
