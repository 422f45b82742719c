// A load for measuring the live page's cost in the real program: opens N
// WebSocket pages on the address given (loopback only), keeps them open
// for the seconds given, and prints how many messages each received. Run
// in a process of its own, so that the program's CPU time counts the
// server alone.
//
//   web_page_clients <ws://127.0.0.1:port/stream[?key=...]> <pages> <seconds>

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <ws-url> <pages> <seconds>\n", argv[0]);
        return 2;
    }
    const QUrl url(QString::fromLocal8Bit(argv[1]));
    if (url.host() != QStringLiteral("127.0.0.1") && url.host() != QStringLiteral("::1")) {
        std::fprintf(stderr, "loopback addresses only\n");
        return 2;
    }
    const int pages = QByteArray(argv[2]).toInt();
    const int seconds = QByteArray(argv[3]).toInt();
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    std::vector<int> counts(static_cast<std::size_t>(pages), 0);
    for (int i = 0; i < pages; ++i) {
        sockets.push_back(std::make_unique<QWebSocket>());
        QObject::connect(sockets.back().get(), &QWebSocket::textMessageReceived,
                         [&counts, i] { ++counts[static_cast<std::size_t>(i)]; });
        sockets.back()->open(url);
    }
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    int open = 0;
    for (const auto& socket : sockets)
        open += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    std::printf("%d of %d pages open at the end; messages:", open, pages);
    for (int count : counts)
        std::printf(" %d", count);
    std::printf("\n");
    return open == pages ? 0 : 1;
}
