// The radio's byte stream before the reply parser: Telnet sequences in
// chunks, through libtelnet with the option table and answers of K4Telnet,
// then the bytes it lets through go the reply road of the main window.
// K4Telnet itself only feeds libtelnet from its socket reader, so the
// table and the event handling are mirrored here; keep them in step with
// K4Telnet.cpp.
//
// Input: byte 0 picks the chunk lengths (see ChunkLengths), the rest is the
// stream. The text libtelnet passes on must not depend on how the stream
// was cut, and neither must what the reply parser makes of it.

#include "CompressionStartFilter.h"
#include "ReplyPipeline.h"

#include <libtelnet.h>

#include <cstddef>
#include <cstdint>

using namespace ombrel;
using namespace ombrel::fuzz;

namespace {

const telnet_telopt_t TELNET_OPTIONS[] = {
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_EOR, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

struct TelnetFeed
{
    QByteArray incoming; // text of the chunk being fed
    QByteArray sent;     // answers that would go to the radio
    bool compressed = false;

    static void onEvent(telnet_t* telnet, telnet_event_t* event, void* userData)
    {
        auto* self = static_cast<TelnetFeed*>(userData);
        switch (event->type) {
        case TELNET_EV_DATA:
            self->incoming.append(event->data.buffer, static_cast<qsizetype>(event->data.size));
            break;
        case TELNET_EV_SEND:
            self->sent.append(event->data.buffer, static_cast<qsizetype>(event->data.size));
            break;
        case TELNET_EV_COMPRESS:
            self->compressed = true;
            break;
        case TELNET_EV_TTYPE:
            if (event->ttype.cmd == TELNET_TTYPE_SEND)
                telnet_ttype_is(telnet, "dumb");
            break;
        default:
            break;
        }
    }
};

// Feeds the stream in chunks; every non-empty chunk of text is one data
// event for the reply road. Returns all the text and the answers.
TelnetFeed Feed(const char* stream, std::size_t size, std::uint8_t chunkSeed, ReplyFields& fields)
{
    TelnetFeed feed;
    telnet_t* telnet = telnet_init(TELNET_OPTIONS, &TelnetFeed::onEvent, 0, &feed);
    Require(telnet != nullptr, "telnet_init");
    ChunkLengths lengths(chunkSeed);
    PollerTick tick;
    // The client takes a compression start out of the stream before the
    // parser sees it, as the reader thread does.
    ombrel::CompressionStartFilter compression;
    QByteArray filtered;
    QByteArray all;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t n = lengths.next(size - at);
        feed.incoming.clear();
        filtered.clear();
        compression.feed(stream + at, n, filtered);
        telnet_recv(telnet, filtered.constData(), static_cast<std::size_t>(filtered.size()));
        at += n;
        if (!feed.incoming.isEmpty()) {
            all += feed.incoming;
            ReceiveBytes(fields, feed.incoming);
            tick.run(fields);
        }
    }
    telnet_free(telnet);
    feed.incoming = all;
    return feed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const auto* stream = reinterpret_cast<const char*>(data + 1);
    const std::size_t streamSize = size - 1;

    ReplyFields chunked;
    const TelnetFeed cut = Feed(stream, streamSize, data[0], chunked);
    ReplyFields whole;
    const TelnetFeed once = Feed(stream, streamSize, 0, whole);
    // libtelnet would start inflating at a COMPRESS2 subnegotiation although
    // the option was never agreed (fuzz/telnet_stream/findings/compress2-*);
    // the filter in front of it must keep that from ever happening.
    Require(!cut.compressed && !once.compressed, "compression never starts");
    Require(cut.incoming == once.incoming, "Telnet text does not depend on the chunking");
    Require(cut.sent == once.sent, "Telnet answers do not depend on the chunking");
    if (streamSize < RECEIVE_BUFFER_KEEP)
        Require(SameOutcome(chunked, whole), "replies do not depend on the chunking");
    return 0;
}
