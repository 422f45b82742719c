// The live web page as the window serves it: from the stored choice at a
// start and again when the choice is applied after the settings, a port
// in use told as a warning, and a key made and kept the first time other
// devices are chosen without one.

#include "AppTestSupport.h"
#include "Registry.h"
#include "RegistryTestSupport.h"
#include "WebPageChoice.h"

#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

using namespace apptest;
using namespace ombrel::test;
using ombrel::BoxKind;

namespace {

QByteArray PortLine(quint16 port)
{
    return "\"WebPagePort\"=dword:" + QByteArray::number(port, 16).rightJustified(8, '0') + "\n";
}

// The status of "GET /" on the loopback port, 0 when nothing answers.
int StatusOfPage(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QByteArray received;
    for (int i = 0; i < 2000 && socket.state() != QAbstractSocket::UnconnectedState; ++i) {
        if (socket.state() == QAbstractSocket::ConnectedState && received.isEmpty() &&
            socket.bytesToWrite() == 0 && socket.property("sent").isNull()) {
            socket.write("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                         "\r\n\r\n");
            socket.setProperty("sent", true);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        received += socket.readAll();
    }
    received += socket.readAll();
    return received.startsWith("HTTP/1.1 ") ? received.mid(9, 3).toInt() : 0;
}

class WebPageWindowTest : public ::testing::Test
{
protected:
    void start(const QByteArray& valueLines)
    {
        ASSERT_TRUE(WriteStore(StoreText("\"EulaAccepted\"=dword:00000001\n" + valueLines)));
        w = std::make_unique<Tfrm_framework>();
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<Tfrm_framework> w;
};

TEST_F(WebPageWindowTest, TheStoredChoiceIsServedFromTheStartAndAppliedAgain)
{
    // A port no one holds: taken from the system, then given back.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    start("\"WebPageMode\"=dword:00000001\n" + PortLine(port));
    EXPECT_EQ(StatusOfPage(port), 200);
    // The settings switch it off.
    ASSERT_TRUE(WriteStore(StoreText("\"EulaAccepted\"=dword:00000001\n"
                                     "\"WebPageMode\"=dword:00000000\n" +
                                     PortLine(port))));
    w->ApplyWebPageChoice();
    EXPECT_EQ(StatusOfPage(port), 0);
    EXPECT_TRUE(dialogs.boxes().empty());
}

TEST_F(WebPageWindowTest, APortInUseIsAWarningAndTheWindowGoesOn)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    dialogs.expect(BoxKind::Warning);
    start("\"WebPageMode\"=dword:00000001\n" + PortLine(holder.serverPort()));
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Warning);
    EXPECT_TRUE(dialogs.boxes()[0].text.contains(QString::number(holder.serverPort())));
    EXPECT_TRUE(dialogs.boxes()[0].text.contains(QStringLiteral("the logger goes on")));
    EXPECT_TRUE(w->bStartPoller->isEnabled());
}

TEST_F(WebPageWindowTest, OtherDevicesWithoutAKeyGetOneThatIsKept)
{
    // The port is held on loopback, so that serving every address fails
    // and the test opens nothing beyond this computer.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    dialogs.expect(BoxKind::Warning);
    dialogs.expect(BoxKind::Warning);
    start("\"WebPageMode\"=dword:00000002\n" + PortLine(holder.serverPort()));
    const ombrel::WebPageChoice stored = ombrel::LoadWebPageChoice();
    EXPECT_EQ(stored.mode, ombrel::WebPageMode::Network);
    EXPECT_EQ(stored.key.size(), 43);
    // Applied again, the same key stands.
    w->ApplyWebPageChoice();
    EXPECT_EQ(ombrel::LoadWebPageChoice().key, stored.key);
    // The key never appears in what the user is told.
    for (const auto& box : dialogs.boxes())
        EXPECT_FALSE(box.text.contains(QString::fromLatin1(stored.key)));
}

} // namespace
