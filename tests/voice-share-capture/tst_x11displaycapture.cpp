// X11 capture under Xvfb: our picker, the captured picture of a known pattern, the rate
// cap and the end of the shared window.
#include "FrameRecorder.h"
#include "PatternWindow.h"
#include "QueuedWork.h"
#include "SharePicker.h"
#include "ThemeFonts.h"
#include "X11DisplayCapture.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives the X11 capture against windows that show a known four-colour pattern and checks the
// picture, pace and signals that come out. A test starts a capture, waits for its picker, chooses
// a source by title or through the picker's real window, and then reads the frames a recorder has
// collected. Picker and frames arrive asynchronously, so the checks wait on conditions with a time
// limit instead of sleeping. Signal spies are set up before the action whose signal they count.
Q_IMPORT_QML_PLUGIN(Zarimok_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

const QString patternTitle = u"Desen penceresi"_s;
const QString otherTitle = u"Öbür desen"_s;
// The position matters for the whole-screen picture, where the pattern is looked up at this
// offset, and the size is the expected frame size of a window capture.
const QRect patternGeometry(100, 80, 200, 120);

// The picker's window is found as the visible QQuickView among the top-level windows, as the tests
// open no other. A hidden one does not count, so nullptr also tells that the picker has closed.
// Fetch it again after the picker may have gone.
QQuickView *pickerView()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *view = qobject_cast<QQuickView *>(window); view && view->isVisible())
            return view;
    }
    return nullptr;
}

// The pick index of the source with this title, -1 when the picker does not offer it.
int pickIndexOf(SharePicker *picker, const QString &title)
{
    // Screens are searched first, so a screen wins over a window with the same title.
    for (ShareSourceModel *model : {picker->screens(), picker->windows()}) {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            if (index.data(ShareSourceModel::TitleRole).toString() == title)
                return index.data(ShareSourceModel::PickIndexRole).toInt();
        }
    }
    return -1;
}

// Titles in the order of the model's rows, for exact comparison and for the warning in pick().
QStringList titlesOf(ShareSourceModel *model)
{
    QStringList titles;
    for (int row = 0; row < model->rowCount(); ++row)
        titles.append(model->index(row).data(ShareSourceModel::TitleRole).toString());
    return titles;
}

// Opens the picker, chooses `title` and waits for the capture to start.
bool pick(X11DisplayCapture &capture, const QString &title, int frameRate = 30)
{
    // Watches before start(), so that an early signal is counted too. The false in the request
    // asks for no sound.
    QSignalSpy started(&capture, &DisplayCapture::started);
    capture.start({QSize(1280, 720), frameRate, false});
    // The picker is created some time after start(), and the wait keeps the event loop running for
    // it.
    if (!QTest::qWaitFor([&] { return capture.picker() != nullptr; }, 10000))
        return false;
    const int index = pickIndexOf(capture.picker(), title);
    if (index < 0) {
        // Listing what was offered tells a missing window from a changed title when a test fails.
        qWarning() << title << "is not offered among" << titlesOf(capture.picker()->screens())
                   << titlesOf(capture.picker()->windows());
        return false;
    }
    capture.picker()->select(index);
    capture.picker()->accept();
    // The signal may have come during accept(), before wait() began to listen; the count then
    // makes the result true.
    return started.wait(10000) || started.count() == 1;
}

// fromRgba() keeps the alpha value, so a comparison with a pattern colour also fails on wrong
// transparency.
QColor colourAt(const QImage &image, const QPoint &point)
{
    return QColor::fromRgba(image.pixel(point));
}

} // namespace

class TestX11DisplayCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping here skips the whole class: on another platform there would be no X windows to
        // capture.
        if (QGuiApplication::platformName() != u"xcb"_s)
            QSKIP("needs an X display (run through with-display.sh)");
        loadThemeFonts();
    }

    void capturedPictureShowsThePattern_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("wholeScreen");
        QTest::newRow("window") << patternTitle << false;
        QTest::newRow("screen") << u"Ekran 1"_s << true;
    }

    // Runs once for the window and once for the screen. The same points are checked in both, moved
    // by the pattern's position when the frame shows the whole screen.
    void capturedPictureShowsThePattern()
    {
        QFETCH(QString, title);
        QFETCH(bool, wholeScreen);
        PatternWindow pattern(patternTitle, patternGeometry);
        QVERIFY(pattern.isOpen());
        FrameRecorder recorder;
        X11DisplayCapture capture;
        capture.setConsumer(&recorder);
        QVERIFY(pick(capture, title));
        QVERIFY(capture.hasVideo());
        QCOMPARE(capture.surface(), wholeScreen ? DisplaySurface::Monitor : DisplaySurface::Window);
        // Two frames show that the capture goes on after its first picture.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.frameCount() >= 2, 5000);

        const QImage frame = recorder.lastFrame();
        const QSize expectedSize =
            wholeScreen ? QGuiApplication::primaryScreen()->size() : patternGeometry.size();
        QCOMPARE(frame.size(), expectedSize);
        // A window's frame starts at its own corner. On the screen the pattern starts at (100,
        // 80), so its pixel (50, 30) is found at (150, 110).
        const QPoint origin = wholeScreen ? patternGeometry.topLeft() : QPoint(0, 0);
        const int w = patternGeometry.width();
        const int h = patternGeometry.height();
        // A quarter and three quarters of the size fall in the middle of the quadrants: x is 50 or
        // 150 and y is 30 or 90 for the 200 by 120 pattern.
        QCOMPARE(colourAt(frame, origin + QPoint(w / 4, h / 4)), PatternWindow::topLeft);
        QCOMPARE(colourAt(frame, origin + QPoint(3 * w / 4, h / 4)), PatternWindow::topRight);
        QCOMPARE(colourAt(frame, origin + QPoint(w / 4, 3 * h / 4)), PatternWindow::bottomLeft);
        QCOMPARE(colourAt(frame, origin + QPoint(3 * w / 4, 3 * h / 4)),
                 PatternWindow::bottomRight);
        // Edges of the quadrants, where an off-by-one in stride or origin shows.
        QCOMPARE(colourAt(frame, origin), PatternWindow::topLeft);
        // The last pixel is (199, 119) in the window and (299, 199) on the screen, as coordinates
        // start at 0.
        QCOMPARE(colourAt(frame, origin + QPoint(w - 1, h - 1)), PatternWindow::bottomRight);
        QVERIFY2(!recorder.deliveredOnUiThread(), "frames must come on the capture's own thread");
        capture.setConsumer(nullptr);
    }

    void frameRateStaysAtOrBelowTheRequest_data()
    {
        QTest::addColumn<int>("frameRate");
        QTest::newRow("5 frames/s") << 5;
        QTest::newRow("25 frames/s") << 25;
    }

    // Counts frames first and then judges the time they took, so a slow machine lengthens the test
    // instead of failing the wait. The bounds above and below come from the recorded times, not
    // from when this thread noticed the frames.
    void frameRateStaysAtOrBelowTheRequest()
    {
        QFETCH(int, frameRate);
        PatternWindow pattern(patternTitle, patternGeometry);
        FrameRecorder recorder;
        X11DisplayCapture capture;
        capture.setConsumer(&recorder);
        QVERIFY(pick(capture, patternTitle, frameRate));
        // Two seconds' worth at the cap: a capture that loses frames takes longer to get there.
        const int counted = 2 * frameRate + 1;
        // At 5 frames/s this waits for 11 frames, which are 10 intervals or two seconds at the
        // cap.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.frameCount() >= counted, 20000);
        // Stopped before the times are read, so that the list and the values derived from it
        // belong together.
        capture.stop();

        const QList<std::int64_t> times = recorder.frameTimes();
        const double seconds = double(times.last() - times.first()) / 1e6;
        // The span from first to last frame holds one interval fewer than there are frames. The
        // times are in microseconds.
        const int intervals = int(times.size()) - 1;
        // The extra interval allows for jitter at the ends: 2 s at 5 frames/s allow 11 intervals
        // where 10 are due.
        QVERIFY2(intervals <= frameRate * seconds + 1,
                 qPrintable(u"%1 frames in %2 s at a cap of %3/s"_s.arg(intervals).arg(seconds).arg(
                     frameRate)));
        // Far below the cap means frames are being lost, not paced.
        QVERIFY2(intervals >= frameRate * seconds * 0.6,
                 qPrintable(u"only %1 frames in %2 s at %3/s"_s.arg(intervals).arg(seconds).arg(
                     frameRate)));
    }

    void sharedWindowGoingAwayEndsTheCapture_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("destroyed") << true;
        QTest::newRow("withdrawn") << false;
    }

    // Covers a window that is destroyed and one that is merely withdrawn from the screen. Both
    // have to count as an ordinary end, signalled once and without a failure.
    void sharedWindowGoingAwayEndsTheCapture()
    {
        QFETCH(bool, destroyed);
        PatternWindow pattern(patternTitle, patternGeometry);
        FrameRecorder recorder;
        X11DisplayCapture capture;
        capture.setConsumer(&recorder);
        QVERIFY(pick(capture, patternTitle));
        QSignalSpy ended(&capture, &DisplayCapture::ended);
        QSignalSpy failed(&capture, &DisplayCapture::failed);
        if (destroyed)
            pattern.destroy();
        else
            pattern.withdraw();
        QVERIFY(ended.wait(5000));
        QVERIFY(!capture.hasVideo());
        // The end stopped the grabbing thread: what it had posted is queued by now.
        QVERIFY(waitForQueuedWork());
        // Checked after the queue has drained, since a second signal posted by the grabbing thread
        // would otherwise turn up too late to be counted.
        QCOMPARE(ended.count(), 1);
        QCOMPARE(failed.count(), 0);
        // The capture can start again after its end.
        PatternWindow again(patternTitle, patternGeometry);
        // The new window bears the same title, so this also shows that the new listing offers a
        // window that can be captured.
        QVERIFY(pick(capture, patternTitle));
        capture.setConsumer(nullptr);
    }

    // Proves that nothing happens, which needs a measure of time: the frames of a second capture
    // serve as the clock. The first window is destroyed halfway, because a grabber still running
    // would answer that with ended().
    void stoppedCaptureDeliversAndSignalsNothing()
    {
        PatternWindow pattern(patternTitle, patternGeometry);
        FrameRecorder recorder;
        X11DisplayCapture capture;
        capture.setConsumer(&recorder);
        QVERIFY(pick(capture, patternTitle));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.frameCount() >= 1, 5000);
        QSignalSpy ended(&capture, &DisplayCapture::ended);
        capture.stop();
        // Read after stop(), as frames may still arrive until it returns. From here on the number
        // may not change.
        const int framesAtStop = recorder.frameCount();

        // A second capture paces the wait: a grabber left running would have delivered, and
        // seen its window go, in the time the second one delivers its frames.
        PatternWindow other(otherTitle, patternGeometry.translated(0, 200));
        // The second capture has its own recorder, and its window a title and place of its own, so
        // neither frames nor pick can be mistaken for those of the first.
        FrameRecorder otherRecorder;
        X11DisplayCapture second;
        second.setConsumer(&otherRecorder);
        QVERIFY(pick(second, otherTitle));
        QTRY_VERIFY_WITH_TIMEOUT(otherRecorder.frameCount() >= 3, 5000);
        QCOMPARE(recorder.frameCount(), framesAtStop);
        pattern.destroy();
        const int framesAtDestroy = otherRecorder.frameCount();
        // Three more frames of the second capture give a leftover grabber time to notice the
        // missing window. The queue is then drained so that a signal it posted would be counted.
        QTRY_VERIFY_WITH_TIMEOUT(otherRecorder.frameCount() >= framesAtDestroy + 3, 5000);
        QVERIFY(waitForQueuedWork());
        QCOMPARE(recorder.frameCount(), framesAtStop);
        QCOMPARE(ended.count(), 0);
        second.setConsumer(nullptr);
    }

    void pickerListsWindowTitlesButNotItsOwn()
    {
        PatternWindow pattern(patternTitle, patternGeometry);
        X11DisplayCapture capture;
        capture.start({QSize(1280, 720), 30, false});
        QTRY_VERIFY_WITH_TIMEOUT(capture.picker() != nullptr, 10000);
        // Waits for the window itself, not just the picker object, because the second listing
        // below depends on its being open.
        QTRY_VERIFY(pickerView() != nullptr);
        QVERIFY(titlesOf(capture.picker()->windows()).contains(patternTitle));
        // An exact comparison: one screen is expected, under the title that the whole-screen test
        // picks.
        QCOMPARE(titlesOf(capture.picker()->screens()), QStringList{u"Ekran 1"_s});

        // A second listing now that the picker's own window exists: it is left out.
        X11DisplayCapture second;
        // The first capture is left at its open picker, so that window exists while the second one
        // gathers its list. The pattern has to be in it still, which rules out an empty list
        // passing the check.
        second.start({QSize(1280, 720), 30, false});
        QTRY_VERIFY_WITH_TIMEOUT(second.picker() != nullptr, 10000);
        QVERIFY(!titlesOf(second.picker()->windows()).contains(u"Ekranını paylaş"_s));
        QVERIFY(titlesOf(second.picker()->windows()).contains(patternTitle));
    }

    void pickerCancels_data()
    {
        // The value is either the word for the key or the object name by which the button is
        // looked up.
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("İptal") << u"cancelShareButton"_s;
    }

    // Cancels through the picker's window, with a real key or mouse event, and expects the one
    // signal for it: neither a start nor a failure may come along.
    void pickerCancels()
    {
        QFETCH(QString, how);
        X11DisplayCapture capture;
        QSignalSpy cancelled(&capture, &DisplayCapture::cancelled);
        QSignalSpy started(&capture, &DisplayCapture::started);
        QSignalSpy failed(&capture, &DisplayCapture::failed);
        capture.start({QSize(1280, 720), 30, false});
        QTRY_VERIFY_WITH_TIMEOUT(pickerView() != nullptr, 10000);
        QQuickView *view = pickerView();
        // The key event needs the window to be active and in focus.
        QVERIFY(QTest::qWaitForWindowActive(view));
        if (how == u"escape"_s) {
            QTest::keyClick(view, Qt::Key_Escape);
        } else {
            auto *button = view->rootObject()->findChild<QQuickItem *>(how);
            QVERIFY(button);
            // The centre of the button is turned from its own coordinates into those of the scene,
            // which the view uses for mouse events.
            QTest::mouseClick(view, Qt::LeftButton, {},
                              button->mapToScene(button->boundingRect().center()).toPoint());
        }
        QVERIFY(cancelled.wait(5000) || cancelled.count() == 1);
        // The window may close a moment after the signal, so its going is waited for.
        QTRY_VERIFY(pickerView() == nullptr);
        QCOMPARE(started.count(), 0);
        QCOMPARE(failed.count(), 0);
    }

    // Uses the picker by keyboard from the first Tab to the start of the capture. The button is
    // found by object name, so renaming it in the QML breaks this test.
    void shareButtonWaitsForAChoice()
    {
        PatternWindow pattern(patternTitle, patternGeometry);
        X11DisplayCapture capture;
        QSignalSpy started(&capture, &DisplayCapture::started);
        capture.start({QSize(1280, 720), 30, false});
        QTRY_VERIFY_WITH_TIMEOUT(pickerView() != nullptr, 10000);
        QQuickView *view = pickerView();
        QVERIFY(QTest::qWaitForWindowActive(view));
        auto *share = view->rootObject()->findChild<QQuickItem *>(u"shareButton"_s);
        QVERIFY(share);
        // Nothing is selected yet, so there is nothing to share.
        QVERIFY(!share->isEnabled());
        // Keyboard only: Tab to the first source, Space chooses it, Enter on "Paylaş".
        QTest::keyClick(view, Qt::Key_Tab);
        QTest::keyClick(view, Qt::Key_Space);
        // The first stop of the Tab key has to be the first source, with pick index 0.
        QCOMPARE(capture.picker()->selectedIndex(), 0);
        QTRY_VERIFY(share->isEnabled());
        // Focus is put on the button directly, so the test does not depend on how many stops lie
        // between the source and the button.
        share->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(started.wait(10000) || started.count() == 1);
        // The first source is a screen, so the capture reports a monitor.
        QCOMPARE(capture.surface(), DisplaySurface::Monitor);
    }
};

QTEST_MAIN(TestX11DisplayCapture)
#include "tst_x11displaycapture.moc"
