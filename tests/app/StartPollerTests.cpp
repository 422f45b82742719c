// Start Poller beyond the plain cases: a start whose connect fails, in every
// order the old link, the reconnect timer and the radio can meet it, and the
// timing of the first query after a start.

#include "AppTestSupport.h"

#include "K4Telnet.h"

#include <QLabel>
#include <QPushButton>

#include <chrono>
#include <functional>
#include <optional>

using namespace apptest;
using ombrel::BoxKind;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Passes every box to the scripted dialogs; while the warning is open it
// runs what the test asks for, as the event loop of a real box would.
class WarningWithEvents final : public ombrel::Dialogs
{
public:
    WarningWithEvents(ombrel::test::ScriptedDialogs& script, std::function<void()> whileOpen)
        : m_script(script), m_whileOpen(std::move(whileOpen)), m_scope(*this)
    {}

    void plain(const QString& text) override { m_script.plain(text); }
    void warning(const QString& text) override
    {
        m_script.warning(text);
        m_whileOpen();
    }
    void information(const QString& text) override { m_script.information(text); }
    bool confirm(const QString& text) override { return m_script.confirm(text); }
    std::optional<QString> inputQuery(const QString& title, const QString& prompt,
                                      const QString& text) override
    {
        return m_script.inputQuery(title, prompt, text);
    }
    std::optional<QString> openFile(QWidget* parent,
                                    const ombrel::OpenFileRequest& request) override
    {
        return m_script.openFile(parent, request);
    }
    bool printSetup(QWidget* parent, QPrinter& printer) override
    {
        return m_script.printSetup(parent, printer);
    }

private:
    ombrel::test::ScriptedDialogs& m_script;
    std::function<void()> m_whileOpen;
    ombrel::ScopedDialogs m_scope;
};

enum class WhileOpen
{
    Nothing,
    ReconnectTick,             // the reconnect timer fires; the radio still refuses
    RadioAnswersThenReconnect, // the radio listens again, then the timer fires
};

struct FailedStartCase
{
    const char* name;
    bool deadLinkHeld; // pressed in the first 10 s after a no-data timeout
    WhileOpen whileOpen;
};

class FailedStartTest : public WindowFixture, public ::testing::WithParamInterface<FailedStartCase>
{
};

TEST_P(FailedStartTest, LeavesEverythingIdleAndNothingRetries)
{
    const FailedStartCase& c = GetParam();
    if (c.deadLinkHeld) {
        sim->setSilent(true);
        startPolling();
        tickUntilReconnecting();
        // The silent link is only marked lost; the client still holds it.
        ASSERT_TRUE(peer->telnet().connected());
    }
    sim->setRefuseConnections(true);

    bool retryPendingWhileOpen = false;
    WarningWithEvents boxes(dialogs, [&] {
        retryPendingWhileOpen = w->station().Reconnect_tmr.isActive();
        if (c.whileOpen == WhileOpen::RadioAnswersThenReconnect)
            sim->setRefuseConnections(false);
        if (c.whileOpen != WhileOpen::Nothing)
            w->Reconnect_tmrTimer();
        QCoreApplication::processEvents();
    });
    dialogs.expect(BoxKind::Warning);
    w->bStartPollerClick();

    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Warning);
    EXPECT_FALSE(retryPendingWhileOpen);
    EXPECT_FALSE(peer->commanded());
    EXPECT_FALSE(peer->connectionUp());
    EXPECT_FALSE(peer->telnet().connected());
    EXPECT_FALSE(w->station().Poller.isActive());
    EXPECT_FALSE(w->station().Reconnect_tmr.isActive());
    EXPECT_FALSE(w->bBeginCapture->isEnabled());
    EXPECT_EQ(w->LastNetRequestLabel->text(), QStringLiteral("Stopped"));

    // No retry follows, whatever the radio does now.
    sim->setRefuseConnections(false);
    const int connections = sim->observed().connections;
    w->Reconnect_tmrTimer();
    QCoreApplication::processEvents();
    EXPECT_EQ(sim->observed().connections, connections);
    EXPECT_FALSE(w->station().Poller.isActive());
    EXPECT_TRUE(WaitUntil([&] { return sim->observed().openConnections == 0; }));
}

INSTANTIATE_TEST_SUITE_P(
    Orderings, FailedStartTest,
    ::testing::Values(FailedStartCase{"FromIdle", false, WhileOpen::Nothing},
                      FailedStartCase{"FromIdleTickWhileOpen", false, WhileOpen::ReconnectTick},
                      FailedStartCase{"DeadLinkHeld", true, WhileOpen::Nothing},
                      FailedStartCase{"DeadLinkHeldTickWhileOpen", true, WhileOpen::ReconnectTick},
                      FailedStartCase{"DeadLinkHeldRadioAnswersWhileOpen", true,
                                      WhileOpen::RadioAnswersThenReconnect}),
    [](const ::testing::TestParamInfo<FailedStartCase>& info) {
        return std::string(info.param.name);
    });

using StartPollerTimingTest = WindowFixture;

TEST_F(StartPollerTimingTest, FirstQueryComesNoEarlierThanOneSecondAfterStart)
{
    // A coarse timer may move its deadline to a whole second of the
    // monotonic clock when one lies within 5 % of it. Pressed just past a
    // whole second, such a timer fires about 975 ms later.
    std::optional<SteadyClock::time_point> firstTick;
    QObject::connect(&w->station().Poller, &QTimer::timeout, w.get(), [&] {
        if (!firstTick)
            firstTick = SteadyClock::now();
    });
    auto msIntoSecond = [] {
        const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
            SteadyClock::now().time_since_epoch());
        return sinceEpoch.count() % 1000;
    };
    ASSERT_TRUE(WaitUntil([&] {
        const auto ms = msIntoSecond();
        return ms >= 20 && ms <= 30;
    }));
    const SteadyClock::time_point pressed = SteadyClock::now();
    w->bStartPollerClick();
    ASSERT_TRUE(w->station().Poller.isActive());

    ASSERT_TRUE(WaitUntil([&] { return firstTick.has_value(); }, std::chrono::seconds(3)));
    const auto waited =
        std::chrono::duration_cast<std::chrono::microseconds>(*firstTick - pressed).count();
    EXPECT_GE(waited, 1'000'000) << waited << " us";
}

} // namespace
