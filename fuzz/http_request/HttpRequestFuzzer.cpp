// The live page's request reader over any bytes a client may send: the
// head as it arrives, in two pieces at a point the input picks, then whole.
//
// Input: byte 0 picks where the first piece ends; the rest is the request.
// What must hold: a head that is complete is complete whole, with a method
// token and an origin-form target; a piece before the blank line is never
// complete; the reader never looks past its bound; the target splits and
// the key compares without fault.

#include "HttpRequestHead.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace ombrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1),
                               static_cast<qsizetype>(size - 1));
    const HeadResult whole = ReadRequestHead(bytes);
    const qsizetype split = bytes.isEmpty() ? 0 : data[0] % (bytes.size() + 1);
    const HeadResult piece = ReadRequestHead(bytes.first(split));

    const qsizetype end = bytes.first(std::min(bytes.size(), MAX_REQUEST_BYTES)).indexOf("\r\n\r\n");
    if (whole.status == HeadStatus::Complete) {
        if (end < 0 || whole.head.method.isEmpty() || !whole.head.target.startsWith('/'))
            std::abort();
        // The same head, wherever the bytes were cut after its end.
        if (split >= end + 4 && (piece.status != HeadStatus::Complete ||
                                 piece.head.target != whole.head.target ||
                                 piece.head.host != whole.head.host))
            std::abort();
        const RequestTarget target = SplitTarget(whole.head.target);
        if (!whole.head.target.startsWith(target.path))
            std::abort();
        if (!target.key.isEmpty() && !SameKey(target.key, target.key))
            std::abort();
    }
    // Before the blank line nothing is complete.
    if (split < end + 4 && piece.status == HeadStatus::Complete)
        std::abort();
    // Past the bound without a blank line, the request is refused.
    if (end < 0 && bytes.size() >= MAX_REQUEST_BYTES && whole.status != HeadStatus::TooLarge &&
        whole.status != HeadStatus::Malformed)
        std::abort();
    return 0;
}
