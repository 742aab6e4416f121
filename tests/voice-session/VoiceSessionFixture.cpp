/*
 * Sets up what a voice session test stands on: a real local server holding one user, one channel
 * and two rooms, and a VoiceSession that talks to that server while its media, display capture and
 * timers are fakes. VoiceService::start has to succeed before a SessionUnderTest is built from it,
 * because the constructor reads the server's origin and the account's token. Joins then run
 * through the event loop until the session answers, and describeTiles turns the resulting tiles
 * into text that a test can compare.
 */
#include "VoiceSessionFixture.h"

#include "prefs/VoicePrefs.h"

#include <QJsonObject>
#include <QSettings>
#include <QTest>

namespace zarimok::test {

namespace {

// An answer with no JSON object or no string id gives an empty string, which start takes as the
// sign of failure.
QString createdId(const RestResult &result)
{
    return result.json.toObject().value(QLatin1StringView("id")).toString();
}

} // namespace

bool VoiceService::start(QString *error)
{
    if (!server.start()) {
        *error = server.errorString();
        return false;
    }
    account = registerUser(server.origin(), QStringLiteral("Deniz"));
    const QString channelId =
        createdId(callRest(server.origin(), "POST", QStringLiteral("/channels"), account.token,
                           QJsonObject{{QStringLiteral("name"), QStringLiteral("Kulüp")}}));
    const auto createRoom = [&](const QString &name, const QString &kind) {
        return createdId(
            callRest(server.origin(), "POST",
                     QStringLiteral("/channels/%1/sub-channels").arg(channelId), account.token,
                     QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("kind"), kind}}));
    };
    voiceRoomId = createRoom(QStringLiteral("Sohbet"), QStringLiteral("VOICE"));
    textRoomId = createRoom(QStringLiteral("genel"), QStringLiteral("TEXT"));
    // The steps above run without checks of their own, so this one test covers the account and
    // both room ids.
    if (!account.isValid() || voiceRoomId.isEmpty() || textRoomId.isEmpty()) {
        *error = QStringLiteral("the server refused to set up the community");
        return false;
    }
    return true;
}

void clearStoredPrefs()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zarimok"),
                    QStringLiteral("Zarimok"));
    store.remove(kVoicePrefsKey.toString());
}

namespace {

// The raw pointers are taken before ownership passes on. Moving a unique_ptr leaves its object in
// place, so they stay valid for as long as the session keeps the timers.
VoiceTimers fakeTimers(FakeRetryTimer **rejoin, FakeRetryTimer **giveUp,
                       FakeRetryTimer **connectLimit)
{
    VoiceTimers timers{std::make_unique<FakeRetryTimer>(), std::make_unique<FakeRetryTimer>(),
                       std::make_unique<FakeRetryTimer>()};
    *rejoin = static_cast<FakeRetryTimer *>(timers.rejoin.get());
    *giveUp = static_cast<FakeRetryTimer *>(timers.giveUp.get());
    *connectLimit = static_cast<FakeRetryTimer *>(timers.connectLimit.get());
    return timers;
}

} // namespace

// The member order matters: rooms, displays and the timer pointers are declared before session,
// whose initializer reads the first two and fills the third. Being last, session is also destroyed
// first, while api still exists.
SessionUnderTest::SessionUnderTest(const VoiceService &service)
    : service(service)
    , api(service.server.origin())
    , session(std::make_unique<VoiceSession>(
          &api, service.account.token, rooms, displays, VoiceCues{}, nullptr,
          fakeTimers(&rejoinTimer, &giveUpTimer, &connectLimitTimer)))
{
}

VoiceSession::JoinResult SessionUnderTest::join(const QString &roomId)
{
    std::optional<VoiceSession::JoinResult> answer;
    session->join(VoiceSessionInfo{roomId, QStringLiteral("Sohbet"), QStringLiteral("Kulüp")},
                  [&](const VoiceSession::JoinResult &result) { answer = result; });
    // Waiting this way keeps the event loop turning, which the fakes need to deliver their
    // callbacks. After 10 seconds without an answer the join counts as failed.
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 10000))
        return {QStringLiteral("no answer"), false};
    return *answer;
}

FakeRoom *SessionUnderTest::joinVoiceRoom()
{
    const VoiceSession::JoinResult result = join(service.voiceRoomId);
    return result.error ? nullptr : rooms->last();
}

// A local tile with id "me", name "Ben" and an open microphone reads me/Ben[local mic]; without
// flags it would be me/Ben[]. Flags follow the table's order, and an empty list gives an empty
// string.
QString describeTiles(const QList<ParticipantTile> &tiles)
{
    QStringList parts;
    for (const ParticipantTile &tile : tiles) {
        QStringList flags;
        const std::pair<bool, const char *> named[] = {{tile.local, "local"},
                                                       {tile.micOn, "mic"},
                                                       {tile.deafened, "deaf"},
                                                       {bool(tile.videoTrack), "video"},
                                                       {bool(tile.screenTrack), "screen"},
                                                       {tile.hasScreenAudio, "screenAudio"}};
        for (const auto &[set, name] : named) {
            if (set)
                flags.append(QLatin1StringView(name));
        }
        parts.append(tile.id + QLatin1Char('/') + tile.name + QLatin1Char('[') +
                     flags.join(QLatin1Char(' ')) + QLatin1Char(']'));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace zarimok::test
