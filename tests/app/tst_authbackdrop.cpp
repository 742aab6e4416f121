// The sign-in backdrop's still layers against the same fades painted by QPainter, and the
// wave's bars: under the OpenGL scene graph they are geometry, under the software one
// pictures (the test runs under both).

#include "WaveBars.h"

#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRadialGradient>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>

Q_IMPORT_QML_PLUGIN(Zarimok_AppPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_WorkspacePlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)

namespace {

constexpr QSize kScreen(1280, 800);
// One step of 8-bit colour either way for rounding, two more for the rasterizer's
// interpolation across the rings against the painter's gradient table.
constexpr int kTolerance = 3;

void paintGlow(QPainter &painter, QPointF centre, QSizeF radii, QColor colour, qreal clearFrom)
{
    QRadialGradient gradient(QPointF(0, 0), radii.width());
    gradient.setColorAt(0, colour);
    colour.setAlpha(0);
    gradient.setColorAt(clearFrom, colour);
    QBrush brush(gradient);
    brush.setTransform(
        QTransform::fromTranslate(centre.x(), centre.y()).scale(1, radii.height() / radii.width()));
    painter.fillRect(QRect(QPoint(0, 0), kScreen), brush);
}

// The backdrop as described: base #14151a, a sky-blue glow of 900 x 520 px at (110 %, 110 %)
// clear from half its radius, and over it a violet glow of 1200 x 700 px at (12 %, -10 %)
// clear from 55 %.
QImage paintedGlows()
{
    QImage image(kScreen, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x14, 0x15, 0x1a));
    QPainter painter(&image);
    paintGlow(painter, QPointF(kScreen.width() * 1.10, kScreen.height() * 1.10), QSizeF(900, 520),
              QColor(0x00, 0xa8, 0xfc, 0x2e), 0.5);
    paintGlow(painter, QPointF(kScreen.width() * 0.12, kScreen.height() * -0.10), QSizeF(1200, 700),
              QColor(0x70, 0x56, 0xe3, 0x6b), 0.55);
    return image;
}

QString describe(QRgb pixel)
{
    return QColor(pixel).name();
}

bool near(QRgb drawn, QRgb painted)
{
    return std::abs(qRed(drawn) - qRed(painted)) <= kTolerance &&
           std::abs(qGreen(drawn) - qGreen(painted)) <= kTolerance &&
           std::abs(qBlue(drawn) - qBlue(painted)) <= kTolerance;
}

// A black window of the screen's size over `qml`, drawn once.
QImage drawn(const QByteArray &qml)
{
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(kScreen);
    view.setColor(Qt::black);
    QQmlComponent component(view.engine());
    component.setData(qml, QUrl());
    QQuickItem *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        qWarning() << component.errorString();
        return {};
    }
    view.setContent(QUrl(), &component, root);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return {};
    return view.grabWindow().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class AuthBackdropTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void glowsMatchPaintedGradients_data();
    void glowsMatchPaintedGradients();
    void gridAndRestingWave_data();
    void gridAndRestingWave();
    void barHeightsFollowTheirStaggeredCycle_data();
    void barHeightsFollowTheirStaggeredCycle();

private:
    QImage m_drawn;
    QImage m_painted;
    QImage m_gridAndWave;
};

void AuthBackdropTest::initTestCase()
{
    m_drawn = drawn(R"(
import QtQuick
import Zarimok.App
Item {
    AuthGlows { anchors.fill: parent }
}
)");
    QCOMPARE(m_drawn.size(), kScreen);
    m_painted = paintedGlows().convertToFormat(QImage::Format_ARGB32);
    // The wave stopped before its first bar's turn: every bar at its resting 16 px.
    m_gridAndWave = drawn(R"(
import QtQuick
import Zarimok.App
Item {
    AuthGridLines { anchors.fill: parent }
    WaveBars { x: 100; y: 100; running: false }
}
)");
    QCOMPARE(m_gridAndWave.size(), kScreen);
}

void AuthBackdropTest::glowsMatchPaintedGradients_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::newRow("violet glow at its centre's column, top edge") << QPoint(154, 0);
    QTest::newRow("violet glow a third of the way out") << QPoint(300, 60);
    QTest::newRow("violet glow near where it clears") << QPoint(700, 100);
    QTest::newRow("violet glow along its short radius") << QPoint(154, 250);
    QTest::newRow("past the violet glow: base colour") << QPoint(900, 330);
    QTest::newRow("sky-blue glow in the bottom-right corner") << QPoint(1279, 799);
    QTest::newRow("sky-blue glow towards where it clears") << QPoint(1100, 700);
    QTest::newRow("left edge below both glows") << QPoint(0, 799);
    QTest::newRow("middle of the screen") << QPoint(640, 400);
}

void AuthBackdropTest::glowsMatchPaintedGradients()
{
    QFETCH(QPoint, at);
    const QRgb drawn = m_drawn.pixel(at);
    const QRgb painted = m_painted.pixel(at);
    QVERIFY2(
        near(drawn, painted),
        qPrintable(QStringLiteral("drawn %1, painted %2").arg(describe(drawn), describe(painted))));
}

void AuthBackdropTest::gridAndRestingWave_data()
{
    QTest::addColumn<QPoint>("at");
    // -1: clear (black); otherwise the least and most of the pixel's red channel.
    QTest::addColumn<int>("minRed");
    QTest::addColumn<int>("maxRed");
    QTest::addColumn<int>("minBlue");

    // 3.5 % white, faded by the distance from the middle (640, 400).
    QTest::newRow("grid line near the middle") << QPoint(624, 401) << 6 << 10 << 6;
    QTest::newRow("between grid lines") << QPoint(625, 401) << -1 << 0 << 0;
    QTest::newRow("grid line at the corner: faded out") << QPoint(0, 5) << -1 << 0 << 0;
    // The first bar starts at once, at 12 px (y 144-156); bar 1 (x 111-116) rests at 16 px
    // (y 140-156) until its turn.
    QTest::newRow("first bar at its lowest") << QPoint(102, 146) << 0 << 150 << 240;
    QTest::newRow("above the first bar") << QPoint(102, 142) << -1 << 0 << 0;
    QTest::newRow("resting bar near its top: violet") << QPoint(113, 142) << 110 << 150 << 240;
    QTest::newRow("resting bar near its bottom: sky blue") << QPoint(113, 154) << 0 << 30 << 240;
    QTest::newRow("above a resting bar") << QPoint(113, 137) << -1 << 0 << 0;
    QTest::newRow("gap between bars") << QPoint(108, 150) << -1 << 0 << 0;
    QTest::newRow("last bar") << QPoint(100 + 17 * 11 + 2, 150) << 0 << 150 << 240;
}

void AuthBackdropTest::gridAndRestingWave()
{
    QFETCH(QPoint, at);
    QFETCH(int, minRed);
    QFETCH(int, maxRed);
    QFETCH(int, minBlue);
    const QRgb pixel = m_gridAndWave.pixel(at);
    if (minRed < 0) {
        QVERIFY2(qRed(pixel) + qGreen(pixel) + qBlue(pixel) <= 3, qPrintable(describe(pixel)));
        return;
    }
    QVERIFY2(qRed(pixel) >= minRed && qRed(pixel) <= maxRed && qBlue(pixel) >= minBlue,
             qPrintable(describe(pixel)));
}

void AuthBackdropTest::barHeightsFollowTheirStaggeredCycle_data()
{
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<qreal>("height");

    QTest::newRow("first bar at the start") << 0 << 0 << 12.0;
    QTest::newRow("first bar at half its cycle") << 0 << 600 << 48.0;
    QTest::newRow("first bar a whole cycle on") << 0 << 1200 << 12.0;
    QTest::newRow("eased: slow near the bottom") << 0 << 60 << 12.7;
    QTest::newRow("eased: halfway up at a quarter") << 0 << 300 << 30.0;
    QTest::newRow("falling as it rose") << 0 << 900 << 30.0;
    QTest::newRow("sixth bar rests until 400 ms") << 5 << 399 << 16.0;
    QTest::newRow("sixth bar starts at 400 ms") << 5 << 400 << 12.0;
    QTest::newRow("last bar rests until 1360 ms") << 17 << 1359 << 16.0;
    QTest::newRow("last bar at its peak") << 17 << 1960 << 48.0;
    QTest::newRow("after many cycles") << 3 << 240 + 50 * 1200 + 600 << 48.0;
}

void AuthBackdropTest::barHeightsFollowTheirStaggeredCycle()
{
    QFETCH(int, bar);
    QFETCH(int, elapsedMs);
    QFETCH(qreal, height);
    QVERIFY2(std::abs(zarimok::WaveBars::barHeight(bar, elapsedMs) - height) < 0.1,
             qPrintable(QString::number(zarimok::WaveBars::barHeight(bar, elapsedMs))));
}

QTEST_MAIN(AuthBackdropTest)
#include "tst_authbackdrop.moc"
