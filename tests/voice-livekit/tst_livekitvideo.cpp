// Received video between the SDK's thread and the UI thread: the one copy of a decoded
// buffer, and the hand-off that keeps only the newest frame.
#include "livekit/LatestFrame.h"
#include "livekit/VideoBufferCopy.h"

#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

using namespace zarimok::livekit;
namespace proto = ::livekit::proto;

namespace {

// An I420 picture as the SDK lays it out, each byte telling its plane, row and column.
struct I420Fixture
{
    uint32_t width;
    uint32_t height;
    uint32_t strides[3];
    std::vector<uint8_t> planes[3];

    static uint8_t valueAt(int plane, uint32_t row, uint32_t column)
    {
        // Kept modulo 256. Neighbouring columns differ by 3 and rows by 7, so a shifted copy
        // shows: plane 2, row 3, column 7 gives 160 + 21 + 21 = 202. The pictures used here reach
        // 209 at most, so the padding value 0xEE (238) never passes for a picture byte.
        return uint8_t(plane * 80 + row * 7 + column * 3);
    }
    // Chroma is rounded up, so a picture 9 rows high has 5 chroma rows; rowBytes() does the same
    // across, 15 columns giving 8.
    uint32_t rows(int plane) const { return plane == 0 ? height : (height + 1) / 2; }
    uint32_t rowBytes(int plane) const { return plane == 0 ? width : (width + 1) / 2; }

    I420Fixture(uint32_t w, uint32_t h, uint32_t yStride, uint32_t cStride)
        : width(w)
        , height(h)
        , strides{yStride, cStride, cStride}
    {
        for (int p = 0; p < 3; ++p) {
            planes[p].assign(size_t(strides[p]) * rows(p), 0xEE); // padding stays 0xEE
            for (uint32_t r = 0; r < rows(p); ++r)
                for (uint32_t c = 0; c < rowBytes(p) && c < strides[p]; ++c)
                    planes[p][r * strides[p] + c] = valueAt(p, r, c);
        }
    }

    // The returned message holds bare addresses into `planes` and owns nothing, so this fixture
    // must outlive every use of it.
    proto::VideoBufferInfo info() const
    {
        proto::VideoBufferInfo info;
        info.set_type(proto::I420);
        info.set_width(width);
        info.set_height(height);
        // Points at luma only. The three planes are separate allocations, so chroma can be reached
        // only through the component pointers, not by an offset from this one.
        info.set_data_ptr(uint64_t(planes[0].data()));
        for (int p = 0; p < 3; ++p) {
            auto *component = info.add_components();
            component->set_data_ptr(uint64_t(planes[p].data()));
            component->set_stride(strides[p]);
            component->set_size(uint32_t(planes[p].size()));
        }
        return info;
    }
};

using Damage = std::function<void(proto::VideoBufferInfo &)>;

// The width serves as the frame's identity in the hand-off tests, which read nothing else from it;
// no pixels are written.
QVideoFrame tinyFrame(int width)
{
    return QVideoFrame(QVideoFrameFormat(QSize(width, 2), QVideoFrameFormat::Format_YUV420P));
}

} // namespace

// The first two tests check copyI420Buffer() against I420Fixture, whose bytes tell where they came
// from. The other three drive LatestFrame, with put() called from this thread or a second one and
// delivery awaited by running this thread's event loop.
class TestLiveKitVideo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesEveryPlaneRowByRow_data();
    void copiesEveryPlaneRowByRow();
    void refusesBuffersItCannotReadSafely_data();
    void refusesBuffersItCannotReadSafely();
    void busyUiThreadGetsOnlyTheNewestFrame();
    void nothingIsDeliveredAfterClose();
    void receiverGoneWhileFramesArrive();
};

void TestLiveKitVideo::copiesEveryPlaneRowByRow_data()
{
    QTest::addColumn<uint32_t>("width");
    QTest::addColumn<uint32_t>("height");
    QTest::addColumn<uint32_t>("yStride");
    QTest::addColumn<uint32_t>("cStride");

    QTest::newRow("tight rows") << 16u << 8u << 16u << 8u;
    // Each luma row carries 16 picture bytes and 16 of padding. A copy that ignored the stride
    // would put 0xEE at the start of row 1, where 7 belongs.
    QTest::newRow("padded rows are not copied as picture") << 16u << 8u << 32u << 24u;
    QTest::newRow("odd size") << 15u << 9u << 15u << 8u;
}

void TestLiveKitVideo::copiesEveryPlaneRowByRow()
{
    QFETCH(uint32_t, width);
    QFETCH(uint32_t, height);
    QFETCH(uint32_t, yStride);
    QFETCH(uint32_t, cStride);
    const I420Fixture picture(width, height, yStride, cStride);

    QVideoFrame frame = copyI420Buffer(picture.info());

    QVERIFY(frame.isValid());
    QCOMPARE(frame.size(), QSize(int(width), int(height)));
    QCOMPARE(frame.pixelFormat(), QVideoFrameFormat::Format_YUV420P);
    // Drawn with another matrix, a received red turns orange.
    QCOMPARE(frame.surfaceFormat().colorSpace(), QVideoFrameFormat::ColorSpace_BT601);
    QCOMPARE(frame.surfaceFormat().colorRange(), QVideoFrameFormat::ColorRange_Video);
    QVERIFY(frame.map(QVideoFrame::ReadOnly));
    QCOMPARE(frame.planeCount(), 3);
    for (int p = 0; p < 3; ++p) {
        // The frame's own stride, which may differ from the source's, so each side is indexed by
        // its own layout.
        const int stride = frame.bytesPerLine(p);
        // Qt keeps chroma of an odd-sized picture at half size rounded down.
        const uint32_t rows =
            std::min<uint32_t>(picture.rows(p), uint32_t(frame.mappedBytes(p) / stride));
        const uint32_t columns = std::min<uint32_t>(picture.rowBytes(p), uint32_t(stride));
        // Guards the minimum taken above: without it, a frame with too few rows would shorten the
        // loop and still pass. For 9 rows, chroma must have at least 4.
        QVERIFY(rows >= (p == 0 ? height : height / 2));
        for (uint32_t r = 0; r < rows; ++r) {
            for (uint32_t c = 0; c < columns; ++c) {
                if (frame.bits(p)[r * stride + c] != I420Fixture::valueAt(p, r, c))
                    QFAIL(qPrintable(
                        QStringLiteral("plane %1 row %2 column %3").arg(p).arg(r).arg(c)));
            }
        }
    }
    frame.unmap();
}

// Each row spoils one part of a description that is otherwise the "tight rows" picture accepted by
// the copy test, so the refusal comes from that damage.
void TestLiveKitVideo::refusesBuffersItCannotReadSafely_data()
{
    QTest::addColumn<Damage>("damage");

    QTest::newRow("not I420") << Damage([](proto::VideoBufferInfo &b) { b.set_type(proto::RGBA); });
    QTest::newRow("no width") << Damage([](proto::VideoBufferInfo &b) { b.set_width(0); });
    QTest::newRow("absurd height")
        << Damage([](proto::VideoBufferInfo &b) { b.set_height(kMaxVideoSide + 1); });
    QTest::newRow("chroma plane missing")
        << Damage([](proto::VideoBufferInfo &b) { b.mutable_components()->RemoveLast(); });
    QTest::newRow("null plane") << Damage(
        [](proto::VideoBufferInfo &b) { b.mutable_components(1)->set_data_ptr(0); });
    // The last plane needs 8 * 4 = 32 bytes and now claims 31, so a check of the first plane alone
    // would miss it.
    QTest::newRow("plane shorter than its rows") << Damage([](proto::VideoBufferInfo &b) {
        b.mutable_components(2)->set_size(b.components(2).size() - 1);
    });
    // A stride of 15 for 16 columns. The stated size of 128 still covers 15 * 8 = 120, so a size
    // check alone would let this through.
    QTest::newRow("stride narrower than a row") << Damage(
        [](proto::VideoBufferInfo &b) { b.mutable_components(0)->set_stride(b.width() - 1); });
    // Height 16 asks for 256 luma bytes while the component still states 128.
    QTest::newRow("size larger than the planes")
        << Damage([](proto::VideoBufferInfo &b) { b.set_height(b.height() * 2); });
}

void TestLiveKitVideo::refusesBuffersItCannotReadSafely()
{
    QFETCH(Damage, damage);
    const I420Fixture picture(16, 8, 16, 8);
    // Only this description is damaged; the picture's memory stays intact and alive through the
    // call.
    proto::VideoBufferInfo info = picture.info();
    damage(info);

    QVERIFY(!copyI420Buffer(info).isValid());
}

void TestLiveKitVideo::busyUiThreadGetsOnlyTheNewestFrame()
{
    QObject receiver;
    QList<int> delivered;
    auto frames =
        LatestFrame::create(&receiver, [&](const QVideoFrame &f) { delivered << f.width(); });

    // The UI thread is busy while the SDK's thread decodes 30 frames.
    std::thread sdk([&] {
        for (int i = 1; i <= 30; ++i)
            frames->put(tinyFrame(2 * i));
    });
    // Joining before any event is handled makes all 30 puts precede the first delivery, so the
    // expected result is exactly one frame, of width 2 * 30 = 60.
    sdk.join();
    QCoreApplication::processEvents();
    // A second pass gives an older frame that was still queued the chance to show up in
    // `delivered`.
    QCoreApplication::processEvents();

    QCOMPARE(delivered, QList<int>{60});

    // A put after a delivery must schedule a new one; a hand-off that still believed one was
    // pending would stay silent here.
    frames->put(tinyFrame(4));
    QTRY_COMPARE(delivered, (QList<int>{60, 4}));
    frames->close();
}

void TestLiveKitVideo::nothingIsDeliveredAfterClose()
{
    QObject receiver;
    int delivered = 0;
    auto frames = LatestFrame::create(&receiver, [&](const QVideoFrame &) { ++delivered; });
    frames->put(tinyFrame(2)); // already posted when the view goes
    frames->close();
    // Covers the other side of close(): the first frame was put before it, this one after, and
    // neither may reach the callback.
    frames->put(tinyFrame(4));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(delivered, 0);
}

void TestLiveKitVideo::receiverGoneWhileFramesArrive()
{
    // The SDK's thread keeps decoding while views come and go on the UI thread.
    std::atomic<bool> running = true;
    std::shared_ptr<LatestFrame> current;
    // Guards the `current` pointer itself, which one thread replaces while the other copies it;
    // shared_ptr does not make that safe on one object.
    std::mutex currentMutex;
    std::thread sdk([&] {
        const QVideoFrame frame = tinyFrame(2);
        while (running) {
            std::shared_ptr<LatestFrame> target;
            {
                std::lock_guard lock(currentMutex);
                target = current;
            }
            // Called outside the lock, so the UI thread can swap views meanwhile. The local
            // `target` keeps the hand-off alive even if `current` is replaced during the call.
            if (target)
                target->put(frame);
        }
    });
    int deliveredToClosed = 0;
    for (int round = 0; round < 100; ++round) {
        int delivered = 0;
        auto receiver = std::make_unique<QObject>();
        // Shared and captured by value, so the flag stays readable for as long as the callback
        // exists, whatever happens to this round's locals.
        auto closed = std::make_shared<bool>(false);
        auto frames = LatestFrame::create(receiver.get(), [&, closed](const QVideoFrame &) {
            ++delivered;
            if (*closed)
                ++deliveredToClosed;
        });
        {
            std::lock_guard lock(currentMutex);
            current = frames;
        }
        // Frames flow to this view and more are on their way when it goes.
        QTRY_VERIFY(delivered > 0);
        // The order matters: close first, then raise the flag, with no events handled between
        // them. Any callback that runs from here on is therefore counted as a delivery to a closed
        // view.
        frames->close();
        *closed = true;
        // `current` still names this round's hand-off, so the other thread goes on putting frames
        // into it after its receiver is destroyed, until the next round replaces it.
        receiver.reset();
        QCoreApplication::processEvents();
    }
    // Must come before join(), since the decoding loop ends only when it sees this flag cleared.
    running = false;
    sdk.join();
    QCOMPARE(deliveredToClosed, 0);
}

QTEST_MAIN(TestLiveKitVideo)
#include "tst_livekitvideo.moc"
