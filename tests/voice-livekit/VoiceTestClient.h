#pragma once

// One user of the voice tests through the media server: a session, a microphone fed from
// `<name>_talk` and a speaker `<name>_ear` whose sound the test records.
#include "../voice/MonitorRecorder.h"
#include "../voice/SoundAnalysis.h"
#include "MediaTestRoom.h"
#include "PulseDevices.h"
#include "RestCall.h"
#include "media/DefaultMediaRoomFactory.h"
#include "prefs/VoicePrefs.h"
#include "rest/ApiClient.h"
#include "session/VoiceSession.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

namespace zarimok::test {

constexpr double kTone = 440.0;
constexpr double kSecondTone = 660.0;
// A tone this loud in what a client plays is heard; one below kGone is not there.
constexpr double kAudible = 0.02;
constexpr double kGone = 0.005;

inline QByteArray sine(double frequency, double seconds)
{
    const int n = int(seconds * 48000);
    QByteArray bytes(n * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<int16_t *>(bytes.data());
    for (int i = 0; i < n; ++i)
        out[i] = int16_t(12000 * std::sin(2 * M_PI * frequency * i / 48000.0));
    return bytes;
}

inline double rms(const std::vector<float> &samples)
{
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// The real rooms, counted: a second room within one join is a fresh join.
class CountingRoomFactory : public MediaRoomFactory
{
public:
    std::shared_ptr<MediaRoom> createRoom(const RoomOptions &options, QString *error) override
    {
        ++created;
        return m_real->createRoom(options, error);
    }

    int created = 0;

private:
    std::shared_ptr<MediaRoomFactory> m_real = defaultMediaRoomFactory();
};

// One user with a session, a microphone fed from `<name>_talk` and a speaker `<name>_ear`.
struct Client
{
    QString name;
    TestAccount account;
    std::unique_ptr<ApiClient> api;
    std::shared_ptr<CountingRoomFactory> rooms = std::make_shared<CountingRoomFactory>();
    std::unique_ptr<VoiceSession> session;
    std::unique_ptr<MonitorRecorder> ear;
    int earModule = -1;

    QString talkSink() const { return name + QStringLiteral("_talk"); }
    QString mic() const { return name + QStringLiteral("_mic"); }
    QString speaker() const { return name + QStringLiteral("_ear"); }

    // The last 300 ms of what this client played.
    std::vector<float> recent() const
    {
        const qsizetype frames = ear->frames();
        return ear->samples(std::max<qsizetype>(0, frames - MonitorRecorder::kRate * 3 / 10));
    }
    bool hears(double frequency) const
    {
        const auto samples = recent();
        return rms(samples) > 0.02 &&
               std::abs(soundtest::frequency(samples, MonitorRecorder::kRate, 0, 0.3) - frequency) <
                   5;
    }
    // How loud the tone at `frequency` is in the last 300 ms of what this client played.
    double level(double frequency) const
    {
        return soundtest::toneLevel(recent(), MonitorRecorder::kRate, frequency);
    }
    // What this client plays now, for failure messages.
    QByteArray heard() const
    {
        const auto samples = recent();
        return QStringLiteral("%1 heard rms %2 at %3 Hz (440 Hz at %4, 660 Hz at %5) after %6 s")
            .arg(name)
            .arg(rms(samples))
            .arg(soundtest::frequency(samples, MonitorRecorder::kRate, 0, 0.3))
            .arg(soundtest::toneLevel(samples, MonitorRecorder::kRate, kTone))
            .arg(soundtest::toneLevel(samples, MonitorRecorder::kRate, kSecondTone))
            .arg(ear->seconds())
            .toUtf8();
    }
    bool silent() const { return ear->frames() > 0 && rms(recent()) < 0.003; }
    const ParticipantTile *tile(const QString &id) const
    {
        for (const ParticipantTile &t : session->tiles()) {
            if (t.id == id)
                return &t;
        }
        return nullptr;
    }
    // Tiles that show the room as it is, not held from before a drop.
    qsizetype liveTileCount() const
    {
        return std::count_if(session->tiles().cbegin(), session->tiles().cend(),
                             [](const ParticipantTile &t) { return !t.stale; });
    }
};

// The room every voice end-to-end case joins: an owner's community with one voice room on
// the service the test runs beside (ZARIMOK_SERVER_ORIGIN).
struct VoiceTestRoom
{
    QUrl origin;
    TestAccount owner;
    MediaTestRoom room;
};

inline void openVoiceTestRoom(VoiceTestRoom &shared)
{
    shared.origin = QUrl(qEnvironmentVariable("ZARIMOK_SERVER_ORIGIN"));
    shared.owner = registerUser(shared.origin, QStringLiteral("kurucu"));
    QVERIFY(shared.owner.isValid());
    shared.room = createMediaTestRoom(shared.origin, shared.owner, QStringLiteral("Ses"),
                                      QStringLiteral("Sohbet"));
    QVERIFY(shared.room.isValid());
}

// A registered member of `room` with devices of its own and a session.
inline std::unique_ptr<Client> makeVoiceClient(const QUrl &origin, const MediaTestRoom &room,
                                               const QString &name)
{
    static int serial = 0;
    auto client = std::make_unique<Client>();
    client->name = name + QString::number(++serial);
    client->account = registerUser(origin, client->name);
    room.admit(origin, client->account);
    addSink(client->talkSink());
    addMicrophone(client->mic(), client->talkSink());
    client->earModule = addSink(client->speaker());
    client->api = std::make_unique<ApiClient>(origin);
    client->session =
        std::make_unique<VoiceSession>(client->api.get(), client->account.token, client->rooms);
    client->ear = std::make_unique<MonitorRecorder>(client->speaker());
    return client;
}

// Joins the voice room with this client's devices and waits for the answer.
inline void joinVoiceRoom(Client &client, const MediaTestRoom &room)
{
    // Every session reads the stored devices when it joins: store this client's first.
    VoicePrefsPatch devices;
    devices.micId = client.mic();
    devices.speakerId = client.speaker();
    devices.volumes = QJsonObject{};
    // A steady test tone is exactly what noise suppression learns to remove.
    devices.noiseSuppression = false;
    saveVoicePrefs(devices);
    QTRY_VERIFY_WITH_TIMEOUT(devicesKnown(client.speaker(), client.mic()), 10000);
    std::optional<VoiceSession::JoinResult> result;
    client.session->join(
        VoiceSessionInfo{room.roomId, QStringLiteral("Sohbet"), QStringLiteral("Ses")},
        [&](const VoiceSession::JoinResult &r) { result = r; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
    QVERIFY2(!result->error, qPrintable(result->error.value_or(QString())));
    QVERIFY(client.ear->started());
}

} // namespace zarimok::test
