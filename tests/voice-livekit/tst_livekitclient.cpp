// The SDK library through our client, without a media server: it is loaded only when
// the first room is made, and each request's completion reaches the room that asked.
#include "QueuedWork.h"
#include "livekit/FfiClient.h"
#include "livekit/LiveKitMediaRoom.h"

#include <QFile>
#include <QTest>
#include <optional>

using namespace zarimok;
using namespace zarimok::livekit;

namespace {

bool libraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("liblivekit_ffi.so");
}

} // namespace

class LiveKitClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void libraryIsLoadedOnlyWhenTheFirstRoomIsMade();
    void eachRoomGetsItsOwnConnectFailure();
    void completionForDestroyedContextNeverRuns();
};

void LiveKitClientTest::libraryIsLoadedOnlyWhenTheFirstRoomIsMade()
{
    QVERIFY(!libraryMapped());
    QString error;
    LiveKitMediaRoomFactory factory;
    auto room = factory.createRoom(RoomOptions{}, &error);
    QVERIFY2(room, qPrintable(error));
    QVERIFY(libraryMapped());
}

void LiveKitClientTest::eachRoomGetsItsOwnConnectFailure()
{
    LiveKitMediaRoomFactory factory;
    auto first = factory.createRoom(RoomOptions{}, nullptr);
    auto second = factory.createRoom(RoomOptions{}, nullptr);
    QVERIFY(first && second);
    std::optional<MediaOutcome> firstOutcome;
    std::optional<MediaOutcome> secondOutcome;
    int calls = 0;
    QObject context;
    // Nothing listens on either port: both fail, each with its own answer.
    first->connect(QStringLiteral("ws://127.0.0.1:1"), QStringLiteral("a.b.c"), &context,
                   [&](const MediaOutcome &o) {
                       firstOutcome = o;
                       ++calls;
                   });
    second->connect(QStringLiteral("ws://127.0.0.1:2"), QStringLiteral("a.b.c"), &context,
                    [&](const MediaOutcome &o) {
                        secondOutcome = o;
                        ++calls;
                    });
    QCOMPARE(calls, 0); // never answered inside the call
    QTRY_VERIFY_WITH_TIMEOUT(firstOutcome && secondOutcome, 30000);
    QVERIFY(!firstOutcome->ok);
    QVERIFY(!secondOutcome->ok);
    QVERIFY2(!firstOutcome->message.isEmpty(), "the SDK's reason reaches the caller");
    QVERIFY(first->localParticipant() == nullptr);
    // A third answer would be queued behind the two.
    QVERIFY(zarimok::test::waitForQueuedWork());
    QCOMPARE(calls, 2);
}

void LiveKitClientTest::completionForDestroyedContextNeverRuns()
{
    LiveKitMediaRoomFactory factory;
    auto room = factory.createRoom(RoomOptions{}, nullptr);
    QVERIFY(room);
    bool connectAnswered = false;
    auto asker = std::make_unique<QObject>();
    room->connect(QStringLiteral("ws://127.0.0.1:1"), QStringLiteral("a.b.c"), asker.get(),
                  [&](const MediaOutcome &) { connectAnswered = true; });
    asker.reset();
    // Leaving fails the pending connect before it answers the leave itself.
    QObject context;
    bool left = false;
    room->disconnect(&context, [&](const MediaOutcome &) { left = true; });
    QTRY_VERIFY(left);
    QVERIFY(!connectAnswered);
}

QTEST_GUILESS_MAIN(LiveKitClientTest)
#include "tst_livekitclient.moc"
