// The live page's server over real loopback connections: who gets an
// answer, which paths exist, the headers every answer carries, and the
// bounds on requests and pages.

#include "WebFixture.h"

#include "Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace webtest {
namespace {

using ombrel::LivePageServer;
using ombrel::WebPageMode;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class LivePageServerTest : public WebFixture
{
};

// --- Access. ---

struct KeyCase
{
    const char* name;
    QByteArray query; // after "?", KEY stands for the right key
    bool allowed;
};

// Tries each key on each route, 8 x 3 = 24 requests, so that a route which skips the key check
// shows up by name in the trace.
TEST_F(LivePageServerTest, NetworkModeAnswersOnlyTheRightKeyOnEveryRoute)
{
    serve(WebPageMode::Network);
    const KeyCase keys[] = {
        {"missing", "", false},
        {"empty", "key=", false},
        {"wrong", "key=q5w4I9v0b3mXc8JkRzPp2TyLnHs7GdUeAaFoWiEl1_x", false},
        {"too short", "key=q5w4I9v0b3mXc8JkRzPp2TyLnHs7GdUeAaFoWiEl1_", false},
        {"longer", "key=KEYx", false},
        {"other name", "token=KEY", false},
        {"right", "key=KEY", true},
        {"right, more after", "key=KEY&x=1", true},
    };
    // The flag picks the kind of request, a WebSocket upgrade or a plain GET. An accepted upgrade
    // answers 101 where a page answers 200.
    struct Route
    {
        QByteArray path;
        bool upgrade;
        int okStatus;
    };
    const Route routes[] = {{"/", false, 200}, {"/state.json", false, 200}, {"/stream", true, 101}};
    for (const KeyCase& key : keys) {
        for (const Route& route : routes) {
            SCOPED_TRACE(std::string(key.name) + " " + route.path.toStdString());
            // Works on a copy, as the same key case serves three routes. The replacement heeds
            // letter case, so in "key=KEY" only the second word changes. An empty query leaves out
            // the "?" as well.
            QByteArray query = key.query;
            query.replace("KEY", KEY);
            const QByteArray target = route.path + (query.isEmpty() ? "" : "?" + query);
            const QByteArray request =
                route.upgrade ? Upgrade(port(), target) : Get(port(), target);
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port());
            ASSERT_TRUE(
                WaitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
            socket.write(request);
            QByteArray received;
            // An upgrade that is let in stays open: its status line is enough.
            ASSERT_TRUE(WaitUntil([&] {
                // The answer may come in pieces, so they are gathered until the headers end or the
                // server closes. The body may not be complete at that point, which is why the
                // accepted case checks the status alone.
                received += socket.readAll();
                return received.contains("\r\n\r\n") ||
                       socket.state() == QAbstractSocket::UnconnectedState;
            }));
            const HttpAnswer answer = ParseAnswer(received);
            if (key.allowed) {
                EXPECT_EQ(answer.status, route.okStatus);
            } else {
                // The declared length of 0 matters here: the wait ends with the headers, so an
                // empty body by itself would not prove that none was to follow.
                EXPECT_EQ(answer.status, 403);
                EXPECT_EQ(answer.headers.value("content-length"), "0");
                EXPECT_TRUE(answer.body.isEmpty());
            }
        }
    }
}

TEST_F(LivePageServerTest, ThisComputerNeedsNoKeyButOnlyItsOwnNames)
{
    serve(WebPageMode::ThisComputer);
    EXPECT_EQ(Exchange(port(), Get(port(), "/")).status, 200);
    const HttpAnswer json = Exchange(port(), Get(port(), "/state.json"));
    EXPECT_EQ(json.status, 200);
    EXPECT_TRUE(QJsonDocument::fromJson(json.body).object().value("state").isObject());
    // The Host header has to match in both name and port. The three refused values each break one
    // part: a foreign name with the right port, the right address without a port, and the right
    // address with the port one too high.
    const QByteArray portText = QByteArray::number(port());
    // A name of another site that was made to resolve to this computer.
    for (const QByteArray& host : {"attacker.example:" + portText, QByteArray("127.0.0.1"),
                                   "127.0.0.1:" + QByteArray::number(port() + 1)}) {
        SCOPED_TRACE(host.toStdString());
        EXPECT_EQ(Exchange(port(), "GET / HTTP/1.1\r\nHost: " + host + "\r\n\r\n").status, 403);
    }
    // Host names are compared without regard to letter case, so LocalHost is accepted.
    EXPECT_EQ(Exchange(port(), "GET / HTTP/1.1\r\nHost: LocalHost:" + portText + "\r\n\r\n").status,
              200);
}

TEST_F(LivePageServerTest, AWebSocketFromAnotherSiteIsRefused)
{
    serve(WebPageMode::ThisComputer);
    // Starts from a valid upgrade and changes just the host inside Origin. The Host header and the
    // port stay right, so the 403 can come only from the origin check.
    QByteArray request = Upgrade(port(), "/stream");
    request.replace("Origin: http://127.0.0.1:", "Origin: http://attacker.example:");
    EXPECT_EQ(Exchange(port(), request).status, 403);
    EXPECT_EQ(server->pageCount(), 0);
}

// --- Paths. ---

TEST_F(LivePageServerTest, EveryOtherPathIsNotFound)
{
    // The right key is sent with each path; without it network mode would answer 403 and the test
    // would say nothing about paths.
    serve(WebPageMode::Network);
    // Near misses of the real routes: other letter case, a trailing slash, dot segments plain and
    // percent-encoded. The last path has 4097 bytes and must still be answered as not found, not
    // as too large.
    const QByteArray paths[] = {
        "/x",           "/../etc/passwd",
        "/%2e%2e/",     "/%2E%2E/etc/passwd",
        "//",           "/state.json/..",
        "/state.json/", "/index.html",
        "/stream/",     "/live.html",
        "/./",          "/web/live.html",
        "/STATE.JSON",  "/" + QByteArray(4096, 'a'),
    };
    for (const QByteArray& path : paths) {
        // Cut to 40 characters so that the long path does not flood the failure message.
        SCOPED_TRACE(path.left(40).toStdString());
        const HttpAnswer answer = Exchange(port(), Get(port(), path + "?" + keyQuery()));
        EXPECT_EQ(answer.status, 404);
        EXPECT_TRUE(answer.body.isEmpty());
        EXPECT_TRUE(answer.closed);
    }
}

TEST_F(LivePageServerTest, OnlyGetIsAnswered)
{
    serve(WebPageMode::ThisComputer);
    // A correct Host line, so that the refusals below come from the method, the body or the target
    // and not from the access check.
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(port()) + "\r\n";
    EXPECT_EQ(Exchange(port(), "POST / HTTP/1.1\r\n" + host + "\r\n").status, 405);
    EXPECT_EQ(Exchange(port(), "PUT /state.json HTTP/1.1\r\n" + host + "\r\n").status, 405);
    // A GET that announces a body is refused with 413, even a body as small as these 5 bytes.
    EXPECT_EQ(
        Exchange(port(), "GET / HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello").status,
        413);
    // The stream route exists but speaks WebSocket only, so a plain GET is told to upgrade.
    EXPECT_EQ(Exchange(port(), "GET /stream HTTP/1.1\r\n" + host + "\r\n").status, 426);
    EXPECT_EQ(Exchange(port(), "GET http://127.0.0.1/ HTTP/1.1\r\n" + host + "\r\n").status, 400);
    // These bytes hold no line end. The 400 must come at once, without waiting for a blank line.
    EXPECT_EQ(Exchange(port(), "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03").status, 400);
}

TEST_F(LivePageServerTest, EveryAnswerCarriesTheProtectiveHeaders)
{
    serve(WebPageMode::Network);
    // Covers four kinds of answer: the page, the JSON, a 404 for the unknown path and a 403 for
    // the last target, which has no key.
    const QByteArray targets[] = {"/?" + keyQuery(), "/state.json?" + keyQuery(),
                                  "/nothing?" + keyQuery(), "/"};
    for (const QByteArray& target : targets) {
        SCOPED_TRACE(target.toStdString());
        const HttpAnswer answer = Exchange(port(), Get(port(), target));
        // A status of 0 means that no answer was read; stopping here keeps the header checks from
        // failing one by one for that reason.
        ASSERT_NE(answer.status, 0);
        const QByteArray policy = answer.headers.value("content-security-policy");
        EXPECT_TRUE(policy.contains("default-src 'none'")) << policy.toStdString();
        // The page's script is allowed by its hash, so the policy can do without unsafe-inline.
        // With no "http" in it, the policy names no outside address either.
        EXPECT_TRUE(policy.contains("script-src 'sha256-")) << policy.toStdString();
        EXPECT_TRUE(policy.contains("connect-src 'self'")) << policy.toStdString();
        EXPECT_FALSE(policy.contains("unsafe-inline"));
        EXPECT_FALSE(policy.contains("http"));
        EXPECT_EQ(answer.headers.value("x-content-type-options"), "nosniff");
        EXPECT_EQ(answer.headers.value("cache-control"), "no-store");
    }
}

// --- Bounds. ---

TEST_F(LivePageServerTest, RequestsOverEightKibibytesAreRefused)
{
    serve(WebPageMode::ThisComputer);
    // Takes off the final CRLF, the blank line that ends the headers, so that another header can
    // be added.
    const QByteArray start = Get(port(), "/").chopped(2);
    const QByteArray filler = "X-Filler: " + QByteArray(8192, 'f') + "\r\n\r\n";
    const HttpAnswer tooLarge = Exchange(port(), start + filler);
    EXPECT_EQ(tooLarge.status, 431);
    EXPECT_TRUE(tooLarge.closed);
    // Just under the bound is still a request.
    const qsizetype room = ombrel::MAX_REQUEST_BYTES - start.size() - 14;
    const HttpAnswer fits =
        Exchange(port(), start + "X-Filler: " + QByteArray(room, 'f') + "\r\n\r\n");
    EXPECT_EQ(fits.status, 200);
}

// A socket of the test's own, below Qt: it can be left unread.
class RawSocket
{
public:
    explicit RawSocket(quint16 port, int receiveBuffer = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Set before connect(), because the buffer size shapes the receive window agreed on while
        // connecting. A small buffer makes the server's data back up sooner.
        if (receiveBuffer > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A blocking connect works here although the server needs the event loop: the kernel
        // completes the handshake for a listening socket before the server accepts it. A
        // constructor cannot use ASSERT, so the result is kept for the test to check.
        connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawSocket() { ::close(m_fd); }
    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE would
    // end the whole test program. The result is ignored because a test may go on writing after the
    // server has cut it off.
    void send(const QByteArray& bytes)
    {
        (void)::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // True once the server has closed (or reset) the connection; reads
    // without waiting.
    bool closedByServer()
    {
        char buffer[4096];
        const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // 0 is an orderly close and an error such as a reset counts too, while EAGAIN only means
        // that nothing has arrived yet. Bytes that did arrive are thrown away and give false, so
        // the caller has to ask again.
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    // Sends what the socket takes now, without waiting; returns how much.
    qsizetype sendSome(QByteArrayView bytes)
    {
        const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        // A full send buffer and a failed connection both give 0, so the caller can add the result
        // to its offset without a check.
        return sent > 0 ? sent : 0;
    }
    bool connected = false;

private:
    int m_fd = -1;
};

TEST_F(LivePageServerTest, ARequestThatNeverEndsIsCutOff)
{
    // Set before serving, so the limit already holds for the first connection.
    server->setRequestTimeout(std::chrono::milliseconds(200));
    serve(WebPageMode::ThisComputer);
    RawSocket slow(port());
    ASSERT_TRUE(slow.connected);
    slow.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    // Waits until the server has taken the connection; otherwise the count of 0 checked at the end
    // could be true from the start.
    ASSERT_TRUE(WaitUntil([&] { return server->requestCount() == 1; }));
    // A few more header bytes trickle in, never the blank line, and far
    // less than the size bound: only the time limit can end it.
    int sent = 0;
    // Each look sends one byte, up to 100, and then asks whether the server has closed. After that
    // the loop only watches.
    bool closed = WaitUntil([&] {
        if (sent < 100) {
            slow.send("X");
            ++sent;
        }
        return slow.closedByServer();
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(WaitUntil([&] { return server->requestCount() == 0; }));
}

TEST_F(LivePageServerTest, SixteenPagesAreServedAndASeventeenthIsTurnedAway)
{
    serve(WebPageMode::ThisComputer);
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/stream").arg(port()));
    // Held by pointer because a QWebSocket can be neither copied nor moved, which a growing vector
    // would need.
    std::vector<std::unique_ptr<QWebSocket>> pages;
    for (int i = 0; i < LivePageServer::MAX_PAGES; ++i) {
        pages.push_back(std::make_unique<QWebSocket>());
        pages.back()->open(url);
    }
    // All sockets were opened without waiting in between, so this one wait covers them together.
    // The next request must find the server full.
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& page : pages)
            if (page->state() != QAbstractSocket::ConnectedState)
                return false;
        return true;
    }));
    EXPECT_EQ(server->pageCount(), LivePageServer::MAX_PAGES);
    EXPECT_EQ(Exchange(port(), Upgrade(port(), "/stream")).status, 503);
    // A page that leaves makes room for the next.
    pages.front()->close();
    // The server learns of the close through its event loop. Opening the next page before the
    // count drops could still meet a full server.
    ASSERT_TRUE(WaitUntil([&] { return server->pageCount() == LivePageServer::MAX_PAGES - 1; }));
    QWebSocket next;
    next.open(url);
    EXPECT_TRUE(WaitUntil([&] { return next.state() == QAbstractSocket::ConnectedState; }));
    EXPECT_EQ(server->pageCount(), LivePageServer::MAX_PAGES);
}

TEST_F(LivePageServerTest, APageThatStopsReadingIsDroppedAndTheOthersGoOn)
{
    // Pushes every millisecond, so that the queue of the page that does not read fills within the
    // test's time.
    server->setPushInterval(std::chrono::milliseconds(1));
    serve(WebPageMode::ThisComputer);
    QWebSocket reader;
    int messages = 0;
    QObject::connect(&reader, &QWebSocket::textMessageReceived, [&] { ++messages; });
    reader.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/stream").arg(port())));
    // The reader is let in first and counted, so a count of 2 further down means that the stuck
    // page has joined it.
    ASSERT_TRUE(WaitUntil([&] { return server->pageCount() == 1; }));
    RawSocket stuck(port(), 4096);
    ASSERT_TRUE(stuck.connected);
    stuck.send(Upgrade(port(), "/stream"));
    ASSERT_TRUE(WaitUntil([&] { return server->pageCount() == 2; }));
    // Large pushes fill the stuck page's queue sooner: every push carries
    // the points added since the last one.
    int ticks = 0;
    // A timer with interval 0 fires each time the event loop comes round, so ticks shows whether
    // the loop kept turning while one page was stuck.
    QTimer clock;
    clock.setInterval(0);
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start();
    // Each push adds 200 points for the next one to carry, so the load keeps itself going. The
    // times grow by 1e-5 day, about 0.86 seconds, with each point, and the values run from -100 to
    // -94.
    QObject::connect(server.get(), &LivePageServer::pushed, [&] {
        for (int i = 0; i < 200; ++i)
            station->AddGraphPoint(45000.0 + station->series().Count() * 1e-5, -100.0 + i % 7);
    });
    ASSERT_TRUE(WaitUntil([&] { return server->droppedPages() == 1; }, std::chrono::seconds(60)));
    EXPECT_EQ(server->pageCount(), 1);
    // Bounded: never more than the limit and one push over it.
    EXPECT_LE(server->largestQueue(), LivePageServer::MAX_QUEUE_BYTES + 64 * 1024);
    // The queue did pass the limit, so the page was dropped for its size and not for some other
    // reason.
    EXPECT_GT(server->largestQueue(), LivePageServer::MAX_QUEUE_BYTES);
    // The event loop kept running, and the reading page kept receiving.
    EXPECT_GE(ticks, 10);
    // Counts from here on, after the drop, so messages received earlier cannot satisfy the check.
    const int before = messages;
    EXPECT_TRUE(WaitUntil([&] { return messages > before + 5; }));
    EXPECT_EQ(reader.state(), QAbstractSocket::ConnectedState);
}

TEST_F(LivePageServerTest, AClientThatSendsPingsAndNeverReadsIsDroppedBeforeAnyPush)
{
    // No push comes during the test: only the pongs fill the queue.
    server->setPushInterval(std::chrono::hours(1));
    serve(WebPageMode::ThisComputer);
    RawSocket flooder(port(), 4096);
    ASSERT_TRUE(flooder.connected);
    flooder.send(Upgrade(port(), "/stream"));
    ASSERT_TRUE(WaitUntil([&] { return server->pageCount() == 1; }));
    // Masked pings (a zero mask) with the most payload a ping may carry;
    // each is answered by a pong of nearly the same size.
    QByteArray ping("\x89\xfd\0\0\0\0", 6);
    ping += QByteArray(125, 'p');
    // Each frame has 6 + 125 = 131 bytes, so this is 5,240,000 bytes in all, far more than the
    // socket takes at once.
    const QByteArray flood = ping.repeated(40000);
    qsizetype sent = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            // Goes on exactly where the last send stopped, so a frame cut in the middle is
            // completed by the next call and the stream stays valid.
            if (sent < flood.size())
                sent += flooder.sendSome(QByteArrayView(flood).sliced(sent));
            return server->droppedPages() == 1;
        },
        std::chrono::seconds(60)));
    EXPECT_EQ(server->pageCount(), 0);
    EXPECT_LE(server->largestQueue(), LivePageServer::MAX_QUEUE_BYTES + 64 * 1024);
}

TEST_F(LivePageServerTest, TwoHundredConnectAndCloseCyclesLeaveNothingBehind)
{
    serve(WebPageMode::ThisComputer);
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/stream").arg(port()));
    for (int cycle = 0; cycle < 200; ++cycle) {
        QWebSocket page;
        page.open(url);
        ASSERT_TRUE(WaitUntil([&] { return page.state() == QAbstractSocket::ConnectedState; }))
            << "cycle " << cycle;
        // Every other page goes without a closing handshake.
        if (cycle % 2 == 0)
            page.close();
        else
            page.abort();
        // Waits for 0 in each cycle, so pages do not add up to the limit, and a page left behind
        // is reported with the cycle it came from.
        ASSERT_TRUE(WaitUntil([&] { return server->pageCount() == 0; })) << "cycle " << cycle;
        // On every tenth cycle, 20 times in all, a plain request checks that the server still
        // answers.
        if (cycle % 10 == 0) {
            ASSERT_EQ(Exchange(port(), Get(port(), "/state.json")).status, 200);
        }
    }
    // Sockets released with deleteLater() remain children of the server until their delete event
    // runs. Sending those events now keeps the counts below from including them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(server->requestCount(), 0);
    EXPECT_EQ(server->findChildren<QTcpSocket*>().size(), 0);
    EXPECT_EQ(server->findChildren<QWebSocket*>().size(), 0);
}

TEST_F(LivePageServerTest, EachPushCarriesOnlyThePointsAddedSinceTheLast)
{
    serve(WebPageMode::ThisComputer);
    const ombrel::Timestamp now = ombrel::NowUTC();
    // Two hours of points a minute apart: the page gets the last hour.
    for (int minute = 120; minute >= 1; --minute)
        station->AddGraphPoint(now - minute / 1440.0, -100.0);
    QWebSocket page;
    std::vector<QJsonObject> received;
    QObject::connect(&page, &QWebSocket::textMessageReceived, [&](const QString& text) {
        received.push_back(QJsonDocument::fromJson(text.toUtf8()).object());
    });
    page.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/stream").arg(port())));
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0].value("type").toString(), "snapshot");
    // Of the 120 points, those from 1 to 60 minutes old are candidates. The oldest lies right on
    // the edge of the hour and may have passed it by the time the page connects, hence 59 or 60.
    const qsizetype history = received[0].value("points").toArray().size();
    EXPECT_GE(history, 59);
    EXPECT_LE(history, 60);
    // Both points are added without letting the event loop run in between, so one push carries
    // them together and in this order.
    station->AddGraphPoint(now, -90.0);
    station->AddGraphPoint(now + 1e-5, -91.0);
    ASSERT_TRUE(WaitUntil([&] { return received.size() >= 2; }));
    const QJsonArray added = received[1].value("points").toArray();
    ASSERT_EQ(added.size(), 2);
    // A point is an array whose second element is the level.
    EXPECT_EQ(added[0].toArray()[1].toDouble(), -90.0);
    EXPECT_EQ(added[1].toArray()[1].toDouble(), -91.0);
    // With nothing added since, the following push must be empty: the two points are not sent
    // again, and the page is not told to start over.
    ASSERT_TRUE(WaitUntil([&] { return received.size() >= 3; }));
    EXPECT_TRUE(received[2].value("points").toArray().isEmpty());
    EXPECT_FALSE(received[2].value("reset").toBool());
}

// --- Choosing. ---

TEST_F(LivePageServerTest, APortInUseIsNamedAndNothingIsServed)
{
    QTcpServer holder;
    // Port 0 lets the system pick a free port. The holder goes on listening until the test ends,
    // so the server's own attempt on that port has to fail.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    ombrel::WebPageChoice choice;
    choice.mode = WebPageMode::ThisComputer;
    choice.port = holder.serverPort();
    // apply() returns an empty text on success and otherwise a message for the user, which has to
    // name the port.
    const QString message = server->apply(choice);
    EXPECT_TRUE(message.contains(QString::number(holder.serverPort()))) << message.toStdString();
    EXPECT_TRUE(message.contains("already in use")) << message.toStdString();
    EXPECT_TRUE(message.contains("the logger goes on")) << message.toStdString();
    EXPECT_FALSE(server->isServing());
}

TEST_F(LivePageServerTest, OffClosesEveryPage)
{
    serve(WebPageMode::ThisComputer);
    QWebSocket page;
    page.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/stream").arg(port())));
    ASSERT_TRUE(WaitUntil([&] { return server->pageCount() == 1; }));
    // Kept before switching off, to try the same port again afterwards.
    const quint16 was = port();
    // A choice left at its defaults means off.
    EXPECT_EQ(server->apply(ombrel::WebPageChoice{}), QString());
    EXPECT_FALSE(server->isServing());
    EXPECT_TRUE(WaitUntil([&] { return page.state() == QAbstractSocket::UnconnectedState; }));
    // Nothing listens on the port any more, so no answer arrives and the status stays 0.
    EXPECT_EQ(Exchange(was, Get(was, "/")).status, 0);
}

TEST_F(LivePageServerTest, NetworkModeWithoutAKeyServesNothing)
{
    // The key is left unset on purpose. Port 0 rules out a port conflict as the reason for the
    // refusal.
    ombrel::WebPageChoice choice;
    choice.mode = WebPageMode::Network;
    choice.port = 0;
    EXPECT_FALSE(server->apply(choice).isEmpty());
    EXPECT_FALSE(server->isServing());
}

} // namespace
} // namespace webtest
