// When the sign-in screen's motion stops: whenever its window cannot be seen.

#include "WindowExposure.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <QSignalSpy>
#include <QTest>

using zarimok::WindowExposure;

class WindowExposureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsShowingAndHiding();
    void coveredWindowIsNotExposed();
    void forgetsADestroyedWindow();
};

// Exposure has to follow visibility both ways and more than once: false before the first show,
// true while shown, false when hidden, true again. The checks after each change poll, because the
// window system reports exposure through events.
void WindowExposureTest::followsShowingAndHiding()
{
    QRasterWindow window;
    window.resize(200, 150);
    WindowExposure exposure;
    exposure.setWindow(&window);
    QVERIFY(!exposure.exposed());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(exposure.exposed());

    window.hide();
    QTRY_VERIFY(!exposure.exposed());
    window.show();
    QTRY_VERIFY(exposure.exposed());
}

void WindowExposureTest::coveredWindowIsNotExposed()
{
    // Covering is only meaningful where a real window system reports it, so other platforms skip
    // instead of failing.
    if (QGuiApplication::platformName() != u"xcb")
        QSKIP("needs an X display: run under tests/support/with-display.sh");
    QRasterWindow window;
    window.setGeometry(100, 100, 200, 150);
    WindowExposure exposure;
    exposure.setWindow(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(exposure.exposed());

    QRasterWindow cover;
    cover.setFlag(Qt::FramelessWindowHint);
    // The cover spans x 50 to 450 and y 50 to 350, the window x 100 to 300 and y 100 to 250, so no
    // part of it stays visible.
    cover.setGeometry(50, 50, 400, 300);
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QTRY_VERIFY(!exposure.exposed());

    cover.hide();
    QTRY_VERIFY(exposure.exposed());
}

void WindowExposureTest::forgetsADestroyedWindow()
{
    WindowExposure exposure;
    {
        // The inner scope destroys the window while the exposure object still points at it.
        QRasterWindow window;
        window.resize(100, 100);
        exposure.setWindow(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(exposure.exposed());
    }
    QCOMPARE(exposure.window(), nullptr);
    QTRY_VERIFY(!exposure.exposed());
}

QTEST_MAIN(WindowExposureTest)
#include "tst_windowexposure.moc"
