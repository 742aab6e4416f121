// One's own share on the stage: copies of the captured picture, a few a second by capture
// time, and never more than one waiting for a busy UI thread.
#include "livekit/ShareSources.h"

#include <QTest>
#include <QVideoSink>
#include <thread>
#include <vector>

using namespace zarimok;
using namespace zarimok::livekit;

namespace {

// A picture told apart by its width.
struct Picture
{
    explicit Picture(int width)
        : bytes(std::size_t(width) * 2 * 4, 0x80)
        , width(width)
    {
    }
    CapturedVideoFrame at(std::int64_t timestampUs) const
    {
        return {bytes.data(), QSize(width, 2), width * 4, timestampUs};
    }
    std::vector<std::uint8_t> bytes;
    int width;
};

// A view of the source that notes the width of every frame it is shown.
struct WatchedView
{
    explicit WatchedView(SelfViewSource &source)
        : source(source)
    {
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, [this](const QVideoFrame &frame) {
            if (frame.isValid())
                shown << frame.width();
        });
        source.attach(&sink);
    }
    ~WatchedView() { source.detach(&sink); }
    SelfViewSource &source;
    QVideoSink sink;
    QList<int> shown;
};

} // namespace

class TestShareSelfView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framesAreShownAFewASecondByCaptureTime_data();
    void framesAreShownAFewASecondByCaptureTime();
    void aBusyViewHasOnlyTheNewestCopyWaiting();
    void nothingIsCopiedWithoutAView();
};

void TestShareSelfView::framesAreShownAFewASecondByCaptureTime_data()
{
    QTest::addColumn<QList<qint64>>("offeredAtUs");
    QTest::addColumn<QList<int>>("shownWidths");
    constexpr qint64 q = SelfViewSource::kIntervalUs;
    // The picture offered n-th (from 1) is 2n wide.
    QTest::newRow("a quarter second apart") << QList<qint64>{0, q, 2 * q} << QList<int>{2, 4, 6};
    QTest::newRow("faster than that") << QList<qint64>{0, q / 3, 2 * q / 3, q} << QList<int>{2, 8};
    QTest::newRow("the capture clock starts again") << QList<qint64>{5 * q, 0} << QList<int>{2, 4};
}

void TestShareSelfView::framesAreShownAFewASecondByCaptureTime()
{
    QFETCH(QList<qint64>, offeredAtUs);
    QFETCH(QList<int>, shownWidths);
    SelfViewSource source;
    WatchedView view(source);
    for (qsizetype i = 0; i < offeredAtUs.size(); ++i) {
        const Picture picture(int(2 * (i + 1)));
        source.offer(picture.at(offeredAtUs[i]));
        // Each copy is taken before the next is offered, so none replaces another.
        QCoreApplication::processEvents();
    }
    // The last one is always shown: what was dropped before it never comes.
    QTRY_COMPARE(view.shown, shownWidths);
}

void TestShareSelfView::aBusyViewHasOnlyTheNewestCopyWaiting()
{
    SelfViewSource source;
    WatchedView view(source);
    // The UI thread does not look at its events while the capture offers 40 pictures.
    std::thread capture([&source] {
        for (int i = 1; i <= 40; ++i)
            source.offer(Picture(2 * i).at(i * SelfViewSource::kIntervalUs));
    });
    capture.join();
    const Picture next(100);
    QTRY_COMPARE(view.shown, QList<int>{80});
    source.offer(next.at(41 * SelfViewSource::kIntervalUs));
    QTRY_COMPARE(view.shown, (QList<int>{80, 100}));
}

void TestShareSelfView::nothingIsCopiedWithoutAView()
{
    SelfViewSource source;
    source.offer(Picture(2).at(0));
    WatchedView view(source);
    // Offered a moment later than the first: shown only because nothing was taken before.
    source.offer(Picture(4).at(1));
    QTRY_COMPARE(view.shown, QList<int>{4});
}

QTEST_MAIN(TestShareSelfView)
#include "tst_shareselfview.moc"
