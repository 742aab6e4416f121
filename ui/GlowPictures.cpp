#include "GlowPictures.h"

#include "ShadowShape.h"

#include <QCache>
#include <QMutex>
#include <QQmlEngine>
#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace zarimok {

namespace {

const auto providerName = u"speakingglow"_s;
constexpr int bandCount = 4;
// Sizes beyond any window: anything larger is no id that GlowPictures gave out.
constexpr int largestSide = 8192;

using Bands = std::array<QImage, bandCount>;

// One step of the glow around one element, laid out as pictures.
struct GlowLayout
{
    ShadowShape shape;
    QColor color;
    // The whole glow's picture (the shape and its margin), from the element's top-left corner.
    QPointF origin;
    QSize picture;
    // The bands in the picture: top, bottom, left, right; an empty one where the others meet.
    std::array<QRect, bandCount> bands;
};

GlowLayout layoutOf(int step, QSize element, qreal radius)
{
    const qreal pulse = qreal(step) / GlowPictures::stepCount;
    const qreal spread = 3 * pulse;
    GlowLayout layout;
    layout.shape.blur = 16 * pulse;
    // Whole pixels, as for the box shadows: the spread is rounded to the half pixel.
    layout.shape.box =
        QSize(qRound(element.width() + 2 * spread), qRound(element.height() + 2 * spread));
    const qreal grownX = (layout.shape.box.width() - element.width()) / 2.0;
    const qreal grownY = (layout.shape.box.height() - element.height()) / 2.0;
    layout.shape.corner = radius + spread;
    // One pixel inside the element's edge, so that its antialiased rim stays over the glow.
    layout.shape.hole = QMarginsF(grownX + 1, grownY + 1, grownX + 1, grownY + 1);
    layout.shape.holeCorner = std::max(0.0, radius - 1);
    // #23a5591f at rest, #23a55961 at the peak.
    layout.color = QColor(0x23, 0xa5, 0x59, qRound(0x1f + (0x61 - 0x1f) * pulse));

    const int margin = layout.shape.margin();
    layout.origin = QPointF(-grownX - margin, -grownY - margin);
    layout.picture = layout.shape.box + QSize(2 * margin, 2 * margin);
    // Beyond this far in from the picture's edges (the margin, the spread, the hole's rim and
    // its corners) the element covers everything.
    const int thickness = margin + int(std::ceil(std::max(grownX, grownY))) + 2 +
                          int(std::ceil(std::max(0.0, radius)));
    const int width = layout.picture.width();
    const int height = layout.picture.height();
    const int top = std::min(thickness, height);
    const int bottom = std::min(thickness, height - top);
    const int left = std::min(thickness, width);
    const int right = std::min(thickness, width - left);
    const int middle = height - top - bottom;
    layout.bands = {QRect(0, 0, width, top), QRect(0, height - bottom, width, bottom),
                    QRect(0, top, left, middle), QRect(width - right, top, right, middle)};
    return layout;
}

// Where the row or column `at` of a side of `side` pixels comes from in a picture `patchSide`
// pixels long that has the same edges and one middle line standing for all the middle ones.
int patchIndex(int at, int patchSide, int side)
{
    const int border = (patchSide - 1) / 2;
    if (patchSide == side || at < border)
        return at;
    if (at >= side - border)
        return at - (side - patchSide);
    return border;
}

// The glow computed on a box no larger than its edges need, then laid out band by band at
// the full size: the middle of a long side is the same line over and over.
Bands paintBands(const GlowLayout &layout)
{
    ShadowShape patchShape = layout.shape;
    const int uniform = uniformShadowSide(patchShape);
    patchShape.box = patchShape.box.boundedTo(QSize(uniform, uniform));
    const QImage patch = patchShape.paint(layout.color);
    Bands bands;
    for (int i = 0; i < bandCount; ++i) {
        const QRect area = layout.bands[i];
        if (area.isEmpty() || patch.isNull())
            continue;
        QImage band(area.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < area.height(); ++y) {
            const auto *from = reinterpret_cast<const QRgb *>(patch.constScanLine(
                patchIndex(area.y() + y, patch.height(), layout.picture.height())));
            auto *to = reinterpret_cast<QRgb *>(band.scanLine(y));
            for (int x = 0; x < area.width(); ++x)
                to[x] = from[patchIndex(area.x() + x, patch.width(), layout.picture.width())];
        }
        bands[i] = band;
    }
    return bands;
}

QString glowKey(int step, QSize element, qreal radius)
{
    return u"%1/%2x%3/%4"_s.arg(step)
        .arg(element.width())
        .arg(element.height())
        .arg(QString::number(radius, 'g', 6));
}

} // namespace

// The glows made so far, by step and element, shared by the provider (which may be asked
// on a loading thread) and GlowPictures. Bounded: the least recently used go first.
class GlowStore
{
public:
    QImage band(int step, QSize element, qreal radius, int band)
    {
        const QString key = glowKey(step, element, radius);
        QMutexLocker lock(&m_mutex);
        if (const Bands *kept = m_glows.object(key))
            return (*kept)[band];
        auto made = std::make_unique<Bands>(paintBands(layoutOf(step, element, radius)));
        ++m_made;
        const QImage wanted = (*made)[band];
        qsizetype bytes = 0;
        for (const QImage &image : *made)
            bytes += image.sizeInBytes();
        m_glows.insert(key, made.release(), std::max<qsizetype>(1, bytes / 1024));
        return wanted;
    }

    int made() const
    {
        QMutexLocker lock(&m_mutex);
        return m_made;
    }

private:
    mutable QMutex m_mutex;
    // In KiB: a large tile's glow takes about 0.6 MiB a step.
    QCache<QString, Bands> m_glows{64 * 1024};
    int m_made = 0;
};

GlowImageProvider::GlowImageProvider(std::shared_ptr<GlowStore> store)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_store(std::move(store))
{
}

QImage GlowImageProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    const QStringList parts = id.split(u'/');
    const QStringList sides = parts.value(1).split(u'x');
    bool read[5] = {};
    const int step = parts.value(0).toInt(&read[0]);
    const QSize element(sides.value(0).toInt(&read[1]), sides.value(1).toInt(&read[2]));
    const qreal radius = parts.value(2).toDouble(&read[3]);
    const int band = parts.value(3).toInt(&read[4]);
    const bool whole =
        parts.size() == 4 && sides.size() == 2 &&
        std::all_of(std::begin(read), std::end(read), [](bool part) { return part; });
    if (!whole || step < 1 || step > GlowPictures::stepCount || element.isEmpty() ||
        element.width() > largestSide || element.height() > largestSide || radius < 0 ||
        radius > largestSide || band < 0 || band >= bandCount)
        return {};
    QImage image = m_store->band(step, element, radius, band);
    if (size)
        *size = image.size();
    return image;
}

GlowPictures::GlowPictures(QQmlEngine *engine)
    : m_store(std::make_shared<GlowStore>())
{
    engine->addImageProvider(providerName, new GlowImageProvider(m_store));
}

GlowPictures::~GlowPictures() = default;

GlowPictures *GlowPictures::create(QQmlEngine *engine, QJSEngine *)
{
    return new GlowPictures(engine);
}

QVariantList GlowPictures::bands(int step, qreal width, qreal height, qreal radius) const
{
    const QSize element(qRound(width), qRound(height));
    if (step < 1 || step > stepCount || element.isEmpty())
        return {};
    const GlowLayout layout = layoutOf(step, element, std::max(0.0, radius));
    const QString key = glowKey(step, element, std::max(0.0, radius));
    QVariantList result;
    for (int i = 0; i < bandCount; ++i) {
        const QRect area = layout.bands[i];
        result.append(QVariantMap{
            {u"source"_s,
             area.isEmpty() ? QString() : u"image://%1/%2/%3"_s.arg(providerName, key).arg(i)},
            {u"x"_s, layout.origin.x() + area.x()},
            {u"y"_s, layout.origin.y() + area.y()},
            {u"width"_s, area.width()},
            {u"height"_s, area.height()}});
    }
    return result;
}

int GlowPictures::glowsMade() const
{
    return m_store->made();
}

} // namespace zarimok
