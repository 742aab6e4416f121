// A screen share through the test media server: our client shares a capture with a known
// picture and sound, and a second participant on the SDK receives both.
#include "PatternCapture.h"
#include "RestCall.h"
#include "rest/ApiClient.h"
#include "session/VoiceSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <memory>

using namespace zarimok;
using namespace zarimok::test;

namespace {

// The points the watcher reads, at the centre of each quarter of the picture.
const char *const kPoints = "0.25,0.25;0.75,0.25;0.25,0.75;0.75,0.75";

bool near(const QJsonArray &rgb, const QColor &colour)
{
    // VP8 at a modest bitrate shifts flat colours a little.
    constexpr int kTolerance = 40;
    return rgb.size() == 3 && std::abs(rgb[0].toInt() - colour.red()) <= kTolerance
           && std::abs(rgb[1].toInt() - colour.green()) <= kTolerance
           && std::abs(rgb[2].toInt() - colour.blue()) <= kTolerance;
}

// The second participant: a Node client on the SDK, reporting once a second.
class Watcher
{
public:
    bool start(const QUrl &origin, const TestAccount &account, const QString &roomId,
               const QString &sharer)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARIMOK_SERVER_ORIGIN"), origin.toString());
        env.insert(QStringLiteral("WATCH_TOKEN"), account.token);
        env.insert(QStringLiteral("WATCH_ROOM"), roomId);
        env.insert(QStringLiteral("WATCH_IDENTITY"), sharer);
        env.insert(QStringLiteral("WATCH_POINTS"), QString::fromLatin1(kPoints));
        env.insert(QStringLiteral("WATCH_TONES"), QString::number(PatternCapture::kTone));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_last = QJsonDocument::fromJson(m_process.readLine()).object();
        });
        m_process.start(qEnvironmentVariable("ZARIMOK_NODE", QStringLiteral("node")),
                        {qEnvironmentVariable("ZARIMOK_SOURCE_DIR")
                         + QStringLiteral("/tests/voice-share/share-watcher.js")});
        return m_process.waitForStarted();
    }
    ~Watcher()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }

    const QJsonObject &last() const { return m_last; }
    QByteArray describe() const { return QJsonDocument(m_last).toJson(QJsonDocument::Compact); }

private:
    QProcess m_process;
    QJsonObject m_last;
};

class FrameCounter : public QVideoSink
{
public:
    FrameCounter()
    {
        connect(this, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            if (frame.isValid())
                lastSize = frame.size();
        });
    }
    QSize lastSize;
};

} // namespace

class ShareEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void shareReachesTheOtherParticipantInItsSizeAndColours();

private:
    QUrl m_origin;
    QString m_roomId;
    TestAccount m_sharer;
    TestAccount m_watcher;
};

void ShareEndToEnd::initTestCase()
{
    if (qEnvironmentVariableIsSet("ZARIMOK_MEDIA_SKIP"))
        QSKIP(qPrintable(QStringLiteral("no media server: ") + qEnvironmentVariable("ZARIMOK_MEDIA_SKIP")));
    if (!qEnvironmentVariableIsSet("ZARIMOK_SERVER_ORIGIN"))
        QSKIP("zarimok-server was not started beside the media server");
    QStandardPaths::setTestModeEnabled(true);
    m_origin = QUrl(qEnvironmentVariable("ZARIMOK_SERVER_ORIGIN"));
    m_sharer = registerUser(m_origin, QStringLiteral("paylasan"));
    m_watcher = registerUser(m_origin, QStringLiteral("izleyen"));
    QVERIFY(m_sharer.isValid() && m_watcher.isValid());
    const auto community = callRest(m_origin, "POST", QStringLiteral("/channels"), m_sharer.token,
                                    QJsonObject{{QStringLiteral("name"), QStringLiteral("Ekran")}});
    const QString communityId = community.json[QLatin1String("id")].toString();
    const auto room = callRest(m_origin, "POST", QStringLiteral("/channels/%1/sub-channels").arg(communityId),
                               m_sharer.token,
                               QJsonObject{{QStringLiteral("name"), QStringLiteral("Sohbet")},
                                           {QStringLiteral("kind"), QStringLiteral("VOICE")}});
    m_roomId = room.json[QLatin1String("id")].toString();
    const auto invite = callRest(m_origin, "POST", QStringLiteral("/channels/%1/invites").arg(communityId),
                                 m_sharer.token, QJsonObject{});
    callRest(m_origin, "POST", QStringLiteral("/invites/%1/join").arg(invite.json[QLatin1String("code")].toString()),
             m_watcher.token, QJsonObject{});
    QVERIFY2(!m_roomId.isEmpty(), room.body.constData());
}

void ShareEndToEnd::shareReachesTheOtherParticipantInItsSizeAndColours()
{
    const QSize size(1280, 720);
    ApiClient api(m_origin);
    VoiceSession session(&api, m_sharer.token, defaultMediaRoomFactory(),
                         std::make_shared<PatternCaptureFactory>(size));
    std::optional<VoiceSession::JoinResult> joined;
    session.join(VoiceSessionInfo{m_roomId, QStringLiteral("Sohbet"), QStringLiteral("Ekran")},
                 [&](const VoiceSession::JoinResult &result) { joined = result; });
    QTRY_VERIFY_WITH_TIMEOUT(joined.has_value(), 20000);
    QVERIFY2(!joined->error, qPrintable(joined->error.value_or(QString())));
    Watcher watcher;
    QVERIFY(watcher.start(m_origin, m_watcher, m_roomId, m_sharer.userId));
    QTRY_VERIFY_WITH_TIMEOUT(watcher.last().value(QLatin1String("joined")).toBool(), 20000);

    session.toggleScreen(QStringLiteral("standard"));
    QTRY_VERIFY_WITH_TIMEOUT(session.screenOn(), 20000);

    // The other participant sees the picture in its size and colours, and hears its sound.
    const auto arrived = [&] {
        const QJsonObject &line = watcher.last();
        const QJsonArray colours = line.value(QLatin1String("colours")).toArray();
        if (line.value(QLatin1String("width")).toInt() != size.width()
            || line.value(QLatin1String("height")).toInt() != size.height() || colours.size() != 4)
            return false;
        for (int i = 0; i < 4; ++i) {
            if (!near(colours[i].toArray(), PatternCapture::kQuarters[i]))
                return false;
        }
        return std::abs(line.value(QLatin1String("soundPitch")).toDouble() - PatternCapture::kTone) < 5
               && line.value(QLatin1String("soundLevel")).toDouble() > 0.05;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(arrived(), watcher.describe().constData(), 30000);

    // One's own share shows on the stage from the local publication.
    QPointer<VideoFrameSource> ownShare;
    for (const ParticipantTile &tile : session.tiles()) {
        if (tile.local && tile.hasScreenAudio)
            ownShare = tile.screenTrack;
    }
    QVERIFY(ownShare);
    FrameCounter view;
    ownShare->attach(&view);
    QTRY_COMPARE_WITH_TIMEOUT(view.lastSize, size, 5000);
    ownShare->detach(&view);

    session.toggleScreen(QStringLiteral("high"));
    QTRY_VERIFY_WITH_TIMEOUT(!session.screenOn(), 10000);
    session.leave();
    QTRY_COMPARE(session.state(), VoiceSession::State::Idle);
}

QTEST_MAIN(ShareEndToEnd)
#include "tst_sharee2e.moc"
