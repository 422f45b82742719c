/*
 * Builds a main window against a simulated radio in the same process and drives it step by step.
 * The simulator starts first, because makeWindow needs its port. makeWindow then detaches the
 * timer handlers, so time passes only when a test calls tick or a handler itself. Network events
 * still arrive on their own, so the helpers wait for a visible effect, such as the command count
 * or the label text, before they go on.
 */
#include "AppTestSupport.h"

#include "Manual_U.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace apptest {

k4sim::Options LoopbackSimulator()
{
    // Port 0 lets the system pick a free port, which makeWindow reads back through port().
    k4sim::Options options;
    options.bindAddress = "127.0.0.1";
    options.port = 0;
    return options;
}

WindowFixture::WindowFixture() : sim(std::make_unique<k4sim::Server>(LoopbackSimulator()))
{
    // An empty folder would send capture files beside the test program.
    if (!captureDir.isValid())
        throw std::runtime_error("cannot create a temporary capture folder");
    sim->setFixedReadingDbm(-73);
    sim->start();
    makeWindow();
}

WindowFixture::~WindowFixture()
{
    // The peer refers to the window, so it goes first; the simulator goes last, once no window can
    // be connected to it.
    peer.reset();
    w.reset();
    sim.reset();
}

void WindowFixture::makeWindow()
{
    peer.reset();
    w.reset();
    w = std::make_unique<Tfrm_framework>();
    peer = std::make_unique<FrameworkTestPeer>(*w);
    // The timers still start and stop, so isActive() stays meaningful, but their timeouts no
    // longer reach the station.
    QObject::disconnect(&w->station().Poller, &QTimer::timeout, &w->station(), nullptr);
    QObject::disconnect(&w->station().Reconnect_tmr, &QTimer::timeout, &w->station(), nullptr);
    QObject::disconnect(&w->station().UserTimer, &QTimer::timeout, &w->station(), nullptr);
    peer->setCaptureFolder(captureDir.path());
    w->HostAddress->setText(QStringLiteral("127.0.0.1"));
    w->PortAddress->setText(QString::number(sim->port()));
    w->show();
}

void WindowFixture::startPolling()
{
    // The list keeps growing across connections, so the wait is relative: with 5 commands seen, it
    // waits for 7.
    const std::size_t before = commands().size();
    w->bStartPollerClick();
    ASSERT_TRUE(peer->connectionUp());
    ASSERT_TRUE(w->station().Poller.isActive());
    // "K41;fa;" arrives as two commands.
    ASSERT_TRUE(waitForCommands(before + 2));
}

void WindowFixture::tick()
{
    // The clock moves first, so the handler already sees the new second.
    clock.advanceMs(1000);
    w->PollerTimer();
}

bool WindowFixture::waitForCommands(std::size_t count)
{
    return WaitUntil([&] { return commands().size() >= count; });
}

bool WindowFixture::waitForPeerClosed()
{
    return WaitUntil([&] {
        return w->LastNetRequestLabel->text() == QStringLiteral("Disconnected.") &&
               !peer->connectionUp();
    });
}

void WindowFixture::tickUntilReconnecting()
{
    for (int i = 0; i < 20 && !w->station().Reconnect_tmr.isActive(); ++i)
        tick();
    ASSERT_TRUE(w->station().Reconnect_tmr.isActive());
}

void WindowFixture::loseTheLink()
{
    sim->closeAllConnections();
    // Ticking before the closure has arrived would race with the reader thread.
    ASSERT_TRUE(waitForPeerClosed());
    tickUntilReconnecting();
}

Tfrm_Manual* ShowSmallHelpDocument(const QTemporaryDir& folder)
{
    const QString document = folder.filePath(QStringLiteral("help.rtf"));
    QFile file(document);
    if (!file.open(QIODevice::WriteOnly) || file.write("{\\rtf1\\ansi Help text\\par}") < 0)
        return nullptr;
    file.close();
    Tfrm_Manual::ShowDocument(document, QStringLiteral("Manual"));
    Tfrm_Manual* manual = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* m = dynamic_cast<Tfrm_Manual*>(window))
            manual = m;
    return manual;
}

} // namespace apptest
