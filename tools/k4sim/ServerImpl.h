#pragma once
// The inside of k4sim::Server, shared by its two halves: the listening side
// (K4Sim.cpp: start, stop, the accept thread, the public setters) and the
// connection side (Connection.cpp: one thread per accepted connection).
// All shared state sits behind `mutex`; sockets are read and written outside it.

#include "K4Sim.h"
#include "Telnet.h"

#include <netinet/in.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace k4sim {

using SteadyClock = std::chrono::steady_clock;

struct Server::Impl
{
    struct Connection
    {
        int fd = -1; // -1 once the connection's thread has closed it
        bool finished = false;
        bool reset = false; // ends with a reset (RST) instead of an orderly close
        std::uint64_t serial = 0; // in the order of acceptance
        std::thread thread;
    };

    // One connection as its thread sees it: the socket, the Telnet state and
    // the command text whose ";" has not arrived yet.
    struct Session
    {
        explicit Session(int socket) : fd(socket), connectedAt(SteadyClock::now()) {}

        int fd;
        SteadyClock::time_point connectedAt;
        telnet::Parser parser;
        std::array<bool, 256> weAsked{};   // we sent DO, no answer yet
        std::array<bool, 256> weOffered{}; // we sent WILL, no answer yet
        std::array<bool, 256> clientWill{};
        std::array<bool, 256> weWill{};
        std::string pending;
        std::string drip; // the drip stream's bytes still to go
        SteadyClock::time_point nextDrip = SteadyClock::now();
    };

    // The faults as they apply to one connection at one moment.
    struct Faults
    {
        bool silent;
        bool closeNow;
        bool byteByByte;
        int msToNextCheck;
        bool floodReplies;
        int dripBytesPerSec;
        bool telnetFlood;
    };

    explicit Impl(Options o) : options(std::move(o)), noise(options.seed) {}

    // Listening side.
    void acceptLoop();
    void applyListenState(); // under the mutex
    void reapFinished();
    void wake();

    // Connection side.
    void serve(Connection* connection, int fd);
    Faults faults(const Session& s) const;
    bool send(const Session& s, const std::string& bytes);
    bool handleTelnet(Session& s, const telnet::Event& event);
    bool handleCommand(Session& s, const std::string& command);
    // The floods (Floods.cpp). Each returns false once the link is gone;
    // `waitMs` is shortened to when the flood wants to send next.
    bool openWithCompressionStart(Session& s);
    bool sendFloods(Session& s, const Faults& f, int& waitMs);
    bool sendTelnetFlood(Session& s);
    int reading();

    template <class T> void set(T Options::*field, T value)
    {
        std::lock_guard lock(mutex);
        options.*field = value;
    }

    std::mutex lifecycle; // serialises start() and stop()

    mutable std::mutex mutex;
    std::condition_variable changed;
    Options options;
    bool silent = false;
    std::optional<int> fixedDbm;
    NoiseModel noise;
    SteadyClock::time_point startedAt;
    Observed observed;
    std::list<Connection> connections;
    std::uint64_t acceptedCount = 0;

    bool running = false;
    bool stopping = false;
    sockaddr_in boundAddress{};
    std::uint16_t boundPort = 0;
    int listenFd = -1; // bound; listening exactly when `listening`
    bool listening = false;
    std::uint64_t listenRequests = 0; // state changes asked for ...
    std::uint64_t listenApplied = 0;  // ... and carried out by the accept thread
    std::string listenError;          // of the last change, empty on success

    int wakeRead = -1;
    int wakeWrite = -1;
    std::thread acceptThread;
};

} // namespace k4sim
