// The radio's reply stream as the main window receives it: bytes in chunks
// (a split reply is the normal case on TCP), through the receive buffer and
// its bound, the cleaner and the integrator.
//
// Input: byte 0 picks the chunk lengths (see ChunkLengths), byte 1 with its
// top bit set adds a flood of (byte 1 & 0x7F) KiB without ";" after the
// first chunk, so that the receive-buffer bound is reached; the rest is the
// stream. Without a flood the chunked result must equal the one of the
// whole stream received at once.

#include "ReplyPipeline.h"

#include <cstddef>
#include <cstdint>

using namespace ombrel;
using namespace ombrel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    ChunkLengths lengths(data[0]);
    const bool flood = (data[1] & 0x80) != 0;
    const std::size_t floodBytes = std::size_t(data[1] & 0x7F) * 1024;
    const auto* stream = reinterpret_cast<const char*>(data + 2);
    const std::size_t streamSize = size - 2;

    ReplyFields chunked;
    PollerTick tick;
    std::size_t at = 0;
    bool first = true;
    while (at < streamSize) {
        const std::size_t n = lengths.next(streamSize - at);
        ReceiveBytes(chunked, QByteArray(stream + at, static_cast<qsizetype>(n)));
        at += n;
        if (first && flood)
            ReceiveBytes(chunked, QByteArray(static_cast<qsizetype>(floodBytes), 'x'));
        first = false;
        tick.run(chunked);
    }

    if (!flood && streamSize < RECEIVE_BUFFER_KEEP) {
        ReplyFields whole;
        ReceiveBytes(whole, QByteArray(stream, static_cast<qsizetype>(streamSize)));
        Require(SameOutcome(whole, chunked), "a stream cut into chunks gives what it gives whole");
    }
    return 0;
}
