/*
 * Checks the box shadow's arithmetic and its pictures without opening a window. Coverage at single
 * points is compared with a slow numerical sum. The nine-patch served by the image provider is
 * stretched in software and compared with the same shadow painted at full size. Further tests look
 * at single pixels of painted shadows, for the tint and for the hole under the element, and pass
 * malformed ids to the provider. The helpers in the unnamed namespace supply the reference values
 * and the stretching.
 */
#include "ShadowPictures.h"
#include "ShadowShape.h"

#include <QQmlEngine>
#include <QTest>
#include <cmath>

using namespace zarimok;
using namespace Qt::StringLiterals;

namespace {

// The Gaussian of deviation blur / 2 summed over the rounded box on a fine grid: slow, but
// nothing in it is shared with the shadow's own arithmetic.
double referenceCoverage(const ShadowShape &shape, QPointF point)
{
    // Must be above zero, as it divides the result below.
    const double deviation = shape.blur / 2;
    const double halfWidth = shape.box.width() / 2.0;
    const double halfHeight = shape.box.height() / 2.0;
    // A corner cannot be rounder than half the shorter side.
    const double corner = std::min({double(shape.corner), halfWidth, halfHeight});
    // At the smallest blur used here, 6, the deviation is 3 and 3 / 8 = 0.375, so the step is
    // 0.25. Only a deviation under 2 makes the grid finer.
    const double step = std::min(0.25, deviation / 8);
    // Four deviations out the Gaussian has fallen to exp(-8), about 0.0003 of its peak, so the
    // rest can be left out. For blur 40 that is 80 px each way, or 640 by 640 samples.
    const double reach = 4 * deviation;
    double sum = 0;
    // The half step puts each sample in the middle of its grid cell.
    for (double y = point.y() - reach + step / 2; y < point.y() + reach; y += step) {
        for (double x = point.x() - reach + step / 2; x < point.x() + reach; x += step) {
            // The box is centred on the origin, so abs() folds the four corners into one. A
            // positive value on both axes means the point is in a corner's square, where the
            // circle decides; otherwise the straight sides do.
            const double intoX = std::abs(x) - (halfWidth - corner);
            const double intoY = std::abs(y) - (halfHeight - corner);
            const bool inside =
                std::abs(x) <= halfWidth && std::abs(y) <= halfHeight &&
                (intoX <= 0 || intoY <= 0 || intoX * intoX + intoY * intoY <= corner * corner);
            if (!inside)
                continue;
            const double dx = x - point.x();
            const double dy = y - point.y();
            sum += std::exp(-(dx * dx + dy * dy) / (2 * deviation * deviation));
        }
    }
    // Each sample stands for step * step of area, and dividing by the Gaussian's whole integral
    // makes a point deep inside a large box come out near 1.
    return sum * step * step / (2 * M_PI * deviation * deviation);
}

// A nine-patch picture drawn at `size` the way BorderImage draws it: the borders as they
// are, the middle row and column stretched.
QImage stretched(const QImage &patch, int borderX, int borderY, QSize size)
{
    QImage result(size, patch.format());
    // Maps a pixel of the result to one of the patch. With a border of 20, a patch side of 41 and
    // a result side of 100, pixel 5 stays 5, pixel 50 takes 20, and pixel 90 takes 41 - 10 = 31.
    // The whole middle repeats a single row or column. A border of 0 means that axis is not
    // patched and is copied one to one.
    const auto sourceIndex = [](int at, int border, int patchSide, int side) {
        if (border == 0 || at < border)
            return at;
        if (at >= side - border)
            return patchSide - (side - at);
        return border;
    };
    for (int y = 0; y < size.height(); ++y) {
        const int fromY = sourceIndex(y, borderY, patch.height(), size.height());
        for (int x = 0; x < size.width(); ++x)
            result.setPixel(
                x, y, patch.pixel(sourceIndex(x, borderX, patch.width(), size.width()), fromY));
    }
    return result;
}

// Both pictures must have the same size, as b is read at a's coordinates. `where` gets the first
// pixel with the largest difference, and is left alone when the pictures are equal.
int largestChannelDifference(const QImage &a, const QImage &b, QPoint *where)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int difference =
                std::max({std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                          std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            if (difference > largest) {
                largest = difference;
                *where = QPoint(x, y);
            }
        }
    }
    return largest;
}

} // namespace

// Qt Test runs a slot ending in _data first, then calls the slot of the same name once for each
// row it added.
class UiBoxShadowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coverageMatchesGaussianOfRoundedBox_data();
    void coverageMatchesGaussianOfRoundedBox();

    void ninePatchDrawsWhatTheExactPictureDraws_data();
    void ninePatchDrawsWhatTheExactPictureDraws();

    void pictureIsPremultipliedTint();
    void nothingIsDrawnBeneathTheElement();
    void malformedIdDrawsNoShadow_data();
    void malformedIdDrawsNoShadow();
};

void UiBoxShadowTest::coverageMatchesGaussianOfRoundedBox_data()
{
    QTest::addColumn<qreal>("blur");
    QTest::addColumn<qreal>("corner");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QPointF>("point");

    struct Shape
    {
        const char *name;
        qreal blur;
        qreal corner;
        QSize box;
    };
    // The theme's layers on the boxes that carry them, and a box smaller than its blur.
    const Shape shapes[] = {
        {"modal card", 40, 12, {448, 520}},   {"modal near layer", 10, 12, {448, 520}},
        {"panel", 16, 8, {240, 160}},         {"logo", 15, 19, {82, 82}},
        {"logo near layer", 6, 18, {80, 80}}, {"square corners", 16, 0, {200, 120}},
        {"slider knob", 6, 8, {16, 16}},      {"box smaller than its blur", 40, 4, {12, 8}},
    };
    for (const Shape &shape : shapes) {
        const double deviation = shape.blur / 2;
        const QSizeF half = QSizeF(shape.box) / 2;
        // On the diagonal, the arc lies this far in from the box's corner along each axis: for
        // corner 12, 0.293 * 12 = 3.5 px. The smaller half side limits it as in the reference.
        const double diagonal =
            (1 - M_SQRT1_2) * std::min({shape.corner, half.width(), half.height()});
        // Points are measured from the box's centre, as coverage() takes them. They run from full
        // shadow across the edge, where coverage changes fastest, to the faint tail.
        const QList<std::pair<const char *, QPointF>> points{
            {"inside", {0, 0}},
            {"on the edge", {half.width(), 0}},
            {"on the corner", {half.width() - diagonal, half.height() - diagonal}},
            {"in the tail", {0, half.height() + 2 * deviation}},
            {"beyond the corner", {half.width() + deviation, half.height() + deviation}},
        };
        // Eight shapes with five points each give 40 rows, named like "panel, on the edge".
        for (const auto &[where, point] : points)
            QTest::addRow("%s, %s", shape.name, where)
                << shape.blur << shape.corner << shape.box << point;
    }
}

void UiBoxShadowTest::coverageMatchesGaussianOfRoundedBox()
{
    QFETCH(qreal, blur);
    QFETCH(qreal, corner);
    QFETCH(QSize, box);
    QFETCH(QPointF, point);

    const ShadowShape shape{blur, corner, box};
    // The darkest layer (the level slider's knob) is 45 % black: one colour step of it is
    // 1 / (255 * 0.45) of coverage.
    const double oneStep = 1 / (255 * 0.45);
    const double reference = referenceCoverage(shape, point);
    const double coverage = shape.coverage(point);
    QVERIFY2(std::abs(coverage - reference) < oneStep,
             qPrintable(u"coverage %1, reference %2"_s.arg(coverage).arg(reference)));
}

void UiBoxShadowTest::ninePatchDrawsWhatTheExactPictureDraws_data()
{
    QTest::addColumn<qreal>("blur");
    QTest::addColumn<qreal>("corner");
    QTest::addColumn<QSize>("box");

    QTest::addColumn<QRectF>("element");

    // The element casting the shadow as the theme's layers place it: moved down, shrunk or
    // grown by the spread.
    QTest::newRow("modal card, moved down")
        << 40.0 << 12.0 << QSize(448, 520) << QRectF(0, -16, 448, 520);
    // Odd sides put the box's centre in the middle of a pixel instead of between two.
    QTest::newRow("panel, odd sizes") << 16.0 << 8.0 << QSize(241, 163) << QRectF(0, -8, 241, 163);
    // One border may be 0 here; the test asks only that one of the two is positive.
    QTest::newRow("wide bar, short: patched across only")
        << 10.0 << 4.0 << QSize(600, 24) << QRectF(0, -2, 600, 24);
    QTest::newRow("fractional blur and corner, element larger than the box")
        << 15.0 << 5.5 << QSize(300, 90) << QRectF(-3, -13, 306, 96);
    QTest::newRow("just past the uniform side")
        << 6.0 << 18.0 << QSize(57, 57) << QRectF(4, 0, 49, 49);
}

void UiBoxShadowTest::ninePatchDrawsWhatTheExactPictureDraws()
{
    QFETCH(qreal, blur);
    QFETCH(qreal, corner);
    QFETCH(QSize, box);

    // The first two digits are alpha: 0x52 is 82 of 255, about 32 %.
    const QColor tint(u"#52000000"_s);
    QFETCH(QRectF, element);
    QQmlEngine engine;
    const QVariantMap layer = ShadowPictures(&engine).layer(blur, corner, tint, box.width(),
                                                            box.height(), element, corner);
    const QString source = layer.value(u"source"_s).toString();
    const QString prefix = u"image://boxshadow/"_s;
    QVERIFY2(source.startsWith(prefix), qPrintable(source));
    // The borders come from layer() itself, so the stretching below uses the same numbers the
    // layer hands to its user.
    const int borderX = layer.value(u"borderX"_s).toInt();
    const int borderY = layer.value(u"borderY"_s).toInt();
    QVERIFY2(borderX > 0 || borderY > 0, "a box this large gets a nine-patch");

    ShadowImageProvider provider;
    QSize patchSize;
    // Only the part after the prefix is passed, which is the id an image provider receives from Qt
    // Quick.
    const QImage patch = provider.requestImage(source.mid(prefix.size()), &patchSize, {});
    QVERIFY(!patch.isNull());
    QCOMPARE(patchSize, patch.size());
    ShadowShape exactShape{blur, corner, box};
    // The hole is given as insets from the box's sides, and reaches one pixel less far than the
    // element on each side. For box 300x90 and element (-3, -13, 306, 96) the insets are left -2,
    // top -12, right -2 and bottom 90 - 83 + 1 = 8; negative ones reach outside the box. layer()
    // has to arrive at the same hole for the pictures to match.
    exactShape.hole =
        QMarginsF(element.left() + 1, element.top() + 1, box.width() - element.right() + 1,
                  box.height() - element.bottom() + 1);
    // Moving the outline in by one pixel shortens its corner radius by one as well.
    exactShape.holeCorner = corner - 1;
    QCOMPARE(layer.value(u"margin"_s).toInt(), exactShape.margin());
    const QImage exact = exactShape.paint(tint);
    QPoint where;
    // The patch is stretched to the exact picture's full size, margins included.
    const int difference =
        largestChannelDifference(stretched(patch, borderX, borderY, exact.size()), exact, &where);
    // One step of 255 is left for rounding.
    QVERIFY2(difference <= 1, qPrintable(u"%1 steps apart at %2,%3 of %4x%5"_s.arg(difference)
                                             .arg(where.x())
                                             .arg(where.y())
                                             .arg(exact.width())
                                             .arg(exact.height())));
}

void UiBoxShadowTest::pictureIsPremultipliedTint()
{
    // Deep inside a large box the whole tint shows; far out, nothing.
    const ShadowShape shape{4, 0, {64, 64}};
    const QImage image = shape.paint(QColor(200, 100, 50, 128));
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    // Blur 4 brings a margin of 6 on each side, so the picture is 76 by 76.
    QCOMPARE(image.size(), QSize(64 + 2 * 6, 64 + 2 * 6));
    const QRgb middle = image.pixel(image.width() / 2, image.height() / 2);
    QVERIFY2(std::abs(qAlpha(middle) - 128) <= 1, qPrintable(QString::number(qAlpha(middle))));
    // Premultiplied red is 200 * 128 / 255 = 100; a picture that was not premultiplied would hold
    // 200 here.
    QVERIFY2(std::abs(qRed(middle) - 200 * 128 / 255) <= 1,
             qPrintable(QString::number(qRed(middle))));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

void UiBoxShadowTest::nothingIsDrawnBeneathTheElement()
{
    // A translucent card over its own shadow would show it through: the hole keeps it out,
    // up to its rounded corners, and leaves the shadow around it as it was.
    ShadowShape plain{10, 12, {100, 80}};
    ShadowShape hollow = plain;
    // Top -16 and bottom 16 move the hole up by 16 without resizing it, like an element whose
    // shadow falls 16 px lower.
    hollow.hole = QMarginsF(0, -16, 0, 16);
    hollow.holeCorner = 12;
    const QColor tint(u"#52000000"_s);
    const QImage withHole = hollow.paint(tint);
    const QImage without = plain.paint(tint);
    const int margin = plain.margin();
    // Picture coordinates start at the margin, so the 100x80 box has its centre at margin + (50,
    // 40), and the element's is 16 higher.
    const QPoint elementCentre(margin + 50, margin + 40 - 16);
    QCOMPARE(qAlpha(withHole.pixel(elementCentre)), 0);
    // Shows that the hole made the pixel empty, and not a lack of shadow at that spot.
    QVERIFY(qAlpha(without.pixel(elementCentre)) > 0);
    // Below the element, and beside it beyond its rounded corner, the shadow is whole.
    const QPoint below(margin + 50, margin + 80 - 16 + 4);
    // The point is 68 px down the box: 4 px past the element's lower edge at 64, but still within
    // the box's 80.
    QCOMPARE(withHole.pixel(below), without.pixel(below));
    // At (1, 62) the point is inside the element's rectangle but about 15 px from the corner's
    // centre at (12, 52), beyond the radius of 12. A hole with square corners would clear it.
    const QPoint besideCorner(margin + 1, margin + 80 - 16 - 2);
    // Without this check, two empty pixels would pass the comparison that follows.
    QVERIFY(qAlpha(withHole.pixel(besideCorner)) > 0);
    QCOMPARE(withHole.pixel(besideCorner), without.pixel(besideCorner));
}

// The rows break, one at a time, a pattern of blur, corner, hex colour and width x height, with a
// fifth part for the hole: four insets and its corner.
void UiBoxShadowTest::malformedIdDrawsNoShadow_data()
{
    QTest::addColumn<QString>("id");

    QTest::newRow("too few parts") << u"10/4/52000000"_s;
    QTest::newRow("size without height") << u"10/4/52000000/20"_s;
    QTest::newRow("colour not hex") << u"10/4/black/20x20"_s;
    QTest::newRow("no blur") << u"0/4/52000000/20x20"_s;
    QTest::newRow("negative size") << u"10/4/52000000/-20x20"_s;
    // At four bytes a pixel this picture would need about 40 GB, so it has to be refused before it
    // is allocated.
    QTest::newRow("huge box") << u"10/4/52000000/100000x100000"_s;
    QTest::newRow("hole with three insets") << u"10/4/52000000/20x20/1,1,1"_s;
    QTest::newRow("hole not a number") << u"10/4/52000000/20x20/1,1,1,1,x"_s;
    QTest::newRow("part too many") << u"10/4/52000000/20x20/1,1,1,1,1/2"_s;
}

void UiBoxShadowTest::malformedIdDrawsNoShadow()
{
    QFETCH(QString, id);
    ShadowImageProvider provider;
    QSize size;
    // The picture must be null; a transparent one of the requested size would fail.
    QVERIFY(provider.requestImage(id, &size, {}).isNull());
}

// The class is declared in a .cpp file, so its moc output has to be included after it, or the
// program would not link.
QTEST_MAIN(UiBoxShadowTest)
#include "tst_ui_boxshadow.moc"
