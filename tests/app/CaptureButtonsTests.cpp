// Which capture buttons each event leaves enabled, and whether a capture
// still runs afterwards.

#include "CaptureTestSupport.h"

#include <QAction>
#include <QPushButton>

#include <functional>

using namespace apptest;
using ombrel::BoxKind;

namespace {

// Needed because of a circle: ButtonCase takes the fixture by reference, and the fixture has
// ButtonCase as its parameter type.
class CaptureButtonsTest;

struct ButtonCase
{
    // Also used as the test's name suffix, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::function<void(CaptureButtonsTest&)> event;
    bool beginEnabled;
    bool endEnabled;
    // Expected of the capture file and its writer alike, and of both mark controls.
    bool capturing;
};

void PrintTo(const ButtonCase& c, std::ostream* os)
{
    *os << c.name;
}

class CaptureButtonsTest : public CaptureFixture, public ::testing::WithParamInterface<ButtonCase>
{
public:
    // The events below reach into the fixture.
    using CaptureFixture::captureDir;
    using CaptureFixture::dialogs;
    using CaptureFixture::loseTheLink;
    using CaptureFixture::peer;
    using CaptureFixture::pollRadio;
    using CaptureFixture::w;

    void capturing()
    {
        // Polling comes first because Begin is disabled at start-up, and click() on a disabled
        // button does nothing.
        pollRadio();
        w->bBeginCapture->click();
        ASSERT_TRUE(peer->captureOpen());
    }

    // A row write that fails: the file may not grow any further.
    void failARow()
    {
        // Announced before the write, since the box comes up while the handler is still running.
        dialogs.expect(BoxKind::Plain);
        // The limit is the file's present size: at 60 bytes it is 60, so even one more byte fails.
        // It stays in scope while the handler below tries to write.
        ombrel::test::FileSizeLimit limit(static_cast<rlim_t>(FileBytes(capturePath()).size()));
        ASSERT_TRUE(limit.ok());
        w->UserTimerTimer();
        // Counts the boxes of the whole test, so this helper fits only events that have shown none
        // before.
        ASSERT_EQ(dialogs.boxes().size(), 1u);
    }

    // The next connection attempt is refused, with its warning.
    void refuseNextConnection()
    {
        // Only changes the field and announces the box; the event itself must then make the
        // attempt.
        w->PortAddress->setText(QString::number(refusing.port()));
        dialogs.expect(BoxKind::Warning);
    }

    // A member and not a local of refuseNextConnection, so that it still exists when the event
    // connects after that call has returned.
    RefusingPort refusing;
};

TEST_P(CaptureButtonsTest, EventLeavesTheButtonsAsDesigned)
{
    const ButtonCase& c = GetParam();
    // An ASSERT that fails inside an event leaves only that lambda or helper, so the checks below
    // still run and may report follow-on failures.
    c.event(*this);
    EXPECT_EQ(w->bBeginCapture->isEnabled(), c.beginEnabled);
    EXPECT_EQ(w->bEndCapture->isEnabled(), c.endEnabled);
    EXPECT_EQ(peer->captureOpen(), c.capturing);
    EXPECT_EQ(peer->writerOpen(), c.capturing);
    // A mark needs a running capture.
    EXPECT_EQ(w->MarkEvent_btn->isEnabled(), c.capturing);
    EXPECT_EQ(w->MenuEditMarkEvent->isEnabled(), c.capturing);
}

using T = CaptureButtonsTest;

// In these rows End is enabled exactly when a capture runs. Begin needs more than the absence of a
// capture: it is also off while there is no link, which is why LinkLostWithoutACapture expects all
// three false.
INSTANTIATE_TEST_SUITE_P(
    Events, CaptureButtonsTest,
    ::testing::Values(ButtonCase{"StartUp", [](T&) {}, false, false, false},
                      ButtonCase{"PollingStarts", [](T& t) { t.pollRadio(); }, true, false, false},
                      ButtonCase{"BeginSucceeds", [](T& t) { t.capturing(); }, false, true, true},
                      ButtonCase{"BeginCannotCreateTheFile",
                                 [](T& t) {
                                     t.pollRadio();
                                     // A folder under a file cannot be made.
                                     QFile file(t.captureDir.filePath(QStringLiteral("file")));
                                     ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                     file.close();
                                     t.peer->setCaptureFolder(
                                         t.captureDir.filePath(QStringLiteral("file/missing")));
                                     // The failure is reported in a box, and polling is untouched
                                     // by it, so Begin is expected to stay available for another
                                     // try.
                                     t.dialogs.expect(BoxKind::Plain);
                                     t.w->bBeginCapture->click();
                                 },
                                 true, false, false},
                      ButtonCase{"EndCapture",
                                 [](T& t) {
                                     t.capturing();
                                     t.w->bEndCapture->click();
                                 },
                                 true, false, false},
                      ButtonCase{"LinkLostWithoutACapture",
                                 [](T& t) {
                                     t.pollRadio();
                                     t.loseTheLink();
                                 },
                                 false, false, false},
                      ButtonCase{"LinkLostDuringACapture",
                                 [](T& t) {
                                     t.capturing();
                                     // Losing the link doesn't end the capture, so End must stay
                                     // usable while the program reconnects.
                                     t.loseTheLink();
                                 },
                                 false, true, true},
                      ButtonCase{"PollingResumesDuringACapture",
                                 [](T& t) {
                                     t.capturing();
                                     t.loseTheLink();
                                     // Called directly because the fixture has detached the timer;
                                     // the simulator dropped its connections but still accepts new
                                     // ones.
                                     t.w->Reconnect_tmrTimer();
                                     ASSERT_TRUE(t.w->station().Poller.isActive());
                                 },
                                 false, true, true},
                      ButtonCase{"PollingResumesAfterTheCaptureEnded",
                                 [](T& t) {
                                     t.capturing();
                                     t.loseTheLink();
                                     // The capture ends while the link is down, so this row checks
                                     // that Begin is available once polling is back.
                                     t.w->bEndCaptureClick();
                                     t.w->Reconnect_tmrTimer();
                                     ASSERT_TRUE(t.w->station().Poller.isActive());
                                 },
                                 true, false, false},
                      ButtonCase{"AddressSwitchFailsDuringACapture",
                                 [](T& t) {
                                     t.capturing();
                                     // Must come before the switch, which is to meet the refusing
                                     // port.
                                     t.refuseNextConnection();
                                     t.w->station().SwitchToNewHost();
                                 },
                                 false, true, true},
                      ButtonCase{"StartPollerCannotConnectAfterACapture",
                                 [](T& t) {
                                     // The handlers are called directly because nothing has polled
                                     // yet and a click on the disabled Begin button would be
                                     // ignored.
                                     t.w->bBeginCaptureClick();
                                     t.w->bEndCaptureClick();
                                     // Begin is on at this point, which proves that the failed
                                     // start below is what turns it off.
                                     ASSERT_TRUE(t.w->bBeginCapture->isEnabled());
                                     t.refuseNextConnection();
                                     t.w->bStartPoller->click();
                                 },
                                 false, false, false},
                      ButtonCase{"StartPollerCannotConnectDuringACapture",
                                 [](T& t) {
                                     // A capture begun before any link.
                                     t.w->bBeginCaptureClick();
                                     t.refuseNextConnection();
                                     // The capture began without a link, so a failed connection
                                     // takes nothing from it and it goes on.
                                     t.w->bStartPoller->click();
                                 },
                                 false, true, true},
                      ButtonCase{"StopPollerDuringACapture",
                                 [](T& t) {
                                     t.capturing();
                                     // Stopping on purpose ends the capture, unlike a lost link,
                                     // and leaves no link to begin another one with.
                                     t.w->bStopPoller->click();
                                 },
                                 false, false, false},
                      ButtonCase{"StopPollerWhileReconnectingDuringACapture",
                                 [](T& t) {
                                     t.capturing();
                                     t.loseTheLink();
                                     // Here there is no live connection to close, only the
                                     // reconnect cycle, and the outcome must be the same as with
                                     // the link up.
                                     t.w->bStopPoller->click();
                                 },
                                 false, false, false},
                      ButtonCase{"RowWriteFailsWithTheLinkUp",
                                 [](T& t) {
                                     t.capturing();
                                     // The failed write ends the capture, but the link is still
                                     // up, so Begin comes back.
                                     t.failARow();
                                 },
                                 true, false, false},
                      ButtonCase{"RowWriteFailsWithTheLinkDown",
                                 [](T& t) {
                                     t.capturing();
                                     t.loseTheLink();
                                     // The same failure as in the row above, reached through the
                                     // row timer's handler, which needs no link. Begin stays off
                                     // this time because the radio is gone.
                                     t.failARow();
                                 },
                                 false, false, false}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

} // namespace
