/*
 * Turns the id of a QML image URL into a picture: the packed bytes are looked up and unpacked,
 * decoded, then scaled to the size QML asked for.
 */
#include "AssetImageProvider.h"

#include "AssetTable.h"
#include "HostLogging.h"

namespace zarimok {

AssetImageProvider::AssetImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image,
                          QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
}

QImage AssetImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // Table keys begin with a slash, so "assets/a.png" is looked up as "/assets/a.png".
    const std::optional<QByteArray> bytes = AssetTable::read(QString(u'/' + id));
    QImage image;
    if (bytes)
        image = QImage::fromData(*bytes);
    if (image.isNull()) {
        qCWarning(lcHostAssets) << "no packaged picture for" << id;
        return {};
    }
    if (size)
        *size = image.size();
    // Asked for width 100 and height 0, a 400x200 picture is fitted into 100x200000, so width
    // alone limits it and the target is 100x50.
    if (requestedSize.width() > 0 || requestedSize.height() > 0) {
        // A zero side means "keep the aspect ratio" in QML's sourceSize.
        QSize target = image.size().scaled(
            requestedSize.width() > 0 ? requestedSize.width() : image.width() * 1000,
            requestedSize.height() > 0 ? requestedSize.height() : image.height() * 1000,
            Qt::KeepAspectRatio);
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

} // namespace zarimok
