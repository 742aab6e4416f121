#pragma once

#include <QObject>
#include <QQuickImageProvider>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace zarimok {

// Cuts a picture to rounded corners, antialiased: the picture cropped to fill the size asked
// for, transparent outside the corners.
QImage roundedPicture(const QImage &picture, QSize size, qreal radius);

// Serves "image://rounded/<radius>/<picture's url>" at the size asked for (Image.sourceSize):
// the picture from another of the engine's providers or from the resources, cut once.
class RoundedImageProvider : public QQuickImageProvider
{
public:
    explicit RoundedImageProvider(QQmlEngine *engine);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    QImage load(const QUrl &url) const;

    // The engine owns this provider.
    QQmlEngine *const m_engine;
};

// Pictures with rounded corners that every scene graph draws, as plain images.
class RoundedPictures : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Installs the pictures' provider in the engine, which shows them.
    explicit RoundedPictures(QQmlEngine *engine);
    static RoundedPictures *create(QQmlEngine *engine, QJSEngine *);

    // The source for an Image showing `picture` with corners of `radius` pixels of its
    // sourceSize.
    Q_INVOKABLE QUrl source(const QUrl &picture, qreal radius) const;
};

} // namespace zarimok
