// The soak: the real main window against the simulator over loopback TCP,
// for far longer than any test. Two runs, each in a window of its own:
// - reconnect cycles: the simulator closes the link, the no-data timeout
//   gives it up, the reconnect tick makes it again; threads, descriptors and
//   resident memory at cycle 10 and at the last cycle must match;
// - a long capture at a 2 s period: every row present, whole and in order,
//   the live graph holding a point per row, and threads, descriptors and
//   memory flat after the first hour.
// The replaceable clock carries the time (a simulated day takes minutes);
// the simulator answers every query for real. The window's timers are not
// connected: the soak calls their handlers when their intervals have passed.
//
//   soak [--cycles N] [--hours H] [--span-minutes M]
// Exit code 0 when every invariant held.

#include "FrameworkTestPeer.h"
#include "SoakProcess.h"

#include "Clock.h"
#include "Dialogs.h"
#include "K4Sim.h"
#include "K4Telnet.h"
#include "Tarnwick_U.h"
#include "Timestamp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int PERIOD_S = 2;
constexpr int PERIODS_PER_HOUR = 3600 / PERIOD_S;
// Growth allowed between the two measurements of a run: allocator noise,
// never a leak of a connection or a row per cycle (that would be megabytes).
constexpr double RSS_BOUND_MB = 8.0;

// Records every box; a soak must show none.
class CountingDialogs final : public ombrel::Dialogs
{
public:
    std::vector<QString> boxes;

    void plain(const QString& text) override { boxes.push_back(text); }
    void warning(const QString& text) override { boxes.push_back(text); }
    void information(const QString& text) override { boxes.push_back(text); }
    bool confirm(const QString& text) override
    {
        boxes.push_back(text);
        return true;
    }
    std::optional<QString> inputQuery(const QString&, const QString& prompt,
                                      const QString&) override
    {
        boxes.push_back(prompt);
        return std::nullopt;
    }
    std::optional<QString> openFile(QWidget*, const ombrel::OpenFileRequest&) override
    {
        return std::nullopt;
    }
    bool printSetup(QWidget*, QPrinter&) override { return false; }

private:
    ombrel::ScopedDialogs m_scope{*this};
};

// Runs the event loop until the condition holds or the cap has passed.
template <typename Condition> bool WaitUntil(Condition condition, std::chrono::milliseconds cap)
{
    QDeadlineTimer deadline(cap);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        // Replies arrive as posted events; the window's own timers wake the
        // loop at the latest a second later.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The main window on a simulator of its own, with its capture folder and
// settings kept out of the user's.
struct Rig
{
    ombrel::ManualClock clock{ombrel::EncodeDateTime(2025, 1, 31, 0, 0, 0)};
    ombrel::ScopedClock useClock{clock};
    CountingDialogs dialogs;
    QTemporaryDir folder;
    std::unique_ptr<k4sim::Server> sim;
    std::unique_ptr<Tfrm_framework> w;
    std::unique_ptr<FrameworkTestPeer> peer;
    int second = 0;

    Rig()
    {
        k4sim::Options options;
        options.bindAddress = "127.0.0.1";
        options.port = 0;
        sim = std::make_unique<k4sim::Server>(options);
        sim->start();
        w = std::make_unique<Tfrm_framework>();
        peer = std::make_unique<FrameworkTestPeer>(*w);
        QObject::disconnect(&w->station().Poller, &QTimer::timeout, &w->station(), nullptr);
        QObject::disconnect(&w->station().Reconnect_tmr, &QTimer::timeout, &w->station(), nullptr);
        QObject::disconnect(&w->station().UserTimer, &QTimer::timeout, &w->station(), nullptr);
        peer->setCaptureFolder(folder.path());
        w->HostAddress->setText(QStringLiteral("127.0.0.1"));
        w->PortAddress->setText(QString::number(sim->port()));
        w->show();
    }
    ~Rig()
    {
        peer.reset();
        w.reset();
        sim.reset();
    }

    bool startPolling()
    {
        w->bStartPollerClick();
        return w->station().Poller.isActive() &&
               WaitUntil([&] { return sim->observed().commands.size() >= 2; },
                         std::chrono::seconds(5));
    }

    // One second in the order the window's timers fire; false when a
    // high-resolution query got no answer.
    bool tick()
    {
        clock.advanceMs(1000);
        ++second;
        bool answered = true;
        if (w->station().Poller.isActive()) {
            w->PollerTimer();
            if (peer->pollState() == 0 && peer->connectionUp())
                answered =
                    WaitUntil([&] { return !peer->smhReply().isEmpty(); }, std::chrono::seconds(5));
        }
        if (second % PERIOD_S == 0)
            w->UserTimerTimer();
        return answered;
    }
};

bool Check(bool ok, const char* what)
{
    if (!ok)
        std::printf("  FAILED: %s\n", what);
    return ok;
}

bool Flat(const soak::ProcessFigures& from, const soak::ProcessFigures& to)
{
    return Check(to.threads <= from.threads, "threads grew") &
           Check(to.descriptors <= from.descriptors, "descriptors grew") &
           Check(to.residentMb - from.residentMb <= RSS_BOUND_MB, "resident memory grew");
}

bool ReconnectCycles(int cycles)
{
    std::printf("Reconnect cycles: %d\n", cycles);
    const auto began = SteadyClock::now();
    Rig rig;
    if (!Check(rig.startPolling(), "polling did not start"))
        return false;
    soak::Print("after the first connection", soak::Measure());
    soak::ProcessFigures at10;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        rig.sim->closeAllConnections();
        const bool noticed = WaitUntil(
            [&] {
                return rig.w->LastNetRequestLabel->text() == QStringLiteral("Disconnected.") &&
                       !rig.peer->connectionUp();
            },
            std::chrono::seconds(5));
        rig.clock.advanceMs(ombrel::NO_DATA_TIMEOUT_MS + 1000);
        rig.w->PollerTimer();
        if (!Check(noticed && rig.w->station().Reconnect_tmr.isActive(), "the lost link was not given up"))
            return false;
        rig.sim->clearObserved();
        rig.clock.advanceMs(10000);
        rig.w->Reconnect_tmrTimer();
        if (!Check(rig.w->station().Poller.isActive() &&
                       WaitUntil([&] { return rig.sim->observed().commands.size() >= 2; },
                                 std::chrono::seconds(5)),
                   "the link did not come back"))
            return false;
        if (cycle == 10) {
            at10 = soak::Measure();
            soak::Print("at cycle 10", at10);
        }
    }
    const soak::ProcessFigures atEnd = soak::Measure();
    soak::Print(("at cycle " + std::to_string(cycles)).c_str(), atEnd);
    std::printf("  link generation %d, %zu boxes, %.1f s\n", rig.peer->linkGeneration(),
                rig.dialogs.boxes.size(),
                std::chrono::duration<double>(SteadyClock::now() - began).count());
    return Flat(at10, atEnd) & Check(rig.peer->linkGeneration() == cycles + 1, "a cycle was lost") &
           Check(rig.dialogs.boxes.empty(), "a box was shown");
}

// Every row of the file: whole, a reading in it, 2 s after the one before.
bool CheckCaptureFile(const QString& path, ombrel::Timestamp firstRow, int rows)
{
    QFile file(path);
    if (!Check(file.open(QIODevice::ReadOnly), "the capture file cannot be read"))
        return false;
    const QByteArray bytes = file.readAll();
    const QByteArray start =
        QByteArrayLiteral("\xEF\xBB\xBF"
                          "Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)\r\n");
    if (!Check(bytes.startsWith(start) && bytes.endsWith("\r\n"), "the file's start or end"))
        return false;
    const QList<QByteArray> lines = bytes.mid(start.size()).chopped(1).split('\n');
    std::printf("  rows in the file: %lld\n", static_cast<long long>(lines.size()));
    if (!Check(lines.size() == rows, "rows missing or extra"))
        return false;
    static const QRegularExpression whole(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d,\\d\\d:\\d\\d:\\d\\d),-?\\d+,-?\\d+\\.\\d\\r$"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromLatin1(lines[i]);
        const QRegularExpressionMatch m = whole.match(line);
        const QString expectedTime = ombrel::FormatDateTime(
            ombrel::PATTERN_CSV_DATE_TIME, firstRow + static_cast<double>(i * PERIOD_S) / 86400.0);
        if (!m.hasMatch() || m.captured(1) + u',' != expectedTime) {
            std::printf("  FAILED: row %lld is \"%s\", expected a reading at %s\n",
                        static_cast<long long>(i), qPrintable(line.trimmed()),
                        qPrintable(expectedTime));
            return false;
        }
    }
    return true;
}

bool LongCapture(int hours, int spanMinutes)
{
    const int rows = hours * PERIODS_PER_HOUR;
    std::printf("Capture: %d h at a %d s period (%d rows), graph span %d min\n", hours, PERIOD_S,
                rows, spanMinutes);
    const auto began = SteadyClock::now();
    Rig rig;
    if (!Check(rig.startPolling(), "polling did not start"))
        return false;
    if (QAbstractButton* span = rig.w->SpanGroup->button(spanMinutes))
        span->click();
    // A high-resolution query before the capture, so its first period has
    // a reading to count.
    rig.tick();
    rig.tick();
    rig.w->seHowLong->setValue(PERIOD_S);
    rig.w->bBeginCaptureClick();
    if (!Check(rig.peer->captureOpen(), "the capture did not start"))
        return false;
    const QString path = rig.peer->fileName();
    const ombrel::Timestamp firstRow = rig.clock.nowUtc() + PERIOD_S / 86400.0;
    rig.second = 0;
    const soak::ProcessFigures atStart = soak::Measure();
    soak::Print("at the start", atStart);
    soak::ProcessFigures afterHour;
    int unanswered = 0;
    for (int period = 1; period <= rows; ++period) {
        for (int s = 0; s < PERIOD_S; ++s)
            unanswered += rig.tick() ? 0 : 1;
        // The simulator records every command it sees; in this process its
        // record would be counted as the program's memory.
        rig.sim->clearObserved();
        if (period == PERIODS_PER_HOUR) {
            afterHour = soak::Measure();
            soak::Print("after the first hour", afterHour);
        }
    }
    const soak::ProcessFigures atEnd = soak::Measure();
    soak::Print(("after " + std::to_string(hours) + " h").c_str(), atEnd);
    const int points = rig.peer->graph().Count();
    rig.w->bEndCaptureClick();
    std::printf("  graph points %d, unanswered queries %d, %zu boxes, %.1f s\n", points, unanswered,
                rig.dialogs.boxes.size(),
                std::chrono::duration<double>(SteadyClock::now() - began).count());
    return Flat(hours > 1 ? afterHour : atStart, atEnd) &
           Check(points == rows, "the graph does not hold a point per row") &
           Check(unanswered == 0, "a query went unanswered") &
           Check(rig.dialogs.boxes.empty(), "a box was shown") &
           CheckCaptureFile(path, firstRow, rows);
}

int IntArgument(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The settings the window saves go to a test location, not the user's.
    QStandardPaths::setTestModeEnabled(true);

    const int cycles = IntArgument(argc, argv, "--cycles", 1000);
    const int hours = IntArgument(argc, argv, "--hours", 24);
    const int span = IntArgument(argc, argv, "--span-minutes", 60);
    bool ok = true;
    if (cycles > 0)
        ok = ReconnectCycles(cycles) && ok;
    if (hours > 0)
        ok = LongCapture(hours, span) && ok;
    std::printf(ok ? "soak: every invariant held\n" : "soak: FAILED\n");
    return ok ? 0 : 1;
}
