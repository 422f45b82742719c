#pragma once
// Debian's chromium, headless, driven over its DevTools protocol on
// loopback: it opens one page and evaluates expressions in it. Started and
// stopped by the test (its own process, its own empty profile).

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QWebSocket>

#include <optional>

namespace webtest {

class ChromiumDriver
{
public:
    // The browser's path, or empty when it is not installed.
    static QString Executable();

    ChromiumDriver() = default;
    ~ChromiumDriver();
    ChromiumDriver(const ChromiumDriver&) = delete;
    ChromiumDriver& operator=(const ChromiumDriver&) = delete;

    // Starts the browser and opens the address in a page; the error says
    // what failed.
    bool start(const QString& url, QString& error);
    // The expression's value as text, or nothing when the call failed.
    std::optional<QString> evaluate(const QString& expression);
    // Evaluates until the value is `expected` or the cap runs out; returns
    // the last value seen.
    QString waitForText(const QString& expression, const QString& expected, int capSeconds = 30);
    // Evaluates until the predicate holds for the value or the cap runs out.
    template <typename Predicate>
    QString waitFor(const QString& expression, Predicate holds, int capSeconds = 30);

private:
    std::optional<QJsonObject> call(const QString& method, const QJsonObject& params,
                                    bool inPage = true);

    QTemporaryDir m_profile;
    QProcess m_browser;
    QWebSocket m_devtools;
    QString m_session;
    int m_nextId = 1;
    QList<QJsonObject> m_replies;
};

} // namespace webtest

#include "WebFixture.h"

template <typename Predicate>
QString webtest::ChromiumDriver::waitFor(const QString& expression, Predicate holds, int capSeconds)
{
    QString last;
    WaitUntil(
        [&] {
            last = evaluate(expression).value_or(QString());
            if (holds(last))
                return true;
            // Lets the page's clock and the station's timers move between looks.
            WaitUntil([] { return false; }, std::chrono::milliseconds(100));
            return false;
        },
        std::chrono::seconds(capSeconds));
    return last;
}
