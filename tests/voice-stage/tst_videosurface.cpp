/*
 * Checks where a video picture lands on its surface and when the surface holds on to its track.
 * The QML tests load VideoSurface.qml through showSurface with a fake track, change the root item
 * or push a frame, then read the item's contentRect or the track's attachedCount and
 * streamEnabled. The last test leaves QML out and drives two VideoFeed objects on one track. Each
 * test declares its track before the view or feeds that use it, so the track is destroyed after
 * them.
 */
#include "StageScene.h"
#include "stage/VideoFeed.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QVideoSink>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::Literals::StringLiterals;

// A video track drawn by the stage's surface: fitted as asked, received only while shown.
class TestVideoSurface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitRules_data();
    void fitRules();
    void attachedOnlyWhileShown();
    void anotherTrackDetachesTheFirst();
    void trackSeenTwiceIsDeliveredOnce();

private:
    std::unique_ptr<QQuickView> showSurface(FakeVideoSource *track, const QString &fit);
};

// Passes the track as a plain QObject pointer, so it stays the caller's and has to outlive the
// returned view.
std::unique_ptr<QQuickView> TestVideoSurface::showSurface(FakeVideoSource *track,
                                                          const QString &fit)
{
    return showStageView(
        u"VideoSurface.qml"_s,
        {{u"track"_s, QVariant::fromValue(static_cast<QObject *>(track))}, {u"fit"_s, fit}},
        QSize(400, 400));
}

void TestVideoSurface::fitRules_data()
{
    QTest::addColumn<QString>("fit");
    QTest::addColumn<QRectF>("picture");

    // A 16:9 picture on a square surface of 400 x 400.
    QTest::newRow("contain shows all of it") << u"contain"_s << QRectF(0, 87.5, 400, 225);
    // Cover scales by the larger ratio, 400/1080: the width becomes 1920 * 400/1080 = 711.11, and
    // half the excess of 311.11 lies left of the surface, hence x = -155.56.
    QTest::newRow("cover fills and crops") << u"cover"_s << QRectF(-155.5555, 0, 711.1111, 400);
}

void TestVideoSurface::fitRules()
{
    QFETCH(QString, fit);
    QFETCH(QRectF, picture);
    FakeVideoSource track;
    auto view = showSurface(&track, fit);
    QVERIFY(view);

    track.push(testPatternFrame(QSize(1920, 1080)));

    // Reads the property anew on each call, so the polling below sees later layouts.
    const auto contentRect = [&] { return view->rootObject()->property("contentRect").toRectF(); };
    const auto near = [](QRectF a, QRectF b) {
        return qAbs(a.x() - b.x()) < 0.5 && qAbs(a.y() - b.y()) < 0.5 &&
               qAbs(a.width() - b.width()) < 0.5 && qAbs(a.height() - b.height()) < 0.5;
    };
    QTRY_VERIFY2(near(contentRect(), picture), qPrintable(u"%1,%2 %3 x %4"_s.arg(contentRect().x())
                                                              .arg(contentRect().y())
                                                              .arg(contentRect().width())
                                                              .arg(contentRect().height())));
}

void TestVideoSurface::attachedOnlyWhileShown()
{
    FakeVideoSource track;
    auto view = showSurface(&track, u"cover"_s);
    QVERIFY(view);
    QCOMPARE(track.attachedCount(), 1);
    QVERIFY(track.streamEnabled());

    view->rootObject()->setVisible(false);
    QCOMPARE(track.attachedCount(), 0);
    QVERIFY(!track.streamEnabled());

    view->rootObject()->setVisible(true);
    QCOMPARE(track.attachedCount(), 1);

    // The track outlives the view here, so its count can show that destroying the view detaches
    // it.
    view.reset();
    QCOMPARE(track.attachedCount(), 0);
    QVERIFY(!track.streamEnabled());
}

void TestVideoSurface::anotherTrackDetachesTheFirst()
{
    FakeVideoSource first;
    FakeVideoSource second;
    auto view = showSurface(&first, u"contain"_s);
    QVERIFY(view);

    view->rootObject()->setProperty("track", QVariant::fromValue(static_cast<QObject *>(&second)));

    // No waiting: the old track must be released by the time setProperty returns.
    QCOMPARE(first.attachedCount(), 0);
    QVERIFY(!first.streamEnabled());
    QCOMPARE(second.attachedCount(), 1);
}

// The tile and the viewer show the same share: one stream, one frame for both.
void TestVideoSurface::trackSeenTwiceIsDeliveredOnce()
{
    FakeVideoSource track;
    QVideoSink tileSink;
    QVideoSink viewerSink;
    VideoFeed tile;
    VideoFeed viewer;
    for (auto [feed, sink] : {std::pair{&tile, &tileSink}, std::pair{&viewer, &viewerSink}}) {
        feed->setSource(&track);
        feed->setVideoSink(sink);
        feed->setActive(true);
    }
    QCOMPARE(track.attachedCount(), 2);

    const QVideoFrame frame = testPatternFrame(QSize(64, 36));
    track.push(frame);

    // QVideoFrame equality means the same underlying frame, not merely equal pixels.
    QCOMPARE(tileSink.videoFrame(), frame);
    QCOMPARE(viewerSink.videoFrame(), frame);
    // One receiver leaving must not stop the stream for the other.
    viewer.setActive(false);
    QCOMPARE(track.attachedCount(), 1);
    QVERIFY(track.streamEnabled());
}

QTEST_MAIN(TestVideoSurface)
#include "tst_videosurface.moc"
