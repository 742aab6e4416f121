// How much the gateway client adds to reading a frame: decode and dispatch of realistic
// frames against a bare QJsonDocument parse of the same bytes, in one run.
//
//   bench_gateway_decode [rounds]

#include "GatewayDecoder.h"
#include "GatewayHandlers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QList>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace zarimok;

namespace {

constexpr int framesPerRound = 30000;

// A chat-heavy mix: messages with 200 characters of Turkish text, voice state changes and
// typing notices, with ids that differ from frame to frame.
QList<QByteArray> makeFrames()
{
    QString content;
    const QString words =
        QStringLiteral("Çarşamba günü ışıklı sokağa gidiyoruz, öğlen buluşalım mı? ");
    while (content.size() < 200)
        content += words;
    content.truncate(200);

    QList<QByteArray> frames;
    frames.reserve(framesPerRound);
    for (int i = 0; i < framesPerRound; ++i) {
        const QString n = QString::number(i);
        switch (i % 3) {
        case 0:
            frames.append(
                QStringLiteral(
                    R"({"op":"MESSAGE_CREATE","message":{"id":"msg-%1","channelId":"room-7",)"
                    R"("authorId":"user-%2","authorUsername":"Ayşe Yılmaz","content":"%3",)"
                    R"("createdAt":"2026-12-15T06:%4:00.000Z"}})")
                    .arg(n, QString::number(i % 50), content, QString::number(10 + i % 50))
                    .toUtf8());
            break;
        case 1:
            frames.append(
                QStringLiteral(R"({"op":"VOICE_STATE","channelId":"voice-2","userId":"user-%1",)"
                               R"("username":"Mehmet Öz","micOn":%2,"deafened":false})")
                    .arg(QString::number(i % 50),
                         (i % 2) ? QStringLiteral("true") : QStringLiteral("false"))
                    .toUtf8());
            break;
        default:
            frames.append(QStringLiteral(R"({"op":"TYPING_START","userId":"user-%1",)"
                                         R"("username":"Zeynep Şahin","channelId":"room-7"})")
                              .arg(QString::number(i % 50))
                              .toUtf8());
        }
    }
    return frames;
}

// Owner callbacks that do the least an owner always does: look at what it was given.
struct Counters
{
    qsizetype messages = 0;
    qsizetype voice = 0;
    qsizetype typing = 0;
    qsizetype bytes = 0;
};

GatewayHandlers countingHandlers(Counters &c)
{
    GatewayHandlers h(
        [&c](const Message &m) {
            ++c.messages;
            c.bytes += m.content.size();
        },
        [&c](const QString &, const QString &username, const QString &) {
            ++c.typing;
            c.bytes += username.size();
        });
    h.onVoiceState = [&c](const VoiceState &s) {
        ++c.voice;
        c.bytes += s.username.size();
    };
    return h;
}

// Seconds per pass over all frames, best of the rounds. The passes of the three kinds take
// turns within each round so that a busy machine slows them alike.
QList<double> bestSeconds(int rounds, const QList<std::function<void()>> &passes)
{
    QList<double> best(passes.size(), 1e9);
    for (int r = 0; r < rounds; ++r) {
        for (qsizetype i = 0; i < passes.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            passes[i]();
            best[i] = std::min(best[i], timer.nsecsElapsed() / 1e9);
        }
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QList<QByteArray> frames = makeFrames();
    QList<QString> texts; // as the socket hands them over
    texts.reserve(frames.size());
    for (const QByteArray &frame : frames)
        texts.append(QString::fromUtf8(frame));

    qsizetype objects = 0;
    Counters counters;
    const GatewayHandlers handlers = countingHandlers(counters);
    const QList<double> seconds = bestSeconds(
        rounds, {[&] {
                     for (const QByteArray &frame : frames)
                         objects += QJsonDocument::fromJson(frame).isObject();
                 },
                 [&] {
                     for (const QByteArray &frame : frames)
                         deliverGatewayEvent(decodeGatewayFrame(frame), handlers);
                 },
                 [&] {
                     for (const QString &text : texts)
                         deliverGatewayEvent(decodeGatewayFrame(text.toUtf8()), handlers);
                 }});
    const double bare = seconds[0];
    const double client = seconds[1];
    const double clientFromText = seconds[2];

    const qsizetype perPass = frames.size();
    if (objects != perPass * rounds ||
        counters.messages + counters.voice + counters.typing != 2 * perPass * rounds) {
        std::fprintf(stderr, "frames were not all delivered\n");
        return 1;
    }

    QTextStream out(stdout);
    out << "frames per pass: " << perPass << " (1/3 MESSAGE_CREATE with 200 characters, "
        << "1/3 VOICE_STATE, 1/3 TYPING_START), best of " << rounds << " passes\n";
    out << QStringLiteral("bare QJsonDocument parse:      %1 frames/s\n")
               .arg(perPass / bare, 0, 'f', 0);
    out << QStringLiteral("decode and dispatch:           %1 frames/s\n")
               .arg(perPass / client, 0, 'f', 0);
    out << QStringLiteral("decode and dispatch from text: %1 frames/s (UTF-16 to UTF-8 first, "
                          "as frames come off the socket)\n")
               .arg(perPass / clientFromText, 0, 'f', 0);
    out << QStringLiteral("cost ratio (client / bare):    %1 (from text: %2)\n")
               .arg(client / bare, 0, 'f', 2)
               .arg(clientFromText / bare, 0, 'f', 2);
    return 0;
}
