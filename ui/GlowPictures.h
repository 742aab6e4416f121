#pragma once

#include <QObject>
#include <QQuickImageProvider>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace zarimok {

class GlowStore;

// Serves "image://speakingglow/<step>/<width>x<height>/<radius>/<band>": one of the four bands
// (0 top, 1 bottom, 2 left, 3 right) of the speaking ring's glow around an element of that
// size at that step of the pulse, from the store that GlowPictures shares with it.
class GlowImageProvider : public QQuickImageProvider
{
public:
    explicit GlowImageProvider(std::shared_ptr<GlowStore> store);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    const std::shared_ptr<GlowStore> m_store;
};

// The speaking ring's pulsing glow as pictures that both scene graphs draw: a shadow without
// offset, from 0 px blur, 0 px spread and #23a5591f at rest to 16 px, 3 px and #23a55961 at
// the peak, in `steps` steps. Each step of each element size is computed once on the CPU and
// kept, so the pulse only switches pictures. The glow comes as four bands around the element
// and none beneath it: the software scene graph then repaints only the bands at each step,
// not all that the element holds.
class GlowPictures : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int steps READ steps CONSTANT)

public:
    static constexpr int stepCount = 16;

    // Installs the pictures' provider in the engine, which shows them.
    explicit GlowPictures(QQmlEngine *engine);
    ~GlowPictures() override;
    static GlowPictures *create(QQmlEngine *engine, QJSEngine *);

    int steps() const { return stepCount; }

    // The bands of the glow at `step` (1..steps) around an element of this size and corner
    // radius: [{source, x, y, width, height}], placed from the element's top-left corner.
    // Empty at step 0, where the glow lies wholly beneath the element.
    Q_INVOKABLE QVariantList bands(int step, qreal width, qreal height, qreal radius) const;
    // How many glows (one per step and element size) have been computed so far.
    Q_INVOKABLE int glowsMade() const;

private:
    const std::shared_ptr<GlowStore> m_store;
};

} // namespace zarimok
