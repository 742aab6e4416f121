// What the workspace adds to reading messages, against a bare QJsonDocument parse of the same
// text in the same run:
//  - opening a room of 10,000 messages: the reply decoded into records as the REST client
//    decodes it and the message model filled;
//  - 10,000 MESSAGE_CREATE frames arriving for the open room: each decoded as the gateway
//    client decodes its stream, dispatched and held, and every 500 of them (about what a busy
//    frame brings) appended to the model as the workspace does, with a view's worth of model
//    signals connected. The first and the last half are timed apart: equal halves mean no
//    arrival copies the list.
//
//   bench_workspace_messages [rounds]

#include "ApiClient.h"
#include "EventBatch.h"
#include "GatewayDecoder.h"
#include "GatewayHandlers.h"
#include "MessageListModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>
#include <algorithm>
#include <functional>

using namespace zarimok;

namespace {

constexpr int messageCount = 10000;
constexpr int arrivalsPerFrame = 500;

QJsonObject messageJson(int i)
{
    static const QString content =
        QStringLiteral("Çarşamba günü ışıklı sokağa gidiyoruz, öğlen buluşalım mı? Yer ayırttım.");
    return {{QStringLiteral("id"), QStringLiteral("msg-%1").arg(i)},
            {QStringLiteral("channelId"), QStringLiteral("room-7")},
            {QStringLiteral("authorId"), QStringLiteral("user-%1").arg(i % 40)},
            {QStringLiteral("authorUsername"), QStringLiteral("Ayşe Yılmaz")},
            {QStringLiteral("content"), content},
            {QStringLiteral("createdAt"), QStringLiteral("2026-12-15T06:10:00.000Z")}};
}

QByteArray roomReply()
{
    QJsonArray messages;
    for (int i = 0; i < messageCount; ++i)
        messages.append(messageJson(i));
    return QJsonDocument(messages).toJson(QJsonDocument::Compact);
}

QList<QByteArray> arrivalFrames()
{
    QList<QByteArray> frames;
    frames.reserve(messageCount);
    for (int i = 0; i < messageCount; ++i) {
        const QJsonObject frame{{QStringLiteral("op"), QStringLiteral("MESSAGE_CREATE")},
                                {QStringLiteral("message"), messageJson(i)}};
        frames.append(QJsonDocument(frame).toJson(QJsonDocument::Compact));
    }
    return frames;
}

// The best of `rounds` runs, in milliseconds.
double bestOf(int rounds, const std::function<void()> &run)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// What a view does with every change: reads the new row's roles.
void watchLikeAView(MessageListModel &model, qint64 &sink)
{
    QObject::connect(
        &model, &QAbstractItemModel::rowsInserted, &model,
        [&model, &sink](const QModelIndex &, int first, int last) {
            for (int row = first; row <= last; ++row)
                sink += model.index(row).data(MessageListModel::ContentRole).toString().size();
        });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    QTextStream out(stdout);
    qint64 sink = 0;

    const QByteArray reply = roomReply();
    const double bareReply =
        bestOf(rounds, [&] { sink += QJsonDocument::fromJson(reply).array().size(); });
    const double openRoom = bestOf(rounds, [&] {
        // What the REST client delivers for the reply, handed to the model as the
        // controller does.
        ApiResult<QList<Message>> messages =
            ApiClient::decodeMessagesReply(200, reply, MessageShape::Room);
        MessageListModel model;
        model.replaceAll(std::move(messages).value());
        sink += model.rowCount();
    });

    // The model's share of opening the room.
    const QList<Message> decoded =
        ApiClient::decodeMessagesReply(200, reply, MessageShape::Room).value();
    const double fill = bestOf(rounds, [&] {
        MessageListModel model;
        model.replaceAll(decoded);
        sink += model.rowCount();
    });

    const QList<QByteArray> frames = arrivalFrames();
    const double bareFrames = bestOf(rounds, [&] {
        for (const QByteArray &frame : frames)
            sink += QJsonDocument::fromJson(frame).object().size();
    });
    double firstHalf = 1e300;
    double secondHalf = 1e300;
    const double arrivals = bestOf(rounds, [&] {
        MessageListModel model;
        watchLikeAView(model, sink);
        EventBatch batch(
            {[&model](QList<Message> held) { model.appendUniqueRows(std::move(held)); }, {}, {}});
        GatewayHandlers handlers(
            [&batch](const Message &message) { batch.add(MessageEvent{message}); },
            [](const QString &, const QString &, const QString &) {});
        // As the gateway client reads its frames, one stream.
        RecentMessageTexts recent;
        QElapsedTimer half;
        half.start();
        for (int i = 0; i < messageCount; ++i) {
            if (i == messageCount / 2) {
                firstHalf = std::min(firstHalf, half.nsecsElapsed() / 1e6);
                half.restart();
            }
            deliverGatewayEvent(decodeGatewayFrame(frames.at(i), recent), handlers);
            if ((i + 1) % arrivalsPerFrame == 0)
                batch.flush();
        }
        batch.flush();
        secondHalf = std::min(secondHalf, half.nsecsElapsed() / 1e6);
        sink += model.rowCount();
    });

    out << "workspace messages, best of " << rounds << " rounds (checksum " << sink % 1000 << ")\n";
    out << QStringLiteral("  open a room of %1: %2 ms; bare parse %3 ms; ratio %4\n")
               .arg(messageCount)
               .arg(openRoom, 0, 'f', 2)
               .arg(bareReply, 0, 'f', 2)
               .arg(openRoom / bareReply, 0, 'f', 2);
    out << QStringLiteral("    of which the model fill: %1 ms\n").arg(fill, 0, 'f', 2);
    out << QStringLiteral("  %1 arrivals: %2 ms; bare parse %3 ms; ratio %4\n")
               .arg(messageCount)
               .arg(arrivals, 0, 'f', 2)
               .arg(bareFrames, 0, 'f', 2)
               .arg(arrivals / bareFrames, 0, 'f', 2);
    out << QStringLiteral("  arrivals, second half against first half: %1 ms / %2 ms = %3\n")
               .arg(secondHalf, 0, 'f', 2)
               .arg(firstHalf, 0, 'f', 2)
               .arg(secondHalf / firstHalf, 0, 'f', 2);
    return 0;
}
