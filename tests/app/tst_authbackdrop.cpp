// The sign-in backdrop's glows and soft discs, drawn as geometry, against the same fades
// painted by QPainter: what the screen looked like when they were painted pictures.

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
    brush.setTransform(QTransform::fromTranslate(centre.x(), centre.y())
                           .scale(1, radii.height() / radii.width()));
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
    paintGlow(painter, QPointF(kScreen.width() * 1.10, kScreen.height() * 1.10),
              QSizeF(900, 520), QColor(0x00, 0xa8, 0xfc, 0x2e), 0.5);
    paintGlow(painter, QPointF(kScreen.width() * 0.12, kScreen.height() * -0.10),
              QSizeF(1200, 700), QColor(0x70, 0x56, 0xe3, 0x6b), 0.55);
    return image;
}

QString describe(QRgb pixel)
{
    return QColor(pixel).name();
}

bool near(QRgb drawn, QRgb painted)
{
    return std::abs(qRed(drawn) - qRed(painted)) <= kTolerance
           && std::abs(qGreen(drawn) - qGreen(painted)) <= kTolerance
           && std::abs(qBlue(drawn) - qBlue(painted)) <= kTolerance;
}

} // namespace

class AuthBackdropTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void glowsMatchPaintedGradients_data();
    void glowsMatchPaintedGradients();

private:
    QImage m_drawn;
    QImage m_painted;
};

void AuthBackdropTest::initTestCase()
{
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(kScreen);
    view.setColor(Qt::black);
    QQmlComponent component(view.engine());
    component.setData(R"(
import QtQuick
import Zarimok.App
Item {
    AuthGlows { anchors.fill: parent }
}
)",
                      QUrl());
    QQuickItem *root = qobject_cast<QQuickItem *>(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    view.setContent(QUrl(), &component, root);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    if (view.rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        QSKIP("the software scene graph draws no custom geometry; run under with-display.sh");
    m_drawn = view.grabWindow().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(m_drawn.size(), kScreen);
    m_painted = paintedGlows().convertToFormat(QImage::Format_ARGB32);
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
    QVERIFY2(near(drawn, painted),
             qPrintable(QStringLiteral("drawn %1, painted %2").arg(describe(drawn), describe(painted))));
}

QTEST_MAIN(AuthBackdropTest)
#include "tst_authbackdrop.moc"
