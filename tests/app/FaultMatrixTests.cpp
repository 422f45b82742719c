// The fault matrix: every fault a radio, a network or a disk can produce,
// one row each, against the simulator over loopback TCP while a 2 s capture
// runs. Each row checks the lamps, the status label, the message boxes, when
// the link is given up and got back, and the capture file: every row whole,
// one row per period, empty rows while no reading can come, nothing lost.
//
// The window's timers do not run here. The test is their clock: it steps the
// ManualClock and calls PollerTimer, UserTimerTimer and Reconnect_tmrTimer
// when their intervals have passed, so the 15 s no-data timeout and the 10 s
// reconnect take no real time. Only the radio answers in real time.

#include "CaptureTestSupport.h"
#include "LoopbackPeer.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <algorithm>
#include <chrono>
#include <optional>
#include <unistd.h>

using namespace apptest;
using ombrel::BoxKind;

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const QColor RED(255, 0, 0);
const QColor LIME(0, 255, 0);

const QString CONNECT_FAILED =
    QStringLiteral("K4 communications failed, possible problems are:\r\r1.  The radio may be "
                   "off.\r2.  Your network may be misconfigured.\r3.  The IP address may be "
                   "wrong.\r4.  The port may be wrong, normally use port 9200.\r\rTap MENU on "
                   "your K4, and scroll to \"IP Address\", to get the radios IP address.");
const QString LINK_LOST = QStringLiteral("Link lost, reconnecting");
const QString RETRYING = QStringLiteral("Link lost, retry every 10 s");

constexpr int PERIOD_S = 2;
constexpr int HEALTHY_PERIODS = 3;         // before the fault, and again after recovery
constexpr int FAULT_PERIODS = 6;           // how long a fault that keeps the link lasts
constexpr long long LONGEST_TICK_MS = 500; // the send bound is 100 ms; a blocked send is seconds

// How the program notices the fault.
enum class Loss
{
    None,          // the link stays up throughout
    NoDataTimeout, // the first tick more than 15 s after the last byte
    FailedSend,    // the first send after the fault fails
    AtSwitch,      // the address switch itself cannot connect
};

// What the capture does.
enum class Capture
{
    GoesOn,       // a row for every period, the file open to the end
    StopsAtFault, // the first row after the fault cannot be written
};

class FaultMatrixTest;

struct FaultRow
{
    const char* name;
    void (*before)(FaultMatrixTest&); // before Start Poller
    void (*inject)(FaultMatrixTest&);
    void (*heal)(FaultMatrixTest&); // once the loss is seen, or after FAULT_PERIODS
    Loss loss;
    int failedAttempts = 0;           // reconnect attempts that fail before the heal
    bool readingsDuringFault = false; // replies still parse while the fault lasts
    Capture capture = Capture::GoesOn;
    const char* labelAfterInject = nullptr; // the status label at once, when the fault shows it
    std::optional<ombrel::test::RecordedBox> box = std::nullopt;
};

void PrintTo(const FaultRow& row, std::ostream* os)
{
    *os << row.name;
}

void Nothing(FaultMatrixTest&) {}

// The state of one period's row, as far as the fault decides it.
enum class Expect
{
    Reading, // "-073,-73.0"
    Empty,   // ",,"
    Either,  // a period in which the fault came or went
};

class FaultMatrixTest : public CaptureFixture, public ::testing::WithParamInterface<FaultRow>
{
public:
    // The rows' actions reach into the fixture.
    using CaptureFixture::capturePath;
    using WindowFixture::captureDir;
    using WindowFixture::sim;
    using WindowFixture::w;

    // One second of the program's life, in the order its timers would fire:
    // the poller tick (then, after a high-resolution query on a live link,
    // the wait for the radio's answer), the period close, the reconnect
    // attempt once its 10 s have passed.
    void second()
    {
        clock.advanceMs(1000);
        ++seconds;
        if (w->station().Poller.isActive()) {
            timedTick();
            if (peer->pollState() == 0 && peer->connectionUp())
                WaitUntil([&] { return !peer->smhReply().isEmpty(); },
                          expectReplies ? std::chrono::seconds(5) : milliseconds(30));
        }
        if (seconds % PERIOD_S == 0 && captureRuns) {
            w->UserTimerTimer();
            shown.push_back(w->lWrittenData->text());
            expected.push_back(periodExpect);
            captureRuns = peer->captureOpen();
        }
        if (w->station().Reconnect_tmr.isActive()) {
            EXPECT_EQ(w->station().Reconnect_tmr.interval(), 10000);
            EXPECT_FALSE(w->station().Poller.isActive());
            if (!reconnectArmedAt)
                reconnectArmedAt = clock.tickCount();
            if (clock.tickCount() - *reconnectArmedAt >= 10000) {
                reconnectArmedAt.reset();
                ++attempts;
                if (attempts > row().failedAttempts && !healed)
                    heal();
                w->Reconnect_tmrTimer();
                if (w->station().Reconnect_tmr.isActive()) {
                    EXPECT_EQ(w->LastNetRequestLabel->text(), RETRYING) << attempts;
                    reconnectArmedAt = clock.tickCount();
                }
            }
        } else {
            reconnectArmedAt.reset();
        }
    }

    void periods(int count)
    {
        for (int i = 0; i < count * PERIOD_S; ++i)
            second();
    }

    void timedTick()
    {
        const auto start = SteadyClock::now();
        w->PollerTimer();
        longestTick = std::max(longestTick, SteadyClock::now() - start);
    }

    void heal()
    {
        healed = true;
        row().heal(*this);
    }

    const FaultRow& row() const { return GetParam(); }

    // Lamps settle once their 15 ms flash has ended.
    void expectLamps(const QColor& online, const QColor& poller, const QColor& data,
                     const char* when)
    {
        WaitUntil([&] {
            return !w->OnLineLED->flashing() && !w->PollerLED->flashing() &&
                   !w->DataLED->flashing();
        });
        EXPECT_EQ(w->OnLineLED->color(), online) << when;
        EXPECT_EQ(w->PollerLED->color(), poller) << when;
        EXPECT_EQ(w->DataLED->color(), data) << when;
    }

    int seconds = 0;
    bool captureRuns = false;
    bool expectReplies = true;
    bool healed = false;
    int attempts = 0;
    Expect periodExpect = Expect::Reading;
    std::optional<std::uint64_t> reconnectArmedAt;
    SteadyClock::duration longestTick{};
    std::vector<QString> shown;
    std::vector<Expect> expected;

    // What some rows hold while they run.
    std::unique_ptr<ombrel::test::FileSizeLimit> sizeLimit;
    std::unique_ptr<ombrel::test::UnansweredListener> unanswered;
    bool folderLocked = false;

    ~FaultMatrixTest() override
    {
        if (folderLocked)
            QFile::setPermissions(captureDir.path(), QFileDevice::ReadOwner |
                                                         QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner);
    }
};

bool IsWholeRow(const QString& row)
{
    static const QRegularExpression whole(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d,\\d\\d:\\d\\d:\\d\\d,(-?\\d+,-?\\d+\\.\\d|,)$"));
    return whole.match(row).hasMatch();
}

TEST_P(FaultMatrixTest, LinkLampsLabelBoxesAndCaptureFileHoldUp)
{
    const FaultRow& r = row();
    r.before(*this);
    pollRadio();
    // A high-resolution query before the capture, so that its first period
    // has a reading to count.
    second();
    second();
    w->seHowLong->setValue(PERIOD_S);
    begin();
    seconds = 0;
    captureRuns = true;
    const QString path = capturePath();
    periods(HEALTHY_PERIODS);
    expectLamps(LIME, LIME, LIME, "before the fault");

    // The fault.
    if (r.box)
        dialogs.expect(r.box->kind);
    const std::uint64_t injectedAt = clock.tickCount();
    periodExpect = Expect::Either;
    expectReplies = r.readingsDuringFault;
    r.inject(*this);
    if (w->station().Reconnect_tmr.isActive())
        reconnectArmedAt = clock.tickCount();
    if (r.labelAfterInject) {
        EXPECT_TRUE(WaitUntil([&] {
            return w->LastNetRequestLabel->text() == QString::fromUtf8(r.labelAfterInject);
        })) << w->LastNetRequestLabel->text().toStdString();
        // The closed link shows at once; the poller has not noticed yet.
        expectLamps(RED, LIME, RED, "once the peer has gone");
    }

    if (r.loss == Loss::None) {
        for (int p = 0; p < FAULT_PERIODS && captureRuns; ++p) {
            periods(1);
            if (p == 1 && !r.readingsDuringFault)
                periodExpect = Expect::Empty;
            else if (p == 1)
                periodExpect = Expect::Reading;
            EXPECT_TRUE(w->station().Poller.isActive()) << p;
            EXPECT_FALSE(w->station().Reconnect_tmr.isActive()) << p;
            EXPECT_TRUE(peer->connectionUp()) << p;
        }
        expectLamps(LIME, LIME, LIME, "with the fault on a kept link");
        EXPECT_EQ(w->LastNetRequestLabel->text(), QStringLiteral("Connected."));
        heal();
        periodExpect = Expect::Either;
        expectReplies = true;
        if (captureRuns)
            periods(1);
    } else {
        // The replies that came before the fault are still counted in the
        // period after it; from then on nothing can come until the link is back.
        const auto outage = [&] {
            if (seconds % PERIOD_S == 0 && clock.tickCount() - injectedAt > 4000)
                periodExpect = Expect::Empty;
        };
        // Until the program gives the link up.
        while (!w->station().Reconnect_tmr.isActive() && seconds < 200) {
            const std::uint64_t lastData = peer->lastDataTick();
            second();
            outage();
            if (w->station().Reconnect_tmr.isActive() && r.loss == Loss::NoDataTimeout) {
                const std::uint64_t silence = clock.tickCount() - lastData;
                EXPECT_GT(silence, NO_DATA_TIMEOUT_MS);
                EXPECT_LE(silence, NO_DATA_TIMEOUT_MS + 1000);
            }
        }
        ASSERT_TRUE(w->station().Reconnect_tmr.isActive());
        if (r.loss == Loss::FailedSend) {
            EXPECT_LE(clock.tickCount() - injectedAt, 1000u);
        }
        if (r.loss == Loss::AtSwitch) {
            EXPECT_EQ(clock.tickCount(), injectedAt);
        }
        EXPECT_EQ(w->LastNetRequestLabel->text(), r.loss == Loss::AtSwitch ? RETRYING : LINK_LOST);
        expectLamps(RED, RED, RED, "once the link is given up");
        EXPECT_FALSE(w->bBeginCapture->isEnabled());
        EXPECT_EQ(w->bEndCapture->isEnabled(), captureRuns);

        // Waiting: an attempt every 10 s, silent, until one succeeds.
        const std::uint64_t lostAt = clock.tickCount();
        while (!w->station().Poller.isActive() && seconds < 400) {
            second();
            outage();
        }
        ASSERT_TRUE(w->station().Poller.isActive());
        EXPECT_EQ(attempts, r.failedAttempts + 1);
        EXPECT_EQ(clock.tickCount() - lostAt, 10000u * static_cast<unsigned>(attempts));
        EXPECT_EQ(w->LastNetRequestLabel->text(), QStringLiteral("Connected."));
        EXPECT_EQ(w->bBeginCapture->isEnabled(), !captureRuns);
        EXPECT_EQ(w->bEndCapture->isEnabled(), captureRuns);
        periodExpect = Expect::Either;
        expectReplies = true;
        periods(1);
    }

    // Recovered: readings again.
    periodExpect = Expect::Reading;
    periods(HEALTHY_PERIODS);
    expectLamps(LIME, LIME, LIME, "after recovery");
    EXPECT_LT(std::chrono::duration_cast<milliseconds>(longestTick).count(), LONGEST_TICK_MS);

    // The boxes: none, or exactly the row's one.
    ASSERT_EQ(dialogs.boxes().size(), r.box ? 1u : 0u);
    if (r.box) {
        EXPECT_EQ(dialogs.boxes()[0].kind, r.box->kind);
        // A row's empty text stands for the write-failure message, whose
        // path is known only once the capture has begun.
        EXPECT_EQ(dialogs.boxes()[0].text,
                  r.box->text.isEmpty() && r.capture == Capture::StopsAtFault
                      ? QStringLiteral("Writing to the capture file failed; "
                                       "capture stopped.\r\r") +
                            path + u'\r' + SystemErrorText(EFBIG)
                      : r.box->text);
    }

    // The file: the rows shown, whole, one per period, in order.
    const bool stillOpen = peer->captureOpen();
    EXPECT_EQ(stillOpen, r.capture == Capture::GoesOn);
    if (stillOpen) {
        w->bEndCaptureClick();
    }
    std::vector<QString> written = shown;
    if (r.capture == Capture::StopsAtFault)
        written.pop_back(); // the row that could not be written
    QByteArray file = CAPTURE_FILE_START;
    for (const QString& line : written)
        file += line.toLatin1() + "\r\n";
    EXPECT_EQ(FileBytes(path), file);

    ombrel::Timestamp previous = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QString& line = shown[i];
        ASSERT_TRUE(IsWholeRow(line)) << i << ": " << line.toStdString();
        const ombrel::Timestamp at = ombrel::EncodeDateTime(
            2025, 1, 31, line.mid(11, 2).toInt(), line.mid(14, 2).toInt(), line.mid(17, 2).toInt());
        if (i > 0) {
            EXPECT_NEAR((at - previous) * 86400.0, PERIOD_S, 1e-3) << i;
        }
        previous = at;
        const bool empty = line.endsWith(u",,");
        if (expected[i] == Expect::Reading) {
            EXPECT_TRUE(line.endsWith(u",-073,-73.0")) << i << ": " << line.toStdString();
        } else if (expected[i] == Expect::Empty) {
            EXPECT_TRUE(empty) << i << ": " << line.toStdString();
        } else if (!empty) {
            EXPECT_TRUE(line.endsWith(u",-073,-73.0")) << i << ": " << line.toStdString();
        }
    }
}

// A folder made read-only must not stop the open capture: its rows go on
// into the file already open. This holds for root too (for whom the mode
// would not even bind), so the row runs either way; the refusal to create a
// file in such a folder is the capture tests' business.
void LockFolder(FaultMatrixTest& t)
{
    t.folderLocked =
        QFile::setPermissions(t.captureDir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(t.folderLocked);
}

void SwitchToUnanswered(FaultMatrixTest& t)
{
    t.unanswered = std::make_unique<ombrel::test::UnansweredListener>();
    ASSERT_TRUE(t.unanswered->full());
    t.w->PortAddress->setText(QString::number(t.unanswered->port()));
    t.w->station().SwitchToNewHost();
}

void SwitchBack(FaultMatrixTest& t)
{
    t.w->PortAddress->setText(QString::number(t.sim->port()));
}

// A peer that accepts and never reads: with requests the client must answer,
// what the program sends piles up until no send can complete. Ticks run in
// real time until the program gives up; none may wait for the peer.
void StopReading(FaultMatrixTest& t)
{
    t.sim->setTelnetFlood(true);
    const auto end = SteadyClock::now() + std::chrono::seconds(20);
    while (!t.w->station().Reconnect_tmr.isActive() && SteadyClock::now() < end) {
        t.timedTick();
        WaitUntil([] { return false; }, milliseconds(20));
    }
    ASSERT_TRUE(t.w->station().Reconnect_tmr.isActive());
}

void FillTheDisk(FaultMatrixTest& t)
{
    t.sizeLimit = std::make_unique<ombrel::test::FileSizeLimit>(
        static_cast<rlim_t>(QFileInfo(t.capturePath()).size()));
    ASSERT_TRUE(t.sizeLimit->ok());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultMatrixTest,
    ::testing::Values(
        FaultRow{"SilentRadio", Nothing, [](FaultMatrixTest& t) { t.sim->setSilent(true); },
                 [](FaultMatrixTest& t) { t.sim->setSilent(false); }, Loss::NoDataTimeout},
        FaultRow{"PeerCloses", Nothing, [](FaultMatrixTest& t) { t.sim->closeAllConnections(); },
                 Nothing, Loss::NoDataTimeout, 0, false, Capture::GoesOn, "Disconnected."},
        FaultRow{"ConnectionRefused", Nothing,
                 [](FaultMatrixTest& t) {
                     t.sim->setRefuseConnections(true);
                     t.sim->closeAllConnections();
                 },
                 [](FaultMatrixTest& t) { t.sim->setRefuseConnections(false); },
                 Loss::NoDataTimeout, 2, false, Capture::GoesOn, "Disconnected."},
        FaultRow{"PeerResets", Nothing, [](FaultMatrixTest& t) { t.sim->resetAllConnections(); },
                 Nothing, Loss::FailedSend},
        FaultRow{"SingleByteReplies", Nothing,
                 [](FaultMatrixTest& t) { t.sim->setByteByByte(true); },
                 [](FaultMatrixTest& t) { t.sim->setByteByByte(false); }, Loss::None, 0, true},
        FaultRow{"TelnetNegotiation", [](FaultMatrixTest& t) { t.sim->setTelnetNegotiation(true); },
                 Nothing, Nothing, Loss::None, 0, true},
        FaultRow{"FloodWithoutSeparators", Nothing,
                 [](FaultMatrixTest& t) {
                     t.sim->setNoSeparators(true);
                     t.sim->setFloodReplies(true);
                 },
                 [](FaultMatrixTest& t) {
                     t.sim->setFloodReplies(false);
                     t.sim->setNoSeparators(false);
                 },
                 Loss::None},
        FaultRow{"RepliesWithoutSeparators", Nothing,
                 [](FaultMatrixTest& t) { t.sim->setNoSeparators(true); },
                 [](FaultMatrixTest& t) { t.sim->setNoSeparators(false); }, Loss::None},
        FaultRow{"BytesOf128AndMore", Nothing,
                 [](FaultMatrixTest& t) { t.sim->setHighBytes(true); },
                 [](FaultMatrixTest& t) { t.sim->setHighBytes(false); }, Loss::None, 0, true},
        FaultRow{"PeerNeverReads", Nothing, StopReading,
                 [](FaultMatrixTest& t) { t.sim->setTelnetFlood(false); }, Loss::FailedSend},
        FaultRow{"TenMegabyteReply", Nothing,
                 [](FaultMatrixTest& t) { t.sim->setHugeReplyBytes(10 * 1024 * 1024); },
                 [](FaultMatrixTest& t) { t.sim->setHugeReplyBytes(0); }, Loss::None},
        FaultRow{"SwitchToAHostThatNeverAnswers", Nothing, SwitchToUnanswered, SwitchBack,
                 Loss::AtSwitch, 1, false, Capture::GoesOn, nullptr,
                 ombrel::test::RecordedBox{BoxKind::Warning, CONNECT_FAILED, {}}},
        FaultRow{"DiskFills", Nothing, FillTheDisk, [](FaultMatrixTest& t) { t.sizeLimit.reset(); },
                 Loss::None, 0, true, Capture::StopsAtFault, nullptr,
                 ombrel::test::RecordedBox{BoxKind::Plain, {}, {}}},
        FaultRow{"FolderMadeReadOnly", Nothing, LockFolder, Nothing, Loss::None, 0, true}),
    [](const ::testing::TestParamInfo<FaultRow>& info) { return std::string(info.param.name); });

} // namespace
