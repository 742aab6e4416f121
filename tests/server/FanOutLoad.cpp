#include "FanOutLoad.h"

#include "Percentile.h"
#include "ServerScenario.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTest>
#include <QWebSocket>
#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::test {

namespace {

struct Receiver
{
    std::unique_ptr<QWebSocket> socket;
    bool ready = false;
    int lastIndex = -1;
    std::vector<bool> seen;
};

QString frameText(const QJsonObject &frame)
{
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

} // namespace

double FanOutResult::messagesPerSecond() const
{
    return seconds > 0 ? latenciesMs.size() / seconds : 0;
}

double FanOutResult::percentileMs(double p) const
{
    return percentileOf(latenciesMs, p);
}

FanOutResult runFanOut(const QUrl &origin, const QUrl &gatewayUrl, const FanOutPlan &plan)
{
    return runFanOut(origin, QList<QUrl>{gatewayUrl}, plan);
}

FanOutResult runFanOut(const QUrl &origin, const QList<QUrl> &gatewayUrls, const FanOutPlan &plan)
{
    FanOutResult result;
    Scenario scenario{origin};
    QList<TestAccount> accounts;
    for (int i = 0; i < plan.users; ++i) {
        const TestAccount account = registerUser(origin, u"Yük %1"_s.arg(i));
        if (!account.isValid()) {
            result.failure = u"registration %1 failed"_s.arg(i);
            return result;
        }
        accounts.append(account);
    }
    const QString channel = scenario.createChannel(accounts.first(), u"Kalabalık"_s);
    const QString room = scenario.createRoom(accounts.first(), channel, u"genel"_s, u"TEXT"_s);
    const QString code = scenario.inviteCode(accounts.first(), channel);
    for (qsizetype i = 1; i < accounts.size(); ++i)
        scenario.join(accounts.at(i), code);

    const int total = plan.users * plan.connectionsPerUser;
    result.connections = total;
    result.expectedDeliveries = qint64(total) * plan.messages;
    std::vector<Receiver> receivers(static_cast<size_t>(total));
    std::vector<qint64> sentAt(size_t(plan.messages), -1);
    std::vector<qint64> lastDeliveryAt(size_t(plan.messages), -1);
    std::vector<int> deliveredCount(size_t(plan.messages), 0);
    QElapsedTimer clock;
    clock.start();
    int connected = 0;
    int identified = 0;
    const QString prefix = u"yayın #"_s;
    const auto sendMessage = [&](int m) {
        sentAt[size_t(m)] = clock.nsecsElapsed();
        receivers.front().socket->sendTextMessage(
            frameText({{u"op"_s, u"MESSAGE_CREATE"_s},
                       {u"channelId"_s, room},
                       {u"content"_s, QString(prefix + QString::number(m))}}));
    };

    for (int i = 0; i < total; ++i) {
        Receiver &receiver = receivers[size_t(i)];
        receiver.seen.assign(size_t(plan.messages), false);
        receiver.socket = std::make_unique<QWebSocket>();
        QWebSocket *socket = receiver.socket.get();
        const QString token = accounts.at(i % plan.users).token;
        QObject::connect(socket, &QWebSocket::connected, socket, [socket, token, &connected] {
            ++connected;
            socket->sendTextMessage(frameText({{u"op"_s, u"IDENTIFY"_s}, {u"token"_s, token}}));
        });
        QObject::connect(
            socket, &QWebSocket::textMessageReceived, socket, [&, i](const QString &text) {
                Receiver &r = receivers[size_t(i)];
                // A light look instead of a JSON parse, so the measuring side stays cheap
                // next to the server it measures.
                if (!r.ready) {
                    if (text.contains(u"\"READY\""_s)) {
                        r.ready = true;
                        ++identified;
                    }
                    return;
                }
                if (!text.contains(u"\"MESSAGE_CREATE\""_s))
                    return;
                const qsizetype at = text.indexOf(prefix);
                if (at < 0)
                    return;
                const qsizetype start = at + prefix.size();
                const qsizetype end = text.indexOf(u'"', start);
                bool ok = false;
                const int index = QStringView(text).sliced(start, end - start).toInt(&ok);
                if (!ok || index < 0 || index >= plan.messages)
                    return;
                if (r.seen[size_t(index)]) {
                    ++result.duplicates;
                    return;
                }
                r.seen[size_t(index)] = true;
                if (index < r.lastIndex)
                    ++result.outOfOrder;
                r.lastIndex = std::max(r.lastIndex, index);
                ++result.deliveries;
                lastDeliveryAt[size_t(index)] = clock.nsecsElapsed();
                if (++deliveredCount[size_t(index)] == total && plan.paced &&
                    index + 1 < plan.messages)
                    sendMessage(index + 1);
            });
        socket->open(gatewayUrls.at(i % gatewayUrls.size()));
    }
    if (!QTest::qWaitFor([&] { return identified == total; }, plan.timeoutMs)) {
        result.failure = u"only %1 of %2 connections identified (%3 connected)"_s.arg(identified)
                             .arg(total)
                             .arg(connected);
        return result;
    }

    if (plan.paced) {
        sendMessage(0);
    } else {
        for (int m = 0; m < plan.messages; ++m)
            sendMessage(m);
    }
    const bool complete = QTest::qWaitFor(
        [&] { return result.deliveries >= result.expectedDeliveries; }, plan.timeoutMs);
    if (!complete) {
        result.failure =
            u"%1 of %2 deliveries arrived"_s.arg(result.deliveries).arg(result.expectedDeliveries);
    }
    const qint64 last = *std::max_element(lastDeliveryAt.begin(), lastDeliveryAt.end());
    result.seconds = double(last - sentAt.front()) / 1e9;
    for (int m = 0; m < plan.messages; ++m) {
        if (lastDeliveryAt[size_t(m)] >= 0)
            result.latenciesMs.append(double(lastDeliveryAt[size_t(m)] - sentAt[size_t(m)]) / 1e6);
    }
    for (Receiver &receiver : receivers)
        receiver.socket->abort();
    return result;
}

} // namespace zarimok::test
