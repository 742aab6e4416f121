// The voice stage with 10 tiles, one of them a 1080p share at 30 frames a second: frame times
// (p50, p99) and the process's CPU while it is shown, beside a bare Qt Quick window measured
// in the same run; the share once pushed as RGB on the UI thread, once as the LiveKit adapter
// delivers received video (I420 copied on another thread; the VP8 decoder's own work is not
// in the figure); and, inside the media server's harness, a real 1080p VP8 share decoded here. Also
// the cost of one volume slider step on the UI thread, before and now that the record is saved once
// a drag goes quiet, beside a bare QSettings set; and what turning one received frame into a
// picture costs under the software scene graph. Run under Xvfb (tools/bench.sh does, once with
// OpenGL and once with QT_QUICK_BACKEND=software).
#include "ReceivedShareStage.h"
#include "StageScene.h"
#include "livekit/LatestFrame.h"
#include "livekit/VideoBufferCopy.h"
#include "prefs/VoicePrefs.h"
#include "stage/VideoFrameImage.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <ctime>
#include <functional>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int measuredFrames = 300;

struct FrameFigures
{
    double p50Ms = 0;
    double p99Ms = 0;
    double cpuPercent = 0;
};

// Keeps the window drawing back to back and times each frame.
FrameFigures measureFrames(QQuickWindow &window)
{
    QList<double> frames;
    QElapsedTimer clock;
    const QMetaObject::Connection next =
        QObject::connect(&window, &QQuickWindow::frameSwapped, [&] {
            if (clock.isValid())
                frames.append(clock.nsecsElapsed() / 1e6);
            clock.restart();
            window.update();
        });
    const std::clock_t cpuStart = std::clock();
    QElapsedTimer wall;
    wall.start();
    window.update();
    std::ignore = QTest::qWaitFor([&] { return frames.size() >= measuredFrames; }, 60000);
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    QObject::disconnect(next);
    std::sort(frames.begin(), frames.end());
    if (frames.isEmpty())
        return {};
    const auto at = [&](double q) {
        return frames.at(qMin(frames.size() - 1, qsizetype(q * frames.size())));
    };
    return {at(0.5), at(0.99), 100.0 * cpuSeconds / wallSeconds};
}

// Two 4:2:0 pictures that alternate, laid out as the SDK's decoder hands them over.
class DecodedShare
{
public:
    explicit DecodedShare(QSize size)
        : m_size(size)
    {
        for (int picture = 0; picture < 2; ++picture) {
            for (int plane = 0; plane < 3; ++plane) {
                const int width = plane == 0 ? size.width() : size.width() / 2;
                const int height = plane == 0 ? size.height() : size.height() / 2;
                auto &bytes = m_planes[picture][plane];
                bytes.resize(size_t(width) * height);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        bytes[size_t(y) * width + x] =
                            uint8_t((x / 16 + y / 16 + picture * 40 + plane * 60) & 0xff);
            }
        }
    }

    ::livekit::proto::VideoBufferInfo buffer(int n) const
    {
        const auto &planes = m_planes[n % 2];
        ::livekit::proto::VideoBufferInfo info;
        info.set_type(::livekit::proto::I420);
        info.set_width(uint32_t(m_size.width()));
        info.set_height(uint32_t(m_size.height()));
        info.set_data_ptr(uint64_t(planes[0].data()));
        for (int plane = 0; plane < 3; ++plane) {
            auto *component = info.add_components();
            component->set_data_ptr(uint64_t(planes[plane].data()));
            component->set_stride(uint32_t(plane == 0 ? m_size.width() : m_size.width() / 2));
            component->set_size(uint32_t(planes[plane].size()));
        }
        return info;
    }

private:
    QSize m_size;
    std::vector<uint8_t> m_planes[2][3];
};

// The stage of a real session with 10 participants, one of them sharing a 1920 x 1080 screen at
// 30 fps through the test media server: decoded by the SDK, copied and handed over by the
// LiveKit adapter. Empty when there is no media server here.
std::optional<FrameFigures> measureReceivedShare(QString *skipped)
{
    ReceivedShareStage stage;
    if (!stage.start(QSize(1920, 1080), 30, 8, skipped))
        return std::nullopt;
    return measureFrames(stage.view());
}

// Under the software scene graph each shown frame becomes an RGB picture of the size drawn,
// off the UI thread: its cost for one received 1080p frame, beside a bare copy of a 1080p
// RGB picture.
void printPictureMaking()
{
    constexpr int rounds = 30;
    const QVideoFrame frame =
        zarimok::livekit::copyI420Buffer(DecodedShare(QSize(1920, 1080)).buffer(0));
    const auto perRoundMs = [&](const std::function<QImage()> &make) {
        QElapsedTimer timer;
        timer.start();
        qint64 pixels = 0;
        for (int i = 0; i < rounds; ++i)
            pixels += make().sizeInBytes();
        return pixels > 0 ? timer.nsecsElapsed() / 1e6 / rounds : 0.0;
    };
    QImage rgb(1920, 1080, QImage::Format_RGB32);
    rgb.fill(Qt::darkGray);
    const double copyMs = perRoundMs([&] { return rgb.copy(); });
    std::printf("== video picture for the software scene graph, one 1080p I420 frame\n");
    std::printf("%-34s %7.2f ms\n", "bare copy of 1080p RGB (reference)", copyMs);
    const QSize sizes[] = {QSize(622, 350), QSize(1234, 694), QSize(1920, 1080)};
    for (const QSize size : sizes) {
        const double ms =
            perRoundMs([&] { return videoFrameImage(frame, QRect(QPoint(), frame.size()), size); });
        std::printf("%-34s %7.2f ms  x%.1f\n",
                    qPrintable(u"to a %1 x %2 picture"_s.arg(size.width()).arg(size.height())), ms,
                    ms / copyMs);
    }
}

void print(const char *what, const FrameFigures &figures)
{
    std::printf("%-34s frame p50 %6.2f ms  p99 %6.2f ms  CPU %5.1f %%\n", what, figures.p50Ms,
                figures.p99Ms, figures.cpuPercent);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    VoiceService service;
    QString error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    QQuickWindow bare;
    bare.resize(1280, 800);
    bare.setColor(Qt::darkGray);
    bare.show();
    std::ignore = QTest::qWaitForWindowExposed(&bare);
    const FrameFigures reference = measureFrames(bare);
    bare.hide();

    StageScene scene(service);
    if (!scene.start())
        return 1;
    for (int i = 1; i < 10; ++i)
        scene.addSpeaker(u"u%1"_s.arg(i), u"Katılımcı %1"_s.arg(i));
    scene.addRemoteShare(u"u1"_s, true);
    scene.room().changeSpeakers({u"u2"_s, u"u3"_s});
    FakeVideoSource &share =
        scene.room().remote(u"u1"_s)->publication(u"u1-screen"_s)->video->source();
    const QVideoFrame pictures[] = {testPatternFrame(QSize(1920, 1080)),
                                    testPatternFrame(QSize(1920, 1080))};
    int shown = 0;
    QTimer thirtyFps;
    QObject::connect(&thirtyFps, &QTimer::timeout, [&] { share.push(pictures[shown++ % 2]); });
    thirtyFps.start(33);
    QTest::qWait(500);
    const FrameFigures stage = measureFrames(scene.view());
    thirtyFps.stop();

    // The share as the LiveKit adapter hands it over: decoded I420 copied once on the
    // decoder's thread, only the newest frame waiting for the UI thread.
    const FrameFigures received = [&] {
        DecodedShare decoded(QSize(1920, 1080));
        auto handOff = zarimok::livekit::LatestFrame::create(
            &share, [&](const QVideoFrame &frame) { share.push(frame); });
        std::atomic<bool> running = true;
        std::thread decoder([&] {
            for (int n = 0; running; ++n) {
                handOff->put(zarimok::livekit::copyI420Buffer(decoded.buffer(n)));
                std::this_thread::sleep_for(std::chrono::milliseconds(33));
            }
        });
        QTest::qWait(500);
        const FrameFigures figures = measureFrames(scene.view());
        running = false;
        decoder.join();
        handOff->close();
        return figures;
    }();

    const bool software = bare.rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    std::printf("== voice stage, 10 tiles with a 1080p share at 30 fps, %s scene graph\n",
                software ? "software" : "OpenGL");
    print("bare Qt Quick window (reference)", reference);
    print("stage, share pushed as RGB", stage);
    print("stage, share as received (I420)", received);
    std::printf("%-34s p50 x%.2f  p99 x%.2f\n", "stage / reference", stage.p50Ms / reference.p50Ms,
                stage.p99Ms / reference.p99Ms);
    std::printf("%-34s p50 x%.2f  p99 x%.2f\n", "received / reference",
                received.p50Ms / reference.p50Ms, received.p99Ms / reference.p99Ms);
    QString skipped;
    if (const auto real = measureReceivedShare(&skipped)) {
        print("stage, real VP8 share decoded here", *real);
        std::printf("%-34s p50 x%.2f  p99 x%.2f\n", "real / reference",
                    real->p50Ms / reference.p50Ms, real->p99Ms / reference.p99Ms);
    } else {
        std::printf("%-34s not measured: %s\n", "stage, real VP8 share", qPrintable(skipped));
    }

    printPictureMaking();

    // One slider step: the level is heard at once; the record is saved once the drag goes quiet.
    constexpr int steps = 200;
    const auto perStepUs = [&](const std::function<void(int)> &step) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < steps; ++i)
            step(i);
        return timer.nsecsElapsed() / 1e3 / steps;
    };
    const auto levelAt = [](int i) { return (i % 101) / 100.0; };
    QSettings bareStore(u"Zarimok"_s, u"bench-reference"_s);
    const double settingsUs = perStepUs([&](int i) { bareStore.setValue(u"level"_s, levelAt(i)); });
    // What a step cost when each one saved the whole record.
    QJsonObject levels;
    const double savingUs = perStepUs([&](int i) {
        levels.insert(u"u3"_s, levelAt(i));
        saveVoicePrefs({.volumes = levels});
    });
    const double stepUs =
        perStepUs([&](int i) { scene.voice().setUserVolume(u"u2"_s, levelAt(i)); });
    QElapsedTimer quiet;
    quiet.start();
    std::ignore = QTest::qWaitFor(
        [&] { return loadVoicePrefs().volumes.value(u"u2"_s).toDouble() == levelAt(steps - 1); },
        2000);
    const double storedAfterMs = quiet.nsecsElapsed() / 1e6;
    std::printf("== volume slider step\n");
    std::printf("%-34s %8.1f us\n", "bare QSettings set (reference)", settingsUs);
    std::printf("%-34s %8.1f us  x%.1f\n", "step saving the record (before)", savingUs,
                savingUs / settingsUs);
    std::printf("%-34s %8.1f us  x%.1f  (a 60 Hz drag leaves %.0f us a step)\n",
                "setUserVolume (now)", stepUs, stepUs / settingsUs, 1e6 / 60);
    std::printf("%-34s %8.1f ms after the last step\n", "record stored", storedAfterMs);
    return 0;
}
