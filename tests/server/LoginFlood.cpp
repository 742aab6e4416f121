/*
 * Loads a server with parallel sign-ins and measures how fast it still answers one light request
 * meanwhile. Blocking calls open the sockets; after that the work happens in readyRead handlers
 * run by one event loop on one thread, so they share the result and the clock without locks. A
 * handler sends its connection's next request once the last one is answered. The run ends when the
 * sign-ins are answered and the probe has stopped, on a failure, or at the timeout.
 */
#include "LoginFlood.h"

#include "Percentile.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::test {

double LoginFloodResult::loginsPerSecond() const
{
    // Stays 0 without a flood, where no answer ever moved floodSeconds from 0.
    return floodSeconds > 0 ? loginsAnswered / floodSeconds : 0;
}

double LoginFloodResult::probePercentileMs(double p) const
{
    return percentileOf(probeLatenciesMs, p);
}

LoginFloodResult runLoginFlood(const QUrl &origin, const TestAccount &account,
                               const LoginFloodPlan &plan)
{
    LoginFloodResult result;
    const QByteArray body =
        QJsonDocument(QJsonObject{{u"email"_s, account.email}, {u"password"_s, account.password}})
            .toJson(QJsonDocument::Compact);
    const QByteArray login = "POST /auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const QByteArray me = "GET /users/me HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                          account.token.toLatin1() + "\r\n\r\n";
    const auto open = [&origin] {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(origin.host(), quint16(origin.port()));
        return socket->waitForConnected(5'000) ? std::move(socket) : nullptr;
    };

    QElapsedTimer clock;
    clock.start();
    // With the default plan 16 * 3 = 48; with no clients 0, which leaves the probe alone to decide
    // when the run ends.
    const int expected = plan.clients * plan.loginsEach;
    // A real event loop, not a polling wait: a poll sleeps between its rounds, and every
    // question and answer would wait out those sleeps instead of the server.
    QEventLoop loop;
    // True while a probe is unanswered, so the last sign-in alone does not end the run: the probe
    // still in flight is measured too.
    bool probing = true;
    const auto quitWhenDone = [&] {
        if ((result.loginsAnswered >= expected && !probing) || !result.failure.isEmpty())
            loop.quit();
    };
    qint64 lastLoginAt = 0;
    std::vector<std::unique_ptr<QTcpSocket>> flooders;
    std::vector<int> answered(size_t(plan.clients), 0);
    for (int i = 0; i < plan.clients; ++i) {
        flooders.push_back(open());
        // The handler keeps this raw pointer; the socket stays where it is on the heap even when
        // the vector grows.
        QTcpSocket *socket = flooders.back().get();
        if (!socket) {
            result.failure = u"cannot connect"_s;
            return result;
        }
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket, i] {
            const int count = int(socket->readAll().count("HTTP/1.1 200"));
            result.loginsAnswered += count;
            answered[size_t(i)] += count;
            lastLoginAt = clock.nsecsElapsed();
            // One sign-in at a time per connection. With loginsEach 3, one goes out below and two
            // more from here, after the first and second answers. Only a 200 counts, so another
            // status brings no next sign-in.
            if (count > 0 && answered[size_t(i)] < plan.loginsEach)
                socket->write(login);
            quitWhenDone();
        });
        socket->write(login);
    }

    std::unique_ptr<QTcpSocket> prober = open();
    if (!prober) {
        result.failure = u"cannot connect"_s;
        return result;
    }
    qint64 askedAt = clock.nsecsElapsed();
    QObject::connect(prober.get(), &QTcpSocket::readyRead, prober.get(), [&] {
        if (!prober->readAll().contains("HTTP/1.1 200")) {
            result.failure = u"GET /users/me failed"_s;
            probing = false;
            quitWhenDone();
            return;
        }
        result.probeLatenciesMs.append(double(clock.nsecsElapsed() - askedAt) / 1e6);
        result.loginsAnsweredAtProbe.append(result.loginsAnswered);
        // Under a flood the first answer after the last sign-in stops the probe; alone, the
        // probesAlone-th answer does.
        probing = plan.clients > 0 ? result.loginsAnswered < expected
                                   : result.probeLatenciesMs.size() < plan.probesAlone;
        if (probing) {
            askedAt = clock.nsecsElapsed();
            prober->write(me);
        }
        quitWhenDone();
    });
    prober->write(me);

    QTimer::singleShot(plan.timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // The loop also quits at the timeout, so completion is worked out again here.
    const bool done = result.loginsAnswered >= expected && !probing;
    if (!done && result.failure.isEmpty()) {
        result.failure = u"%1 of %2 sign-ins answered"_s.arg(result.loginsAnswered).arg(expected);
    }
    result.floodSeconds = double(lastLoginAt) / 1e9;
    return result;
}

} // namespace zarimok::test
