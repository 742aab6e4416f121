/*
 * Checks how video becomes a picture when Qt Quick draws in software. Frames of known colour are
 * built in memory, then either handed straight to videoFrameImage() or pushed through a fake track
 * into a QML view whose window is grabbed and compared at chosen points. Three vertical bands test
 * placement as well as colour, since a point's colour tells which third of the frame landed there.
 * The software backend is chosen before the first window exists, and the window checks poll for
 * the first result, because drawing follows a push only later.
 */
#include "StageScene.h"
#include "stage/VideoFrameImage.h"

#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Yuv
{
    uchar y;
    uchar u;
    uchar v;
};

// BT.601 video-range codes of pure red, green and blue, as a WebRTC decoder gives them.
constexpr Yuv kYuvRed{81, 90, 240};
// Y is 16 + 0.587 * 219 = 145, U is 128 - 0.331 * 224 = 54 and V is 128 - 0.419 * 224 = 34.
constexpr Yuv kYuvGreen{145, 54, 34};
// Blue adds little brightness, 16 + 0.114 * 219 = 41, and takes U to the top of its range, 128 +
// 112 = 240.
constexpr Yuv kYuvBlue{41, 240, 110};

// An I420 frame marked as our remote tracks mark theirs, in three vertical bands.
QVideoFrame i420Bands(QSize size, const Yuv (&bands)[3])
{
    // The marks go on the format before the frame is made from it, since the frame takes its
    // format when constructed.
    QVideoFrameFormat format(size, QVideoFrameFormat::Format_YUV420P);
    format.setColorSpace(QVideoFrameFormat::ColorSpace_BT601);
    format.setColorRange(QVideoFrameFormat::ColorRange_Video);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int plane = 0; plane < 3; ++plane) {
        // The colour planes have half the size each way, rounded up so that an odd last row or
        // column still has a sample: 480 x 270 gives 240 x 135.
        const int rows = plane == 0 ? size.height() : (size.height() + 1) / 2;
        const int columns = plane == 0 ? size.width() : (size.width() + 1) / 2;
        for (int row = 0; row < rows; ++row) {
            uchar *line = frame.bits(plane) + row * frame.bytesPerLine(plane);
            for (int column = 0; column < columns; ++column) {
                // With 1280 columns, 0 to 426 are the first band, 427 to 853 the second and the
                // rest the third. Each plane divides by its own column count, so the bands meet at
                // nearly the same place in brightness and colour.
                const Yuv &band = bands[std::min(2, column * 3 / columns)];
                line[column] = plane == 0 ? band.y : plane == 1 ? band.u : band.v;
            }
        }
    }
    frame.unmap();
    return frame;
}

// A BGRA frame (the self-view of one's own share) in three vertical bands; the alpha byte
// is left at 0, as screen grabs leave it.
QVideoFrame bgraBands(QSize size, const QRgb (&bands)[3])
{
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int row = 0; row < size.height(); ++row) {
        uchar *line = frame.bits(0) + row * frame.bytesPerLine(0);
        for (int column = 0; column < size.width(); ++column) {
            const QRgb band = bands[std::min(2, column * 3 / size.width())];
            // BGRA8888 names the bytes in memory order, so blue comes first whatever the machine's
            // byte order.
            uchar *pixel = line + column * 4;
            pixel[0] = uchar(qBlue(band));
            pixel[1] = uchar(qGreen(band));
            pixel[2] = uchar(qRed(band));
            pixel[3] = 0;
        }
    }
    frame.unmap();
    return frame;
}

// A 16 x 16 frame whose every plane repeats `planes[i]` along each row.
QVideoFrame uniformFrame(QVideoFrameFormat::PixelFormat pixelFormat,
                         QVideoFrameFormat::ColorSpace space, QVideoFrameFormat::ColorRange range,
                         const QList<QByteArray> &planes)
{
    QVideoFrameFormat format(QSize(16, 16), pixelFormat);
    format.setColorSpace(space);
    format.setColorRange(range);
    QVideoFrame frame(format);
    // The plane count is compared only once the frame is mapped. A wrong number of patterns gives
    // an invalid frame, which the test reports before it reads any pixel.
    if (!frame.map(QVideoFrame::WriteOnly) || frame.planeCount() != planes.size())
        return {};
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        const QByteArray &pattern = planes[plane];
        // The pattern runs through the whole plane, row padding included, and does not start again
        // at each row. Patterns of 1, 2 or 4 bytes stay in step as long as the bytes per line are
        // a multiple of their length.
        for (qsizetype i = 0; i < frame.mappedBytes(plane); ++i)
            frame.bits(plane)[i] = uchar(pattern[i % pattern.size()]);
    }
    frame.unmap();
    return frame;
}

// Takes ints so that codes above 127 can be written plainly. Where char is signed, 240 is stored
// as -16, and the uchar cast in uniformFrame() brings back 240.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

// Conversion to and from YUV rounds, and scaling can round again, so each channel may be off by 6:
// for a wanted 200, 194 to 206 pass. Alpha is not compared.
bool near(QColor seen, QColor wanted)
{
    return qAbs(seen.red() - wanted.red()) <= 6 && qAbs(seen.green() - wanted.green()) <= 6 &&
           qAbs(seen.blue() - wanted.blue()) <= 6;
}

QString describe(QColor colour)
{
    return colour.name();
}

// Makes the variant hold a plain QObject pointer, whatever the class of the object passed. It does
// not take ownership.
QVariant asObject(QObject *object)
{
    return QVariant::fromValue(object);
}

} // namespace

// Video under the software scene graph, which draws nothing of VideoOutput: the surface's
// own image path must show the right colours, fitted and cropped as VideoOutput does, and
// the tile's picture must keep its rounded corners without a mask.
class TestSoftwareVideo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The graphics API has to be chosen before the first QQuickWindow is made, and initTestCase()
    // runs ahead of every test that opens one.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void frameFormatsReadAsMarked_data();
    void frameFormatsReadAsMarked();
    void surfaceShowsFrameColours_data();
    void surfaceShowsFrameColours();
    void fitPlacesBands_data();
    void fitPlacesBands();
    void hiddenSurfaceDropsPicture();
    void tileCornersShowWhatLiesBehind_data();
    void tileCornersShowWhatLiesBehind();
};

void TestSoftwareVideo::frameFormatsReadAsMarked_data()
{
    QTest::addColumn<QVideoFrame>("frame");
    QTest::addColumn<QColor>("colour");

    using F = QVideoFrameFormat;
    const QColor red(Qt::red);
    QTest::newRow("I420 unmarked is BT.601 video range")
        << uniformFrame(F::Format_YUV420P, F::ColorSpace_Undefined, F::ColorRange_Unknown,
                        {bytes({81}), bytes({90}), bytes({240})})
        << red;
    // BT.709 gives red less brightness: 16 + 0.2126 * 219 = 63, against 81 in BT.601. Read with
    // the BT.601 matrix, these codes would give a red of about 233, well outside the tolerance of
    // 6, so the row fails if the mark is ignored.
    QTest::newRow("I420 BT.709 video range")
        << uniformFrame(F::Format_YUV420P, F::ColorSpace_BT709, F::ColorRange_Video,
                        {bytes({63}), bytes({102}), bytes({240})})
        << red;
    // Full range has no offset of 16 for brightness: 0.299 * 255 = 76. V would be 255.5 and is
    // held at 255.
    QTest::newRow("I420 BT.601 full range")
        << uniformFrame(F::Format_YUV420P, F::ColorSpace_BT601, F::ColorRange_Full,
                        {bytes({76}), bytes({85}), bytes({255})})
        << red;
    // The second plane holds 240 and the third 90. Taken in I420 order they would be U 240 and V
    // 90, which is mostly blue and not red.
    QTest::newRow("YV12 has V before U")
        << uniformFrame(F::Format_YV12, F::ColorSpace_BT601, F::ColorRange_Video,
                        {bytes({81}), bytes({240}), bytes({90})})
        << red;
    // Two planes: the second alternates U and V, so the two-byte pattern puts 90 on even bytes and
    // 240 on odd ones. The NV21 row swaps them.
    QTest::newRow("NV12 interleaves U then V")
        << uniformFrame(F::Format_NV12, F::ColorSpace_BT601, F::ColorRange_Video,
                        {bytes({81}), bytes({90, 240})})
        << red;
    QTest::newRow("NV21 interleaves V then U")
        << uniformFrame(F::Format_NV21, F::ColorSpace_BT601, F::ColorRange_Video,
                        {bytes({81}), bytes({240, 90})})
        << red;
    QTest::newRow("RGBA bytes") << uniformFrame(F::Format_RGBA8888, F::ColorSpace_Undefined,
                                                F::ColorRange_Unknown, {bytes({10, 20, 30, 255})})
                                << QColor(10, 20, 30);
    QTest::newRow("ARGB bytes") << uniformFrame(F::Format_ARGB8888, F::ColorSpace_Undefined,
                                                F::ColorRange_Unknown, {bytes({255, 10, 20, 30})})
                                << QColor(10, 20, 30);
    // The unused first byte is 0 on purpose: if it were taken as alpha, the check for an opaque
    // picture would fail.
    QTest::newRow("XBGR bytes") << uniformFrame(F::Format_XBGR8888, F::ColorSpace_Undefined,
                                                F::ColorRange_Unknown, {bytes({0, 30, 20, 10})})
                                << QColor(10, 20, 30);
}

void TestSoftwareVideo::frameFormatsReadAsMarked()
{
    QFETCH(QVideoFrame, frame);
    QFETCH(QColor, colour);
    // Building the row's frame may have failed, and this reports it before the conversion is
    // blamed.
    QVERIFY(frame.isValid());

    // Both the full-size and the halved conversion.
    for (const QSize size : {QSize(16, 16), QSize(4, 4)}) {
        // The whole frame is the source both times. At 16 x 16 nothing is scaled; 4 x 4 is a
        // quarter of each side, small enough for the halved way.
        const QImage picture = videoFrameImage(frame, QRect(0, 0, 16, 16), size);
        QCOMPARE(picture.size(), size);
        const QColor seen = picture.pixelColor(size.width() / 2, size.height() / 2);
        QVERIFY2(
            near(seen, colour),
            qPrintable(
                u"%1 at %2 px: %3"_s.arg(describe(colour)).arg(size.width()).arg(describe(seen))));
        // The picture must be opaque for each format, with or without an alpha byte, or the
        // background would show through the video.
        QCOMPARE(seen.alpha(), 255);
    }
}

void TestSoftwareVideo::surfaceShowsFrameColours_data()
{
    QTest::addColumn<QVideoFrame>("frame");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("middle");
    QTest::addColumn<QColor>("right");

    // 1280 x 720 is four times the 320 x 180 surface, so halving still leaves enough pixels. The
    // next row's 480 x 270 is only one and a half times as large, and halving it would fall below
    // the surface's size.
    QTest::newRow("I420 video range read as BT.601, halved first")
        << i420Bands(QSize(1280, 720), {kYuvRed, kYuvGreen, kYuvBlue}) << QColor(Qt::red)
        << QColor(Qt::green) << QColor(Qt::blue);
    QTest::newRow("I420 smaller than twice the surface")
        << i420Bands(QSize(480, 270), {kYuvRed, kYuvGreen, kYuvBlue}) << QColor(Qt::red)
        << QColor(Qt::green) << QColor(Qt::blue);
    // bgraBands() writes alpha 0, so a surface that honoured alpha would show the black window
    // here in place of the three colours.
    QTest::newRow("BGRA taken as is, alpha ignored")
        << bgraBands(QSize(1280, 720), {qRgb(200, 40, 30), qRgb(20, 180, 60), qRgb(30, 50, 210)})
        << QColor(200, 40, 30) << QColor(20, 180, 60) << QColor(30, 50, 210);
}

void TestSoftwareVideo::surfaceShowsFrameColours()
{
    QFETCH(QVideoFrame, frame);
    QFETCH(QColor, left);
    QFETCH(QColor, middle);
    QFETCH(QColor, right);
    QVERIFY(frame.isValid());
    // Declared before the view, so it is destroyed after it and the QML does not outlive the track
    // it was given. The other window tests keep the same order.
    FakeVideoSource track;
    auto view =
        showStageView(u"VideoSurface.qml"_s,
                      {{u"track"_s, asObject(&track)}, {u"fit"_s, u"cover"_s}}, QSize(320, 180));
    QVERIFY(view);
    QVERIFY(view->rootObject()->property("cutsOwnCorners").toBool());

    track.push(frame);

    // Each call grabs the window afresh, halfway down its 180 rows. The bands meet near x 107 and
    // 213, so 50, 160 and 270 lie well inside one band each.
    const auto pixel = [&](int x) { return view->grabWindow().pixelColor(x, 90); };
    // Only the first check retries. Once the middle band is there the whole picture has been
    // drawn, and the sides can be read at once.
    QTRY_VERIFY2(near(pixel(160), middle), qPrintable(describe(pixel(160))));
    QVERIFY2(near(pixel(50), left), qPrintable(describe(pixel(50))));
    QVERIFY2(near(pixel(270), right), qPrintable(describe(pixel(270))));
}

void TestSoftwareVideo::fitPlacesBands_data()
{
    QTest::addColumn<QString>("fit");
    QTest::addColumn<QSize>("frameSize");
    // Where the whole frame lies in surface coordinates, with parts outside it when cropped. For
    // 1280 x 720 in 400 x 400, contain scales by 400 / 1280 to a height of 225 and a top of (400 -
    // 225) / 2 = 87.5. Cover scales by 400 / 720 to a width of 711.1 and a left of (400 - 711.1) /
    // 2 = -155.6.
    QTest::addColumn<QRectF>("contentRect");
    // Points in the 400 x 400 surface and what they show.
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QList<QColor>>("colours");

    const QColor black(Qt::black);
    const QColor red(Qt::red);
    const QColor green(Qt::green);
    const QColor blue(Qt::blue);
    // All of a 16:9 picture: bars above and below, the three bands side by side.
    QTest::newRow("contain letterboxes")
        << u"contain"_s << QSize(1280, 720) << QRectF(0, 87.5, 400, 225)
        << QList<QPoint>{{200, 40}, {200, 360}, {60, 200}, {200, 200}, {340, 200}}
        << QList<QColor>{black, black, red, green, blue};
    // Cover keeps the middle 56 % of the width: the bands meet at x 81.5 and 318.5.
    QTest::newRow("cover crops the sides")
        << u"cover"_s << QSize(1280, 720) << QRectF(-155.5555, 0, 711.1111, 400)
        << QList<QPoint>{{200, 5}, {200, 395}, {40, 200}, {200, 200}, {360, 200}}
        << QList<QColor>{green, green, red, green, blue};
    // The bands meet at x 133.3 and 266.7. Points 128 and 138 stand on either side of the first
    // meeting, so a picture shifted by some 6 pixels fails; 3 and 396 test that it reaches both
    // edges.
    QTest::newRow("frame larger than the surface")
        << u"contain"_s << QSize(3840, 2160) << QRectF(0, 87.5, 400, 225)
        << QList<QPoint>{{200, 40}, {3, 200}, {128, 200}, {138, 200}, {396, 200}}
        << QList<QColor>{black, red, red, green, blue};
    // The picture is 400 * 720 / 1280 = 225 wide, from x 87.5 to 312.5, so each band is 75 wide
    // and the points at 40 and 360 fall on the side bars.
    QTest::newRow("portrait frame in contain")
        << u"contain"_s << QSize(720, 1280) << QRectF(87.5, 0, 225, 400)
        << QList<QPoint>{{40, 200}, {360, 200}, {110, 200}, {200, 200}, {290, 200}}
        << QList<QColor>{black, black, red, green, blue};
}

void TestSoftwareVideo::fitPlacesBands()
{
    QFETCH(QString, fit);
    QFETCH(QSize, frameSize);
    QFETCH(QRectF, contentRect);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<QColor>, colours);
    FakeVideoSource track;
    auto view = showStageView(u"VideoSurface.qml"_s,
                              {{u"track"_s, asObject(&track)}, {u"fit"_s, fit}}, QSize(400, 400));
    QVERIFY(view);

    track.push(i420Bands(frameSize, {kYuvRed, kYuvGreen, kYuvBlue}));

    const auto content = [&] { return view->rootObject()->property("contentRect").toRectF(); };
    // The rectangle depends on the frame's size, so it is right only after the pushed frame has
    // arrived. Half a pixel of slack covers the fractions in the expected values.
    QTRY_VERIFY2(qAbs(content().x() - contentRect.x()) < 0.5 &&
                     qAbs(content().y() - contentRect.y()) < 0.5 &&
                     qAbs(content().width() - contentRect.width()) < 0.5 &&
                     qAbs(content().height() - contentRect.height()) < 0.5,
                 qPrintable(u"%1,%2 %3 x %4"_s.arg(content().x())
                                .arg(content().y())
                                .arg(content().width())
                                .arg(content().height())));
    // The centre is green in each of the rows, which makes it the sign that the picture is drawn.
    // All points are then read from one grab, so they belong to the same moment.
    QTRY_VERIFY(near(view->grabWindow().pixelColor(200, 200), Qt::green));
    const QImage shot = view->grabWindow();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QColor seen = shot.pixelColor(points[i]);
        QVERIFY2(near(seen, colours[i]),
                 qPrintable(u"at %1,%2: %3, wanted %4"_s.arg(points[i].x())
                                .arg(points[i].y())
                                .arg(describe(seen), describe(colours[i]))));
    }
}

// A surface hidden and shown again shows no stale picture before the next frame.
void TestSoftwareVideo::hiddenSurfaceDropsPicture()
{
    // The window is white, so the black wanted at the end has to come from the surface itself and
    // cannot be the window showing through.
    FakeVideoSource track;
    auto view = showStageView(u"VideoSurface.qml"_s,
                              {{u"track"_s, asObject(&track)}, {u"fit"_s, u"cover"_s}},
                              QSize(200, 200), Qt::white);
    QVERIFY(view);
    track.push(i420Bands(QSize(64, 64), {kYuvGreen, kYuvGreen, kYuvGreen}));
    QTRY_VERIFY(near(view->grabWindow().pixelColor(100, 100), Qt::green));

    // No events run between the two calls, so the surface has to drop its picture on the change of
    // visibility itself. No frame is pushed afterwards that could replace the old one.
    view->rootObject()->setVisible(false);
    view->rootObject()->setVisible(true);

    QTRY_VERIFY(near(view->grabWindow().pixelColor(100, 100), Qt::black));
}

void TestSoftwareVideo::tileCornersShowWhatLiesBehind_data()
{
    QTest::addColumn<bool>("sharing");

    QTest::newRow("camera, cover") << false;
    QTest::newRow("share, contain") << true;
}

// The tile is given its track as a camera or as a share, according to the row. 1280 x 720 and 480
// x 270 have the same shape, so both fits fill the tile and the same points serve both rows.
void TestSoftwareVideo::tileCornersShowWhatLiesBehind()
{
    QFETCH(bool, sharing);
    const QColor behind(0x1e, 0x1f, 0x22);
    FakeVideoSource track;
    // A 16:9 tile, so that the share's picture also reaches the corners.
    auto view = showStageView(u"ParticipantTileView.qml"_s,
                              {{u"tileId"_s, u"u1"_s},
                               {u"name"_s, u"Ayşe"_s},
                               {u"local"_s, true},
                               {sharing ? u"screenTrack"_s : u"videoTrack"_s, asObject(&track)}},
                              QSize(480, 270), behind);
    QVERIFY(view);

    track.push(i420Bands(QSize(1280, 720), {kYuvBlue, kYuvBlue, kYuvBlue}));

    QTRY_VERIFY(near(view->grabWindow().pixelColor(240, 100), Qt::blue));
    const QImage shot = view->grabWindow();
    // The outermost pixels, hence 479 and 269 for a 480 x 270 window. They must show the window's
    // colour, which is far from the blue of the frame.
    const QPoint corners[] = {{0, 0}, {479, 0}, {0, 269}, {479, 269}};
    for (const QPoint corner : corners) {
        const QColor seen = shot.pixelColor(corner);
        QVERIFY2(
            near(seen, behind),
            qPrintable(
                u"corner %1,%2 shows %3"_s.arg(corner.x()).arg(corner.y()).arg(describe(seen))));
    }
    // Just inside the rounding, along the edges, the picture reaches the frame.
    const QPoint edges[] = {{240, 0}, {0, 100}, {479, 100}, {14, 14}};
    // Guards the other side of the rule: corners cut too deep, or a margin around the picture,
    // would pass the corner check but fail here.
    for (const QPoint edge : edges) {
        const QColor seen = shot.pixelColor(edge);
        QVERIFY2(
            near(seen, Qt::blue),
            qPrintable(u"edge %1,%2 shows %3"_s.arg(edge.x()).arg(edge.y()).arg(describe(seen))));
    }
}

QTEST_MAIN(TestSoftwareVideo)
#include "tst_softwarevideo.moc"
