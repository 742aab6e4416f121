#pragma once

#include "FakeDisplayCapture.h"
#include "FakeMedia.h"
#include "FakeRetryTimer.h"
#include "RestCall.h"
#include "ServerProcess.h"
#include "rest/ApiClient.h"
#include "session/VoiceSession.h"

#include <QString>
#include <memory>
#include <optional>

namespace zarimok::test {

// The local server with one user who owns a community with a voice room and a text room.
struct VoiceService
{
    ServerProcess server;
    TestAccount account;
    QString voiceRoomId;
    QString textRoomId;

    // False with `error` set when the server could not be prepared.
    bool start(QString *error);
};

// Removes the stored voice preferences (the test-mode settings store).
void clearStoredPrefs();

// A voice session for the signed-in user, on scripted rooms.
struct SessionUnderTest
{
    explicit SessionUnderTest(const VoiceService &service);

    // Joins and waits for the answer.
    VoiceSession::JoinResult join(const QString &roomId);
    // Joins the voice room and waits until connected; null when that failed.
    FakeRoom *joinVoiceRoom();

    const VoiceService &service;
    ApiClient api;
    std::shared_ptr<FakeRoomFactory> rooms = std::make_shared<FakeRoomFactory>();
    std::shared_ptr<FakeDisplayCaptureFactory> displays =
        std::make_shared<FakeDisplayCaptureFactory>();
    // The session's timers, owned by it; they fire only when the test says so.
    FakeRetryTimer *rejoinTimer;
    FakeRetryTimer *giveUpTimer;
    FakeRetryTimer *connectLimitTimer;
    std::unique_ptr<VoiceSession> session;
};

// The tiles as one line: "id/name[flags]" per tile, flags among local, mic, deaf, video,
// screen, screenAudio.
QString describeTiles(const QList<ParticipantTile> &tiles);

} // namespace zarimok::test
