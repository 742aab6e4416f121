#include "RoundedPictures.h"

#include <QPainter>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QTest>

using namespace zarimok;
using namespace Qt::StringLiterals;

namespace {

// Left half red, right half blue: where the crop lands shows in the colours at the edges.
QImage halves(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::red);
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()),
                     Qt::blue);
    return image;
}

// Another provider of the engine, as the packaged assets' is in the program.
class HalvesProvider : public QQuickImageProvider
{
public:
    HalvesProvider()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }

    QImage requestImage(const QString &id, QSize *size, const QSize &) override
    {
        const QImage image = id == u"assets/halves.png" ? halves(QSize(300, 300)) : QImage();
        *size = image.size();
        return image;
    }
};

} // namespace

class UiRoundedPictureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cornersAreCutAntialiased();
    void pictureIsCroppedToFillCentred();
    void pictureComesFromTheEnginesProvider();
    void unknownPictureDrawsNothing_data();
    void unknownPictureDrawsNothing();
};

void UiRoundedPictureTest::cornersAreCutAntialiased()
{
    QImage source(QSize(176, 176), QImage::Format_RGB32);
    source.fill(QColor(0x20, 0x80, 0xe0));
    const QImage cut = roundedPicture(source, QSize(88, 88), 22);
    QCOMPARE(cut.size(), QSize(88, 88));
    QCOMPARE(qAlpha(cut.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(cut.pixel(87, 87)), 0);
    // Beyond the arc, inside the square: cut; inside the arc: kept.
    QCOMPARE(qAlpha(cut.pixel(4, 4)), 0);
    QCOMPARE(cut.pixel(9, 9), qRgb(0x20, 0x80, 0xe0));
    QCOMPARE(cut.pixel(44, 0), qRgb(0x20, 0x80, 0xe0));
    QCOMPARE(cut.pixel(44, 44), qRgb(0x20, 0x80, 0xe0));
    // The arc crosses the diagonal at 22 (1 - 1/sqrt 2) = 6.44 px: that pixel is partly covered.
    const int edge = qAlpha(cut.pixel(6, 6));
    QVERIFY2(edge > 0 && edge < 255, qPrintable(QString::number(edge)));
}

void UiRoundedPictureTest::pictureIsCroppedToFillCentred()
{
    // A wide picture in a square: its middle is kept, the outer sides of both halves cut off.
    const QImage cut = roundedPicture(halves(QSize(400, 100)), QSize(50, 50), 0);
    QCOMPARE(cut.size(), QSize(50, 50));
    QCOMPARE(cut.pixel(0, 25), qRgb(255, 0, 0));
    QCOMPARE(cut.pixel(49, 25), qRgb(0, 0, 255));
}

void UiRoundedPictureTest::pictureComesFromTheEnginesProvider()
{
    QQmlEngine engine;
    engine.addImageProvider(u"pictures"_s, new HalvesProvider);
    RoundedImageProvider provider(&engine);
    const QUrl source =
        RoundedPictures(&engine).source(QUrl(u"image://pictures/assets/halves.png"_s), 10);
    QCOMPARE(source.scheme(), u"image"_s);
    QCOMPARE(source.host(), u"rounded"_s);
    // What the picture cache asks the provider for: the url after its host.
    const QString id = source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
    QSize size;
    const QImage cut = provider.requestImage(id, &size, QSize(60, 60));
    QCOMPARE(size, QSize(60, 60));
    QCOMPARE(qAlpha(cut.pixel(0, 0)), 0);
    QCOMPARE(cut.pixel(10, 30), qRgb(255, 0, 0));
    QCOMPARE(cut.pixel(50, 30), qRgb(0, 0, 255));
}

void UiRoundedPictureTest::unknownPictureDrawsNothing_data()
{
    QTest::addColumn<QString>("id");

    QTest::newRow("no such provider") << u"22/image://nothing/logo.png"_s;
    QTest::newRow("no such resource") << u"22/qrc:/nothing.png"_s;
    QTest::newRow("radius not a number") << u"round/qrc:/nothing.png"_s;
    QTest::newRow("no picture") << u"22"_s;
}

void UiRoundedPictureTest::unknownPictureDrawsNothing()
{
    QFETCH(QString, id);
    QQmlEngine engine;
    RoundedImageProvider provider(&engine);
    QSize size;
    QVERIFY(provider.requestImage(id, &size, QSize(88, 88)).isNull());
}

QTEST_MAIN(UiRoundedPictureTest)
#include "tst_ui_roundedpicture.moc"
