// k4sim: the K4 simulator on the command line, for trying the logger by hand.

#include "K4Sim.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <pthread.h>
#include <string>

namespace {

// The name the simulator was started by, without its folder: "k4sim" in
// the build folder, "ombrel-k4sim" through the installed link.
std::string g_program = "k4sim";

// Follows "Usage: <name> [options]".
const char* const USAGE =
    "A stand-in for an Elecraft K4 on the network: answers K41; FA; SM; SMH;\n"
    "(any letter case) as the radio does, until SIGINT or SIGTERM.\n"
    "\n"
    "  --port N          TCP port, 0 for any free one (default 9200)\n"
    "  --bind ADDR       IPv4 address to listen on (default 127.0.0.1)\n"
    "  --freq HZ         VFO A frequency in Hz (default 14074000)\n"
    "  --seed N          noise model seed (default 1)\n"
    "  --silent-after N  stop answering N s into each connection\n"
    "  --close-after N   close each connection after N s\n"
    "  --refuse          refuse every connection\n"
    "  --byte-by-byte    send every byte on its own\n"
    "  --telnet          open each connection with Telnet option requests\n"
    "  --no-separators   send replies without any \";\"\n"
    "  --high-bytes      put a byte 0xB0 into every reading reply\n"
    "  --echo            print each received command, one a line\n"
    "  --flood           send SMH replies back to back, without end\n"
    "  --drip N          send SMH replies one byte per write, N bytes a second\n"
    "  --huge-reply N    pad every SMH reply with spaces to N bytes\n"
    "  --telnet-flood    send Telnet option requests without end, never read\n"
    "  --compress-start N  open each connection with IAC SB COMPRESS2 IAC SE\n"
    "                    and about N bytes of zlib data (\"SMH-042;\" inflated)\n"
    "  --help            show this text\n";

// The caller picks the stream: help that was asked for goes to stdout, help after a mistake to
// stderr.
void usage(std::FILE* stream)
{
    std::fprintf(stream, "Usage: %s [options]\n%s", g_program.c_str(), USAGE);
}

// Ends with status 2 for a bad command line, while main returns 1 when the server cannot start.
// Callers rely on this never returning: they use the checked value straight after the call.
[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", g_program.c_str(), message.c_str());
    usage(stderr);
    std::exit(2);
}

// Reads the value that follows the option at argv[i] and leaves i on that value, so the loop in
// main steps past it. Both bounds are inclusive.
long long number(int argc, char** argv, int& i, long long low, long long high)
{
    // Taken before i moves, so that the messages can name the option.
    const std::string option = argv[i];
    if (++i >= argc)
        fail(option + " needs a value");
    char* end = nullptr;
    // strtoll reports overflow through errno and does not clear it on success, so a value left
    // from earlier would reject a good number.
    errno = 0;
    const long long value = std::strtoll(argv[i], &end, 10);
    // Equal pointers mean that no digits were found, as with an empty argument; a non-zero *end
    // means trailing text, so "80x" is refused at the x.
    if (errno != 0 || end == argv[i] || *end != '\0' || value < low || value > high)
        fail(option + ": not a number from " + std::to_string(low) + " to " + std::to_string(high) +
             ": " + argv[i]);
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    // argv[0] may be missing or empty, and then the default name stays. "/usr/bin/ombrel-k4sim"
    // gives "ombrel-k4sim".
    if (argc > 0 && argv[0] && *argv[0]) {
        const char* slash = std::strrchr(argv[0], '/');
        g_program = slash ? slash + 1 : argv[0];
    }
    k4sim::Options options;
    constexpr long long INT_MAX_VALUE = std::numeric_limits<int>::max();
    // Options apply from left to right, so a repeated one takes its last value, and --help ends
    // the run before later arguments are looked at.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") {
            usage(stdout);
            return 0;
        } else if (a == "--port") {
            // The range given to number() is what makes the narrowing cast lossless; widening it
            // would let ports wrap round.
            options.port = static_cast<std::uint16_t>(number(argc, argv, i, 0, 65535));
        } else if (a == "--bind") {
            // The value is text, so number() cannot fetch it and the check for a missing argument
            // is repeated here.
            if (++i >= argc)
                fail("--bind needs a value");
            options.bindAddress = argv[i];
        } else if (a == "--freq") {
            options.frequencyHz = number(argc, argv, i, 0, 99'999'999'999);
        } else if (a == "--seed") {
            options.seed = static_cast<std::uint32_t>(
                number(argc, argv, i, 0, std::numeric_limits<std::uint32_t>::max()));
        } else if (a == "--silent-after") {
            options.silentAfterSec = static_cast<int>(number(argc, argv, i, 0, INT_MAX_VALUE));
        } else if (a == "--close-after") {
            options.closeAfterSec = static_cast<int>(number(argc, argv, i, 0, INT_MAX_VALUE));
        } else if (a == "--refuse") {
            options.refuseConnections = true;
        } else if (a == "--byte-by-byte") {
            options.byteByByte = true;
        } else if (a == "--telnet") {
            options.telnetNegotiation = true;
        } else if (a == "--no-separators") {
            options.noSeparators = true;
        } else if (a == "--high-bytes") {
            options.highBytes = true;
        } else if (a == "--echo") {
            options.echoReceived = true;
        } else if (a == "--flood") {
            options.floodReplies = true;
        } else if (a == "--drip") {
            // The lower bound is 1, so a rate of zero cannot be asked for.
            options.dripBytesPerSec = static_cast<int>(number(argc, argv, i, 1, 1'000'000));
        } else if (a == "--huge-reply") {
            // The limit of 4294967296 does not fit in a 32-bit int, hence the long long shift.
            options.hugeReplyBytes = number(argc, argv, i, 0, 1LL << 32);
        } else if (a == "--telnet-flood") {
            options.telnetFlood = true;
        } else if (a == "--compress-start") {
            options.compressStartBytes = number(argc, argv, i, 0, 1LL << 30);
        } else {
            fail("unknown option: " + a);
        }
    }

    // Blocked before any thread starts, so every thread inherits the mask and
    // the signals are taken only here, by sigwait.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // sigwait also needs the signals blocked: one that arrives before the wait stays pending
    // instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    k4sim::Server server(options);
    try {
        // A failed start arrives as an exception and ends the program before the "listening" line
        // is printed.
        server.start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // The port comes from the server because with --port 0 the options do not hold the one in use.
    std::printf("k4sim listening on %s:%u\n", options.bindAddress.c_str(),
                static_cast<unsigned>(server.port()));
    // Into a pipe or file stdout is normally buffered, and main now blocks, so without the flush a
    // script waiting for this line could wait until exit.
    std::fflush(stdout);

    int received = 0;
    // Either signal leads to the same orderly stop, so the number received is not looked at.
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
