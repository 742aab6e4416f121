#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QSvgRenderer;

namespace zarimok {

// One packaged line icon, drawn as strokes in `color` and `size` pixels square.
//
// The glyph is drawn once per name and size into a mask; a colour change (a hover fade runs
// one per frame) only tints that mask again.
class IconItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Icon)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    // False when `name` is no packaged icon.
    Q_PROPERTY(bool valid READ isValid NOTIFY validChanged)

public:
    explicit IconItem(QQuickItem *parent = nullptr);
    ~IconItem() override;

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    bool isValid() const { return m_valid; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void nameChanged();
    void colorChanged();
    void sizeChanged();
    void validChanged();

private:
    const QImage &mask(const QSize &pixels);

    QString m_name;
    QColor m_color{0xdb, 0xde, 0xe1};
    qreal m_size = 24;
    QSvgRenderer *m_renderer = nullptr;
    bool m_valid = false;
    // The glyph in opaque strokes at the last painted pixel size; null when stale.
    QImage m_mask;
};

} // namespace zarimok
