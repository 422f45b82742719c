/*
 * Runs a headless browser as a child process and exchanges JSON messages with it over one
 * WebSocket. start() must succeed first: it launches the process, learns the port from a file in
 * the profile folder, connects, creates a page and keeps its session id. After that evaluate()
 * goes through call(), which numbers a message, sends it and waits until the reply with that
 * number turns up in m_replies. waitForText() repeats evaluate() by way of waitFor(). The
 * destructor asks the browser to close over the same socket before dropping it.
 */
#include "ChromiumDriver.h"

#include "WebFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <unistd.h>

namespace webtest {

QString ChromiumDriver::Executable()
{
    const QString path = QStringLiteral("/usr/bin/chromium");
    return QFileInfo(path).isExecutable() ? path : QString();
}

ChromiumDriver::~ChromiumDriver()
{
    // The close command needs the socket, so it goes out before abort(). It carries no session id,
    // so it can also be sent when start() failed before a page was attached.
    if (m_devtools.state() == QAbstractSocket::ConnectedState)
        call(QStringLiteral("Browser.close"), QJsonObject(), false);
    m_devtools.abort();
    // The profile folder is removed with the members, after this body, so the process must be gone
    // by then: it gets 5 seconds to exit and is killed after that.
    if (m_browser.state() != QProcess::NotRunning && !m_browser.waitForFinished(5000)) {
        m_browser.kill();
        m_browser.waitForFinished(5000);
    }
}

bool ChromiumDriver::start(const QString& url, QString& error)
{
    if (!m_profile.isValid()) {
        error = QStringLiteral("no temporary profile folder");
        return false;
    }
    QStringList arguments{
        QStringLiteral("--headless"),
        QStringLiteral("--disable-gpu"),
        QStringLiteral("--disable-quic"),
        QStringLiteral("--no-first-run"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--disable-dev-shm-usage"),
        QStringLiteral("--user-data-dir=") + m_profile.path(),
        QStringLiteral("--remote-debugging-address=127.0.0.1"),
        QStringLiteral("--remote-debugging-port=0"),
        QStringLiteral("--window-size=390,844"),
    };
    // Chromium's sandbox refuses to run as root; everyone else keeps it.
    if (::geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    arguments << QStringLiteral("about:blank");
    m_browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_browser.setStandardOutputFile(QProcess::nullDevice());
    m_browser.start(Executable(), arguments);
    if (!m_browser.waitForStarted(10000)) {
        error = QStringLiteral("chromium did not start");
        return false;
    }
    // The browser writes the port it picked, and its endpoint's path.
    QFile active(m_profile.filePath(QStringLiteral("DevToolsActivePort")));
    QList<QByteArray> lines;
    WaitUntil(
        [&] {
            if (active.open(QIODevice::ReadOnly)) {
                lines = active.readAll().split('\n');
                active.close();
            }
            return lines.size() >= 2 && !lines[1].isEmpty();
        },
        std::chrono::seconds(30));
    if (lines.size() < 2) {
        error = QStringLiteral("chromium gave no DevTools port");
        return false;
    }
    // Connected before open() so that no reply is missed. Events from the browser have no id and
    // are dropped here; otherwise they would pile up in m_replies.
    QObject::connect(&m_devtools, &QWebSocket::textMessageReceived, [this](const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (message.contains(QStringLiteral("id")))
            m_replies.append(message);
    });
    m_devtools.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2")
                             .arg(QString::fromLatin1(lines[0].trimmed()),
                                  QString::fromLatin1(lines[1].trimmed()))));
    if (!WaitUntil([&] { return m_devtools.state() == QAbstractSocket::ConnectedState; })) {
        error = QStringLiteral("no DevTools connection");
        return false;
    }
    const std::optional<QJsonObject> target = call(
        QStringLiteral("Target.createTarget"), QJsonObject{{QStringLiteral("url"), url}}, false);
    if (!target) {
        error = QStringLiteral("no page target");
        return false;
    }
    // With flatten, messages for the page share this socket and are told apart by the session id
    // kept below.
    const std::optional<QJsonObject> attached =
        call(QStringLiteral("Target.attachToTarget"),
             QJsonObject{{QStringLiteral("targetId"), target->value(QStringLiteral("targetId"))},
                         {QStringLiteral("flatten"), true}},
             false);
    if (!attached) {
        error = QStringLiteral("could not attach to the page");
        return false;
    }
    m_session = attached->value(QStringLiteral("sessionId")).toString();
    return true;
}

std::optional<QJsonObject> ChromiumDriver::call(const QString& method, const QJsonObject& params,
                                                bool inPage)
{
    const int id = m_nextId++;
    QJsonObject message{{QStringLiteral("id"), id},
                        {QStringLiteral("method"), method},
                        {QStringLiteral("params"), params}};
    if (inPage)
        message[QStringLiteral("sessionId")] = m_session;
    m_devtools.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson()));
    std::optional<QJsonObject> reply;
    WaitUntil(
        [&] {
            // Replies are matched by id, not by order, and taken out once used. One that arrives
            // after its call gave up stays in the list but matches no later call, as each call
            // takes a new id.
            for (qsizetype i = 0; i < m_replies.size(); ++i) {
                if (m_replies[i].value(QStringLiteral("id")).toInt() == id) {
                    reply = m_replies.takeAt(i);
                    return true;
                }
            }
            // A lost connection ends the wait at once, with reply still empty.
            return m_devtools.state() != QAbstractSocket::ConnectedState;
        },
        std::chrono::seconds(20));
    if (!reply || reply->contains(QStringLiteral("error")))
        return std::nullopt;
    return reply->value(QStringLiteral("result")).toObject();
}

std::optional<QString> ChromiumDriver::evaluate(const QString& expression)
{
    const std::optional<QJsonObject> result = call(
        QStringLiteral("Runtime.evaluate"), QJsonObject{{QStringLiteral("expression"), expression},
                                                        {QStringLiteral("returnByValue"), true}});
    if (!result)
        return std::nullopt;
    const QJsonValue value =
        result->value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
    // QJsonDocument takes only an array or an object at its top, so other values are wrapped: the
    // number 5 comes back as [5], while the string "5" comes back as 5.
    return value.isString()
               ? value.toString()
               : QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

QString ChromiumDriver::waitForText(const QString& expression, const QString& expected,
                                    int capSeconds)
{
    return waitFor(
        expression, [&](const QString& value) { return value == expected; }, capSeconds);
}

} // namespace webtest
