/*
 * Rewrites a picture's URL into one that also carries a corner radius, then serves that URL by
 * loading the picture and painting it with rounded corners. The QML singleton registers the
 * provider and builds the URLs; the provider splits them again, so the two must agree on the
 * format. An unreadable id or a picture that fails to load ends as a null image.
 */
#include "RoundedPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace zarimok {

namespace {

const auto providerName = u"rounded"_s;

} // namespace

QImage roundedPicture(const QImage &picture, QSize size, qreal radius)
{
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull() || picture.isNull())
        return {};
    result.fill(Qt::transparent);
    // Scaled to cover the whole target, overhanging on one axis at most: 200x100 into 50x50
    // becomes 100x50, and the brush origin of (-25, 0) below cuts 25 pixels from each side.
    const QImage filled =
        picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(filled));
    // The brush's picture is centred, as cropping to fill centres it.
    painter.setBrushOrigin(QPointF(size.width() - filled.width(), size.height() - filled.height()) /
                           2);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    return result;
}

RoundedImageProvider::RoundedImageProvider(QQmlEngine *engine)
    : QQuickImageProvider(QQuickImageProvider::Image,
                          QQmlImageProviderBase::ForceAsynchronousImageLoading)
    , m_engine(engine)
{
}

QImage RoundedImageProvider::requestImage(const QString &id, QSize *size,
                                          const QSize &requestedSize)
{
    const qsizetype slash = id.indexOf(u'/');
    bool radiusOk = false;
    const qreal radius = id.left(slash).toDouble(&radiusOk);
    // Only the first slash divides the id, as the picture's URL has slashes of its own. A missing
    // or unreadable radius skips loading.
    const QImage picture = slash > 0 && radiusOk ? load(QUrl(id.mid(slash + 1))) : QImage();
    const QSize target = requestedSize.isEmpty() ? picture.size() : requestedSize;
    QImage image = roundedPicture(picture, target, radius);
    if (size)
        *size = image.size();
    return image;
}

QImage RoundedImageProvider::load(const QUrl &url) const
{
    if (url.scheme() == u"qrc")
        return QImage(u':' + url.path());
    if (url.scheme() != u"image")
        return {};
    // The engine's providers are installed before its first view loads and stay.
    QQmlImageProviderBase *source = m_engine->imageProvider(url.host());
    // The type check is what makes the cast below valid.
    if (!source || source->imageType() != QQmlImageProviderBase::Image)
        return {};
    // At its own size: it is scaled once, to fill.
    QSize ignored;
    return static_cast<QQuickImageProvider *>(source)->requestImage(url.path().mid(1), &ignored,
                                                                    QSize());
}

RoundedPictures::RoundedPictures(QQmlEngine *engine)
{
    engine->addImageProvider(providerName, new RoundedImageProvider(engine));
}

RoundedPictures *RoundedPictures::create(QQmlEngine *engine, QJSEngine *)
{
    return new RoundedPictures(engine);
}

QUrl RoundedPictures::source(const QUrl &picture, qreal radius) const
{
    // One arg call fills all three markers in a single pass, so a percent sequence in the
    // picture's URL is not taken for a marker.
    return QUrl(u"image://%1/%2/%3"_s.arg(providerName, QString::number(radius, 'g', 6),
                                          picture.toString()));
}

} // namespace zarimok
