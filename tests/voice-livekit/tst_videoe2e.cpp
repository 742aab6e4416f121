// A screen shared by a real SDK client through the test media server and zarimok-server,
// received by our voice session: its picture arrives at its size and colours, is received
// only while a view is attached, and goes away cleanly while frames are still arriving.
#include "MediaTestRoom.h"
#include "QueuedWork.h"
#include "TestMainWithoutTeardown.h"
#include "livekit/LiveKitRemoteVideo.h"
#include "rest/ApiClient.h"
#include "session/VoiceSession.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <memory>

using namespace zarimok;
using namespace zarimok::test;

namespace {

// The publisher process gets this size as arguments and received frames are compared with it, so
// both ends change together.
constexpr QSize kShareSize(640, 360);

// One view of a video track: counts the frames it is given and keeps the last.
struct FrameProbe
{
    QVideoSink sink;
    int frames = 0;
    QVideoFrame last;

    FrameProbe()
    {
        // No receiver object is given, so the lambda runs directly in whichever thread emits. It
        // holds `this`; the connection ends with the sink, which is a member, so it cannot outlive
        // the probe.
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, [this](const QVideoFrame &frame) {
            ++frames;
            last = frame;
        });
    }
};

// Empty when the four quadrants have their colours within what VP8 and 4:2:0 leave of them.
QString quadrantMismatch(QVideoFrame frame)
{
    const QImage image = frame.toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return QStringLiteral("the frame gives no picture");
    const int w = image.width();
    const int h = image.height();
    const struct
    {
        QPoint at;
        QColor colour;
    } quadrants[] = {{{w / 4, h / 4}, Qt::red},
                     {{3 * w / 4, h / 4}, Qt::green},
                     {{3 * w / 4, 3 * h / 4}, Qt::blue},
                     {{w / 4, 3 * h / 4}, Qt::white}};
    QString mismatch;
    for (const auto &q : quadrants) {
        const QColor seen = image.pixelColor(q.at);
        if (std::abs(seen.red() - q.colour.red()) > 48 ||
            std::abs(seen.green() - q.colour.green()) > 48 ||
            std::abs(seen.blue() - q.colour.blue()) > 48)
            mismatch += QStringLiteral("%1 at (%2,%3) is %4; ")
                            .arg(q.colour.name())
                            .arg(q.at.x())
                            .arg(q.at.y())
                            .arg(seen.name());
    }
    return mismatch;
}

} // namespace

class VideoEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void shareArrivesAtItsSizeAndColours();
    void trackSeenTwiceIsDecodedOnceAndStopsWithTheLastView();
    void lateViewShowsThePicture();
    void sharerLeavingWhileFramesArriveRemovesTheTrack();
    void leavingWhileFramesArriveTearsDown();

private:
    void startSharer();
    void stopSharer();
    VideoFrameSource *share() const;
    static bool streaming(VideoFrameSource *source);

    QUrl m_origin;
    QString m_roomId;
    TestAccount m_sharer;
    TestAccount m_viewer;
    std::unique_ptr<QProcess> m_sharerProcess;
    // Declared before m_session, which is built with a raw pointer to it, so default destruction
    // also ends the session first.
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<VoiceSession> m_session;
};

void VideoEndToEnd::initTestCase()
{
    if (const QString reason = mediaSkipReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    QStandardPaths::setTestModeEnabled(true);
    m_origin = QUrl(qEnvironmentVariable("ZARIMOK_SERVER_ORIGIN"));

    m_sharer = registerUser(m_origin, QStringLiteral("yayinci"));
    m_viewer = registerUser(m_origin, QStringLiteral("izleyici"));
    QVERIFY(m_sharer.isValid() && m_viewer.isValid());
    const MediaTestRoom room =
        createMediaTestRoom(m_origin, m_sharer, QStringLiteral("Yayın"), QStringLiteral("Sahne"));
    QVERIFY(room.isValid());
    room.admit(m_origin, m_viewer);
    m_roomId = room.roomId;
}

// Gives each test a fresh publisher process and a fresh viewer session. It returns normally only
// once share() is non-null, which is why the tests use that pointer without checking it.
void VideoEndToEnd::init()
{
    startSharer();
    // A failed QVERIFY returns only from the function it stands in, so a failure inside
    // startSharer() has to be looked for here.
    if (QTest::currentTestFailed())
        return;
    m_api = std::make_unique<ApiClient>(m_origin);
    m_session = std::make_unique<VoiceSession>(m_api.get(), m_viewer.token);
    std::optional<VoiceSession::JoinResult> result;
    m_session->join(VoiceSessionInfo{m_roomId, QStringLiteral("Sahne"), QStringLiteral("Yayın")},
                    [&](const VoiceSession::JoinResult &r) { result = r; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
    QVERIFY2(!result->error, qPrintable(result->error.value_or(QString())));
    // The answer to join() does not by itself mean that the sharer's track has reached the tiles,
    // so that is waited for separately.
    QTRY_VERIFY_WITH_TIMEOUT(share() != nullptr, 15000);
}

// Copes with members that are still null, as when init() stopped early, and with a test that has
// already left the room or stopped the sharer.
void VideoEndToEnd::cleanup()
{
    if (m_session && m_session->state() != VoiceSession::State::Idle) {
        m_session->leave();
        QTRY_COMPARE(m_session->state(), VoiceSession::State::Idle);
    }
    // The session goes before the ApiClient because it was given a raw pointer to it.
    m_session.reset();
    m_api.reset();
    stopSharer();
}

void VideoEndToEnd::startSharer()
{
    const auto grant = callRest(m_origin, "POST", QStringLiteral("/livekit/token"), m_sharer.token,
                                QJsonObject{{QStringLiteral("channelId"), m_roomId}});
    QVERIFY2(grant.status == 200, grant.body.constData());
    m_sharerProcess = std::make_unique<QProcess>();
    m_sharerProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_sharerProcess->start(
        QStringLiteral("node"),
        {QStringLiteral(ZARIMOK_PUBLISH_SHARE), grant.json[QLatin1String("url")].toString(),
         grant.json[QLatin1String("token")].toString(), QString::number(kShareSize.width()),
         QString::number(kShareSize.height()), QStringLiteral("15")});
    QVERIFY(m_sharerProcess->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(
        m_sharerProcess->canReadLine() || m_sharerProcess->state() == QProcess::NotRunning, 30000);
    const QByteArray line = m_sharerProcess->readLine();
    QVERIFY2(line.startsWith("sharing TR_"), line.constData());
}

// Called both by a test and by cleanup(); the reset at the end makes the second call return at
// once.
void VideoEndToEnd::stopSharer()
{
    if (!m_sharerProcess)
        return;
    // The end of its input is the only signal the process gets to finish by itself. After 10
    // seconds it is killed, and the second wait collects the killed process.
    m_sharerProcess->closeWriteChannel();
    if (!m_sharerProcess->waitForFinished(10000))
        m_sharerProcess->kill();
    m_sharerProcess->waitForFinished();
    m_sharerProcess.reset();
}

// Null both when the sharer has no tile and when the tile has no screen track. The pointer is not
// owned: tests that expect the track to go away keep it in a QPointer.
VideoFrameSource *VideoEndToEnd::share() const
{
    for (const ParticipantTile &tile : m_session->tiles()) {
        if (tile.id == m_sharer.userId)
            return tile.screenTrack.data();
    }
    return nullptr;
}

bool VideoEndToEnd::streaming(VideoFrameSource *source)
{
    // qobject_cast gives null for a null source or another type, so both count as not streaming.
    auto *track = qobject_cast<livekit::LiveKitRemoteVideoTrack *>(source);
    return track && track->isStreaming();
}

void VideoEndToEnd::shareArrivesAtItsSizeAndColours()
{
    VideoFrameSource *source = share();
    QVERIFY(!streaming(source)); // nobody looks yet
    FrameProbe view;
    source->attach(&view.sink);
    QVERIFY(streaming(source));
    QTRY_VERIFY_WITH_TIMEOUT(view.frames >= 5, 15000);
    QCOMPARE(view.last.size(), kShareSize);
    const QString mismatch = quadrantMismatch(view.last);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    source->detach(&view.sink);
}

void VideoEndToEnd::trackSeenTwiceIsDecodedOnceAndStopsWithTheLastView()
{
    QPointer<VideoFrameSource> source = share();
    FrameProbe tile;
    FrameProbe viewer;
    source->attach(&tile.sink);
    source->attach(&viewer.sink);
    QTRY_VERIFY_WITH_TIMEOUT(tile.frames >= 3 && viewer.frames >= 3, 15000);
    // Both views hold the very same decoded frame, not a copy each.
    QTRY_VERIFY(tile.last == viewer.last);

    source->detach(&viewer.sink);
    QVERIFY(streaming(source));
    const int before = tile.frames;
    QTRY_VERIFY_WITH_TIMEOUT(tile.frames > before + 3, 5000);

    source->detach(&tile.sink);
    QVERIFY(!streaming(source));
    const int afterDetach = tile.frames;
    // A view that comes later starts the stream again: its frames come after any that a
    // stream left running would have sent the detached view.
    FrameProbe later;
    source->attach(&later.sink);
    QTRY_VERIFY_WITH_TIMEOUT(later.frames >= 3, 15000);
    source->detach(&later.sink);
    QCOMPARE(tile.frames, afterDetach);
    QVERIFY(source); // the track stays while it is subscribed
}

void VideoEndToEnd::lateViewShowsThePicture()
{
    QPointer<VideoFrameSource> source = share();
    // The share has been running unseen for a while when the first view comes.
    QTest::qWait(2000);
    FrameProbe view;
    source->attach(&view.sink);
    QTRY_VERIFY_WITH_TIMEOUT(view.frames >= 1, 5000);
    const QString mismatch = quadrantMismatch(view.last);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    // A view that comes while the stream runs shows the newest picture at once.
    FrameProbe second;
    source->attach(&second.sink);
    // No event loop is run between attach() and this check, so the picture must be handed over
    // inside attach() itself, exactly once.
    QCOMPARE(second.frames, 1);
    QCOMPARE(second.last.size(), kShareSize);
    source->detach(&second.sink);
    source->detach(&view.sink);
}

void VideoEndToEnd::sharerLeavingWhileFramesArriveRemovesTheTrack()
{
    QPointer<VideoFrameSource> source = share();
    FrameProbe view;
    source->attach(&view.sink);
    QTRY_VERIFY_WITH_TIMEOUT(view.frames >= 3, 15000);

    stopSharer();

    QTRY_VERIFY_WITH_TIMEOUT(source.isNull(), 15000);
    QCOMPARE(share(), nullptr);
    const int afterGone = view.frames;
    // The track is gone: a frame it had decoded would be queued for the view by now.
    QVERIFY(waitForQueuedWork());
    QCOMPARE(view.frames, afterGone);
    QCOMPARE(m_session->state(), VoiceSession::State::Connected);
}

void VideoEndToEnd::leavingWhileFramesArriveTearsDown()
{
    QPointer<VideoFrameSource> source = share();
    FrameProbe view;
    source->attach(&view.sink);
    QTRY_VERIFY_WITH_TIMEOUT(view.frames >= 3, 15000);

    m_session->leave();

    QTRY_VERIFY_WITH_TIMEOUT(source.isNull(), 15000);
    const int afterLeave = view.frames;
    // The track is gone: a frame it had decoded would be queued for the view by now.
    QVERIFY(waitForQueuedWork());
    QCOMPARE(view.frames, afterLeave);
}

ZARIMOK_TEST_MAIN_WITHOUT_TEARDOWN(VideoEndToEnd)
#include "tst_videoe2e.moc"
