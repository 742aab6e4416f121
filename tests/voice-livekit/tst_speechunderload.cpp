// Speech through the test media server with real sound devices and the audio processing
// on: our user's speech must reach the others as loud while four others talk at once as
// it does alone. Nothing of what this client plays reaches its microphone, so the echo
// canceller has nothing to take away.
#include "../voice/MonitorRecorder.h"
#include "MediaTestRoom.h"
#include "PulseDevices.h"
#include "SpeechTalker.h"
#include "SpokenSpeech.h"
#include "TestMainWithoutTeardown.h"
#include "prefs/VoicePrefs.h"
#include "rest/ApiClient.h"
#include "session/VoiceSession.h"

#include <QStandardPaths>
#include <QTest>
#include <cmath>
#include <memory>

using namespace zarimok;
using namespace zarimok::test;

namespace {

double dbfs(double rms)
{
    return 20 * std::log10(std::max(rms, 1e-9) * std::sqrt(2.0));
}

double rms(const std::vector<float> &samples)
{
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

QByteArray repeated(const QByteArray &samples, int times)
{
    QByteArray out;
    out.reserve(samples.size() * times);
    for (int i = 0; i < times; ++i)
        out += samples;
    return out;
}

struct Talk
{
    const char *text;
    int pitch;
    int wordsPerMinute;
};

// Four other talkers, each with a voice of its own.
constexpr Talk kOthers[] = {
    {"Bir, iki, üç. Beni duyabiliyor musunuz? Ses biraz kesik geliyor.", 30, 160},
    {"Akşam yemeğinden sonra oyuna devam edelim mi, yoksa yarına mı bırakalım?", 70, 175},
    {"Haritanın kuzeyinde iki kişi var, dikkatli olun, ben arkadan geliyorum.", 50, 140},
    {"Toplantı saat üçte başlıyor; sunumu herkes önceden okumuş olsun lütfen.", 85, 190},
};

} // namespace

class SpeechUnderLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void speechKeepsItsLevelWhileFourOthersTalk();
    void othersAreNotSentBackWhenTheMicrophoneHearsTheSpeaker();

private:
    int m_talkersMade = 0;
    // Joins the test's room with these devices, echo cancelling and noise suppression on.
    void join(VoiceSession &session, const QString &microphone, const QString &speaker);
    // Others in the room, each with speech of its own; the first also listens to the user,
    // `listenMs` at a time.
    void addTalkers(std::vector<std::unique_ptr<SpeechTalker>> &talkers, qsizetype count,
                    int listenMs);
    // The next measurement of the user's voice at `listener`.
    static void measureInto(SpeechTalker &listener, double &level);

    QUrl m_origin;
    MediaTestRoom m_room;
    TestAccount m_user;
};

void SpeechUnderLoad::initTestCase()
{
    if (const QString reason = mediaSkipReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    if (spokenSpeech(QStringLiteral("deneme"), 50, 160).isEmpty())
        QSKIP("espeak-ng cannot make speech here");
    QStandardPaths::setTestModeEnabled(true);
    m_origin = QUrl(qEnvironmentVariable("ZARIMOK_SERVER_ORIGIN"));
    m_user = registerUser(m_origin, QStringLiteral("konusan"));
    QVERIFY(m_user.isValid());
    m_room = createMediaTestRoom(m_origin, m_user, QStringLiteral("Ses"), QStringLiteral("Sohbet"));
    QVERIFY(m_room.isValid());
}

void SpeechUnderLoad::join(VoiceSession &session, const QString &microphone, const QString &speaker)
{
    VoicePrefsPatch prefs;
    prefs.micId = microphone;
    prefs.speakerId = speaker;
    prefs.noiseSuppression = true;
    prefs.volumes = QJsonObject{};
    saveVoicePrefs(prefs);
    std::optional<VoiceSession::JoinResult> joined;
    session.join(VoiceSessionInfo{m_room.roomId, QStringLiteral("Sohbet"), QStringLiteral("Ses")},
                 [&](const VoiceSession::JoinResult &result) { joined = result; });
    QTRY_VERIFY_WITH_TIMEOUT(joined.has_value(), 20000);
    QVERIFY2(!joined->error, qPrintable(joined->error.value_or(QString())));
}

void SpeechUnderLoad::addTalkers(std::vector<std::unique_ptr<SpeechTalker>> &talkers,
                                 qsizetype count, int listenMs)
{
    for (qsizetype i = 0; i < count; ++i) {
        const Talk &talk = kOthers[i];
        // User names are unique: each talker of each case is a person of its own.
        const TestAccount account =
            registerUser(m_origin, QStringLiteral("diger%1").arg(++m_talkersMade));
        QVERIFY(account.isValid());
        m_room.admit(m_origin, account);
        const QByteArray voice =
            spokenSpeech(QString::fromUtf8(talk.text), talk.pitch, talk.wordsPerMinute);
        QVERIFY(!voice.isEmpty());
        auto talker = std::make_unique<SpeechTalker>();
        QVERIFY(talker->start(m_origin, account, m_room.roomId, voice,
                              talkers.empty() ? m_user.userId : QString(), listenMs));
        talkers.push_back(std::move(talker));
    }
    for (const auto &talker : talkers)
        QTRY_VERIFY2_WITH_TIMEOUT(talker->joined(), talker->describe().constData(), 30000);
    QTRY_VERIFY2_WITH_TIMEOUT(talkers.front()->listening(), talkers.front()->describe().constData(),
                              20000);
}

void SpeechUnderLoad::measureInto(SpeechTalker &listener, double &level)
{
    const qsizetype before = listener.measured().size();
    listener.measure();
    QTRY_VERIFY2_WITH_TIMEOUT(listener.measured().size() > before, listener.describe().constData(),
                              20000);
    level = listener.measured().last();
}

void SpeechUnderLoad::speechKeepsItsLevelWhileFourOthersTalk()
{
    // The user speaks into a microphone of its own; the others play on a speaker of its own.
    const QString mouth = QStringLiteral("user_mouth");
    const QString microphone = QStringLiteral("user_microphone");
    const QString speaker = QStringLiteral("user_speaker");
    QVERIFY(addSink(mouth) >= 0);
    QVERIFY(addMicrophone(microphone, mouth) >= 0);
    QVERIFY(addSink(speaker) >= 0);
    const QByteArray speech = spokenSpeech(
        QStringLiteral(
            "Merhaba arkadaşlar, bugün ekranımı paylaşıyorum ve hepinizi çok iyi duyuyorum."),
        50, 150);
    QVERIFY(!speech.isEmpty());
    // One measurement spans the whole sentence, so its level does not depend on where in
    // the sentence it starts.
    const int sentenceMs = int(speech.size() / 2 * 1000 / MonitorRecorder::kRate);
    QVERIFY2(sentenceMs <= 9000, "the listener holds 10 s of sound");

    ApiClient api(m_origin);
    VoiceSession session(&api, m_user.token);
    join(session, microphone, speaker);
    if (QTest::currentTestFailed())
        return;
    std::vector<std::unique_ptr<SpeechTalker>> others;
    addTalkers(others, 4, sentenceMs);
    if (QTest::currentTestFailed())
        return;
    SpeechTalker &listener = *others.front();
    QTRY_COMPARE_WITH_TIMEOUT(session.tiles().size(), qsizetype(5), 15000);

    // The user speaks, sentence after sentence.
    SinkPlayer mouthPlayer(mouth, repeated(speech, 20));
    // The first sentence lets the gain control settle.
    double alone = 0;
    for (int sentence = 0; sentence < 2 && !QTest::currentTestFailed(); ++sentence)
        measureInto(listener, alone);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(dbfs(alone) > -40,
             qPrintable(QStringLiteral("the user arrives at %1 dBFS").arg(dbfs(alone))));

    // The four others talk too; this client plays them all.
    MonitorRecorder heard(speaker);
    QVERIFY(heard.started());
    for (const auto &talker : others)
        talker->talk(true);
    QTRY_VERIFY_WITH_TIMEOUT(
        rms(heard.samples(std::max<qsizetype>(0, heard.frames() - MonitorRecorder::kRate))) > 0.02,
        15000);
    // The first sentence with the others shows how the processing reacts to them coming in,
    // the second how it settles.
    double reacting = 0;
    measureInto(listener, reacting);
    double settled = 0;
    if (!QTest::currentTestFailed())
        measureInto(listener, settled);
    if (QTest::currentTestFailed())
        return;
    const QByteArray figures =
        QStringLiteral("alone %1 dBFS; with four others %2 dBFS, then %3 dBFS; "
                       "the others played at %4 dBFS")
            .arg(dbfs(alone), 0, 'f', 1)
            .arg(dbfs(reacting), 0, 'f', 1)
            .arg(dbfs(settled), 0, 'f', 1)
            .arg(dbfs(rms(heard.samples())), 0, 'f', 1)
            .toUtf8();
    qInfo("%s", figures.constData());
    QVERIFY2(std::abs(dbfs(reacting) - dbfs(alone)) <= 6, figures.constData());
    QVERIFY2(std::abs(dbfs(settled) - dbfs(alone)) <= 6, figures.constData());

    session.leave();
    QTRY_COMPARE(session.state(), VoiceSession::State::Idle);
}

// Loudspeakers: the microphone hears everything this client plays. What the other says
// must not go back to the room.
void SpeechUnderLoad::othersAreNotSentBackWhenTheMicrophoneHearsTheSpeaker()
{
    const QString speaker = QStringLiteral("loud_speaker");
    const QString microphone = QStringLiteral("loud_microphone");
    QVERIFY(addSink(speaker) >= 0);
    QVERIFY(addMicrophone(microphone, speaker) >= 0);
    constexpr int kWindowMs = 3000;

    ApiClient api(m_origin);
    VoiceSession session(&api, m_user.token);
    join(session, microphone, speaker);
    if (QTest::currentTestFailed())
        return;
    std::vector<std::unique_ptr<SpeechTalker>> others;
    addTalkers(others, 1, kWindowMs);
    if (QTest::currentTestFailed())
        return;
    SpeechTalker &other = *others.front();
    MonitorRecorder heard(speaker);
    QVERIFY(heard.started());
    other.talk(true);
    QTRY_VERIFY_WITH_TIMEOUT(
        rms(heard.samples(std::max<qsizetype>(0, heard.frames() - MonitorRecorder::kRate))) > 0.02,
        15000);
    // The first window lets the canceller find the echo.
    double sentBack = 0;
    for (int window = 0; window < 2 && !QTest::currentTestFailed(); ++window)
        measureInto(other, sentBack);
    if (QTest::currentTestFailed())
        return;
    const double played = rms(heard.samples(
        std::max<qsizetype>(0, heard.frames() - MonitorRecorder::kRate * kWindowMs / 1000)));
    const QByteArray figures = QStringLiteral("played at %1 dBFS, sent back at %2 dBFS")
                                   .arg(dbfs(played), 0, 'f', 1)
                                   .arg(dbfs(sentBack), 0, 'f', 1)
                                   .toUtf8();
    qInfo("%s", figures.constData());
    QVERIFY2(dbfs(sentBack) <= dbfs(played) - 25, figures.constData());

    session.leave();
    QTRY_COMPARE(session.state(), VoiceSession::State::Idle);
}

ZARIMOK_TEST_MAIN_WITHOUT_TEARDOWN(SpeechUnderLoad)
#include "tst_speechunderload.moc"
