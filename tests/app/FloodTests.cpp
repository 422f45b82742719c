// A peer that floods: replies at full speed, a drip of one-byte segments,
// huge replies, Telnet requests from a peer that never reads, a compressed
// stream the client refused. The real window runs its real timers against
// the simulator over loopback TCP, a 2 s capture open, while another thread
// keeps asking the window's thread to run a call and watches memory.

#include "CaptureTestSupport.h"

#include <QMetaObject>
#include <QPushButton>
#include <QSpinBox>

#include <atomic>
#include <iostream>
#include <thread>

#include <unistd.h>

using namespace apptest;

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto FLOOD_TIME = std::chrono::seconds(5);
// 3.5 periods of 2 s: three rows, and the capture ends mid-period.
constexpr auto CAPTURE_TIME = milliseconds(7000);
constexpr long long MAX_WAIT_MS = 1500; // generous; the real figure is printed
constexpr long long MAX_GROWTH_MB = 100;

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer freed blocks wait in a quarantine of hundreds of
// megabytes, so resident memory says nothing about growth; the bytes still
// allocated are what an unbounded queue would grow.
long long MemoryInUse()
{
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
}
#else
long long MemoryInUse()
{
    long long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}
#endif

// From its own thread, keeps one queued call on its way to the window's
// thread at a time and notes the longest a call waited (or has been
// waiting), and the most memory in use seen.
class Watcher
{
public:
    explicit Watcher(Tfrm_framework& window, std::function<void()> onWindowThread)
        : m_window(window), m_check(std::move(onWindowThread)), m_thread([this] { run(); })
    {}
    ~Watcher() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    long long longestWaitMs() const { return m_longestUs / 1000; }
    long long peakMemory() const { return m_peakMemory; }

private:
    static long long nowUs()
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   SteadyClock::now().time_since_epoch())
            .count();
    }
    void note(long long waitedUs)
    {
        long long seen = m_longestUs;
        while (waitedUs > seen && !m_longestUs.compare_exchange_weak(seen, waitedUs)) {
        }
    }
    void run()
    {
        while (!m_stop) {
            const long long since = m_postedAt;
            if (since == 0) {
                m_postedAt = nowUs();
                QMetaObject::invokeMethod(
                    &m_window,
                    [this] {
                        note(nowUs() - m_postedAt);
                        m_check();
                        m_postedAt = 0;
                    },
                    Qt::QueuedConnection);
            } else {
                note(nowUs() - since);
            }
            m_peakMemory = std::max(m_peakMemory.load(), MemoryInUse());
            std::this_thread::sleep_for(milliseconds(20));
        }
    }

    Tfrm_framework& m_window;
    std::function<void()> m_check;
    std::atomic<long long> m_postedAt{0};
    std::atomic<long long> m_longestUs{0};
    std::atomic<long long> m_peakMemory{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct FloodCase
{
    const char* name;
    void (*on)(k4sim::Server&);  // once polling runs, or before for a connection's opening
    void (*off)(k4sim::Server&); // after FLOOD_TIME
    bool atOpening = false;
};

class FloodTest : public CaptureFixture, public ::testing::WithParamInterface<FloodCase>
{
protected:
    // Rows and lamp flashes come from the window's own timers here, in
    // real time.
    ombrel::SystemClock realTime;
    ombrel::ScopedClock useRealTime{realTime};
};

TEST_P(FloodTest, WindowStaysResponsiveBoundedAndWritesEveryRow)
{
    const FloodCase& c = GetParam();
    QObject::connect(&w->station().Poller, &QTimer::timeout, w.get(), &Tfrm_framework::PollerTimer);
    QObject::connect(&w->station().UserTimer, &QTimer::timeout, w.get(),
                     &Tfrm_framework::UserTimerTimer);
    const long long memoryBefore = MemoryInUse();

    if (c.atOpening)
        c.on(*sim);
    startPolling();
    w->seHowLong->setValue(2);
    begin();
    if (!c.atOpening)
        c.on(*sim);
    const auto begun = SteadyClock::now();

    bool showedCompressedReading = false;
    Watcher watcher(*w, [&] {
        if (peer->smhReply() == QStringLiteral("SMH-042;") ||
            w->lReturnedData->text() == QStringLiteral("SMH-042;"))
            showedCompressedReading = true;
    });
    WaitUntil([&] { return SteadyClock::now() - begun >= FLOOD_TIME; }, std::chrono::minutes(5));
    c.off(*sim);
    WaitUntil([&] { return SteadyClock::now() - begun >= CAPTURE_TIME; }, std::chrono::minutes(5));
    const auto captured = SteadyClock::now() - begun;
    watcher.stop();

    w->bEndCapture->click();
    const QList<QByteArray> lines = FileBytes(capturePath()).split('\n');
    // The header, the rows, and nothing after the last CR LF.
    const qsizetype rows = lines.size() - 2;
    const long long grownMb = (watcher.peakMemory() - memoryBefore) / (1024 * 1024);
    std::cout << "[ measured ] " << c.name << ": longest wait of a queued call "
              << watcher.longestWaitMs() << " ms, memory grew " << grownMb << " MB\n";

    EXPECT_LT(watcher.longestWaitMs(), MAX_WAIT_MS);
    EXPECT_LT(grownMb, MAX_GROWTH_MB);
    EXPECT_LT(captured, CAPTURE_TIME + milliseconds(500));
    EXPECT_EQ(rows, 3) << FileBytes(capturePath()).left(400).toStdString();
    EXPECT_FALSE(showedCompressedReading);

    // Stop Poller still answers.
    w->bStopPoller->click();
    EXPECT_FALSE(w->station().Poller.isActive());
    EXPECT_FALSE(peer->telnet().connected());
}

INSTANTIATE_TEST_SUITE_P(
    Peers, FloodTest,
    ::testing::Values(FloodCase{"FullSpeedReplies",
                                [](k4sim::Server& s) { s.setFloodReplies(true); },
                                [](k4sim::Server& s) { s.setFloodReplies(false); }},
                      // 2,000 one-byte segments in the 5 s.
                      FloodCase{"OneByteDrip", [](k4sim::Server& s) { s.setDripBytesPerSec(400); },
                                [](k4sim::Server& s) { s.setDripBytesPerSec(0); }},
                      FloodCase{"TenMegabyteReplies",
                                [](k4sim::Server& s) { s.setHugeReplyBytes(10 * 1024 * 1024); },
                                [](k4sim::Server& s) { s.setHugeReplyBytes(0); }},
                      FloodCase{"TelnetRequestsNeverRead",
                                [](k4sim::Server& s) { s.setTelnetFlood(true); },
                                [](k4sim::Server& s) { s.setTelnetFlood(false); }},
                      FloodCase{"RefusedCompressionBomb",
                                [](k4sim::Server& s) { s.setCompressStartBytes(1024 * 1024); },
                                [](k4sim::Server& s) { s.setCompressStartBytes(0); }, true}),
    [](const ::testing::TestParamInfo<FloodCase>& info) { return std::string(info.param.name); });

} // namespace
