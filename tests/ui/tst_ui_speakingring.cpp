// The speaking ring's pulsing glow as the software scene graph draws it (the test runs with
// QT_QUICK_BACKEND=software): green outside the ring, stronger at the peak of the pulse than
// near its ends, from pictures made once per step.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSet>
#include <QTest>
#include <QVariantList>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>
#include <tuple>

Q_IMPORT_QML_PLUGIN(Zarimok_UiPlugin)

using namespace Qt::StringLiterals;

namespace {

// A speaking tile on the stage's background.
const QByteArray ringScene = R"(
import QtQuick
import Zarimok.Ui

Rectangle {
    width: 320
    height: 240
    color: "#1e1f22"

    id: root

    // Every step the ring shows, in order, and how often it came back to rest.
    property var stepsShown: []
    property int rests: 0

    function glowsMade() { return GlowPictures.glowsMade(); }

    SpeakingRing {
        id: ring

        objectName: "ring"
        onStepChanged: {
            root.stepsShown.push(step);
            if (step === 0)
                root.rests += 1;
        }
        target: tile
        active: true
        radius: 12
    }

    Rectangle {
        id: tile

        x: 100
        y: 70
        width: 120
        height: 100
        radius: 12
        color: "#313338"
    }
}
)";

// How far the pixel is from the background towards green.
int greenAbove(const QImage &picture, QPoint at)
{
    return qGreen(picture.pixel(at)) - 0x1f;
}

} // namespace

class UiSpeakingRingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void glowShowsOutsideRingAndPulses();
    void eachStepIsMadeOnce();

private:
    int step() const { return m_ring->property("step").toInt(); }
    QImage grabAt(int lowestStep, int highestStep);

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
    QQuickItem *m_ring = nullptr;
};

void UiSpeakingRingTest::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(u"qrc:/qt/qml"_s);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(320, 240);
    QQmlComponent component(m_engine.get());
    component.setData(ringScene, QUrl(u"qrc:/tests/ring.qml"_s));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    m_root.reset(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY(m_root);
    m_root->setParentItem(m_window->contentItem());
    m_ring = m_root->findChild<QQuickItem *>(u"ring"_s);
    QVERIFY(m_ring);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
}

void UiSpeakingRingTest::cleanup()
{
    m_root.reset();
    m_window.reset();
    m_engine.reset();
}

QImage UiSpeakingRingTest::grabAt(int lowestStep, int highestStep)
{
    QImage picture;
    // The pulse runs on while the picture is made: it shows the step of the moment.
    // A picture of another step, or none, fails the caller's checks.
    std::ignore = QTest::qWaitFor(
        [&] {
            return step() >= lowestStep && step() <= highestStep &&
                   !(picture = m_window->grabWindow()).isNull();
        },
        5000);
    return picture;
}

void UiSpeakingRingTest::glowShowsOutsideRingAndPulses()
{
    const int steps = 16;
    const QImage peak = grabAt(steps - 3, steps);
    QVERIFY(!peak.isNull());
    const QImage low = grabAt(1, 4);
    QVERIFY(!low.isNull());

    // Just outside the tile's top edge and its side, beyond its 2 px border.
    const QPoint aboveTop(160, 66);
    const QPoint besideRight(223, 120);
    QVERIFY2(greenAbove(peak, aboveTop) > 8, qPrintable(QColor(peak.pixel(aboveTop)).name()));
    QVERIFY2(greenAbove(peak, besideRight) > 8, qPrintable(QColor(peak.pixel(besideRight)).name()));
    // Near the ends of the pulse the glow is smaller and fainter.
    QVERIFY2(greenAbove(peak, aboveTop) > greenAbove(low, aboveTop) + 4,
             qPrintable(u"peak %1, low %2"_s.arg(QColor(peak.pixel(aboveTop)).name(),
                                                 QColor(low.pixel(aboveTop)).name())));
    // Three deviations of a 16 px blur and the 3 px spread are all it reaches.
    QCOMPARE(QColor(peak.pixel(160, 70 - 30)), QColor(0x1e, 0x1f, 0x22));
    // The tile itself is untouched by the glow beneath it.
    QCOMPARE(QColor(peak.pixel(160, 120)), QColor(0x31, 0x33, 0x38));
}

void UiSpeakingRingTest::eachStepIsMadeOnce()
{
    // Two whole periods and the start of a third: the pulse back at rest three times.
    QTRY_VERIFY_WITH_TIMEOUT(m_root->property("rests").toInt() >= 3, 10000);
    QVariant made;
    QVERIFY(QMetaObject::invokeMethod(m_root.get(), "glowsMade", Q_RETURN_ARG(QVariant, made)));
    QList<QSet<int>> periods{{}};
    const QVariantList shown = m_root->property("stepsShown").toList();
    for (const QVariant &value : shown) {
        if (value.toInt() == 0)
            periods.append(QSet<int>());
        else
            periods.last().insert(value.toInt());
    }
    QSet<int> distinct;
    for (const QSet<int> &period : std::as_const(periods))
        distinct.unite(period);

    // Each step shown made its glow once: the later periods showed those of the first
    // again and made nothing new.
    QVERIFY2(periods.size() >= 3, qPrintable(u"%1 periods"_s.arg(periods.size())));
    QVERIFY(periods.at(1).intersects(periods.at(2)));
    QVERIFY2(distinct.size() >= 8, qPrintable(u"%1 steps shown"_s.arg(distinct.size())));
    QCOMPARE(made.toInt(), distinct.size());
}

QTEST_MAIN(UiSpeakingRingTest)
#include "tst_ui_speakingring.moc"
