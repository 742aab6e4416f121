// The ring between the SDK's thread and the speaker's: what a write keeps, what an
// overwrite forgets, and that a reader never sees sound torn by a writer making room.
#include "livekit/SampleRing.h"

#include <QTest>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace zarimok::livekit;

namespace {

std::vector<int16_t> counting(int16_t from, size_t count)
{
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = int16_t(from + int16_t(i));
    return out;
}

std::vector<int16_t> readAll(SampleRing &ring)
{
    std::vector<int16_t> out(ring.capacity() + 1);
    out.resize(ring.read(out.data(), out.size()));
    return out;
}

} // namespace

class SampleRingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsWhatTheModeAllows_data();
    void keepsWhatTheModeAllows();
    void readerNeverSeesTornSoundWhileWriterMakesRoom();
};

void SampleRingTest::keepsWhatTheModeAllows_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("expectedFirst"); // of what a read then finds
    QTest::addColumn<int>("expectedCount");
    // Capacity 10 throughout; the queued samples count 0.., the written ones 100..
    QTest::newRow("write that fits keeps all") << false << 4 << 5 << 0 << 9;
    QTest::newRow("write into a full ring keeps what fits") << false << 8 << 5 << 0 << 10;
    QTest::newRow("overwrite that fits forgets nothing") << true << 4 << 5 << 0 << 9;
    QTest::newRow("overwrite forgets the oldest only") << true << 8 << 5 << 3 << 10;
    QTest::newRow("overwrite longer than the ring keeps its newest")
        << true << 3 << 14 << 104 << 10;
}

void SampleRingTest::keepsWhatTheModeAllows()
{
    QFETCH(bool, overwrite);
    QFETCH(int, queued);
    QFETCH(int, written);
    QFETCH(int, expectedFirst);
    QFETCH(int, expectedCount);
    SampleRing ring(10);
    // Moves the positions off zero, so that the wrap-around is exercised too.
    const auto filler = counting(-50, 7);
    ring.write(filler.data(), filler.size());
    ring.skip(filler.size());
    const auto first = counting(0, size_t(queued));
    ring.write(first.data(), first.size());
    const auto second = counting(100, size_t(written));
    if (overwrite)
        ring.overwrite(second.data(), second.size());
    else
        ring.write(second.data(), second.size());

    std::vector<int16_t> all = first;
    all.insert(all.end(), second.begin(), second.end());
    const auto start = std::find(all.begin(), all.end(), int16_t(expectedFirst));
    QVERIFY(start != all.end());
    const std::vector<int16_t> expected(start, start + expectedCount);
    QCOMPARE(readAll(ring), expected);
}

void SampleRingTest::readerNeverSeesTornSoundWhileWriterMakesRoom()
{
    // A writer far faster than its reader keeps forgetting what the reader is about to
    // copy. Every read must still be consecutive samples of what was written.
    SampleRing ring(480);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        int16_t next = 0;
        std::vector<int16_t> block(96);
        for (int n = 0; n < 200000; ++n) {
            for (auto &s : block)
                s = next++;
            ring.overwrite(block.data(), block.size());
        }
        done = true;
    });
    std::vector<int16_t> out(300);
    int reads = 0;
    while (!done || ring.available() > 0) {
        const size_t got = ring.read(out.data(), out.size());
        for (size_t i = 1; i < got; ++i) {
            if (int16_t(out[i - 1] + 1) != out[i]) {
                writer.join();
                QFAIL(qPrintable(QStringLiteral("read %1: sample %2 follows %3")
                                     .arg(reads)
                                     .arg(out[i])
                                     .arg(out[i - 1])));
            }
        }
        reads += got > 0 ? 1 : 0;
    }
    writer.join();
    QVERIFY(reads > 0);
}

QTEST_APPLESS_MAIN(SampleRingTest)
#include "tst_samplering.moc"
